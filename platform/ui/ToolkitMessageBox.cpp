// The real message box behind the default message-box handler while a QApplication runs: a
// modal QMessageBox over the innermost modal dialog (or the main window), with the platform's
// buttons, answering with the platform's ID* code.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/MessageBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowHost.h"

namespace workcal {

namespace {

constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_RETRYCANCEL = 0x5;
// Button set and icon share one value: 0x24 masked with 0xF0 gives 0x20, the question icon, while
// its low digit 4 selects Yes/No.
constexpr UINT MB_ICONMASK = 0xF0;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;

struct Choice {
    QMessageBox::StandardButton button;
    int id;
};

// The first entry becomes the default button. The list is never empty, since an unknown type falls
// back to OK; ShowBox relies on that when it calls front().
std::vector<Choice> Buttons(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT},
                    {QMessageBox::Retry, IDRETRY},
                    {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES},
                    {QMessageBox::No, IDNO},
                    {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon Icon(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Returns 0, which is none of the ID* answers, when no QApplication exists and so no box can be
// shown.
int ShowBox(const CString& text, UINT type) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0;
    }
    // With no dialog and no main window the owner stays null and the box is a top-level window of
    // its own.
    QWidget* owner = nullptr;
    if (!ModalDialogs().empty() && ModalDialogs().back()->m_hWnd != nullptr) {
        owner = ModalDialogs().back()->m_hWnd;
    } else if (AfxGetMainWnd() != nullptr && AfxGetMainWnd()->m_hWnd != nullptr) {
        owner = AfxGetMainWnd()->m_hWnd->window();
    }
    const QString title = QCoreApplication::applicationName().isEmpty()
                              ? QStringLiteral("workcal")
                              : QCoreApplication::applicationName();
    QMessageBox box(Icon(type), title, QString::fromStdWString(text.StdString()),
                    QMessageBox::NoButton, owner);
    const std::vector<Choice> choices = Buttons(type);
    for (const Choice& c : choices) {
        box.addButton(c.button);
    }
    box.setDefaultButton(choices.front().button);
    // Esc answers Cancel where there is one, or the only button of an OK box.
    for (const Choice& c : choices) {
        // Yes/No and Abort/Retry/Ignore match neither test, so the choice of an escape button is
        // left to Qt.
        if (c.id == IDCANCEL || choices.size() == 1) {
            box.setEscapeButton(c.button);
        }
    }
    box.setWindowModality(Qt::ApplicationModal);
    // exec() blocks in a nested event loop, so timers and paints of other windows still run. It
    // returns the StandardButton value, which the loop below turns into the platform's code: Retry
    // gives 4.
    const int pressed = box.exec();
    for (const Choice& c : choices) {
        if (c.button == pressed) {
            return c.id;
        }
    }
    // Closed without a button: the answer of Esc, or the first button.
    return choices.size() == 1                ? choices.front().id
           : (type & MB_TYPEMASK) == MB_YESNO ? IDNO
                                              : IDCANCEL;
}

}  // namespace

void InstallToolkitMessageBox() {
    // Every CWnd constructor calls this function; the static initializer makes the registration
    // happen on the first call alone.
    static const bool installed = [] {
        SetToolkitMessageBox(&ShowBox);
        return true;
    }();
    (void)installed;
}

}  // namespace workcal
