// Dialog templates as data: what a dialog resource holds. A template has an id, a caption, a
// size in dialog units, a font, a style, and its controls in template order, which is also the
// tab order. A control has an id (-1 for labels and frames), a kind, a text, a position and a
// size in dialog units, its style bits, for a list its initial items, and for a label the id of
// the control it labels (its buddy). A combo box's height is its height with the list dropped
// down.
//
// A label's mnemonic ("&1") moves the focus to its buddy; a label without one moves it, as the
// platform's dialog manager does, to the next tab stop after the label in template order. The
// buddy lets a template keep its order (and so its tab order) while its labels come after the
// controls they label.
//
// Dialog units follow the template's font: a horizontal unit is a quarter of the font's average
// character width and a vertical unit an eighth of its height. For the 8-point "MS Sans Serif" of
// the library's templates these base units are 6 x 13 pixels at 96 dpi, the platform's values;
// the dialog editor's grid and the host's pictures of a dialog agree on them.
//
// Templates are found by id in a registry that the library's start steps fill.
#pragma once

#include <vector>

#include "platform/Geometry.h"
#include "platform/String.h"
#include "platform/ui/Messages.h"

namespace workcal {

enum class DialogItemKind {
    Static,          // left-aligned text (or an owner-painted area)
    CenteredStatic,  // centred text
    GroupBox,        // a frame with a title
    Edit,
    PushButton,
    DefPushButton,  // the button Enter presses
    AutoRadioButton,
    AutoCheckBox,
    ComboBox,  // a drop-down list
    VerticalScrollBar,
};

struct DialogItem {
    int id;
    DialogItemKind kind;
    CString text;
    int x, y, cx, cy;            // dialog units
    DWORD style;                 // WS_TABSTOP, WS_GROUP, WS_BORDER, SS_*, ES_*, CBS_*, ...
                                 // (a static with WS_VSCROLL scrolls a text taller than it)
    std::vector<CString> items;  // a list's initial items
    int buddy = 0;               // a label's: the id of the control it labels; 0 for none
};

struct DialogTemplate {
    UINT id;
    CString caption;
    int cx, cy;  // dialog units
    int pointSize = 8;
    CString faceName = L"MS Sans Serif";
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    std::vector<DialogItem> controls;
};

// The pixel size of one dialog unit's base: the average character width and the character
// height of the template's font at 96 dpi (6 x 13 for 8-point "MS Sans Serif").
CSize DialogBaseUnits(const DialogTemplate& dialogTemplate);
// A rectangle in dialog units to pixels, with the platform's rounding (MulDiv).
CRect DialogUnitsToPixels(const CSize& baseUnits, int x, int y, int cx, int cy);

// The size in dialog units that `text` takes when a static of the template shows it wrapped at
// blanks within `width` dialog units: the height of its lines and the width of its widest line
// (a word longer than `width` makes it wider). A line break in the text starts a new line.
CSize DialogTextExtent(const DialogTemplate& dialogTemplate, const CString& text, int width);

// Adds (or replaces) a template; CDialog finds it by id.
void RegisterDialogTemplate(DialogTemplate dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT id);

}  // namespace workcal
