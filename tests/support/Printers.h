// How test failures show the platform's values.
#pragma once

#include <ostream>

#include "platform/OleDateTime.h"
#include "platform/String.h"

namespace workcal {

// The quotes mark where the text starts and ends, so an empty string or trailing blanks stay
// visible.
inline void PrintTo(const CString& text, std::ostream* os) {
    *os << '"' << Utf8FromCString(text) << '"';
}

inline void PrintTo(const COleDateTime& date, std::ostream* os) {
    // Indexed by m_status: 0 prints valid, 1 invalid, 2 null.
    static const char* const kStatus[] = {"valid", "invalid", "null"};
    *os << Utf8FromCString(date.Format()) << " (" << date.m_dt << ", " << kStatus[date.m_status % 3]
        << ")";
}

}  // namespace workcal
