#include "platform/dao/DatabaseName.h"

bool IsPostgresUri(const std::string& name) {
    return name.rfind("postgresql://", 0) == 0 || name.rfind("postgres://", 0) == 0;
}

CString RedactDatabaseName(const CString& name) {
    std::string text = Utf8FromCString(name);
    if (!IsPostgresUri(text)) {
        return name;
    }
    // postgresql://user:secret@host/db -> postgresql://user@host/db
    const size_t scheme = text.find("://") + 3;
    const size_t at = text.find('@', scheme);
    const size_t slash = text.find('/', scheme);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = text.find(':', scheme);
        if (colon != std::string::npos && colon < at) {
            text.erase(colon, at - colon);
        }
    }
    // ...?password=secret&x=1 -> ...?x=1
    for (size_t p = text.find("password="); p != std::string::npos; p = text.find("password=")) {
        const size_t end = text.find('&', p);
        text.erase(p, end == std::string::npos ? std::string::npos : end + 1 - p);
    }
    while (!text.empty() && (text.back() == '?' || text.back() == '&')) {
        text.pop_back();
    }
    return CStringFromUtf8(text);
}
