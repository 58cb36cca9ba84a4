/*
 * Turns one recordset query text into SQL for an engine by cutting it into tokens and writing them
 * back one by one with changes. TranslateQuery runs the steps in a fixed order: the tokens, then
 * the PARAMETERS clause, because a word in the body is recognised by the list that clause fills,
 * then the table the rows come from. Engine-specific text comes from the SqlDialect passed in. No
 * state is kept between calls, and a text that cannot be read ends in a thrown DAO exception.
 */
#include "platform/dao/QueryText.h"

#include <cctype>

#include "platform/dao/DaoException.h"

namespace workcal {

namespace dao {
namespace {

// A Space token holds one blank and a Symbol one character; a Quoted token keeps its quotes and
// doubled quotes, so it can be written back unchanged.
struct Token {
    enum class Kind { Space, Word, Bracketed, Quoted, Symbol };
    Kind kind;
    std::string text;  // a bracketed name without its brackets
};

// Does not return, so callers may use a token right after the check that guards it.
[[noreturn]] void SyntaxError(const std::string& what) {
    ThrowDaoException("workcal", "Syntax error in query: " + what + ".");
}

// Bytes from 0x80 up count as word characters so that a UTF-8 name stays in one token. The casts
// are needed because isalnum is undefined for a negative char.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::vector<Token> Tokenize(const std::string& text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Starts one past i, so each pass takes at least one character and the loop ends.
        size_t j = i + 1;
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])) != 0) {
                ++j;
            }
            tokens.push_back({Token::Kind::Space, " "});
        } else if (IsWordChar(c)) {
            while (j < text.size() && IsWordChar(text[j])) {
                ++j;
            }
            tokens.push_back({Token::Kind::Word, text.substr(i, j - i)});
        } else if (c == '[') {
            j = text.find(']', i);
            if (j == std::string::npos) {
                SyntaxError("a name in brackets is not closed");
            }
            tokens.push_back({Token::Kind::Bracketed, text.substr(i + 1, j - i - 1)});
            ++j;
        } else if (c == '\'' || c == '"') {
            // A quote inside is written twice.
            for (;;) {
                // For 'it''s' the search starts at 1 and finds the quote at 3; a second one at 4
                // moves j to 5, the quote at 6 ends the text, and j becomes 7.
                j = text.find(c, j);
                if (j == std::string::npos) {
                    SyntaxError("a quoted text is not closed");
                }
                if (j + 1 < text.size() && text[j + 1] == c) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            tokens.push_back({Token::Kind::Quoted, text.substr(i, j - i)});
        } else {
            tokens.push_back({Token::Kind::Symbol, std::string(1, c)});
        }
        i = j;
    }
    return tokens;
}

bool IsWord(const Token& t, const char* word) {
    return t.kind == Token::Kind::Word && SameName(t.text, word);
}

bool IsSymbol(const Token& t, char c) {
    return t.kind == Token::Kind::Symbol && t.text.size() == 1 && t.text[0] == c;
}

// The index of the next token that is not a blank, from `i` on.
size_t Skip(const std::vector<Token>& tokens, size_t i) {
    while (i < tokens.size() && tokens[i].kind == Token::Kind::Space) {
        ++i;
    }
    return i;
}

// The Jet types a PARAMETERS clause may declare.
bool IsKnownType(const std::string& jetType) {
    for (const char* known : {"Long", "Integer", "Short", "Bit", "YesNo", "DateTime", "Text"}) {
        if (SameName(jetType, known)) {
            return true;
        }
    }
    return false;
}

// Reads "PARAMETERS name type, name type;" from tokens[0..] and returns the index after it.
size_t ReadParameters(const std::vector<Token>& tokens, std::vector<QueryParameter>* parameters) {
    size_t i = Skip(tokens, 0);
    if (i >= tokens.size() || !IsWord(tokens[i], "PARAMETERS")) {
        // Without a clause the body starts at token 0.
        return 0;
    }
    for (;;) {
        // Here i stands on the keyword or on a comma, so the name is looked for from i + 1.
        i = Skip(tokens, i + 1);
        if (i >= tokens.size() ||
            (tokens[i].kind != Token::Kind::Word && tokens[i].kind != Token::Kind::Bracketed) ||
            tokens[i].text.empty()) {  // "[]" names nothing
            SyntaxError("a parameter name is missing");
        }
        QueryParameter p{tokens[i].text, {}};
        i = Skip(tokens, i + 1);
        if (i >= tokens.size() || tokens[i].kind != Token::Kind::Word) {
            SyntaxError("the type of parameter " + p.name + " is missing");
        }
        p.type = tokens[i].text;
        if (!IsKnownType(p.type)) {
            SyntaxError("unknown parameter type " + p.type);
        }
        // The order of this list gives the placeholder numbers: the first name declared gets 1.
        parameters->push_back(p);
        i = Skip(tokens, i + 1);
        if (i < tokens.size() && IsSymbol(tokens[i], ';')) {
            return i + 1;
        }
        if (i >= tokens.size() || !IsSymbol(tokens[i], ',')) {
            SyntaxError("the PARAMETERS clause does not end with ';'");
        }
    }
}

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string Identifier(const std::string& name) {
    // An empty name or one with a leading digit is not plain. A name with a blank is put in double
    // quotes, and a double quote inside it is doubled below.
    bool plain = !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) == 0;
    for (char c : name) {
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_');
    }
    if (plain) {
        return name;
    }
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

TranslatedQuery TranslateQuery(const std::string& text, const SqlDialect& dialect) {
    const std::vector<Token> tokens = Tokenize(text);
    TranslatedQuery query;
    size_t i = Skip(tokens, ReadParameters(tokens, &query.parameters));

    // Drop the final ';' and blanks.
    size_t end = tokens.size();
    // Stops at i, so a text with an empty body gives empty SQL.
    while (end > i &&
           (tokens[end - 1].kind == Token::Kind::Space || IsSymbol(tokens[end - 1], ';'))) {
        --end;
    }

    // The table the rows come from: "SELECT T.*" names it, "SELECT * FROM T" too.
    size_t select = Skip(tokens, i);
    size_t identityAt = 0;
    if (select < end && IsWord(tokens[select], "SELECT")) {
        identityAt = select + 1;
        // The three tokens after SELECT, blanks left out: "T", "." and "*" for "SELECT T.*". Each
        // falls back to `end` once the text runs out, so the tests below do not read past it.
        // Another select list, such as single columns, leaves the table empty and gets no identity
        // columns.
        size_t a = Skip(tokens, select + 1);
        size_t b = a < end ? Skip(tokens, a + 1) : end;
        size_t c = b < end ? Skip(tokens, b + 1) : end;
        if (a < end && IsSymbol(tokens[a], '*')) {
            size_t from = Skip(tokens, a + 1);
            size_t table = from < end ? Skip(tokens, from + 1) : end;
            if (from < end && IsWord(tokens[from], "FROM") && table < end &&
                (tokens[table].kind == Token::Kind::Word ||
                 tokens[table].kind == Token::Kind::Bracketed)) {
                query.table = tokens[table].text;
            }
        } else if (c < end && IsSymbol(tokens[b], '.') && IsSymbol(tokens[c], '*') &&
                   (tokens[a].kind == Token::Kind::Word ||
                    tokens[a].kind == Token::Kind::Bracketed)) {
            query.table = tokens[a].text;
        }
    }

    std::string sql;
    for (size_t k = i; k < end; ++k) {
        const Token& t = tokens[k];
        // With SQLite, "SELECT * FROM T" becomes "SELECT T.rowid, * FROM T": the blank after
        // SELECT is replaced by the one written here. In "SELECT*" there is no blank to drop, and
        // the star follows as usual.
        if (k == identityAt && !query.table.empty()) {
            sql += " " + dialect.rowIdentityColumns(Identifier(query.table));
            query.identityColumns = dialect.rowIdentityCount();
            if (t.kind == Token::Kind::Space) {
                continue;
            }
        }
        switch (t.kind) {
            case Token::Kind::Bracketed:
                sql += Identifier(t.text);
                break;
            case Token::Kind::Word: {
                // A parameter, unless it is the qualified name of a column ("T.pDay").
                const bool qualified = k > 0 && IsSymbol(tokens[k - 1], '.');
                // The first declaration of a name wins. If none matches, p ends at the list size
                // and the word is copied; otherwise p + 1 is the placeholder, the same number at
                // each use.
                size_t p = 0;
                while (p < query.parameters.size() && !SameName(query.parameters[p].name, t.text)) {
                    ++p;
                }
                if (qualified || p == query.parameters.size()) {
                    sql += t.text;
                } else {
                    sql +=
                        dialect.typedParameter(static_cast<int>(p + 1), query.parameters[p].type);
                }
                break;
            }
            default:
                // Quoted texts pass through whole, so a parameter's name inside one is left alone.
                sql += t.text;
        }
    }
    query.sql = sql;
    return query;
}

}  // namespace dao

}  // namespace workcal
