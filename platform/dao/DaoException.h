// CDaoException: a database error, thrown by pointer as the platform throws it and freed by the
// catcher with Delete(). m_pErrorInfo->m_strDescription holds the engine's own text.
#pragma once

#include <string>

#include "platform/Object.h"
#include "platform/String.h"

struct CDaoErrorInfo {
    long m_lErrorCode = 0;     // the engine's code (SQLite result code; 0 for PostgreSQL)
    CString m_strSource;       // "SQLite", "PostgreSQL" or "workcal"
    CString m_strDescription;  // the engine's text
};

class CDaoException : public CObject {
    DECLARE_DYNAMIC(CDaoException)

public:
    CDaoException(const CString& source, const CString& description, long code = 0);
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
                                    long code = 0);
