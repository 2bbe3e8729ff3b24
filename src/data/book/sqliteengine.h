/*
 * Declares an engine whose every override maps one BookEngine operation onto the SQLite C
 * interface of a handle it borrows.
 */
#pragma once

#include "book/bookengine.h"

struct sqlite3;

// BookEngine for a SQLite book, on the handle beneath a QSQLITE connection.
class SqliteEngine : public BookEngine
{
public:
    explicit SqliteEngine(sqlite3 *db);

    std::unique_ptr<EngineStatement> prepare(const QString &sql) override;
    void execute(const QString &sql) override;
    qint64 lastInsertKey() const override;
    int changes() const override;
    qint64 totalChanges() const override;
    bool inTransaction() const override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;
    void savepoint(const QString &name) override;
    void release(const QString &name) override;
    void rollbackTo(const QString &name) override;
    QString nullSafeEquals(const QString &quotedColumn) const override;

private:
    // No destructor closes this handle, so the connection must outlive the engine.
    sqlite3 *m_db;
};
