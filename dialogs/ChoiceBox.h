// CChoiceBox: a message box whose buttons say what each of them does ("Retry", "Overwrite their
// changes"), for a question that OK/Cancel or Yes/No would not answer plainly. It shows its text
// as it is (an "&" or a tag in a calendar name is shown, not taken as a mnemonic or markup) above
// a row of push buttons, one per choice, and DoModal answers with the id of the choice taken.
//   - The focus starts on the default choice, which Enter presses (Enter presses a focused
//     button); Esc and closing the window answer the escape choice. A label's mnemonic ("&Retry")
//     presses its button, also without Alt while a button has the focus, as in every dialog: a
//     choice that a stray key must not take gets no mnemonic.
//   - The box is laid out from its text: wrapped within a fixed width, as tall as the text needs,
//     each button as wide as its label, the row of buttons centred under the text. A box may
//     show a list between two paragraphs (the calendars a question is about): a list taller
//     than a third of a small screen scrolls in its place, so that all of it is there, however
//     long, and the paragraph after it stays in view above the buttons. It opens over
//     the innermost modal dialog, or else the thread's main window.
//   - Without a running windowing application it shows nothing and answers the escape choice.
#pragma once

#include <vector>

#include "platform/ui/Dialog.h"

namespace workcal {

// One button of a choice box.
struct BoxChoice {
    int id;         // what DoModal answers: above IDCANCEL, which the dialog manager sends for Esc
    CString label;  // the button's text, an "&" before its mnemonic
};

class CChoiceBox : public CDialog {
public:
    // `defaultChoice` and `escapeChoice` are ids of `choices`.
    CChoiceBox(const CString& caption, const CString& text, std::vector<BoxChoice> choices,
               int defaultChoice, int escapeChoice, CWnd* parent = nullptr);
    // `before`, then `list` (IDC_CHOICE_LIST), then `after` (IDC_CHOICE_AFTER).
    CChoiceBox(const CString& caption, const CString& before, const CString& list,
               const CString& after, std::vector<BoxChoice> choices, int defaultChoice,
               int escapeChoice, CWnd* parent = nullptr);

    int DoModal() override;

    // All of the box's text, its paragraphs separated by a blank line.
    CString Text() const;
    // The template the box is shown with: the text (control IDC_CHOICE_TEXT) and, for a box with
    // a list, the list and the paragraph after it, then the buttons in the order of the choices,
    // each with its choice's id.
    DialogTemplate Template() const;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CString m_caption;
    CString m_text;
    CString m_list;
    CString m_after;
    std::vector<BoxChoice> m_choices;
    int m_default;
    int m_escape;
};

}  // namespace workcal
