// CTimeEdit: one of the Calendar Editor's ten From/To boxes (rows 0..4, column 0 From, 1 To).
//
// The user types a time loosely: a bare hour ("7"), decimal hours ("7.5"), a trailing a or p
// ("7p"), or hours and minutes in 24-hour form. When the box loses the focus the text is
// normalised, parsed as a time of day and placed after the time that precedes it in row order
// (the To time of the row above for a From box, the From time of its own row for a To box):
// a time that is not later than that one is read 12 hours later when that helps, and a To time
// of 00:00 (or a To time of 12:00 that reaches no later) is the end of the day. The box then
// shows the normalised time or one of the error words "Invalid Time", "Fix Previous Time",
// "Past end of day", "Not late enough"; the outcome (a valid, invalid or null time) is stored in
// the calendar's box state on every outcome. The box also tells the calendar when it gains and
// loses the focus (while any box has it, the dialog's refresh leaves the texts alone), and
// UpdateText shows the stored time.
#pragma once

#include "platform/OleDateTime.h"
#include "platform/ui/Controls.h"
#include "service/Calendar.h"

namespace workcal {

class CTimeEdit : public CEdit {
public:
    CTimeEdit();
    ~CTimeEdit() override;

    void Init(short row, short column, CCalendar* calendar);
    // Shows the stored time (empty for a null or invalid one); an unchanged text is not
    // rewritten.
    void UpdateText();
    // True while the box has the focus and shows a text that is not its stored time: what is
    // being typed, not parsed yet.
    bool HoldsUnparsedText();
    // Parses the text, shows the outcome and stores it, as losing the focus does (the box keeps
    // the focus); for a dialog that acts on the boxes while one still has the focus.
    void StoreTypedTime();

protected:
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

    // Parses `text` (normalised first) into `result` after the preceding time, and leaves in
    // `text` what the box shows afterwards. An empty text leaves `result` as it is.
    void ParseTime(COleDateTime& result, CString& text);
    // Upper case; a "P" or "A" cuts the text and becomes " PM" or " AM" ("A" wins); without a
    // colon, ":0" is appended to a whole number and decimal hours become "%d:%d" (7.5 -> 7:30,
    // truncated: 7.1 -> 7:5).
    void NormalizeText(CString& text);
    // The time the box's time must come after: null for the From box of row 0.
    COleDateTime GetPreviousTime();

    CCalendar* m_calendar;  // the box state edited; not owned; null until Init
    short m_row;            // 0..4; -1 until Init
    short m_column;         // 0 From box, 1 To box; set only by Init

    friend class CTimeEditTestAccess;  // tests call the internal steps through it
};

}  // namespace workcal
