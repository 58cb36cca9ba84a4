// What the parts of CFacilityCalendar's save share (FacilityCalendarSave.cpp and
// FacilityCalendarUnconfirmed.cpp): its transaction and the words of a save that stored nothing.
// Internal to persistence/.
#pragma once

#include <string>

#include "persistence/SaveOutcome.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal {

namespace save_steps {

// A transaction, or a savepoint inside one, that is rolled back unless it was committed.
class WriteTransaction {
public:
    explicit WriteTransaction(CDaoDatabase* database) : m_database(database) {}
    ~WriteTransaction() { Rollback(); }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void Begin() {
        m_depth = m_database->GetTransactionDepth();
        m_database->BeginTrans(DaoTransaction::write);
        m_open = true;
    }
    bool IsOpen() const { return m_open; }
    // Throws when the engine does not confirm; the transaction is rolled back then.
    void Commit() {
        m_open = false;
        m_database->CommitTrans();
    }
    // Rolls back this level and whatever was opened inside it.
    void Rollback() {
        if (!m_open) {
            return;
        }
        m_open = false;
        while (m_database->GetTransactionDepth() > m_depth) {
            m_database->Rollback();
        }
    }

private:
    CDaoDatabase* m_database;
    int m_depth = 0;
    bool m_open = false;
};

// The clause for a save whose COMMIT the server did not confirm and that was found not stored.
inline constexpr wchar_t kNotStored[] =
    L"the server did not confirm the save, and it was not stored";

// A text as the clause of a sentence: without the full stops and blanks at its end.
inline CString Clause(const CString& text) {
    std::string clause = Utf8FromCString(text);
    while (!clause.empty() &&
           (clause.back() == '.' || clause.back() == ' ' || clause.back() == '\n')) {
        clause.pop_back();
    }
    return CStringFromUtf8(clause);
}

// The outcome of a save that stored nothing, for `kind` and its cause in a few words.
inline SaveOutcome NotSaved(DaoErrorKind kind, const CString& reason) {
    SaveOutcome outcome;
    outcome.state = SaveState::notSaved;
    outcome.cause = kind;
    outcome.reason = Clause(reason);
    return outcome;
}

}  // namespace save_steps

}  // namespace workcal
