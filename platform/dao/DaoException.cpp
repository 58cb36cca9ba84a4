/*
 * Builds, throws and consumes database errors that travel as heap pointers: ThrowDaoException
 * allocates one, and the two functions that take a caught pointer free it, so `e` must not be used
 * after either call.
 */
#include "platform/dao/DaoException.h"

#include "platform/MessageBox.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CDaoException, CObject)

bool IsDatabaseWide(DaoErrorKind kind) {
    return kind != DaoErrorKind::statement && kind != DaoErrorKind::rowChanged;
}

CDaoException::CDaoException(const CString& source, const CString& description, long code,
                             DaoErrorKind kind)
    : m_pErrorInfo(new CDaoErrorInfo{code, source, description, kind}), m_scode(code) {}

CDaoException::~CDaoException() {
    delete m_pErrorInfo;
}

void ThrowDaoException(const char* source, const std::string& description, long code,
                       DaoErrorKind kind) {
    throw new CDaoException(CStringFromUtf8(source), CStringFromUtf8(description), code, kind);
}

void ReportDaoException(CDaoException* e) {
    AfxMessageBox(TakeDaoExceptionText(e), MB_OK);
}

CString TakeDaoExceptionText(CDaoException* e) {
    // The text is copied out first, because Delete() destroys the CDaoErrorInfo that holds it.
    CString text = e->m_pErrorInfo->m_strDescription;
    e->Delete();
    return text;
}

}  // namespace workcal
