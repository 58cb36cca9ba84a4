// Jet query texts translated for each engine: a text either translates or is refused with the
// database layer's one exception type; the two engines agree on what a text means (its
// parameters, its table); every name comes out as an identifier that reads back as that name;
// and quoted texts pass through whole.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/dao/DaoException.h"
#include "platform/dao/QueryText.h"

namespace workcal {

namespace {

// The name an engine reads from an identifier: bare, or in double quotes with "" for ".
bool ReadsAsName(const std::string& identifier, const std::string& name) {
    if (identifier.empty() || identifier[0] != '"') {
        return identifier == name && !name.empty();
    }
    if (identifier.size() < 2 || identifier.back() != '"') {
        return false;
    }
    std::string read;
    for (std::size_t i = 1; i + 1 < identifier.size(); ++i) {
        if (identifier[i] == '"') {
            if (identifier[i + 1] != '"' || i + 2 >= identifier.size()) {
                return false;  // a lone quote would end the identifier early
            }
            ++i;
        }
        read += identifier[i];
    }
    return read == name;
}

struct Translation {
    bool refused = false;
    dao::TranslatedQuery query;
};

Translation Translate(const std::string& text, const dao::SqlDialect& dialect) {
    Translation t;
    try {
        t.query = dao::TranslateQuery(text, dialect);
    } catch (CDaoException* e) {
        FUZZ_CHECK(!e->m_pErrorInfo->m_strDescription.IsEmpty(), "a refusal says why");
        e->Delete();
        t.refused = true;
    }
    return t;
}

}  // namespace

}  // namespace workcal

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1024) {
        return -1;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Translation sqlite = Translate(text, dao::SqliteDialect());
    const Translation postgres = Translate(text, dao::PostgresDialect());
    FUZZ_CHECK(sqlite.refused == postgres.refused, "both engines refuse the same texts");
    if (sqlite.refused) {
        return 0;
    }
    const dao::TranslatedQuery& s = sqlite.query;
    const dao::TranslatedQuery& p = postgres.query;
    FUZZ_CHECK(s.table == p.table, "both engines read the same table");
    FUZZ_CHECK(s.parameters.size() == p.parameters.size(), "both engines read the parameters");
    std::size_t quotesInNames = 0;
    for (std::size_t i = 0; i < s.parameters.size(); ++i) {
        FUZZ_CHECK(!s.parameters[i].name.empty() && !s.parameters[i].type.empty(),
                   "a parameter has a name and a type");
        FUZZ_CHECK(s.parameters[i].name == p.parameters[i].name, "the same parameters");
        quotesInNames += static_cast<std::size_t>(
            std::count(s.parameters[i].name.begin(), s.parameters[i].name.end(), '\''));
    }
    FUZZ_CHECK(
        s.table.empty() == (s.identityColumns == 0) && p.table.empty() == (p.identityColumns == 0),
        "a row identity exactly when the rows come from one table");
    std::string sqliteIdentity, postgresIdentity;
    if (!s.table.empty()) {
        const std::string table = dao::Identifier(s.table);
        FUZZ_CHECK(ReadsAsName(table, s.table), "the table's identifier reads as its name");
        sqliteIdentity = dao::SqliteDialect().rowIdentityColumns(table);
        postgresIdentity = dao::PostgresDialect().rowIdentityColumns(table);
        FUZZ_CHECK(s.sql.find(sqliteIdentity) != std::string::npos &&
                       p.sql.find(postgresIdentity) != std::string::npos,
                   "the row identity is selected");
    }
    // Single quotes belong to quoted texts and names (identifiers are quoted with double
    // quotes): every one of the text survives but those of the parameter names, which the
    // clause drops, and the table's name comes once more in the row identity.
    const auto quotes = [](const std::string& t) {
        return static_cast<std::size_t>(std::count(t.begin(), t.end(), '\''));
    };
    const std::size_t kept = quotes(text) - quotesInNames;
    FUZZ_CHECK(quotes(s.sql) == kept + quotes(sqliteIdentity), "quoted texts pass whole (SQLite)");
    FUZZ_CHECK(quotes(p.sql) == kept + quotes(postgresIdentity),
               "quoted texts pass whole (PostgreSQL)");

    // Any name, as an identifier, reads back as itself.
    const std::string name = text.substr(0, std::min<std::size_t>(text.size(), 40));
    if (!name.empty()) {
        FUZZ_CHECK(ReadsAsName(dao::Identifier(name), name), "an identifier reads as its name");
    }
    return 0;
}
