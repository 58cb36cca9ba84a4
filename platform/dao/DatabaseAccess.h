// The database layer's own door to a CDaoDatabase's engine: the recordsets run their statements
// through it, and tests read rows with it. Internal to the database layer (and its tests).
#pragma once

#include <string>
#include <vector>

#include "platform/dao/DaoDatabase.h"
#include "platform/dao/Engine.h"

namespace workcal {

namespace dao {

struct DatabaseAccess {
    // The dialect of the open database; throws CDaoException* when it is not open.
    static const SqlDialect& Sql(const CDaoDatabase& database);
    // Runs a statement through the statement hook and the engine.
    static ResultSet Run(CDaoDatabase& database, const std::string& sql,
                         const std::vector<Value>& params, long long* changes);
    // Runs a write that must fail alone: where a failed statement would end the transaction,
    // it runs in a savepoint of its own, so that the transaction stays usable after it.
    static ResultSet RunGuarded(CDaoDatabase& database, const std::string& sql,
                                const std::vector<Value>& params, long long* changes);
    // Inside a write batch: keeps the write for SendWriteBatch.
    static void Collect(CDaoDatabase& database, RowWrite write);
};

inline const SqlDialect& SqlOf(const CDaoDatabase& database) {
    return DatabaseAccess::Sql(database);
}

inline ResultSet Run(CDaoDatabase& database, const std::string& sql,
                     const std::vector<Value>& params = {}, long long* changes = nullptr) {
    return DatabaseAccess::Run(database, sql, params, changes);
}

inline ResultSet RunGuarded(CDaoDatabase& database, const std::string& sql,
                            const std::vector<Value>& params, long long* changes) {
    return DatabaseAccess::RunGuarded(database, sql, params, changes);
}

}  // namespace dao

}  // namespace workcal
