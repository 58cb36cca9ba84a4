/*
 * Keeps one process-wide handler and one toolkit callback, both empty at first. AfxMessageBox
 * gives the text to the handler if one is installed; otherwise the toolkit box is tried, then
 * standard error with an unattended answer. No lock guards either.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <string>

namespace workcal {

namespace {

MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

ToolkitMessageBox g_toolkitBox = nullptr;

}  // namespace

void SetToolkitMessageBox(ToolkitMessageBox box) {
    g_toolkitBox = box;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

int DefaultMessageBox(const CString& text, UINT type) {
    if (g_toolkitBox != nullptr) {
        if (const int answer = g_toolkitBox(text, type); answer != 0) {
            return answer;
        }
    }
    std::string utf8 = Utf8FromCString(text);
    while (!utf8.empty() && utf8.back() == '\n') {
        utf8.pop_back();
    }
    std::fprintf(stderr, "%s\n", utf8.c_str());
    return UnattendedAnswer(type);
}

int UnattendedAnswer(UINT type) {
    // The low four bits hold the buttons: MB_YESNO | MB_ICONQUESTION is 0x24, which leaves 0x4, so
    // the answer is IDNO.
    const UINT buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
}

ScopedMessageBoxHandler::ScopedMessageBoxHandler(MessageBoxHandler handler)
    : m_previous(SetMessageBoxHandler(std::move(handler))) {}

// Nested scopes must end in reverse order of creation, since each restores what it replaced.
ScopedMessageBoxHandler::~ScopedMessageBoxHandler() {
    SetMessageBoxHandler(std::move(m_previous));
}

int AfxMessageBox(const CString& text, UINT type, UINT /*help*/) {
    const MessageBoxHandler& handler = CurrentHandler();
    return handler ? handler(text, type) : DefaultMessageBox(text, type);
}

}  // namespace workcal
