// Message boxes. AfxMessageBox shows a text through a replaceable handler: the windowing layer
// installs one that opens a real box; tests and command-line hosts install their own. Without one,
// the text goes to standard error and the answer is IDOK (IDNO for a yes/no question).
#pragma once

#include <functional>

#include "platform/String.h"
#include "platform/Win32Types.h"

namespace workcal {

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TYPEMASK = 0xF;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(const CString& text, UINT type)>;

// Installs `handler` (an empty one restores the default) and returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

int AfxMessageBox(const CString& text, UINT type = MB_OK, UINT help = 0);

// Installs `handler` until destroyed, then puts back the handler it replaced: for code that
// collects or defers the messages of one operation, and for tests.
class ScopedMessageBoxHandler {
public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler handler);
    ~ScopedMessageBoxHandler();
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    MessageBoxHandler m_previous;
};

// The answer a box of `type` gets when nobody is there to click: IDNO for a question, else IDOK.
int UnattendedAnswer(UINT type);

// The handler used when none is installed: the toolkit's box while the windowing layer runs,
// otherwise standard error and IDOK or IDNO.
int DefaultMessageBox(const CString& text, UINT type);

// The windowing layer puts its message box behind the default handler with this; the box
// answers with an ID* code, or 0 when it cannot show itself (then standard error is used).
using ToolkitMessageBox = int (*)(const CString& text, UINT type);
void SetToolkitMessageBox(ToolkitMessageBox box);

}  // namespace workcal
