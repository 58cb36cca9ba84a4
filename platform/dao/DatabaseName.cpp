/*
 * Sorts a database name into PostgreSQL URI, libpq key=value string or file path, and makes a form
 * of it fit to show. The public functions share two tests, one on the scheme and one that asks
 * libpq's own parser. DatabaseNameProblem runs its checks in order and gives the first reason it
 * finds, while RedactDatabaseName picks the treatment by the same tests. No state is kept between
 * calls, and no connection is opened.
 */
#include "platform/dao/DatabaseName.h"

#include <libpq-fe.h>

#include <cctype>

namespace {

// `prefix` must be given in lower case, as only `text` is folded.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The length of the URI's scheme and "://", or 0 when it has neither PostgreSQL scheme.
size_t SchemeLength(const std::string& name) {
    // Neither scheme is a prefix of the other (":" against "q" after "postgres"), so their order
    // does not matter.
    for (const char* scheme : {"postgresql://", "postgres://"}) {
        if (StartsWithIgnoringCase(name, scheme)) {
            return std::string(scheme).size();
        }
    }
    return 0;
}

// "letters://" at the start: a URI of some scheme.
bool HasUriScheme(const std::string& name) {
    size_t i = 0;
    while (i < name.size() && (std::isalnum(static_cast<unsigned char>(name[i])) != 0 ||
                               name[i] == '+' || name[i] == '-' || name[i] == '.')) {
        ++i;
    }
    // A drive letter is not taken for a scheme: in "c:/plans.db" the scan stops at 1, where ":/p"
    // follows.
    return i > 0 && name.compare(i, 3, "://") == 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// A URI query parameter's name with its percent escapes decoded, lower case; false for a bad
// escape.
bool DecodedKey(const std::string& key, std::string* decoded) {
    decoded->clear();
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c == '%') {
            // Both digits must lie inside the key: "a%4" has its "%" at 1, and 1 + 2 reaches the
            // size 3, so it is refused.
            if (i + 2 >= key.size()) {
                return false;
            }
            const int high = HexValue(key[i + 1]);
            const int low = HexValue(key[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Folding comes after decoding, so an escaped capital is folded too: "%50" gives 80, "P",
        // and is stored as "p".
        decoded->push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return true;
}

std::string RedactUri(const std::string& uri) {
    const size_t scheme = SchemeLength(uri);
    const size_t question = uri.find('?', scheme);
    std::string location =
        uri.substr(scheme, question == std::string::npos ? std::string::npos : question - scheme);
    // user:secret@host/db -> user@host/db. The user information ends at the last "@" before the
    // query (a password may hold an "@" of its own); a "@" in the path cuts too much, never too
    // little.
    const size_t at = location.rfind('@');
    if (at != std::string::npos) {
        const size_t colon = location.find(':');
        // Without a colon `find` gives npos, which is never below `at`; in "user@host:5432/db" the
        // colon at 9 follows the "@" at 4, so the port stays.
        if (colon < at) {
            location.erase(colon, at - colon);
        }
    }
    std::string shown = NormalizedPostgresUri(uri.substr(0, scheme)) + location;
    if (question == std::string::npos) {
        return shown;
    }
    // ?password=secret&x=1 -> ?x=1; a parameter whose name cannot be read goes too.
    std::string query;
    const std::string parameters = uri.substr(question + 1);
    size_t start = 0;
    // `<=` admits one last empty piece, which is skipped below; `start` then passes the size and
    // ends the loop.
    while (start <= parameters.size()) {
        size_t end = parameters.find('&', start);
        if (end == std::string::npos) {
            end = parameters.size();
        }
        const std::string parameter = parameters.substr(start, end - start);
        std::string key;
        // The decoded name is searched, not compared whole, so "p%61ssword" and "sslpassword" are
        // both dropped. What is kept is copied as written, escapes included.
        if (!parameter.empty() && DecodedKey(parameter.substr(0, parameter.find('=')), &key) &&
            key.find("password") == std::string::npos) {
            query += (query.empty() ? "?" : "&") + parameter;
        }
        start = end + 1;
    }
    return shown + query;
}

}  // namespace

bool IsPostgresUri(const std::string& name) {
    return SchemeLength(name) != 0;
}

bool IsConnectionString(const std::string& name) {
    // libpq's parser also accepts URIs and an empty string, so both are ruled out before it is
    // asked.
    if (IsPostgresUri(name) || name.find('=') == std::string::npos) {
        return false;
    }
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(name.c_str(), &error);
    // One of the two pointers may be null here, which both free functions accept. The error text
    // is dropped unread.
    PQfreemem(error);
    PQconninfoFree(options);
    return options != nullptr;
}

// PostgreSQL URIs must be accepted before HasUriScheme, which matches them too. A leading "./"
// gets a file past each check, as it changes the start of the name or makes libpq's first keyword
// an unknown one.
std::string DatabaseNameProblem(const std::string& name) {
    if (IsPostgresUri(name)) {
        return "";
    }
    if (name.empty()) {
        return "an empty name is no database file";
    }
    if (name == ":memory:") {
        return "\":memory:\" is a database that keeps nothing, not a file (write ./:memory: for "
               "a file of that name)";
    }
    if (StartsWithIgnoringCase(name, "file:")) {
        return "a \"file:\" URI is not a file path; give the path itself (or ./file:... for a "
               "file whose name begins so)";
    }
    if (HasUriScheme(name)) {
        return "only postgresql:// and postgres:// URIs name a database on a server";
    }
    if (IsConnectionString(name)) {
        return "a key=value connection string is not taken (it is not shown here, as it may "
               "hold a password); give a postgresql:// URI, or ./NAME for a file of that name";
    }
    return "";
}

std::string RedactDatabaseName(const std::string& name) {
    if (IsPostgresUri(name)) {
        return RedactUri(name);
    }
    if (IsConnectionString(name)) {
        return "(a connection string)";
    }
    return name;
}

CString RedactDatabaseName(const CString& name) {
    return CStringFromUtf8(RedactDatabaseName(Utf8FromCString(name)));
}

std::string NormalizedPostgresUri(const std::string& uri) {
    std::string normal = uri;
    for (size_t i = 0; i < SchemeLength(uri); ++i) {
        normal[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(normal[i])));
    }
    return normal;
}
