/*
 * Builds a dialog template at run time from a caption, one or three paragraphs and a list of
 * choices, shows it modally and answers with the id of a choice. DoModal has Template compute the
 * layout and registers it just before the base class opens the window. From then on OnCommand,
 * OnCancel and the fallback in DoModal turn the ways of ending into ids the caller knows, so it
 * has no IDCANCEL or failure code to handle.
 */
#include "dialogs/ChoiceBox.h"

#include <algorithm>

#include "dialogs/Module.h"
#include "dialogs/Resource.h"

namespace workcal {

namespace {

// The layout, in dialog units.
constexpr int kMargin = 7;
constexpr int kTextWidth = 260;  // the text wraps within this width
constexpr int kParagraphGap = 6;
// A taller list scrolls within this height, so that the box stays on a 640 x 480 screen.
constexpr int kMaximumListHeight = 100;
constexpr int kScrollBarWidth = 12;
constexpr int kMinimumWidth = 160;
constexpr int kTextToButtons = 10;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
constexpr int kMinimumButtonWidth = 50;
constexpr int kButtonPadding = 16;  // beside the label, both sides together

// The text of a static shown as it is: "&" doubled, so that it is no mnemonic.
CString Literal(const CString& text) {
    // Turns "R&D" into "R&&D", as a static would otherwise drop the ampersand and underline the D.
    // Button labels do not pass through here: their "&" is meant as a mnemonic.
    CString literal;
    for (int i = 0; i < text.GetLength(); ++i) {
        literal += text[i] == L'&' ? CString(L"&&") : CString(text[i]);
    }
    return literal;
}

// A label as shown: a single "&" dropped, "&&" one ampersand.
CString Shown(const CString& label) {
    CString shown;
    for (int i = 0; i < label.GetLength(); ++i) {
        // Skips the "&" and copies the character after it, so "&Retry" gives "Retry" and "A && B"
        // gives "A & B". An "&" at the very end has nothing after it and is kept.
        if (label[i] == L'&' && i + 1 < label.GetLength()) {
            ++i;
        }
        shown += CString(label[i]);
    }
    return shown;
}

}  // namespace

CChoiceBox::CChoiceBox(const CString& caption, const CString& text, std::vector<BoxChoice> choices,
                       int defaultChoice, int escapeChoice, CWnd* parent)
    : CDialog(LibraryTemplate(IDD_CHOICE_BOX), parent),
      m_caption(caption),
      m_text(text),
      m_choices(std::move(choices)),
      m_default(defaultChoice),
      m_escape(escapeChoice) {}

CChoiceBox::CChoiceBox(const CString& caption, const CString& before, const CString& list,
                       const CString& after, std::vector<BoxChoice> choices, int defaultChoice,
                       int escapeChoice, CWnd* parent)
    : CChoiceBox(caption, before, std::move(choices), defaultChoice, escapeChoice, parent) {
    // Assigned in the body because a delegating constructor cannot also initialise members.
    m_list = list;
    m_after = after;
}

CString CChoiceBox::Text() const {
    return m_list.IsEmpty() && m_after.IsEmpty() ? m_text
                                                 : m_text + L"\n\n" + m_list + L"\n\n" + m_after;
}

DialogTemplate CChoiceBox::Template() const {
    DialogTemplate t{IDD_CHOICE_BOX,
                     m_caption,
                     0,
                     0,
                     8,
                     L"MS Sans Serif",
                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                     {}};
    std::vector<int> widths;
    int row = 0;
    for (const BoxChoice& choice : m_choices) {
        const int label = DialogTextExtent(t, Shown(choice.label), 1000).cx;
        widths.push_back(std::max(kMinimumButtonWidth, label + kButtonPadding));
        // The gap counts from the second button on. Labels measuring 20 and 60 give buttons of 50
        // (the minimum) and 76, and a row of 50 + 6 + 76 = 132.
        row += widths.back() + (widths.size() > 1 ? kButtonGap : 0);
    }
    struct Paragraph {
        int id;
        const CString* text;
        CSize extent;
        bool scrolls;
    };
    std::vector<Paragraph> paragraphs = {{IDC_CHOICE_TEXT, &m_text, {}, false}};
    if (!m_list.IsEmpty() || !m_after.IsEmpty()) {
        paragraphs.push_back({IDC_CHOICE_LIST, &m_list, {}, false});
        paragraphs.push_back({IDC_CHOICE_AFTER, &m_after, {}, false});
    }
    int width = std::max(kMinimumWidth, row);
    for (Paragraph& p : paragraphs) {
        // Measured on the plain text, not on the doubled form that Literal puts into the control,
        // which would come out too wide.
        p.extent = DialogTextExtent(t, *p.text, kTextWidth);
        p.scrolls = p.id == IDC_CHOICE_LIST && p.extent.cy > kMaximumListHeight;
        // A list 150 units high is cut to 100, and the scroll bar's width is added so that the bar
        // takes no room from the wrapped text. The box can thus grow wider than kTextWidth: 260 +
        // 12 = 272.
        if (p.scrolls) {
            p.extent.cy = kMaximumListHeight;
            p.extent.cx += kScrollBarWidth;
        }
        width = std::max(width, static_cast<int>(p.extent.cx));
    }
    t.cx = width + 2 * kMargin;
    int y = kMargin;
    for (const Paragraph& p : paragraphs) {
        t.controls.push_back({p.id,
                              DialogItemKind::Static,
                              Literal(*p.text),
                              kMargin,
                              y,
                              width,
                              p.extent.cy,
                              p.scrolls ? WS_VSCROLL : 0,
                              {}});
        y += p.extent.cy + kParagraphGap;
    }
    // The loop left one paragraph gap too many below the last paragraph; it is exchanged for the
    // wider gap above the buttons. One paragraph 8 high ends with y = 7 + 8 + 6 = 21, so the
    // buttons start at 21 - 6 + 10 = 25.
    const int buttonsTop = y - kParagraphGap + kTextToButtons;
    t.cy = buttonsTop + kButtonHeight + kMargin;
    // Never left of the margin, since width is at least row. A row of 132 in a width of 160 starts
    // at 7 + 28 / 2 = 21.
    int x = kMargin + (width - row) / 2;
    for (size_t i = 0; i < m_choices.size(); ++i) {
        const BoxChoice& choice = m_choices[i];
        t.controls.push_back(
            {choice.id,
             choice.id == m_default ? DialogItemKind::DefPushButton : DialogItemKind::PushButton,
             choice.label,
             x,
             buttonsTop,
             widths[i],
             kButtonHeight,
             WS_TABSTOP,
             {}});
        x += widths[i] + kButtonGap;
    }
    return t;
}

int CChoiceBox::DoModal() {
    RegisterDialogTemplate(Template());  // the box's own layout, under the one id of choice boxes
    const int result = CDialog::DoModal();
    const bool chosen = std::any_of(m_choices.begin(), m_choices.end(),
                                    [result](const BoxChoice& c) { return c.id == result; });
    // A result that is no choice, such as the code of a dialog that could not be opened, becomes
    // the escape choice.
    return chosen ? result : m_escape;
}

BOOL CChoiceBox::OnInitDialog() {
    CDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(m_default));
    return FALSE;  // the focus is set
}

void CChoiceBox::OnCancel() {
    EndDialog(m_escape);
}

BOOL CChoiceBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    // The button ids are known only at run time, so they are matched here against m_choices rather
    // than in a message map. Other commands go on to the base class.
    if (HIWORD(wParam) == BN_CLICKED &&
        std::any_of(m_choices.begin(), m_choices.end(),
                    [id](const BoxChoice& c) { return c.id == id; })) {
        EndDialog(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

}  // namespace workcal
