#include "book/transaction.h"

#include "book/bookengine.h"
#include "book/errors.h"
#include "book/pendingreads.h"

#include <QHash>

namespace {

// The innermost transaction of each connection, by connection name. The
// program runs its database work on one thread.
QHash<QString, Transaction *> &innermost()
{
    static QHash<QString, Transaction *> map;
    return map;
}
} // namespace

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
    , m_parent(current(db))
{
    int level = 1;
    for (Transaction *t = m_parent; t; t = t->m_parent)
        ++level;
    // The outermost unit takes the write lock at once, so that a unit that
    // reads first and writes later waits for the busy timeout when another
    // program is writing, instead of failing when it upgrades its read lock.
    // Inner units (and units inside a transaction begun elsewhere) are savepoints.
    PendingReads::finishAll(m_db.connectionName());
    const auto engine = BookEngine::of(m_db);
    if (!m_parent && !engine->inTransaction()) {
        engine->beginWrite();
    } else {
        m_savepoint = QStringLiteral("zavora_%1").arg(level);
        engine->savepoint(m_savepoint);
    }
    innermost().insert(m_db.connectionName(), this);
}

Transaction::~Transaction()
{
    if (!m_finished) {
        try {
            rollback();
        } catch (const std::exception &error) {
            qWarning("Transaction rollback failed: %s", error.what());
        }
    }
}

Transaction *Transaction::current(const QSqlDatabase &db)
{
    return innermost().value(db.connectionName(), nullptr);
}

void Transaction::finish()
{
    m_finished = true;
    if (m_parent)
        innermost().insert(m_db.connectionName(), m_parent);
    else
        innermost().remove(m_db.connectionName());
}

void Transaction::commit()
{
    if (m_finished)
        return;
    try {
        const auto engine = BookEngine::of(m_db);
        if (m_savepoint.isEmpty())
            engine->commit();
        else
            engine->release(m_savepoint);
    } catch (...) {
        rollback();
        throw;
    }
    finish();
    if (m_parent) {
        // The work is kept only if the outer transaction commits too.
        for (auto &hook : m_commitHooks)
            m_parent->onCommit(std::move(hook));
        for (auto &hook : m_rollbackHooks)
            m_parent->onRollback(std::move(hook));
    } else {
        for (const auto &hook : m_commitHooks)
            hook();
    }
    m_commitHooks.clear();
    m_rollbackHooks.clear();
}

void Transaction::rollback()
{
    if (m_finished)
        return;
    finish();
    const auto hooks = std::move(m_rollbackHooks);
    m_commitHooks.clear();
    m_rollbackHooks.clear();
    try {
        const auto engine = BookEngine::of(m_db);
        if (m_savepoint.isEmpty()) {
            engine->rollback();
        } else {
            engine->rollbackTo(m_savepoint);
            engine->release(m_savepoint);
        }
    } catch (...) {
        for (const auto &hook : hooks)
            hook();
        throw;
    }
    for (const auto &hook : hooks)
        hook();
}
