/*
 * Runs a query, keeps its whole result in memory and moves a cursor over it, copying the current
 * row into members that a derived class has bound. The bindings are collected once; run() then
 * fetches the rows, maps each binding to a result column and loads the first row. Edit and AddNew
 * take a snapshot of the members, and Update compares against it, so that just the differing
 * columns are written, either at once or through the database's write batch. Deleting marks a row
 * and leaves it in memory, so that positions stay the same until the rows are read again.
 */
#include "platform/dao/DaoRecordset.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "platform/dao/DaoException.h"
#include "platform/dao/DatabaseAccess.h"
#include "platform/dao/Engine.h"
#include "platform/dao/QueryText.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CDaoRecordset, CObject)

struct CDaoRecordset::Rows {
    dao::TranslatedQuery query;
    // Each row begins with query.identityColumns identity values; the columns that bindings can
    // match come after them.
    std::vector<dao::Row> rows;
    std::vector<dao::Value> snapshot;  // member values at the start of the edit
};

namespace {

using dao::Value;
using Kind = CDaoFieldExchange::Kind;

[[noreturn]] void Fail(const std::string& text) {
    ThrowDaoException("workcal", text);
}

[[noreturn]] void ConversionError(const std::string& column) {
    Fail("Data type conversion error in column " + column + ".");
}

// The dates are compared by their bytes, so two copies of the same NaN count as equal. All fields
// take part whatever the type is, and memberSnapshot relies on that when it stores a date's status
// in `integer`.
bool SameValue(const Value& a, const Value& b) {
    return a.type == b.type && a.integer == b.integer && a.text == b.text &&
           std::memcmp(&a.date, &b.date, sizeof a.date) == 0;
}

bool ParseInteger(const std::string& text, long long* value) {
    if (text.empty()) {
        return false;
    }
    // strtoll reports overflow through errno but does not reset it on success, so an old error
    // would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be consumed: "12" gives 12, while "12a" stops at the 'a' and is
    // refused.
    return errno == 0 && *end == '\0';
}

// The identity values of a row as one text: an integer (SQLite) or texts (PostgreSQL).
std::string IdentityKey(const dao::Row& row, size_t identity) {
    std::string key;
    for (size_t i = 0; i < identity; ++i) {
        // The closing NUL keeps neighbouring values apart; without separators the texts "ab", "c"
        // and "a", "bc" would run together into the same characters.
        key += std::to_string(row[i].integer) + ":" + row[i].text + '\0';
    }
    return key;
}

}  // namespace

// Stores the member's address, not its value: later loads and writes go through that pointer, so
// the member must live as long as the binding does.
void CDaoFieldExchange::Bind(LPCTSTR name, Kind kind, void* member) {
    std::string column = Utf8FromCString(CString(name));
    // One pair of enclosing brackets is removed, so "[Start Date]" is kept as "Start Date" and can
    // match the plain name in a result.
    if (column.size() >= 2 && column.front() == '[' && column.back() == ']') {
        column = column.substr(1, column.size() - 2);
    }
    // The field type set last decides which list receives the binding; under any other type the
    // call binds nothing.
    if (m_nFieldType == outputColumn) {
        m_recordset->m_columns.push_back({column, kind, member});
    } else if (m_nFieldType == param) {
        m_recordset->m_params.push_back({column, kind, member});
    }
}

// The reference type of each DFX_ function fixes the Kind, and the Kind decides how the untyped
// member pointer is cast back later. The two must agree.
void DFX_Long(CDaoFieldExchange* pFX, LPCTSTR lpszName, long& value, DWORD /*dwBindOptions*/) {
    pFX->Bind(lpszName, Kind::Long, &value);
}

void DFX_Text(CDaoFieldExchange* pFX, LPCTSTR lpszName, CString& value, int /*nPreAllocSize*/,
              DWORD /*dwBindOptions*/) {
    pFX->Bind(lpszName, Kind::Text, &value);
}

void DFX_Bool(CDaoFieldExchange* pFX, LPCTSTR lpszName, BOOL& value, DWORD /*dwBindOptions*/) {
    pFX->Bind(lpszName, Kind::Bool, &value);
}

void DFX_DateTime(CDaoFieldExchange* pFX, LPCTSTR lpszName, COleDateTime& value,
                  DWORD /*dwBindOptions*/) {
    pFX->Bind(lpszName, Kind::DateTime, &value);
}

// m_in exists from construction on, so IsEOF and GetRecordCount can be called before the first
// Open.
CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase)
    : m_pDatabase(pDatabase), m_in(std::make_unique<Rows>()) {}

CDaoRecordset::~CDaoRecordset() {
    // In a destructor this call runs CDaoRecordset's own Close, not an override in a derived
    // class, whose part is already destroyed by then.
    Close();
}

CString CDaoRecordset::GetDefaultDBName() {
    return CString();
}

CString CDaoRecordset::GetDefaultSQL() {
    return CString();
}

void CDaoRecordset::DoFieldExchange(CDaoFieldExchange* /*pFX*/) {}

BOOL CDaoRecordset::IsEOF() const {
    // Stays false on a row that was just deleted, because the cursor rests there until it is
    // moved.
    return !m_open || m_current >= m_in->rows.size();
}

long CDaoRecordset::GetRecordCount() const {
    // Counts the rows as they were read, without the repeated ones: rows deleted since then still
    // count, and rows added since then do not.
    return static_cast<long>(m_in->rows.size());
}

BOOL CDaoRecordset::CanUpdate() const {
    return m_open && m_updatable;
}

void CDaoRecordset::bindMembers() {
    if (m_bound) {
        return;
    }
    // A failed count check leaves m_bound false, so the next Open binds again; without clearing,
    // that attempt would append to the old lists.
    m_columns.clear();
    m_params.clear();
    CDaoFieldExchange fx(this);
    DoFieldExchange(&fx);
    if (static_cast<int>(m_columns.size()) != m_nFields ||
        static_cast<int>(m_params.size()) != m_nParams) {
        Fail("The recordset binds " + std::to_string(m_columns.size()) + " fields and " +
             std::to_string(m_params.size()) + " parameters but declares " +
             std::to_string(m_nFields) + " and " + std::to_string(m_nParams) + ".");
    }
    m_bound = true;
}

void CDaoRecordset::Open(int nOpenType, LPCTSTR lpszSQL, int /*nOptions*/) {
    if (m_open) {
        Close();
    }
    if (m_pDatabase == nullptr || !m_pDatabase->IsOpen()) {
        Fail("The database is not open.");
    }
    bindMembers();
    const int type = nOpenType == AFX_DAO_USE_DEFAULT_TYPE ? m_nDefaultType : nOpenType;
    const std::string text =
        Utf8FromCString(lpszSQL != nullptr ? CString(lpszSQL) : GetDefaultSQL());
    // Opening the same text again reuses the translation. The test for an empty translated text is
    // needed for the first Open, because m_sqlText starts empty and would equal an empty query
    // text.
    if (text != m_sqlText || m_in->query.sql.empty()) {
        m_in->query = dao::TranslateQuery(text, dao::SqlOf(*m_pDatabase));
        m_tableIdentifier = dao::Identifier(m_in->query.table);
        m_sqlText = text;
    }
    m_updatable = type != dbOpenSnapshot && !m_in->query.table.empty();
    // m_open is set only after run() returns, so a query that throws leaves the recordset closed.
    run();
    m_open = true;
}

void CDaoRecordset::Requery() {
    if (!m_open) {
        Fail("Operation is not supported for this type of object: the recordset is not open.");
    }
    // The translated query is reused and the parameter members are read afresh. If the statement
    // itself fails, the old rows are still in place, but an edit in progress has already been
    // dropped.
    run();
}

void CDaoRecordset::run() {
    m_editMode = EditMode::none;
    // Parameters are bound by name, in the order the query declares them.
    std::vector<Value> params;
    for (const dao::QueryParameter& p : m_in->query.parameters) {
        const Binding* binding = nullptr;
        for (const Binding& b : m_params) {
            if (dao::SameName(b.name, p.name)) {
                // The loop goes on after a match, so of two parameters bound under the same name
                // the later one supplies the value.
                binding = &b;
            }
        }
        if (binding == nullptr) {
            Fail("Too few parameters: no value for " + p.name + ".");
        }
        params.push_back(memberValue(*binding));
    }
    dao::ResultSet result = dao::Run(*m_pDatabase, m_in->query.sql, params);
    // Where each bound column is in a row: found by name once per query and result shape.
    if (m_mappedQuery != m_in->query.sql || m_mappedColumns != result.columns) {
        const auto identity = static_cast<size_t>(m_in->query.identityColumns);
        for (Binding& b : m_columns) {
            // The search starts behind the identity columns, so a bound name cannot match one of
            // those. With two identity columns and the result ctid, xmin, ID, Name, the binding
            // Name gets resultColumn 3.
            size_t c = identity;
            while (c < result.columns.size() && !dao::SameName(result.columns[c], b.name)) {
                ++c;
            }
            if (c == result.columns.size()) {
                Fail("Item not found in this collection: the query yields no column " + b.name +
                     ".");
            }
            b.resultColumn = c;
        }
        // Recorded only after every binding has been placed: a missing column throws before this
        // point, and the next run maps them all again.
        m_mappedQuery = m_in->query.sql;
        m_mappedColumns = result.columns;
    }
    m_in->rows = std::move(result.rows);
    dropRepeatedRows();
    // The order matters here: m_deleted is sized after repeated rows are gone, so that it matches
    // the rows kept, and m_null is sized before loadCurrent writes into it.
    m_deleted.assign(m_in->rows.size(), false);
    m_null.assign(m_columns.size(), false);
    m_current = 0;
    loadCurrent();
}

// A join can yield one stored row several times (its partner row is stored twice); the dynaset
// holds each row of its table once, so that it is read, changed and deleted once.
void CDaoRecordset::dropRepeatedRows() {
    const auto identity = static_cast<size_t>(m_in->query.identityColumns);
    // Without identity columns nothing tells stored rows apart, so equal-looking rows all stay.
    if (identity == 0 || m_in->rows.size() < 2) {
        return;
    }
    // Most queries yield no row twice: look before copying anything.
    bool repeated = false;
    if (identity == 1 && m_in->rows.front()[0].type == Value::Type::Integer) {
        std::unordered_set<long long> seen;  // SQLite: the rowid
        seen.reserve(m_in->rows.size());
        for (const dao::Row& row : m_in->rows) {
            repeated = repeated || !seen.insert(row[0].integer).second;
        }
    } else {
        // PostgreSQL: the row's place (ctid) alone tells the rows of one result apart.
        std::unordered_set<std::string_view> seen;
        // The views point into the rows' own strings, so the rows must not be moved while this set
        // is in use.
        seen.reserve(m_in->rows.size());
        for (const dao::Row& row : m_in->rows) {
            repeated = repeated || !seen.insert(row[0].text).second;
        }
    }
    if (!repeated) {
        return;
    }
    std::unordered_set<std::string> seen;
    std::vector<dao::Row> kept;
    // The first occurrence of each row is kept and the order does not change: rowids 5, 7, 5 leave
    // 5, 7.
    for (dao::Row& row : m_in->rows) {
        if (seen.insert(IdentityKey(row, identity)).second) {
            kept.push_back(std::move(row));
        }
    }
    m_in->rows = std::move(kept);
}

// The bindings, the translated query and the column mapping survive, so a later Open can reuse
// them. The members keep the values they were last given.
void CDaoRecordset::Close() {
    m_open = false;
    m_editMode = EditMode::none;
    m_in->rows.clear();
    m_deleted.clear();
    m_current = 0;
}

void CDaoRecordset::loadCurrent() {
    // Past the end, members and null marks stay as they are: after MoveNext leaves the last row,
    // the members still show that row's values.
    if (m_current >= m_in->rows.size()) {
        return;
    }
    const dao::Row& row = m_in->rows[m_current];
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Value& v = row[m_columns[i].resultColumn];
        m_null[i] = v.IsNull();
        if (v.IsNull()) {
            setMemberNull(m_columns[i]);
        } else {
            setMember(m_columns[i], v);
        }
    }
}

// A long, a CString and a BOOL have no null state of their own, so only m_null tells a null from a
// stored 0, empty text or FALSE. A date also carries null in its status.
void CDaoRecordset::setMemberNull(const Binding& b) {
    switch (b.kind) {
        case Kind::Long:
            *static_cast<long*>(b.member) = 0;
            break;
        case Kind::Text:
            *static_cast<CString*>(b.member) = CString();
            break;
        case Kind::Bool:
            *static_cast<BOOL*>(b.member) = FALSE;
            break;
        case Kind::DateTime: {
            auto* date = static_cast<COleDateTime*>(b.member);
            date->m_dt = 0;
            date->SetStatus(COleDateTime::null);
            break;
        }
    }
}

// Reads a value as an engine returns it (SQLite: integers and text; PostgreSQL: text) or as
// this recordset wrote it.
void CDaoRecordset::setMember(const Binding& b, const Value& v) {
    long long integer = 0;
    switch (b.kind) {
        case Kind::Long:
            if (v.type == Value::Type::Integer || v.type == Value::Type::Bool) {
                integer = v.integer;
            } else if (v.type != Value::Type::Text || !ParseInteger(v.text, &integer)) {
                ConversionError(b.name);
            }
            // A Long holds 32 bits: a larger stored number would be read as another one.
            if (integer < INT32_MIN || integer > INT32_MAX) {
                ConversionError(b.name);
            }
            *static_cast<long*>(b.member) = static_cast<long>(integer);
            break;
        case Kind::Text:
            if (v.type == Value::Type::Integer) {
                *static_cast<CString*>(b.member) = CStringFromUtf8(std::to_string(v.integer));
            } else if (v.type == Value::Type::Date) {
                std::string text;  // a text that reads as a date: its characters again
                dao::DateText(v.date, &text);
                *static_cast<CString*>(b.member) = CStringFromUtf8(text);
            } else if (v.type == Value::Type::Text) {
                *static_cast<CString*>(b.member) = CStringFromUtf8(v.text);
            } else {
                ConversionError(b.name);
            }
            break;
        case Kind::Bool:
            // Any non-zero integer reads as TRUE, so -1 does too. As text, only the lower-case
            // spellings listed here are accepted; anything else is a conversion error.
            if (v.type == Value::Type::Integer || v.type == Value::Type::Bool) {
                integer = v.integer != 0;
            } else if (v.text == "t" || v.text == "true" || v.text == "1") {
                integer = 1;
            } else if (v.text != "f" && v.text != "false" && v.text != "0") {
                ConversionError(b.name);
            }
            *static_cast<BOOL*>(b.member) = integer != 0 ? TRUE : FALSE;
            break;
        case Kind::DateTime: {
            double date = v.date;
            // v.date is used as it stands only for a value of type Date; text must parse as a date
            // first, and integers are refused.
            if (v.type == Value::Type::Text) {
                if (!dao::DateFromText(v.text, &date)) {
                    ConversionError(b.name);
                }
            } else if (v.type != Value::Type::Date) {
                ConversionError(b.name);
            }
            *static_cast<COleDateTime*>(b.member) = COleDateTime(date);
            break;
        }
    }
}

// Only a date can yield null here by itself. For the other kinds Update looks at m_null first and
// does not call this for a null column.
Value CDaoRecordset::memberValue(const Binding& b) const {
    switch (b.kind) {
        case Kind::Long:
            return Value::Integer(*static_cast<const long*>(b.member));
        case Kind::Text:
            return Value::Text(Utf8FromCString(*static_cast<const CString*>(b.member)));
        case Kind::Bool:
            return Value::Bool(*static_cast<const BOOL*>(b.member) != FALSE);
        case Kind::DateTime: {
            const auto& date = *static_cast<const COleDateTime*>(b.member);
            if (date.GetStatus() == COleDateTime::null) {
                return Value::Null();
            }
            if (date.GetStatus() != COleDateTime::valid) {
                Fail("Data type conversion error: column " + b.name + " holds an invalid date.");
            }
            return Value::Date(date.m_dt);
        }
    }
    return Value::Null();
}

// Keeps what the written form would lose or reject: a BOOL of 2 stays distinct from TRUE, and the
// date status goes into `integer`, so a null date with m_dt 0 differs from a valid date at 0. An
// invalid date does not throw here.
Value CDaoRecordset::memberSnapshot(const Binding& b) const {
    if (b.kind == Kind::Bool) {
        return Value::Integer(*static_cast<const BOOL*>(b.member));  // the raw value
    }
    if (b.kind == Kind::DateTime) {
        const auto& date = *static_cast<const COleDateTime*>(b.member);
        Value v = Value::Date(date.m_dt);
        v.integer = date.GetStatus();
        return v;
    }
    return memberValue(b);
}

void CDaoRecordset::MoveNext() {
    if (!m_open || m_current >= m_in->rows.size()) {
        Fail("MoveNext: no current record.");  // moving off a deleted record is fine
    }
    // Moving drops an edit in progress without writing it; loadCurrent then overwrites the members
    // if there is a next row.
    m_editMode = EditMode::none;
    // Steps at least once and then over deleted rows: from row 0 with row 1 deleted, the cursor
    // goes to row 2.
    do {
        ++m_current;
    } while (m_current < m_in->rows.size() && m_deleted[m_current]);
    loadCurrent();
}

void CDaoRecordset::SetAbsolutePosition(long position) {
    if (!m_open) {
        Fail("The recordset is not open.");
    }
    // Positions count deleted rows too, so a row's number does not shift when an earlier one is
    // deleted. The range is tested before m_deleted is indexed.
    if (position < 0 || static_cast<size_t>(position) >= m_in->rows.size() ||
        m_deleted[static_cast<size_t>(position)]) {
        Fail("SetAbsolutePosition: no such record.");
    }
    m_editMode = EditMode::none;
    m_current = static_cast<size_t>(position);
    loadCurrent();
}

void CDaoRecordset::MoveFirst() {
    if (!m_open) {
        Fail("The recordset is not open.");
    }
    m_editMode = EditMode::none;
    m_current = 0;
    // If every row is deleted, or there are none, the cursor ends behind the last row and IsEOF is
    // true; unlike MoveNext, this is no error.
    while (m_current < m_in->rows.size() && m_deleted[m_current]) {
        ++m_current;
    }
    loadCurrent();
}

void CDaoRecordset::requireCurrent(const char* what) const {
    if (!m_open) {
        Fail(std::string(what) + ": the recordset is not open.");
    }
    // This test must come before the next one, since m_deleted has entries only for the rows that
    // were read.
    if (m_current >= m_in->rows.size()) {
        Fail(std::string(what) + ": no current record.");
    }
    if (m_deleted[m_current]) {
        Fail(std::string(what) + ": record is deleted.");
    }
}

void CDaoRecordset::requireUpdatable() const {
    if (!m_open) {
        Fail("The recordset is not open.");
    }
    if (!m_updatable) {
        Fail("Database or object is read-only: the query yields no table's rows.");
    }
}

void CDaoRecordset::Edit() {
    requireUpdatable();
    requireCurrent("Edit");
    m_editMode = EditMode::edit;
    // Null marks are recorded apart from the values: setting a field to null when its long already
    // holds 0 does not change the member, so only the mark shows the change.
    m_nullAtStart = m_null;
    m_in->snapshot.clear();
    // The snapshot runs parallel to m_columns. A second Edit takes the members as they are then,
    // so values assigned earlier no longer count as changes.
    for (const Binding& b : m_columns) {
        m_in->snapshot.push_back(memberSnapshot(b));
    }
}

void CDaoRecordset::AddNew() {
    requireUpdatable();
    // No current row is required, so a row can be added to an empty recordset. m_current is left
    // alone, which lets Update and CancelUpdate return to the row shown before.
    m_editMode = EditMode::addNew;
    // Every column starts as null and unchanged, so the ones that are not touched stay out of the
    // INSERT and get the table's defaults.
    m_null.assign(m_columns.size(), true);
    m_nullAtStart = m_null;
    m_in->snapshot.clear();
    for (const Binding& b : m_columns) {
        setMemberPseudoNull(b);
        m_in->snapshot.push_back(memberSnapshot(b));
    }
}

// A new row's members start at values that a program hardly assigns, so that assigning 0 or
// FALSE still counts as a change and is written (a text starts empty, a date null).
void CDaoRecordset::setMemberPseudoNull(const Binding& b) {
    constexpr long kLongPseudoNull = 0x4a4d4120;
    // 2 differs from both TRUE and FALSE, and memberSnapshot compares the raw number, so assigning
    // either one shows up as a change.
    constexpr BOOL kBoolPseudoNull = 2;
    setMemberNull(b);
    if (b.kind == Kind::Long) {
        *static_cast<long*>(b.member) = kLongPseudoNull;
    } else if (b.kind == Kind::Bool) {
        *static_cast<BOOL*>(b.member) = kBoolPseudoNull;
    }
}

void CDaoRecordset::CancelUpdate() {
    if (m_editMode == EditMode::none) {
        return;
    }
    m_editMode = EditMode::none;
    // The row held in memory is the source, so no query is run; after AddNew this brings back the
    // row that was current before it.
    loadCurrent();
}

size_t CDaoRecordset::columnOf(const void* member) const {
    // Members are mostly asked for in column order: the search starts at the last one found.
    const size_t count = m_columns.size();
    for (size_t k = 0; k < count; ++k) {
        // The index wraps round, so each binding is looked at once at most: with 4 columns and
        // m_lastColumn 2 the order is 2, 3, 0, 1. With no columns the loop does not run, so there
        // is no division by zero.
        const size_t i = (m_lastColumn + k) % count;
        if (m_columns[i].member == member) {
            m_lastColumn = i;
            return i;
        }
    }
    Fail("The member is not bound to a column of this recordset.");
}

BOOL CDaoRecordset::IsFieldNull(void* pv) const {
    const size_t i = columnOf(pv);
    // Reports the mark, not the member: when a value is assigned to a null field during an edit,
    // the mark is cleared only in Update.
    return i < m_null.size() && m_null[i] ? TRUE : FALSE;
}

void CDaoRecordset::SetFieldNull(void* pv, BOOL bNull) {
    const size_t i = columnOf(pv);
    if (m_null.size() != m_columns.size()) {
        m_null.assign(m_columns.size(), false);
    }
    m_null[i] = bNull != FALSE;
    if (bNull != FALSE) {
        setMemberNull(m_columns[i]);
    }
    // A value assigned after this call counts as a change again.
    if (m_editMode != EditMode::none) {
        // Say a field holds 5: SetFieldNull makes the member and its snapshot 0, and the changed
        // mark alone gets a null written. If 3 is assigned afterwards, it differs from the
        // snapshot, and Update clears the mark and writes 3.
        m_in->snapshot[i] = memberSnapshot(m_columns[i]);
    }
}

void CDaoRecordset::addIdentity(std::vector<Value>* params) const {
    const dao::Row& row = m_in->rows[m_current];
    for (int i = 0; i < m_in->query.identityColumns; ++i) {
        params->push_back(row[static_cast<size_t>(i)]);
    }
}

std::string CDaoRecordset::identityCondition(int firstPlaceholder) const {
    // The dialect's text is appended directly to the table name or the SET list, so it has to
    // bring its own leading space and keyword.
    return dao::SqlOf(*m_pDatabase).rowCondition(firstPlaceholder);
}

const std::string& CDaoRecordset::writeSql(bool insert, const std::vector<size_t>& columns) {
    std::uint64_t key = insert ? 1 : 0;
    for (size_t i : columns) {
        // Bit 0 separates INSERT from UPDATE, and bit i + 1 stands for column i: an UPDATE of
        // columns 0 and 2 has key 2 | 8 = 10, the INSERT of the same columns 11.
        key |= std::uint64_t{2} << i;  // a recordset binds far fewer than 63 columns
    }
    if (m_writeSqlFor != m_in->query.sql) {
        m_writeSql.clear();
        m_writeSqlFor = m_in->query.sql;
    }
    // A new entry starts empty, which marks it as not built yet. The returned reference outlives
    // later insertions, as unordered_map does not move its elements, but not the clear() for
    // another query.
    std::string& sql = m_writeSql[key];
    if (!sql.empty()) {
        return sql;
    }
    const std::string table = dao::Identifier(m_in->query.table);
    const dao::SqlDialect& dialect = dao::SqlOf(*m_pDatabase);
    // Neither SQLite nor PostgreSQL accepts an INSERT with an empty column list, so a new row with
    // nothing assigned needs this form.
    if (insert && columns.empty()) {
        sql = "INSERT INTO " + table + " DEFAULT VALUES";
    } else if (insert) {
        std::string names;
        std::string placeholders;
        for (size_t k = 0; k < columns.size(); ++k) {
            names += (k > 0 ? ", " : "") + dao::Identifier(m_columns[columns[k]].name);
            placeholders += (k > 0 ? ", " : "") + dialect.placeholder(static_cast<int>(k + 1));
        }
        sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + placeholders + ")";
    } else {
        sql = "UPDATE " + table + " SET ";
        for (size_t k = 0; k < columns.size(); ++k) {
            sql += (k > 0 ? ", " : "") + dao::Identifier(m_columns[columns[k]].name) + " = " +
                   dialect.placeholder(static_cast<int>(k + 1));
        }
        // The condition continues the numbering of the SET values: with two columns these take
        // placeholders 1 and 2, and the identity starts at 3. Update appends its parameters in the
        // same order.
        sql += identityCondition(static_cast<int>(columns.size() + 1));
    }
    return sql;
}

void CDaoRecordset::Update() {
    if (m_editMode == EditMode::none) {
        Fail("Update without AddNew or Edit.");
    }
    const EditMode mode = m_editMode;
    if (mode == EditMode::edit) {
        requireCurrent("Update");
    }
    // The columns to write: those whose member changed, or whose null mark changed.
    std::vector<size_t> dirty;
    std::vector<Value> values;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const bool changed = !SameValue(memberSnapshot(m_columns[i]), m_in->snapshot[i]);
        // An assigned value wins over a null mark, so the mark is cleared before it is compared
        // with the one at the start.
        if (changed) {
            m_null[i] = false;
        }
        if (changed || m_null[i] != m_nullAtStart[i]) {
            dirty.push_back(i);
            values.push_back(m_null[i] ? Value::Null() : memberValue(m_columns[i]));
        }
    }
    // Reached only when all values could be read: an invalid date throws above and leaves the edit
    // open, so it can be corrected and Update called again.
    m_editMode = EditMode::none;
    if (m_pDatabase->IsCollectingWrites()) {
        collect(mode == EditMode::addNew, dirty, std::move(values));
        return;
    }
    // The new row is not added to the rows in memory; it can appear only when the query is run
    // again.
    if (mode == EditMode::addNew) {
        long long changes = 0;
        try {
            dao::RunGuarded(*m_pDatabase, writeSql(true, dirty), values, &changes);
        } catch (...) {
            loadCurrent();
            throw;
        }
        loadCurrent();  // the row that was current before AddNew
        return;
    }
    // An Edit without changes sends no statement, so it also succeeds when the stored row has
    // changed meanwhile.
    if (dirty.empty()) {
        return;
    }
    std::vector<Value> params = values;
    addIdentity(&params);
    const std::string& sql = writeSql(false, dirty);
    long long changes = 0;
    dao::ResultSet result;
    try {
        result = dao::RunGuarded(*m_pDatabase, sql, params, &changes);
    } catch (...) {
        loadCurrent();  // the members show the row as it is stored
        throw;
    }
    if (changes == 0) {
        loadCurrent();
        Fail(
            "The record was changed or deleted by another user since it was read; nothing "
            "was written.");
    }
    // The row in memory takes the written values, so that returning to it later shows them without
    // another query.
    dao::Row& row = m_in->rows[m_current];
    for (size_t k = 0; k < dirty.size(); ++k) {
        row[m_columns[dirty[k]].resultColumn] = values[k];
    }
    // PostgreSQL gives an updated row a new ctid and xmin. Without taking them over, a second Edit
    // of this row would look for the old version and match nothing.
    if (!result.rows.empty() && result.rows[0].size() == 2) {
        row[0] = result.rows[0][0];  // PostgreSQL: the new version's identity
        row[1] = result.rows[0][1];
    }
}

// A write of a batch: sent later, and taken to succeed meanwhile (the batch fails as a whole
// otherwise). An edited row keeps the identity it was read with.
void CDaoRecordset::collect(bool insert, const std::vector<size_t>& columns,
                            std::vector<Value> values) {
    if (m_columnIdentifiers.size() != m_columns.size()) {
        m_columnIdentifiers.clear();
        for (const Binding& b : m_columns) {
            m_columnIdentifiers.push_back(dao::Identifier(b.name));
        }
    }
    dao::RowWrite write;
    write.kind = insert ? dao::RowWrite::Kind::Insert : dao::RowWrite::Kind::Update;
    write.table = m_tableIdentifier;
    for (size_t i : columns) {
        write.columns.push_back(m_columnIdentifiers[i]);
    }
    // The same cached text serves writes inside and outside a batch, so values and identity have
    // to follow its placeholder order.
    write.sql = writeSql(insert, columns);
    if (insert) {
        write.values = std::move(values);
        dao::DatabaseAccess::Collect(*m_pDatabase, std::move(write));
        loadCurrent();  // the row that was current before AddNew
        return;
    }
    if (columns.empty()) {
        return;
    }
    addIdentity(&write.identity);
    dao::Row& row = m_in->rows[m_current];
    // The values are copied into the row in memory before they are moved into the write below; the
    // other way round, the row would receive moved-from values.
    for (size_t k = 0; k < columns.size(); ++k) {
        row[m_columns[columns[k]].resultColumn] = values[k];
    }
    write.values = std::move(values);
    dao::DatabaseAccess::Collect(*m_pDatabase, std::move(write));
}

void CDaoRecordset::Delete() {
    requireUpdatable();
    requireCurrent("Delete");
    m_editMode = EditMode::none;
    if (m_pDatabase->IsCollectingWrites()) {
        dao::RowWrite write;
        write.kind = dao::RowWrite::Kind::Delete;
        write.table = m_tableIdentifier;
        addIdentity(&write.identity);
        write.sql = "DELETE FROM " + write.table + identityCondition(1);
        dao::DatabaseAccess::Collect(*m_pDatabase, std::move(write));
        // Marked at once, although the statement has yet to run; the mark stays until the rows are
        // read again or the recordset is closed.
        m_deleted[m_current] = true;
        return;
    }
    std::vector<Value> params;
    addIdentity(&params);
    const std::string sql =
        "DELETE FROM " + dao::Identifier(m_in->query.table) + identityCondition(1);
    long long changes = 0;
    dao::RunGuarded(*m_pDatabase, sql, params, &changes);
    if (changes == 0) {
        Fail(
            "The record was changed or deleted by another user since it was read; nothing "
            "was deleted.");
    }
    // Set only after the engine has reported a deleted row, so a failed delete leaves the row
    // usable. The cursor stays here, and Edit or Delete is refused until it moves.
    m_deleted[m_current] = true;
}

}  // namespace workcal
