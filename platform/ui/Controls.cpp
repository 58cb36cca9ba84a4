/*
 * Builds Qt widgets that act as the platform's dialog controls and implements the wrapper classes'
 * calls on them. CreateControlWidget turns a DialogItem into a widget and fills its host state,
 * while MakeControlObject picks the wrapper type for the same item. What the user does travels to
 * the parent as messages: NotifyParent sends WM_COMMAND and SendScroll sends WM_VSCROLL. Calls
 * from code go the other way, by casting m_hWnd to the Qt class needed, with an error or neutral
 * result when the cast fails. The raw text, ampersands included, is kept in a widget property.
 */
#include "platform/ui/Controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WindowHost.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

constexpr int kItemDataRole = Qt::UserRole;
// Holds the text with its ampersands, as the label itself is given the stripped form. TextLabel
// paints from it and WidgetText returns it.
constexpr char kTextProperty[] = "platformText";

QString ToQString(const CString& text) {
    return QString::fromStdWString(text.StdString());
}

CString FromQString(const QString& text) {
    return CString(text.toStdWString());
}

// A static shows "&1" as an underlined 1 and "&&" as one ampersand.
QString WithoutMnemonic(const QString& text) {
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the ampersand and takes the next character as it is: "a&&b" gives "a&b" and "&1"
        // gives "1". An ampersand at the very end has nothing to mark and stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// A static's text. A mnemonic is drawn as the platform draws it, its character underlined
// ("&1" shows an underlined 1); the toolkit's label shows one only for a label with a buddy of
// its own, which would take the key away from the dialog manager.
class TextLabel : public FramedWindowHost<QLabel> {
public:
    using FramedWindowHost<QLabel>::FramedWindowHost;

protected:
    void paintEvent(QPaintEvent* event) override {
        const QString text = property(kTextProperty).toString();
        // Text without a mnemonic or doubled ampersand is left to the label's own painting.
        if (WithoutMnemonic(text) == text) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // The label's own paint code does not run on this path, so the frame has to be drawn here.
        drawFrame(&painter);
        const int flags = static_cast<int>(alignment()) | Qt::TextShowMnemonic |
                          (wordWrap() ? Qt::TextWordWrap : 0);
        style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text,
                              foregroundRole());
    }
};

void SendScroll(QWidget* bar, UINT code, int position) {
    // Does nothing when the parent has no window object. The message carries the scroll code, the
    // position and the bar, so that a handler can tell several bars apart.
    if (CWnd* parent = CWnd::FromHandle(bar->parentWidget())) {
        parent->SendMessage(WM_VSCROLL, MAKEWPARAM(code, static_cast<unsigned>(position)),
                            reinterpret_cast<LPARAM>(bar));
    }
}

class ComboWidget : public WindowHost<QComboBox> {
public:
    using WindowHost<QComboBox>::WindowHost;

protected:
    // With the focus, the shown item is drawn highlighted, as the platform marks a focused
    // drop-down list.
    void paintEvent(QPaintEvent* event) override {
        if (!hasFocus()) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The order matters: the box first, then the highlight over its text field, then the
        // label. A later fill would cover the text.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        painter.fillRect(field.adjusted(1, 1, -1, -1), palette().brush(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

public:
    void showPopup() override {
        // Sent before the list opens, so that the parent can still change the entries.
        NotifyParent(this, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        // Read before hiding, because hidePopup may also be called when no list is open; the close
        // message goes out only for a list that was showing.
        const bool shown = view()->isVisible();
        QComboBox::hidePopup();
        if (shown) {
            NotifyParent(this, CBN_CLOSEUP);
        }
    }
};

// The thumb stays where the handlers put it: every action of the user becomes a scroll code, and
// the slider is set back to the platform's position before the code is sent.
class ScrollBarWidget : public WindowHost<QScrollBar> {
public:
    explicit ScrollBarWidget(QWidget* parent) : WindowHost<QScrollBar>(Qt::Vertical, parent) {
        setSingleStep(1);
        setPageStep(1);
        setRange(0, 100);
        // Qt emits actionTriggered when the slider position has already moved but the value has
        // not. onAction depends on that gap.
        QObject::connect(this, &QAbstractSlider::actionTriggered, this,
                         [this](int action) { onAction(action); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Read first, as the base handler ends the drag and clears the flag.
        const bool dragging = isSliderDown();
        QScrollBar::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) {
            if (dragging) {
                // The final position comes from m_tracked, since onAction has already put the
                // slider itself back. The end-of-scroll code follows it, also after a plain click
                // on an arrow or the track.
                SendScroll(this, SB_THUMBPOSITION, m_tracked);
            }
            SendScroll(this, SB_ENDSCROLL, 0);
        }
    }
    // Keys that scroll end with the same closing code as the mouse.
    void keyReleaseEvent(QKeyEvent* event) override {
        QScrollBar::keyReleaseEvent(event);
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                SendScroll(this, SB_ENDSCROLL, 0);
                break;
            default:
                break;
        }
    }

private:
    void onAction(int action) {
        // With the value at 10 and a drag to 14, proposed is 14 and the slider goes back to 10.
        // The parent gets SB_THUMBTRACK with 14, and the thumb moves only if a handler calls
        // SetScrollPos. The slider must be reset before sending, or it would undo the handler's
        // change.
        const int proposed = sliderPosition();
        setSliderPosition(value());
        UINT code = 0;
        switch (action) {
            case SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case SliderToMinimum:
                code = SB_TOP;
                break;
            case SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case SliderMove:
                code = SB_THUMBTRACK;
                m_tracked = proposed;
                break;
            default:
                // Other actions have no scroll code, so nothing is sent.
                return;
        }
        // Only a thumb move carries a position; the step and end codes send 0.
        SendScroll(this, code, code == SB_THUMBTRACK ? proposed : 0);
    }

    int m_tracked = 0;  // the position of the last thumb move
};

// The automatic radio buttons of the run of controls that holds `button`: from the control
// with WS_GROUP at or before it to the next control with WS_GROUP.
std::vector<QAbstractButton*> RadioGroup(QWidget* button) {
    std::vector<WindowHostBase*> siblings;
    for (QObject* child : button->parentWidget()->children()) {
        if (child->isWidgetType()) {
            if (WindowHostBase* host = HostOf(static_cast<QWidget*>(child))) {
                siblings.push_back(host);
            }
        }
    }
    // The toolkit's child order is not the template's: lowering a group box, for one, moves it to
    // the front of the list. The run is therefore found by the stored template order.
    std::sort(siblings.begin(), siblings.end(),
              [](WindowHostBase* a, WindowHostBase* b) { return a->state.order < b->state.order; });
    // The button must itself be a hosted child of its parent, as both walks below start from its
    // place.
    const auto self = std::find_if(siblings.begin(), siblings.end(),
                                   [button](WindowHostBase* h) { return h->Widget() == button; });
    auto first = self;
    // For a group box with WS_GROUP, two radio buttons without it and an OK button with it, a
    // click on the second radio button walks back to the box and forward to OK. Without a WS_GROUP
    // before the button, the run starts at the first control.
    while (first != siblings.begin() && ((*first)->state.style & WS_GROUP) == 0) {
        --first;
    }
    auto last = self + 1;
    while (last != siblings.end() && ((*last)->state.style & WS_GROUP) == 0) {
        ++last;
    }
    std::vector<QAbstractButton*> group;
    for (auto it = first; it != last; ++it) {
        // The kind check leaves out other controls of the run, such as the group box, and makes
        // the cast to a button valid.
        if ((*it)->state.kind == static_cast<int>(DialogItemKind::AutoRadioButton)) {
            group.push_back(static_cast<QAbstractButton*>((*it)->Widget()));
        }
    }
    return group;
}

void ClickRadio(QRadioButton* button) {
    // A click on a button that is already on would switch it off, as the toolkit's own exclusion
    // is disabled; setting each button of the group switches it on again. setChecked does not emit
    // clicked, so this cannot call itself, and the parent is told only when the group is settled.
    for (QAbstractButton* other : RadioGroup(button)) {
        other->setChecked(other == button);
    }
    NotifyParent(button, BN_CLICKED);
}

// A static with WS_VSCROLL: its text, wrapped to its width, scrolls within its place (the wheel,
// the bar), so that a dialog that must show all of a long list still fits on the screen.
class ScrolledText : public WindowHost<QScrollArea> {
public:
    explicit ScrolledText(QWidget* parent) : WindowHost<QScrollArea>(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The label follows the width of the area and grows in height with its wrapped text; the
        // vertical bar appears when that height does not fit.
        setWidgetResizable(true);
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        setWidget(label);
    }
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

template <class Host>
Host* Framed(Host* label, DWORD style) {
    const int width = ((style & SS_SUNKEN) != 0 ? 1 : 0) + ((style & WS_BORDER) != 0 ? 1 : 0);
    if (width > 0) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(width);
    }
    return label;
}

}  // namespace

void NotifyParent(QWidget* control, UINT code) {
    WindowHostBase* host = HostOf(control);
    CWnd* parent = CWnd::FromHandle(control->parentWidget());
    // Without host state there is no id to send, and without a parent window no receiver; the
    // notification is then dropped.
    if (host == nullptr || parent == nullptr) {
        return;
    }
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(host->state.id), code),
                        reinterpret_cast<LPARAM>(control));
}

WindowHostBase* CreateControlWidget(const DialogItem& item, int order, QWidget* parent,
                                    const QRect& rect, const QFont& font) {
    const QString text = ToQString(item.text);
    // Both point to the same new object, one as host and one as widget, and each case must set
    // both because the shared steps after the switch use them. The Qt parent owns the widget.
    WindowHostBase* host = nullptr;
    QWidget* widget = nullptr;
    // The combo box shows its closed height; its template height is the dropped-down one.
    QRect geometry = rect;
    switch (item.kind) {
        case DialogItemKind::Static:
        case DialogItemKind::CenteredStatic: {
            // This form leaves the switch early, so the frame, alignment and mouse settings below
            // apply to plain statics only.
            if ((item.style & WS_VSCROLL) != 0) {
                auto* scrolled = new ScrolledText(parent);
                scrolled->Label()->setText(WithoutMnemonic(text));
                host = scrolled;
                widget = scrolled;
                break;
            }
            auto* label = Framed(new TextLabel(parent), item.style);
            label->setTextFormat(Qt::PlainText);  // a static shows its text as it is, tags too
            // Layout uses the text without its markers; the underlined form is drawn in
            // TextLabel::paintEvent from the property set further down.
            label->setText(WithoutMnemonic(text));
            label->setWordWrap(true);
            label->setAlignment(
                Qt::AlignTop |
                (item.kind == DialogItemKind::CenteredStatic ? Qt::AlignHCenter : Qt::AlignLeft));
            // Only a static with SS_NOTIFY takes the mouse; others let clicks through.
            label->setAttribute(Qt::WA_TransparentForMouseEvents, (item.style & SS_NOTIFY) == 0);
            host = label;
            widget = label;
            break;
        }
        case DialogItemKind::GroupBox: {
            auto* box = new WindowHost<QGroupBox>(text, parent);
            // The frame takes no clicks itself.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            host = box;
            widget = box;
            break;
        }
        case DialogItemKind::Edit: {
            auto* edit = new WindowHost<QLineEdit>(parent);
            edit->setFrame((item.style & WS_BORDER) != 0);
            edit->setText(text);
            host = edit;
            widget = edit;
            break;
        }
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton: {
            auto* button = new WindowHost<QPushButton>(text, parent);
            // Otherwise Qt would make whichever push button has the focus the default one, and the
            // template's choice would not hold.
            button->setAutoDefault(false);
            button->setDefault(item.kind == DialogItemKind::DefPushButton);
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [button] { NotifyParent(button, BN_CLICKED); });
            host = button;
            widget = button;
            break;
        }
        case DialogItemKind::AutoCheckBox: {
            auto* box = new WindowHost<QCheckBox>(text, parent);
            // Uses clicked, not toggled, so that a SetCheck from code sends no BN_CLICKED.
            QObject::connect(box, &QAbstractButton::clicked, box,
                             [box] { NotifyParent(box, BN_CLICKED); });
            host = box;
            widget = box;
            break;
        }
        case DialogItemKind::AutoRadioButton: {
            auto* radio = new WindowHost<QRadioButton>(text, parent);
            // Qt would treat all radio buttons under one parent as a single group, while a dialog
            // may hold several WS_GROUP runs. ClickRadio does the exclusion instead.
            radio->setAutoExclusive(false);
            QObject::connect(radio, &QAbstractButton::clicked, radio,
                             [radio] { ClickRadio(radio); });
            host = radio;
            widget = radio;
            break;
        }
        case DialogItemKind::ComboBox: {
            auto* combo = new ComboWidget(parent);
            for (const CString& entry : item.items) {
                combo->addItem(ToQString(entry));
            }
            // Adding entries makes Qt select the first one; the list must start with none
            // selected.
            combo->setCurrentIndex(-1);
            constexpr int kClosedHeight = 21;  // the platform's for the 8-point font
            constexpr int kItemHeight = 13;
            // A template height of 100 leaves 79 for the list, so 6 entries show at once. A
            // template no taller than the closed box still shows 1.
            combo->setMaxVisibleItems(std::max(1, (rect.height() - kClosedHeight) / kItemHeight));
            geometry.setHeight(kClosedHeight);
            // A choice in the list is the user's act; a selection set from code is not.
            QObject::connect(combo, &QComboBox::activated, combo,
                             [combo](int) { NotifyParent(combo, CBN_SELCHANGE); });
            host = combo;
            widget = combo;
            break;
        }
        case DialogItemKind::VerticalScrollBar: {
            auto* bar = new ScrollBarWidget(parent);
            host = bar;
            widget = bar;
            break;
        }
    }
    // Set for every kind, as WidgetText and TextLabel read it back.
    widget->setProperty(kTextProperty, text);
    widget->setFont(font);
    widget->setGeometry(geometry);
    // Focus moves by the dialog's rules (Tab in template order) and by clicks on the controls
    // that take it on the platform: edits, buttons, lists.
    switch (item.kind) {
        case DialogItemKind::Edit:
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton:
        case DialogItemKind::AutoCheckBox:
        case DialogItemKind::AutoRadioButton:
        case DialogItemKind::ComboBox:
            widget->setFocusPolicy(Qt::ClickFocus);
            break;
        default:
            widget->setFocusPolicy(Qt::NoFocus);
            break;
    }
    widget->setEnabled((item.style & WS_DISABLED) == 0);
    // Notifications read the id from this state, and RadioGroup reads the order, kind and style,
    // so it must be complete before the user can reach the control.
    host->state.id = item.id;
    host->state.order = order;
    host->state.kind = static_cast<int>(item.kind);
    host->state.style = item.style;
    host->state.buddy = item.buddy;
    if (item.kind == DialogItemKind::GroupBox) {
        widget->lower();  // frames lie under the controls they frame
    }
    return host;
}

std::unique_ptr<CWnd> MakeControlObject(const DialogItem& item) {
    // Both button kinds, check boxes, radio buttons and group boxes share CButton; anything not
    // listed becomes a CStatic. The caller owns the result.
    switch (item.kind) {
        case DialogItemKind::Edit:
            return std::make_unique<CEdit>();
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton:
        case DialogItemKind::AutoRadioButton:
        case DialogItemKind::AutoCheckBox:
        case DialogItemKind::GroupBox:
            return std::make_unique<CButton>();
        case DialogItemKind::ComboBox:
            return std::make_unique<CComboBox>();
        case DialogItemKind::VerticalScrollBar:
            return std::make_unique<CScrollBar>();
        default:
            return std::make_unique<CStatic>();
    }
}

CString WidgetText(const QWidget* widget) {
    // An edit is asked directly, because the user changes its text and the property would be out
    // of date. A top-level window answers with its title, and other widgets with the stored raw
    // text.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return FromQString(edit->text());
    }
    if (widget->isWindow()) {
        return FromQString(widget->windowTitle());
    }
    return FromQString(widget->property(kTextProperty).toString());
}

void SetWidgetText(QWidget* widget, const CString& text) {
    const QString q = ToQString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(q);
        return;
    }
    if (widget->isWindow()) {
        widget->setWindowTitle(q);
        return;
    }
    // Stored before the widget is updated, as TextLabel paints from the property. Edits and
    // top-level windows returned above, as their text is never read from it.
    widget->setProperty(kTextProperty, q);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(WithoutMnemonic(q));
    } else if (auto* scrolled = dynamic_cast<ScrolledText*>(widget)) {
        // Found with dynamic_cast, since ScrolledText declares no Qt meta-object for qobject_cast
        // to use.
        scrolled->Label()->setText(WithoutMnemonic(q));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(q);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(q);
    }
}

// --- CButton ---

int CButton::GetCheck() const {
    auto* button = qobject_cast<QAbstractButton*>(m_hWnd);
    // Group boxes are not buttons in Qt and push buttons here are not checkable, so both report
    // unchecked.
    return button != nullptr && button->isCheckable() && button->isChecked() ? BST_CHECKED
                                                                             : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd);
        button != nullptr && button->isCheckable()) {
        // Any value other than BST_CHECKED clears the button. Only this button changes: the rest
        // of a radio group keeps its state and the parent is not notified.
        button->setChecked(check == BST_CHECKED);
    }
}

// --- CComboBox ---

namespace {

// The one comparison behind both SortedListOrder and AddString, so that a list sorted beforehand
// agrees with one filled entry by entry.
int CompareListText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

}  // namespace

std::vector<size_t> SortedListOrder(const std::vector<CString>& texts) {
    // Converted once, not again at each comparison.
    std::vector<QString> converted;
    converted.reserve(texts.size());
    for (const CString& text : texts) {
        converted.push_back(QString::fromStdWString(text.StdString()));
    }
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Sorts positions, not texts: "b", "A", "a" gives 1, 2, 0. The sort is stable, so equal texts
    // keep their order, just as AddString puts a new text after its equals.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareListText(converted[a], converted[b]) < 0;
    });
    return order;
}

namespace {

QComboBox* Combo(QWidget* widget) {
    // Gives null for a null widget as well as for one of another type, so callers need a single
    // check.
    return qobject_cast<QComboBox*>(widget);
}

}  // namespace

int CComboBox::GetCount() const {
    QComboBox* combo = Combo(m_hWnd);
    return combo != nullptr ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    QComboBox* combo = Combo(m_hWnd);
    // Qt reports -1 when nothing is selected, which is returned as CB_ERR.
    return combo != nullptr && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    QComboBox* combo = Combo(m_hWnd);
    if (combo == nullptr) {
        return CB_ERR;
    }
    // An index out of range clears the selection and still returns CB_ERR, so SetCurSel(-1) is the
    // way to select nothing.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

namespace {

int InsertText(QComboBox* combo, int index, const QString& text) {
    // An index equal to the count is allowed and appends; a negative one does the same.
    if (combo == nullptr || index > combo->count()) {
        return CB_ERR;
    }
    if (index < 0) {
        index = combo->count();
    }
    // Qt selects the first item put into an empty list; the platform's list stays unselected.
    const int selected = combo->currentIndex();
    combo->insertItem(index, text);
    if (selected < 0) {
        combo->setCurrentIndex(-1);
    }
    return index;
}

}  // namespace

int CComboBox::InsertString(int index, const wchar_t* text) {
    return InsertText(Combo(m_hWnd), index, QString::fromWCharArray(text));
}

int CComboBox::AddString(const wchar_t* text) {
    QComboBox* combo = Combo(m_hWnd);
    if (combo == nullptr) {
        return CB_ERR;
    }
    const QString q = QString::fromWCharArray(text);
    int index = combo->count();
    // The search needs the list to be in order already. Without CBS_SORT, or in an empty list, the
    // text goes to the end.
    if ((GetStyle() & CBS_SORT) != 0 && index > 0) {
        // After every entry that sorts before the text or with it, found by a binary search
        // whose first look is at the last entry, so that a list filled in its own order costs
        // one comparison per entry.
        const auto sortsAfter = [&](int i) { return CompareListText(combo->itemText(i), q) > 0; };
        if (sortsAfter(index - 1)) {
            int first = 0;
            int last = index - 1;  // the last entry sorts after the text
            // Entries before first do not sort after the text, and the one at last does. Adding
            // "fig" to "apple", "kiwi", "pear" starts with 0 and 2; "kiwi" moves last to 1,
            // "apple" moves first to 1, and "fig" goes in at 1.
            while (first < last) {
                const int middle = first + (last - first) / 2;
                if (sortsAfter(middle)) {
                    last = middle;
                } else {
                    first = middle + 1;
                }
            }
            index = first;
        }
    }
    return InsertText(combo, index, q);
}

int CComboBox::DeleteString(UINT index) {
    QComboBox* combo = Combo(m_hWnd);
    if (combo == nullptr || static_cast<int>(index) >= combo->count()) {
        return CB_ERR;
    }
    combo->removeItem(static_cast<int>(index));
    // The result is the number of entries left.
    return combo->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* combo = Combo(m_hWnd)) {
        combo->clear();
    }
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    QComboBox* combo = Combo(m_hWnd);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return static_cast<DWORD_PTR>(CB_ERR);
    }
    // An entry whose data was never set gives 0.
    return static_cast<DWORD_PTR>(combo->itemData(index, kItemDataRole).toULongLong());
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    QComboBox* combo = Combo(m_hWnd);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return CB_ERR;
    }
    // Stored as a 64-bit unsigned number, the type GetItemData reads back.
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data), kItemDataRole);
    return 0;
}

void CComboBox::GetLBText(int index, CString& text) const {
    QComboBox* combo = Combo(m_hWnd);
    // A bad index or a missing widget empties the caller's text, so no old content stays in it.
    text = combo != nullptr && index >= 0 && index < combo->count()
               ? FromQString(combo->itemText(index))
               : CString();
}

void CComboBox::ShowDropDown(BOOL show) {
    if (QComboBox* combo = Combo(m_hWnd)) {
        if (show) {
            // Calls the overrides in ComboWidget, so opening or closing from code notifies the
            // parent as a user's act does.
            combo->showPopup();
        } else {
            combo->hidePopup();
        }
    }
}

// --- CScrollBar ---

namespace {

QScrollBar* Bar(QWidget* widget) {
    return qobject_cast<QScrollBar*>(widget);
}

}  // namespace

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL /*redraw*/) {
    if (QScrollBar* bar = Bar(m_hWnd)) {
        // Qt moves the current position into the new range if it falls outside.
        bar->setRange(minPos, maxPos);
    }
}

void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
    // Without a widget the range reads 0 to 0. Both pointers are written in either case and must
    // be valid.
    QScrollBar* bar = Bar(m_hWnd);
    *minPos = bar != nullptr ? bar->minimum() : 0;
    *maxPos = bar != nullptr ? bar->maximum() : 0;
}

int CScrollBar::SetScrollPos(int pos, BOOL /*redraw*/) {
    QScrollBar* bar = Bar(m_hWnd);
    if (bar == nullptr) {
        return 0;
    }
    // Read before the change, as callers get the old position. Setting the value triggers no
    // slider action, so a WM_VSCROLL handler can call this without causing another message.
    const int previous = bar->value();
    bar->setValue(pos);  // kept within the range
    return previous;
}

int CScrollBar::GetScrollPos() const {
    QScrollBar* bar = Bar(m_hWnd);
    return bar != nullptr ? bar->value() : 0;
}

}  // namespace workcal
