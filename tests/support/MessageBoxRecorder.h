// Collects the texts of message boxes shown while it lives, answering each with `answer`.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "support/Printers.h"

namespace workcal {

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK)
        : m_handler([this, answer](const CString& text, UINT type) {
              m_texts.push_back(Utf8FromCString(text));
              m_types.push_back(type);
              return answer;
          }) {}
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }
    const std::vector<UINT>& Types() const { return m_types; }
    size_t Count() const { return m_texts.size(); }
    void Clear() {
        m_texts.clear();
        m_types.clear();
    }

private:
    std::vector<std::string> m_texts;
    std::vector<UINT> m_types;
    ScopedMessageBoxHandler m_handler;  // last: installed after, removed before the lists
};

}  // namespace workcal
