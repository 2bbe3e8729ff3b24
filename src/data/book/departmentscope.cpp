/*
 * Serves an SQLite virtual table whose rows live in memory, one list per connection.
 * registerModule allocates one ScopeRows, records it in a registry keyed by the sqlite3 handle and
 * guarded by a mutex, and gives it to SQLite as the module's client data. connect() links every
 * table instance to that ScopeRows, so all instances on one connection share one row list. Reads
 * copy the list into the cursor in filter(), SQL writes go through update(), and replace() finds
 * the list through the registry and swaps its rows without SQL. The module's destructor removes
 * the registry entry and frees the rows.
 */
#include "book/departmentscope.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct ScopeRow
{
    sqlite3_int64 rowid;
    std::string departmentId;
};

// The rows of one connection; owned by the module registration.
struct ScopeRows
{
    sqlite3 *db = nullptr;
    std::vector<ScopeRow> rows;
    // The highest rowid handed out so far. It is never lowered, even when the rows are cleared, so
    // rowids are not reused on this connection.
    sqlite3_int64 lastRowid = 0;
};

// The rows of each connection the module is registered on, for replace().
std::mutex registryLock;
// A function-local static, so the map exists on first use. registryLock guards every access to it.
std::map<sqlite3 *, ScopeRows *> &registry()
{
    static std::map<sqlite3 *, ScopeRows *> connections;
    return connections;
}

struct ScopeTable
{
    sqlite3_vtab base;
    ScopeRows *scope;
};

// A cursor reads a copy of the rows, so a statement that changes the scope
// while it walks it (DELETE FROM CurrentDepartments) sees a stable list.
struct ScopeCursor
{
    sqlite3_vtab_cursor base;
    std::vector<ScopeRow> rows;
    size_t index = 0;
};

int connect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **vtab, char **)
{
    // The table name x is only a placeholder that SQLite requires; only the column list matters.
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(DepartmentID GUID TEXT)");
    if (rc != SQLITE_OK)
        return rc;
    // Views of the book read the table; it has no side effects worth guarding.
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto *table = new ScopeTable {};
    // `aux` is the ScopeRows from registration. Table instances only borrow it.
    table->scope = static_cast<ScopeRows *>(aux);
    *vtab = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab *vtab)
{
    delete reinterpret_cast<ScopeTable *>(vtab);
    return SQLITE_OK;
}

int destroy(sqlite3_vtab *vtab)
{
    // Dropping the table empties the rows but keeps ScopeRows. That object belongs to the
    // registration and is freed only by the module destructor.
    reinterpret_cast<ScopeTable *>(vtab)->scope->rows.clear();
    return disconnect(vtab);
}

int bestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    // The scope is small: every statement reads it whole.
    info->estimatedCost = 1.0 + double(reinterpret_cast<ScopeTable *>(vtab)->scope->rows.size());
    // No constraint is marked usable, so SQLite applies every WHERE term itself to the rows
    // returned.
    info->estimatedRows = sqlite3_int64(reinterpret_cast<ScopeTable *>(vtab)->scope->rows.size());
    return SQLITE_OK;
}

int open(sqlite3_vtab *, sqlite3_vtab_cursor **cursor)
{
    *cursor = &(new ScopeCursor {})->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor *cursor)
{
    delete reinterpret_cast<ScopeCursor *>(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor *base, int, const char *, int, sqlite3_value **)
{
    auto *cursor = reinterpret_cast<ScopeCursor *>(base);
    // Each filter call takes a fresh copy, so a rewound cursor sees the rows as they are at that
    // moment.
    cursor->rows = reinterpret_cast<ScopeTable *>(base->pVtab)->scope->rows;
    cursor->index = 0;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor *base)
{
    ++reinterpret_cast<ScopeCursor *>(base)->index;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor *base)
{
    const auto *cursor = reinterpret_cast<ScopeCursor *>(base);
    return cursor->index >= cursor->rows.size();
}

int column(sqlite3_vtab_cursor *base, sqlite3_context *context, int)
{
    const auto *cursor = reinterpret_cast<ScopeCursor *>(base);
    // The column index is ignored because DepartmentID is the only column. SQLITE_TRANSIENT makes
    // SQLite copy the text, since the cursor's copy may be replaced.
    const std::string &id = cursor->rows[cursor->index].departmentId;
    sqlite3_result_text(context, id.data(), int(id.size()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor *base, sqlite3_int64 *result)
{
    const auto *cursor = reinterpret_cast<ScopeCursor *>(base);
    *result = cursor->rows[cursor->index].rowid;
    return SQLITE_OK;
}

std::vector<ScopeRow>::iterator findRow(ScopeRows &scope, sqlite3_int64 rowid)
{
    auto it = scope.rows.begin();
    while (it != scope.rows.end() && it->rowid != rowid)
        ++it;
    return it;
}

int refuse(sqlite3_vtab *vtab, const char *message)
{
    // Frees any earlier message first. SQLite takes ownership of a zErrMsg allocated with
    // sqlite3_mprintf.
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_CONSTRAINT;
}

// argc 1: delete row argv[0]; argv[0] NULL: insert; otherwise update row
// argv[0] to rowid argv[1]. The new DepartmentID is argv[2].
int update(sqlite3_vtab *vtab, int argc, sqlite3_value **argv, sqlite3_int64 *newRowid)
{
    ScopeRows &scope = *reinterpret_cast<ScopeTable *>(vtab)->scope;
    if (argc == 1) {
        // Deleting an unknown rowid succeeds without any change.
        const auto it = findRow(scope, sqlite3_value_int64(argv[0]));
        if (it != scope.rows.end())
            scope.rows.erase(it);
        return SQLITE_OK;
    }

    // Only NULL is refused. The text is taken byte for byte, with its length, as UTF-8.
    if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return refuse(vtab, "CurrentDepartments.DepartmentID 不能为空");
    std::string id(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])),
                   size_t(sqlite3_value_bytes(argv[2])));

    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        // Without an explicit rowid, the next one after lastRowid is used: with lastRowid 5 the
        // row gets 6. An explicit rowid is kept if it is free, and it may raise lastRowid.
        sqlite3_int64 id64 = sqlite3_value_type(argv[1]) == SQLITE_NULL
            ? scope.lastRowid + 1
            : sqlite3_value_int64(argv[1]);
        if (findRow(scope, id64) != scope.rows.end())
            return refuse(vtab, "CurrentDepartments: rowid already in use");
        scope.lastRowid = std::max(scope.lastRowid, id64);
        scope.rows.push_back({ id64, std::move(id) });
        *newRowid = id64;
        return SQLITE_OK;
    }

    const auto it = findRow(scope, sqlite3_value_int64(argv[0]));
    // Updating a row that is no longer present succeeds without any change.
    if (it == scope.rows.end())
        return SQLITE_OK;
    const sqlite3_int64 moved = sqlite3_value_int64(argv[1]);
    // Moving a row to a rowid held by another row is refused. Keeping the same rowid is allowed.
    if (moved != it->rowid && findRow(scope, moved) != scope.rows.end())
        return refuse(vtab, "CurrentDepartments: rowid already in use");
    it->rowid = moved;
    it->departmentId = std::move(id);
    scope.lastRowid = std::max(scope.lastRowid, moved);
    return SQLITE_OK;
}

const sqlite3_module &scopeModule()
{
    static const sqlite3_module module = [] {
        sqlite3_module m {};
        m.iVersion = 1;
        m.xCreate = connect;
        m.xConnect = connect;
        m.xBestIndex = bestIndex;
        m.xDisconnect = disconnect;
        m.xDestroy = destroy;
        m.xOpen = open;
        m.xClose = close;
        m.xFilter = filter;
        m.xNext = next;
        m.xEof = eof;
        m.xColumn = column;
        m.xRowid = rowid;
        m.xUpdate = update;
        return m;
    }();
    return module;
}

} // namespace

namespace DepartmentScope {

void registerModule(sqlite3 *db)
{
    auto *rows = new ScopeRows;
    rows->db = db;
    {
        const std::lock_guard lock(registryLock);
        // Registering twice on one handle replaces the map entry. The destructor below checks
        // identity, so the older registration's cleanup does not erase the newer entry.
        registry()[db] = rows;
    }
    sqlite3_create_module_v2(db, ModuleName, &scopeModule(), rows, [](void *p) {
        auto *gone = static_cast<ScopeRows *>(p);
        {
            const std::lock_guard lock(registryLock);
            const auto it = registry().find(gone->db);
            if (it != registry().end() && it->second == gone)
                registry().erase(it);
        }
        delete gone;
    });
}

bool replace(sqlite3 *db, const QStringList &departmentIds)
{
    const std::lock_guard lock(registryLock);
    const auto it = registry().find(db);
    if (it == registry().end())
        return false;
    ScopeRows &scope = *it->second;
    scope.rows.clear();
    for (const QString &id : departmentIds)
        scope.rows.push_back({ ++scope.lastRowid, id.toStdString() });
    return true;
}

} // namespace DepartmentScope
