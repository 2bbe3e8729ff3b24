#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

struct sqlite3;
struct sqlite3_stmt;

// An integer key (of a dictionary entry or a product); 0, never a key the
// engine assigns, is written as NULL.
struct RowKey
{
    qint64 value = 0;
};

// One prepared statement on a raw SQLite handle, for writing many rows fast.
// Text arguments are bound without copying: insert() binds and steps within
// one full expression, so the arguments outlive the step.
class BulkInsert
{
public:
    BulkInsert(sqlite3 *db, const char *sql);
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // Binds the arguments to ?1, ?2, … in order, runs the statement once and
    // resets it. Throws DatabaseError with the engine's message on failure.
    template<typename... Args> void insert(const Args &...args)
    {
        int index = 0;
        (bind(++index, args), ...);
        step();
    }

    // The rowid the last insert on this connection assigned.
    qint64 lastRowId() const;

private:
    void bind(int index, std::nullptr_t);
    void bind(int index, int value);
    void bind(int index, qint64 value);
    void bind(int index, RowKey key);
    void bind(int index, const QByteArray &value);
    void bind(int index, const QString &value);
    void bind(int index, const char *value);
    void step();
    [[noreturn]] void fail(int code);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    QByteArray m_sql;
};

// Runs SQL statements that take no values; throws DatabaseError on failure.
void execScript(sqlite3 *db, const char *sql);
