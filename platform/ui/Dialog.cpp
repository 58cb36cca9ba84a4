/*
 * Builds dialogs from registered templates and runs them with the platform's keyboard rules on top
 * of Qt. A template is looked up by id, its dialog units are turned into pixels, and createWindow
 * makes the window and one control object per template item. DoModal then runs a local event loop
 * until EndDialog stops it, while Create shows the window and returns at once. Both call
 * OnInitDialog after the controls exist and before the window is shown, and UpdateData moves
 * values between members and controls through DoDataExchange. Key events enter through
 * PreTranslateDialogKey, and handleKey turns them into focus moves, WM_COMMAND messages or
 * mnemonic presses. The templates and the stack of running modal dialogs are shared by all dialogs
 * and kept without locks.
 */
#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <map>

#include "platform/ui/WindowHost.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CDialog, CWnd)

// --- Templates ---

namespace {

// Works for positive denominators, which the callers here pass as the literals 4, 8 and 72. The
// product is taken in 64 bits so that it cannot overflow before the division.
int MulDiv(int value, int numerator, int denominator) {
    // Rounds half away from zero, as the platform's MulDiv.
    const long long product = static_cast<long long>(value) * numerator;
    // Half the denominator is added for positive products and subtracted for negative ones,
    // because integer division truncates toward zero: 13 * 9 / 8 is (117 + 4) / 8 = 15, and -117
    // gives -15.
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

// A function-local static is constructed on first use, so a template can be registered from
// another file's static initialiser whatever the initialisation order.
std::map<UINT, DialogTemplate>& Templates() {
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}

// The face that stands in for the template's: a sans-serif face found through fontconfig.
constexpr char kDialogFace[] = "Liberation Sans";

// The size is set in pixels at a fixed 96 dpi, so text keeps its proportion to the dialog units
// whatever the screen's own resolution: 8 points become 768 / 72, rounded to 11 pixels.
QFont DialogFont(const DialogTemplate& t) {
    QFont font(QString::fromLatin1(kDialogFace));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(MulDiv(t.pointSize, 96, 72));
    return font;
}

}  // namespace

// For 8 points this gives 6 by 13 pixels, for 9 points 7 by 15 (6.75 and 14.625 rounded).
CSize DialogBaseUnits(const DialogTemplate& t) {
    // The average character width and height of 8-point "MS Sans Serif" at 96 dpi; other sizes
    // scale with the point size.
    return CSize(MulDiv(6, t.pointSize, 8), MulDiv(13, t.pointSize, 8));
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// Width and height are rounded on their own, not as the difference of rounded edges, so equal
// sizes in units give equal sizes in pixels at any position. With a base width of 6, x = 1 and cx
// = 1 give left 2 and right 4, although 2 units alone would round to 3.
CRect DialogUnitsToPixels(const CSize& base, int x, int y, int cx, int cy) {
    const int left = MulDiv(x, base.cx, 4);
    const int top = MulDiv(y, base.cy, 8);
    return CRect(left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8));
}

// Takes the wrapping width in dialog units and returns the extent in dialog units too.
CSize DialogTextExtent(const DialogTemplate& t, const CString& text, int width) {
    const CSize base = DialogBaseUnits(t);
    const QString q = QString::fromStdWString(text.StdString());
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        // No fonts without the toolkit: an average character per four units, a line per eight.
        int lines = 0;
        // An estimate: 30 characters at width 50 are 120 units, so (120 + 49) / 50 = 3 lines and
        // an extent of 50 by 24. An empty line still counts as one line, and the inner max avoids
        // a division by zero for width 0.
        int widest = 0;
        for (const QString& line : q.split(QLatin1Char('\n'))) {
            const int units = static_cast<int>(line.size()) * 4;
            lines += std::max(1, (units + width - 1) / std::max(1, width));
            widest = std::max(widest, std::min(units, width));
        }
        return CSize(widest, lines * 8);
    }
    const QFontMetrics metrics(DialogFont(t));
    const int pixels = MulDiv(width, base.cx, 4);
    // The height of 1 << 20 leaves the wrapped text as good as unlimited downwards. The result is
    // rounded up so that a control sized from it does not come out narrower than the text: with a
    // base width of 6, 13 pixels become 9 units, which map back to 14 pixels.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, pixels, 1 << 20),
                                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, q);
    // Pixels back to dialog units, rounded up.
    return CSize((bounds.width() * 4 + base.cx - 1) / base.cx,
                 (bounds.height() * 8 + base.cy - 1) / base.cy);
}

// Registering an id again replaces the earlier template in place, so a pointer from
// FindDialogTemplate then sees the new contents.
void RegisterDialogTemplate(DialogTemplate dialogTemplate) {
    const UINT id = dialogTemplate.id;
    Templates().insert_or_assign(id, std::move(dialogTemplate));
}

// Null for an unknown id. The pointer stays valid while other templates are added, since map nodes
// do not move.
const DialogTemplate* FindDialogTemplate(UINT id) {
    auto it = Templates().find(id);
    return it != Templates().end() ? &it->second : nullptr;
}

// Used as a stack with the innermost dialog last: DoModal adds to it and removes from it, and F1,
// IsForemost and the choice of an owner look at the back.
std::vector<CDialog*>& ModalDialogs() {
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

// --- Data exchange ---

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Binds the member only once, so the exchange can run again on every UpdateData.
    if (control.m_hWnd == nullptr) {
        control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
    }
}

// Leaves the value alone when the item is missing or is not a button. On the way to the control,
// anything but BST_CHECKED clears the check.
void DDX_Check(CDataExchange* dx, int id, int& value) {
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    auto* button = item != nullptr ? qobject_cast<QAbstractButton*>(item->m_hWnd) : nullptr;
    if (button == nullptr) {
        return;
    }
    if (dx->m_bSaveAndValidate) {
        value = button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    } else {
        button->setChecked(value == BST_CHECKED);
    }
}

// --- CDialog ---

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

// Only remembers its arguments; the window is made by DoModal or Create.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

// Derived parts are already gone here, so a virtual call made during this DestroyWindow reaches
// CDialog's version and not an override.
CDialog::~CDialog() {
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

// Makes the window and its controls without showing them. Fails before changing anything when the
// template is unknown, the dialog already has a window or there is no QApplication, without which
// Qt cannot make widgets.
bool CDialog::createWindow(UINT templateId, CWnd* parent, bool modal) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (t == nullptr || m_hWnd != nullptr ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    // The owner keeps the dialog in front of it.
    QWidget* owner = nullptr;
    // The first window found wins: the given parent's top-level window, then the main window's,
    // then the innermost modal dialog. With none of them the dialog has no owner.
    if (parent != nullptr && parent->m_hWnd != nullptr) {
        owner = parent->m_hWnd->window();
    } else if (AfxGetMainWnd() != nullptr && AfxGetMainWnd()->m_hWnd != nullptr) {
        owner = AfxGetMainWnd()->m_hWnd->window();
    } else if (!ModalDialogs().empty() && ModalDialogs().back()->m_hWnd != nullptr) {
        owner = ModalDialogs().back()->m_hWnd;
    }
    auto* window = new WindowHost<QWidget>(owner, Qt::Dialog);
    window->state.style = t->style;
    // The focused control always shows its focus mark, as on the platform, also after a click.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    window->setWindowTitle(QString::fromStdWString(t->caption.StdString()));
    const QFont font = DialogFont(*t);
    window->setFont(font);
    const CSize base = DialogBaseUnits(*t);
    const CRect client = DialogUnitsToPixels(base, 0, 0, t->cx, t->cy);
    window->setFixedSize(client.Width(), client.Height());
    if (modal) {
        // Has to come before the window is shown, as Qt ignores a change of modality on a visible
        // window.
        window->setWindowModality(Qt::ApplicationModal);
    }
    attachOwnedWidget(window);
    // Drops the control objects left from an earlier window of this dialog object.
    m_controlObjects.clear();
    int order = 0;
    for (const DialogItem& item : t->controls) {
        const CRect r = DialogUnitsToPixels(base, item.x, item.y, item.cx, item.cy);
        // The running order number records the template position, which Controls later sorts by
        // for tabbing and mnemonics.
        WindowHostBase* host = CreateControlWidget(
            item, order++, window, QRect(r.left, r.top, r.Width(), r.Height()), font);
        m_controlObjects.push_back(MakeControlObject(item));
        m_controlObjects.back()->SubclassWindow(host->Widget());
    }
    // Reset before OnInitDialog runs, since that may already call EndDialog. It also lets the same
    // object run again; -1 is what DoModal returns if EndDialog is never called.
    m_result = -1;
    m_ending = false;
    return true;
}

// Passing no control starts the search at the first control of the template. Without a tab stop
// the focus stays where it is.
void CDialog::focusFirstTabStop() {
    if (CWnd* first = GetNextDlgTabItem(nullptr)) {
        GotoDlgCtrl(first);
    }
}

// Selects an edit box's whole text, so that typing replaces it. The focus is checked again because
// SetFocus may not have succeeded, or a handler may have moved the focus on.
void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control == nullptr || control->m_hWnd == nullptr) {
        return;
    }
    control->SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control->m_hWnd);
        edit != nullptr && edit->hasFocus()) {
        edit->selectAll();
    }
}

namespace {

// activateWindow is only a request to the window system; setActiveWindow marks the window active
// within Qt right away, so that the focus set next finds an active window.
void Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

}  // namespace

// Returns the value given to EndDialog, or -1 when the window cannot be made.
int CDialog::DoModal() {
    if (!createWindow(m_nIDTemplate, m_pParentWnd, true)) {
        return -1;
    }
    ModalDialogs().push_back(this);
    QWidget* window = m_hWnd;
    const BOOL focusFirst = OnInitDialog();
    // An OnInitDialog that ends or destroys the dialog keeps it from being shown at all.
    if (!m_ending && m_hWnd != nullptr) {
        Activate(window);
        if (focusFirst) {
            // OnInitDialog returns FALSE when it has placed the focus itself.
            focusFirstTabStop();
        }
        QEventLoop loop;
        m_loop = &loop;
        // A handler run by showing or focusing may have called EndDialog before the loop was
        // known. Starting the loop then would wait for an exit that has already been asked for.
        if (!m_ending) {
            loop.exec(QEventLoop::DialogExec);
        }
        // The loop is a local object, so the pointer must not outlive this block; EndDialog would
        // otherwise call into a dead loop.
        m_loop = nullptr;
    }
    // Leaves the stack before the window is destroyed, so nothing that runs during destruction
    // takes this dialog for the innermost one. Searching for the entry does not rely on it being
    // last.
    ModalDialogs().erase(std::find(ModalDialogs().begin(), ModalDialogs().end(), this));
    DestroyWindow();
    m_controlObjects.clear();
    return m_result;
}

// True just while this dialog's own loop is set, it is the innermost modal dialog, and neither
// another modal Qt window nor a popup, such as an open drop-down list, is in front.
bool CDialog::IsForemost() const {
    if (ModalDialogs().empty() || ModalDialogs().back() != this || m_hWnd == nullptr ||
        m_loop == nullptr) {
        return false;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    return (modal == nullptr || modal == m_hWnd->window()) &&
           QApplication::activePopupWidget() == nullptr;
}

// The template id and parent are stored as well, so a later DoModal on this object would use them.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    if (!createWindow(templateId, parent, false)) {
        return FALSE;
    }
    const BOOL focusFirst = OnInitDialog();
    if (m_hWnd != nullptr) {
        Activate(m_hWnd);
        if (focusFirst) {
            focusFirstTabStop();
        }
    }
    return TRUE;
}

// Destroys nothing, so the handler that calls it can go on using the controls. A running loop is
// told to exit and DoModal cleans up after it; without a loop the window is only hidden and still
// exists. The result is stored first because DoModal returns m_result, not the loop's exit code.
void CDialog::EndDialog(int result) {
    m_result = result;
    m_ending = true;
    if (m_loop != nullptr) {
        m_loop->exit(result);
    } else if (m_hWnd != nullptr) {
        m_hWnd->hide();
    }
}

// TRUE copies from the controls to the members, FALSE from the members to the controls.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

// An override that skips this base version also skips the first fill of the controls and the
// DDX_Control bindings.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*dx*/) {}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

// Ends without an exchange, so the members keep the values they had before the user's edits.
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

namespace {

// The dialog's controls in template order.
std::vector<WindowHostBase*> Controls(QWidget* dialog) {
    std::vector<WindowHostBase*> controls;
    // Only direct children with a kind of zero or more count, which leaves out helper widgets.
    // Sorting is needed because Qt reorders children when a widget is raised or lowered.
    for (QObject* child : dialog->children()) {
        if (child->isWidgetType()) {
            WindowHostBase* host = HostOf(static_cast<QWidget*>(child));
            if (host != nullptr && host->state.kind >= 0) {
                controls.push_back(host);
            }
        }
    }
    std::sort(controls.begin(), controls.end(),
              [](WindowHostBase* a, WindowHostBase* b) { return a->state.order < b->state.order; });
    return controls;
}

// The dialog control that holds `widget` (the widget itself or an ancestor below the dialog).
WindowHostBase* ControlOf(QWidget* dialog, QWidget* widget) {
    // Climbs from an inner widget, such as the edit field inside a combo box, to the direct child
    // of the dialog. The dialog itself or a widget outside it runs up to null.
    while (widget != nullptr && widget->parentWidget() != dialog) {
        widget = widget->parentWidget();
    }
    WindowHostBase* host = widget != nullptr ? HostOf(widget) : nullptr;
    return host != nullptr && host->state.kind >= 0 ? host : nullptr;
}

}  // namespace

// Searches forwards or backwards in template order and wraps around. With 5 controls and the one
// at index 3 given, it tries 4, 0, 1, 2 and last 3 itself, so a lone tab stop is its own
// successor. Backwards the list is reversed first and the order is 2, 1, 0, 4, 3. A null or
// unknown control starts at the first entry, which backwards is the last control. Null when
// nothing can take the focus.
CWnd* CDialog::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    std::vector<WindowHostBase*> controls = Controls(m_hWnd);
    if (previous) {
        std::reverse(controls.begin(), controls.end());
    }
    // Tests isHidden rather than visibility, because children of a dialog not yet shown are not
    // visible but may still be chosen.
    const auto isStop = [](WindowHostBase* h) {
        return (h->state.style & WS_TABSTOP) != 0 && h->Widget()->isEnabled() &&
               !h->Widget()->isHidden();
    };
    auto start = controls.begin();
    if (control != nullptr) {
        auto self = std::find_if(controls.begin(), controls.end(), [control](WindowHostBase* h) {
            return h->Widget() == control->m_hWnd;
        });
        start = self != controls.end() ? self + 1 : controls.begin();
    }
    for (size_t n = 0; n < controls.size(); ++n) {
        auto it = start + static_cast<std::ptrdiff_t>(n);
        if (it >= controls.end()) {
            it -= static_cast<std::ptrdiff_t>(controls.size());
        }
        if (isStop(*it)) {
            return (*it)->state.owner;
        }
    }
    return nullptr;
}

// Falls back to IDOK even when no control has that id, so Enter still reaches OnOK in a dialog
// without a default button.
UINT CDialog::GetDefID() const {
    if (m_hWnd != nullptr) {
        for (WindowHostBase* h : Controls(m_hWnd)) {
            if (h->state.kind == static_cast<int>(DialogItemKind::DefPushButton)) {
                return static_cast<UINT>(h->state.id);
            }
        }
    }
    return IDOK;
}

namespace {

// Null when the widget's top-level window is not a CDialog, which is how keys in other windows
// pass through untouched.
CDialog* DialogOf(QWidget* widget) {
    return widget != nullptr ? dynamic_cast<CDialog*>(CWnd::FromHandle(widget->window())) : nullptr;
}

bool IsPushButton(const WindowHostBase* h) {
    return h != nullptr && (h->state.kind == static_cast<int>(DialogItemKind::PushButton) ||
                            h->state.kind == static_cast<int>(DialogItemKind::DefPushButton));
}

// The mnemonic of a control's text: the character after a single "&", upper case; none for a
// text without one ("&&" shows an ampersand).
QChar Mnemonic(const CString& text) {
    const QString q = QString::fromStdWString(text.StdString());
    // Skipping both characters of "&&" keeps the second from starting a mnemonic: "Save && &Exit"
    // gives E. An ampersand at the very end has no character after it and is ignored.
    for (int i = 0; i + 1 < q.size(); ++i) {
        if (q[i] == QLatin1Char('&')) {
            if (q[i + 1] != QLatin1Char('&')) {
                return q[i + 1].toUpper();
            }
            ++i;
        }
    }
    return QChar();
}

// The character a key press types, upper case, for mnemonics: letters and digits by their key
// (Alt may leave the text empty), anything else by its text.
QChar KeyCharacter(const QKeyEvent* key) {
    const int k = key->key();
    // Qt's codes for these keys equal the characters' own upper-case codes, so the code converts
    // directly.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) {
        return QChar(k);
    }
    const QString text = key->text();
    return !text.isEmpty() && text[0].isPrint() ? text[0].toUpper() : QChar();
}

}  // namespace

// True means the dialog has used the key and the widget should not get it. The event must be a key
// event, as handleKey casts it unchecked.
bool CDialog::PreTranslateDialogKey(QWidget* widget, QEvent* event) {
    CDialog* dialog = DialogOf(widget);
    return dialog != nullptr && dialog->handleKey(widget, event);
}

// Answers without looking for a control with that mnemonic, since handleKey also claims Alt with a
// character that no control has.
bool CDialog::IsDialogShortcut(QWidget* widget, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    return DialogOf(widget) != nullptr && (key->modifiers() & Qt::AltModifier) != 0 &&
           !KeyCharacter(key).isNull();
}

void CDialog::FocusArrived(QWidget* widget) {
    if (CDialog* dialog = DialogOf(widget); dialog != nullptr && dialog->m_hWnd != nullptr) {
        dialog->showDefaultFrame(ControlOf(dialog->m_hWnd, widget));
    }
}

// The frame shows which button Enter would press: the focused push button, or else the default
// one. It follows the same rule as the Enter case in handleKey.
void CDialog::showDefaultFrame(WindowHostBase* focused) {
    const int framed = IsPushButton(focused) ? focused->state.id : static_cast<int>(GetDefID());
    for (WindowHostBase* h : Controls(m_hWnd)) {
        if (auto* button = qobject_cast<QPushButton*>(h->Widget())) {
            button->setDefault(h->state.id == framed);
        }
    }
}

// Starts after the focused control and wraps, trying the focused one last, so repeating a key
// steps through controls that share a mnemonic. The key must be upper case and not null, as a null
// key would match controls without a mnemonic.
bool CDialog::pressMnemonic(WindowHostBase* focused, QChar key) {
    const std::vector<WindowHostBase*> controls = Controls(m_hWnd);
    const auto self = std::find(controls.begin(), controls.end(), focused);
    const size_t start =
        self != controls.end() ? static_cast<size_t>(self - controls.begin()) + 1 : 0;
    for (size_t n = 0; n < controls.size(); ++n) {
        WindowHostBase* h = controls[(start + n) % controls.size()];
        QWidget* w = h->Widget();
        if (!w->isEnabled() || w->isHidden() || Mnemonic(WidgetText(w)) != key) {
            continue;
        }
        switch (static_cast<DialogItemKind>(h->state.kind)) {
            case DialogItemKind::PushButton:
            case DialogItemKind::DefPushButton:
            case DialogItemKind::AutoRadioButton:
            case DialogItemKind::AutoCheckBox:
                // As a click: the button takes the focus, then it is pressed.
                h->state.owner->SetFocus();
                // Returns straight after the click, because its handler may end the dialog and the
                // collected controls should not be touched again.
                static_cast<QAbstractButton*>(w)->click();
                return true;
            case DialogItemKind::Static:
            case DialogItemKind::CenteredStatic:
            case DialogItemKind::GroupBox: {
                // A label has nothing to press, so its mnemonic leads to its buddy or, without
                // one, to the next tab stop after the label.
                CWnd* target = h->state.buddy != 0 ? GetDlgItem(h->state.buddy)
                                                   : GetNextDlgTabItem(h->state.owner);
                // A disabled or hidden buddy cannot take the focus: the key does nothing.
                if (target != nullptr && target->IsWindowEnabled() && target->IsWindowVisible()) {
                    GotoDlgCtrl(target);
                }
                return true;
            }
            default:
                break;  // edit boxes, lists and scroll bars have no mnemonic
        }
    }
    return false;
}

bool CDialog::handleKey(QWidget* focus, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Other flags are masked out, so Enter on the numeric keypad, which carries Qt's keypad
    // modifier, still counts as unmodified.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    WindowHostBase* control = ControlOf(m_hWnd, focus);
    CWnd* focused = control != nullptr ? control->state.owner : nullptr;
    // Presses the button `id` as a click would: WM_COMMAND with BN_CLICKED, unless it is disabled.
    const auto press = [this](UINT id) {
        // A missing button still sends the command with a null handle, so Escape reaches OnCancel
        // in a dialog without a Cancel button. A disabled one blocks the command, yet the key
        // counts as used.
        CWnd* button = GetDlgItem(static_cast<int>(id));
        if (button != nullptr && !button->IsWindowEnabled()) {
            return;
        }
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(button != nullptr ? button->m_hWnd : nullptr));
    };
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if ((modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
                return false;
            }
            // Qt usually reports Shift+Tab as Key_Backtab; a Tab with Shift is accepted as well.
            const bool back = key->key() == Qt::Key_Backtab || modifiers == Qt::ShiftModifier;
            GotoDlgCtrl(GetNextDlgTabItem(focused, back ? TRUE : FALSE));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (modifiers != Qt::NoModifier) {
                return false;
            }
            // A focused check box, radio button or edit box does not count as a push button, so
            // Enter there presses the default button.
            press(IsPushButton(control) ? static_cast<UINT>(control->state.id) : GetDefID());
            return true;
        }
        case Qt::Key_Escape:
            if (modifiers != Qt::NoModifier) {
                return false;
            }
            press(IDCANCEL);
            return true;
        case Qt::Key_F1: {
            // Help goes to the innermost modal dialog, even when the key arrived in another one.
            CDialog* target = ModalDialogs().empty() ? this : ModalDialogs().back();
            target->SendMessage(WM_COMMANDHELP, 0, 0);
            return true;
        }
        default: {
            // Alone, a character is a mnemonic only where the focused control does not take it.
            const bool typing = control != nullptr &&
                                (control->state.kind == static_cast<int>(DialogItemKind::Edit) ||
                                 control->state.kind == static_cast<int>(DialogItemKind::ComboBox));
            const bool alt =
                modifiers == Qt::AltModifier || modifiers == (Qt::AltModifier | Qt::ShiftModifier);
            // With the focus in an edit box a plain "n" is text and goes to the box; on a check
            // box it presses the control marked "&N". Alt+N works from either.
            const bool plain = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !typing;
            const QChar c = KeyCharacter(key);
            if (c.isNull() || !(alt || plain)) {
                return false;
            }
            // Alt with a character no control has is still the dialog's (the platform beeps).
            return pressMnemonic(control, c) || alt;
        }
    }
}

}  // namespace workcal
