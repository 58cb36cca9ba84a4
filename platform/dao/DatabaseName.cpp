#include "platform/dao/DatabaseName.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>

namespace workcal {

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
    std::string rest = uri.substr(scheme);
    // Where the user information ends. libpq reads it up to the first "@" that comes before any
    // "/" (a "?" or "#" does not end it: a password may hold them). A password may also hold an
    // "@" or a "/" of its own, which libpq then reads as part of the host or the path: the user
    // information is taken to end at whichever lies further on, libpq's "@" or the last "@"
    // before the query. That cuts too much, never too little.
    size_t userEnd = std::string::npos;
    const size_t libpqStop = rest.find_first_of("@/");
    if (libpqStop != std::string::npos && rest[libpqStop] == '@') {
        userEnd = libpqStop;
    }
    const size_t lastBeforeQuery = rest.rfind('@', rest.find('?'));
    if (lastBeforeQuery != std::string::npos &&
        (userEnd == std::string::npos || lastBeforeQuery > userEnd)) {
        userEnd = lastBeforeQuery;
    }
    if (userEnd != std::string::npos) {
        // user:secret@host/db -> user@host/db
        const size_t colon = rest.find(':');
        if (colon < userEnd) {
            rest.erase(colon, userEnd - colon);
        }
    }
    const size_t question = rest.find('?');
    const std::string location = rest.substr(0, question);
    std::string shown = NormalizedPostgresUri(uri.substr(0, scheme)) + location;
    if (question == std::string::npos) {
        return shown;
    }
    // ?password=secret&x=1 -> ?x=1; a parameter whose name cannot be read goes too.
    std::string query;
    const std::string parameters = rest.substr(question + 1);
    size_t start = 0;
    while (start <= parameters.size()) {
        size_t end = parameters.find('&', start);
        if (end == std::string::npos) {
            end = parameters.size();
        }
        const std::string parameter = parameters.substr(start, end - start);
        std::string key;
        if (!parameter.empty() && DecodedKey(parameter.substr(0, parameter.find('=')), &key) &&
            key.find("password") == std::string::npos) {
            query += (query.empty() ? "?" : "&") + parameter;
        }
        start = end + 1;
    }
    return shown + query;
}

// A path that says it is one: "./NAME", "../NAME" or an absolute path ("//..." is not one: it
// could be a URI that lost its scheme). Such a name is a file's, whatever it looks like.
bool IsExplicitPath(const std::string& name) {
    return name.rfind("./", 0) == 0 || name.rfind("../", 0) == 0 ||
           (name.size() > 1 && name[0] == '/' && name[1] != '/') || name == "/";
}

// "postgresql:" or "postgres:" (in any letter case) without the "//" of a URI.
bool HasPostgresSchemeWithoutSlashes(const std::string& name) {
    for (const char* scheme : {"postgresql:", "postgres:"}) {
        const size_t length = std::string(scheme).size();
        if (StartsWithIgnoringCase(name, scheme) && name.compare(length, 2, "//") != 0) {
            return true;
        }
    }
    return false;
}

// Where `name` writes a password as a connection string or a URI's query does: the first
// "password" (any letter case) followed, blanks allowed, by "="; npos when it does not.
size_t PasswordKeyAt(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (size_t at = lower.find("password"); at != std::string::npos;
         at = lower.find("password", at + 1)) {
        size_t next = at + 8;
        while (next < lower.size() && std::isspace(static_cast<unsigned char>(lower[next])) != 0) {
            ++next;
        }
        if (next < lower.size() && lower[next] == '=') {
            return at;
        }
    }
    return std::string::npos;
}

// Where the user information "user:secret@" of something written like a URI begins its secret
// (the first ":" after a scheme, if any) and ends (the last "@" after it); false when there is no
// ":" with an "@" after it.
bool UserSecretSpan(const std::string& name, size_t* begin, size_t* end) {
    size_t from = 0;
    if (HasPostgresSchemeWithoutSlashes(name) || HasUriScheme(name)) {
        from = name.find(':') + 1;
    }
    const size_t colon = name.find(':', from);
    const size_t at = name.rfind('@');
    if (colon == std::string::npos || at == std::string::npos || at < colon) {
        return false;
    }
    *begin = colon + 1;
    *end = at;
    return true;
}

// `name` with the secrets it may hold replaced by "***": the value of "password=" (to the next
// blank, or quoted to its closing quote or the end) and the secret of "user:secret@".
std::string MaskedSecrets(std::string name) {
    size_t begin = 0;
    size_t end = 0;
    if (UserSecretSpan(name, &begin, &end)) {
        name.replace(begin, end - begin, "***");
    }
    for (size_t key = PasswordKeyAt(name); key != std::string::npos;) {
        size_t value = name.find('=', key) + 1;
        while (value < name.size() && std::isspace(static_cast<unsigned char>(name[value])) != 0) {
            ++value;
        }
        size_t stop = value;
        if (stop < name.size() && name[stop] == '\'') {
            for (++stop; stop < name.size() && name[stop] != '\''; ++stop) {
                stop += name[stop] == '\\' ? 1 : 0;  // an escaped quote does not end it
            }
            stop = std::min(stop + 1, name.size());
        } else {
            while (stop < name.size() &&
                   std::isspace(static_cast<unsigned char>(name[stop])) == 0) {
                ++stop;
            }
        }
        name.replace(value, stop - value, "***");
        const size_t next = PasswordKeyAt(name.substr(value + 3));
        key = next == std::string::npos ? next : value + 3 + next;
    }
    return name;
}

// Text meant as a URI or a connection string that names no database: it may hold a password,
// so it is never shown whole nor taken as a file's name.
bool LooksLikeAConnection(const std::string& name) {
    size_t begin = 0;
    size_t end = 0;
    return !IsExplicitPath(name) &&
           (HasPostgresSchemeWithoutSlashes(name) || PasswordKeyAt(name) != std::string::npos ||
            UserSecretSpan(name, &begin, &end));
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
    if (HasPostgresSchemeWithoutSlashes(name)) {
        return "a postgresql:// URI needs the \"//\" after its scheme (it is not shown here, as "
               "it may hold a password); write ./NAME for a file of that name";
    }
    if (LooksLikeAConnection(name)) {
        return "this looks like a connection string or a URI with a password (\"password=\", or "
               "user:password@host), but it is neither a postgresql:// URI nor a connection "
               "string libpq can read; it is not shown here and is taken as no file name: give "
               "a postgresql:// URI, or ./NAME for a file of that name";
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
    return LooksLikeAConnection(name) ? MaskedSecrets(name) : name;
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

}  // namespace workcal
