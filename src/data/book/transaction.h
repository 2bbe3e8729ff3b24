#pragma once

#include <QSqlDatabase>

#include <functional>
#include <vector>

// A unit of work on one connection: the destructor rolls back unless commit()
// was called. `Transaction tx(db); …; tx.commit();`
//
// The outermost transaction of a connection is BEGIN IMMEDIATE: it takes the
// book's write lock when it starts (waiting up to the busy timeout while
// another program writes), so it never fails half-way for want of the lock.
// Transactions nest: an inner one is an SQLite savepoint, so a row source's
// batch apply (which opens its own) runs inside the caller's. Hooks let the writers
// keep their in-memory state in step with the book: commit hooks of an inner
// transaction wait for the outermost commit, and rollback hooks run whenever
// the work they belong to is undone (by this transaction or an outer one).
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Throws DatabaseError when the engine refuses (the work is then rolled back).
    void commit();
    void rollback();
    bool isActive() const { return !m_finished; }

    void onCommit(std::function<void()> hook) { m_commitHooks.push_back(std::move(hook)); }
    void onRollback(std::function<void()> hook) { m_rollbackHooks.push_back(std::move(hook)); }

    // The innermost open transaction of the connection, or null.
    static Transaction *current(const QSqlDatabase &db);

private:
    void finish();

    QSqlDatabase m_db;
    Transaction *m_parent;
    QString m_savepoint; // empty for the outermost BEGIN IMMEDIATE
    bool m_finished = false;
    std::vector<std::function<void()>> m_commitHooks;
    std::vector<std::function<void()>> m_rollbackHooks;
};
