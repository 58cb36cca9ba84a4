// CDaoException: a database error, thrown by pointer as the platform throws it and freed by the
// catcher with Delete(). m_pErrorInfo->m_strDescription holds the engine's own text, and
// m_pErrorInfo->m_kind what the error says about the work in progress.
#pragma once

#include <string>

#include "platform/Object.h"
#include "platform/String.h"

namespace workcal {

// What a database error says about the work in progress, as far as the engine tells it. A
// failure of one statement (`statement`, `rowChanged`) leaves the others free to go through;
// every other kind has a cause that lies with the database or the connection as a whole, so
// that every further write would fail the same way.
enum class DaoErrorKind {
    statement,          // this statement failed: a constraint, a value, a missing table, ...
    rowChanged,         // the row was changed or deleted by another writer since it was read
    locked,             // a lock could not be had within the busy timeout
    readOnly,           // the database takes no writes: a read-only file, server or transaction
    notPermitted,       // the user may not write there (the server's privileges)
    full,               // the disk or the database is full
    damaged,            // the file could not be read or written: an I/O error, a damaged file
    connectionLost,     // the connection failed, was ended by the server, or was given up
    commitUnconfirmed,  // COMMIT was sent but no answer came: it may have taken effect
};

// True for the kinds whose cause is the database or the connection as a whole.
bool IsDatabaseWide(DaoErrorKind kind);

struct CDaoErrorInfo {
    long m_lErrorCode = 0;     // the engine's code (SQLite result code; 0 for PostgreSQL)
    CString m_strSource;       // "SQLite", "PostgreSQL" or "workcal"
    CString m_strDescription;  // the engine's text
    DaoErrorKind m_kind = DaoErrorKind::statement;
};

class CDaoException : public CObject {
    DECLARE_DYNAMIC(CDaoException)

public:
    CDaoException(const CString& source, const CString& description, long code = 0,
                  DaoErrorKind kind = DaoErrorKind::statement);
    ~CDaoException() override;
    CDaoException(const CDaoException&) = delete;
    CDaoException& operator=(const CDaoException&) = delete;

    // Frees the exception; the catcher calls it once.
    void Delete() { delete this; }

    CDaoErrorInfo* m_pErrorInfo;
    long m_scode = 0;
};

// The one way a caught database error is shown: its description in a message box with an OK
// button; the exception is freed.
void ReportDaoException(CDaoException* e);

// The description of a caught database error, for a caller that words its own message; the
// exception is freed.
CString TakeDaoExceptionText(CDaoException* e);

// Throws a new CDaoException with `description` (UTF-8) from `source`.
[[noreturn]] void ThrowDaoException(const char* source, const std::string& description,
                                    long code = 0, DaoErrorKind kind = DaoErrorKind::statement);

}  // namespace workcal
