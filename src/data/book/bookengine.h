#pragma once

#include "book/enginestatement.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

// The one narrow door through which the row-source engine reaches the
// database engine: statements (prepare, bind, step, typed cells), the key the
// last insert assigned, the rows the last statement changed, transactions as
// savepoints, and the few pieces of SQL whose spelling differs between
// engines. SqliteEngine is the implementation for a book file; a server engine
// for a head office that outgrows one file (PostgreSQL through libpq) would be
// a second one, leaving row sources, windows and reports as they are.
class BookEngine
{
public:
    virtual ~BookEngine() = default;

    // The engine of an open connection; throws DatabaseError "账簿未打开。" when
    // the connection is not open.
    static std::unique_ptr<BookEngine> of(const QSqlDatabase &db);

    virtual std::unique_ptr<EngineStatement> prepare(const QString &sql) = 0;
    // Runs statements that return no rows.
    virtual void execute(const QString &sql) = 0;
    // The key the engine gave the row the last INSERT made.
    virtual qint64 lastInsertKey() const = 0;
    // Rows the last INSERT, UPDATE or DELETE changed (not counting triggers).
    virtual int changes() const = 0;
    // Rows the connection has changed since it opened, triggers included.
    virtual qint64 totalChanges() const = 0;

    // A transaction is open on the connection.
    virtual bool inTransaction() const = 0;
    // Begins a transaction that takes the write lock at once, so that a unit
    // that reads first and writes later waits for another writer instead of
    // failing when it upgrades its read lock.
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(const QString &name) = 0;
    virtual void release(const QString &name) = 0;
    virtual void rollbackTo(const QString &name) = 0;

    // "column equals the bound value, null matching null" for WHERE clauses.
    virtual QString nullSafeEquals(const QString &quotedColumn) const = 0;
};
