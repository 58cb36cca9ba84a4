// CDaoRecordset: a dynaset over a parameterised query, and CDaoFieldExchange with the DFX_
// functions that bind a recordset's members to its columns and parameters.
//
// A derived class names its query (GetDefaultSQL) and binds its members (DoFieldExchange). Open
// runs the query with the bound parameter values and reads the rows, each with the identity of
// its row in the query's table (SQLite rowid; PostgreSQL ctid and xmin); Edit/Update and Delete
// then address exactly that row, and fail when it changed or vanished since it was read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "platform/Win32Types.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal {

namespace dao {
struct Value;
}  // namespace dao

constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
constexpr int AFX_DAO_USE_DEFAULT_TYPE = -1;

constexpr DWORD AFX_DAO_DISABLE_FIELD_CACHE = 0x0;
constexpr DWORD AFX_DAO_ENABLE_FIELD_CACHE = 0x1;
constexpr int AFX_DAO_TEXT_DEFAULT_SIZE = 255;

class CDaoRecordset;

// Xlib's `Bool` macro (of a program that includes <X11/Xlib.h> first) is set aside for the name
// of Kind::Bool.
#pragma push_macro("Bool")
#undef Bool
class CDaoFieldExchange {
public:
    enum FieldType { none, outputColumn, param };
    enum class Kind { Long, Text, Bool, DateTime };

    void SetFieldType(UINT nFieldType) { m_nFieldType = nFieldType; }
    UINT m_nFieldType = none;

    // Called by the DFX_ functions: binds `member` to the column or parameter `name`.
    void Bind(LPCTSTR name, Kind kind, void* member);

private:
    friend class CDaoRecordset;
    explicit CDaoFieldExchange(CDaoRecordset* recordset) : m_recordset(recordset) {}
    CDaoRecordset* m_recordset;
};
#pragma pop_macro("Bool")

void DFX_Long(CDaoFieldExchange* pFX, LPCTSTR lpszName, long& value,
              DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
void DFX_Text(CDaoFieldExchange* pFX, LPCTSTR lpszName, CString& value,
              int nPreAllocSize = AFX_DAO_TEXT_DEFAULT_SIZE,
              DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
void DFX_Bool(CDaoFieldExchange* pFX, LPCTSTR lpszName, BOOL& value,
              DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
void DFX_DateTime(CDaoFieldExchange* pFX, LPCTSTR lpszName, COleDateTime& value,
                  DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);

class CDaoRecordset : public CObject {
    DECLARE_DYNAMIC(CDaoRecordset)

public:
    explicit CDaoRecordset(CDaoDatabase* pDatabase = nullptr);
    ~CDaoRecordset() override;
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    virtual CString GetDefaultDBName();
    virtual CString GetDefaultSQL();
    virtual void DoFieldExchange(CDaoFieldExchange* pFX);

    // Runs the query (lpszSQL, or GetDefaultSQL when null) on m_pDatabase, positioned on the
    // first row. nOpenType dbOpenSnapshot gives a recordset that cannot be updated.
    virtual void Open(int nOpenType = AFX_DAO_USE_DEFAULT_TYPE, LPCTSTR lpszSQL = nullptr,
                      int nOptions = 0);
    virtual void Close();
    BOOL IsOpen() const { return m_open; }
    BOOL CanRestart() const { return m_open; }
    BOOL CanUpdate() const;
    // Runs the query again with the members' current parameter values.
    virtual void Requery();

    BOOL IsEOF() const;
    BOOL IsBOF() const { return IsEOF(); }
    void MoveNext();
    void MoveFirst();
    // Makes the row at `position` (0 for the first, in the order read) current.
    void SetAbsolutePosition(long position);
    long GetRecordCount() const;

    virtual void AddNew();
    virtual void Edit();
    virtual void Update();
    virtual void Delete();
    void CancelUpdate();

    BOOL IsFieldNull(void* pv) const;
    void SetFieldNull(void* pv, BOOL bNull = TRUE);

    CDaoDatabase* m_pDatabase;
    int m_nFields = 0;
    int m_nParams = 0;
    int m_nDefaultType = dbOpenDynaset;

private:
    friend class CDaoFieldExchange;
    struct Binding {
        std::string name;  // without brackets
        CDaoFieldExchange::Kind kind;
        void* member;
        size_t resultColumn = 0;  // where the column's value is in a row
    };
    enum class EditMode { none, edit, addNew };

    void bindMembers();
    void run();
    void dropRepeatedRows();
    void loadCurrent();
    void requireCurrent(const char* what) const;
    void requireUpdatable() const;
    size_t columnOf(const void* member) const;
    mutable size_t m_lastColumn = 0;                    // where columnOf found a member last
    dao::Value memberValue(const Binding& b) const;     // the value to write
    dao::Value memberSnapshot(const Binding& b) const;  // for telling a change
    void setMemberNull(const Binding& b);
    void setMemberPseudoNull(const Binding& b);
    void setMember(const Binding& b, const dao::Value& value);
    // The current row's identity values, and the condition that matches them.
    void addIdentity(std::vector<dao::Value>* params) const;
    std::string identityCondition(int firstPlaceholder) const;
    // The INSERT or UPDATE text for these columns, built once.
    const std::string& writeSql(bool insert, const std::vector<size_t>& columns);
    // Inside a write batch: collects the write of Update instead of running it.
    void collect(bool insert, const std::vector<size_t>& columns, std::vector<dao::Value> values);

    struct Rows;  // the translated query and the rows it read, in the layer's own terms

    std::vector<Binding> m_columns;
    std::vector<Binding> m_params;
    bool m_bound = false;
    bool m_open = false;
    bool m_updatable = false;
    std::string m_sqlText;  // the query text as given
    std::unique_ptr<Rows> m_in;
    std::string m_mappedQuery;                 // the query and result columns that the
    std::vector<std::string> m_mappedColumns;  // bindings' resultColumn were found for
    std::string m_writeSqlFor;  // the query whose INSERT and UPDATE texts m_writeSql keeps
    std::unordered_map<std::uint64_t, std::string> m_writeSql;  // by written columns
    std::string m_tableIdentifier;                 // the query's table, as SQL writes it
    std::vector<std::string> m_columnIdentifiers;  // the bound columns, as SQL writes them
    std::vector<bool> m_deleted;
    size_t m_current = 0;

    EditMode m_editMode = EditMode::none;
    std::vector<bool> m_null;         // per column: null in the current row or edit
    std::vector<bool> m_nullAtStart;  // at the start of the edit
};

}  // namespace workcal
