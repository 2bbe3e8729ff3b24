/*
 * Runs one SQL statement on a separate read-only SQLite connection in a worker thread and delivers
 * its first row to `ready` on the thread of `context`. The constructor reads the login's
 * department scope through the caller's connection. The thread opens the same file, installs
 * extensions, replaces the scope, binds parameters by name and steps once. Owner and thread share
 * a mutex-guarded handle and a cancelled flag. The destructor sets the flag, interrupts any
 * running statement and joins the thread, so `ready` never runs once the query is gone.
 */
#include "book/backgroundquery.h"

#include "book/bookconnection.h"
#include "book/departmentscope.h"
#include "book/sqliteengine.h"

#include <QMetaObject>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

// Shared by the owner, the thread and the queued callback, so it lives until whichever of them
// ends last.
struct BackgroundQuery::Shared
{
    std::mutex mutex;
    sqlite3 *handle = nullptr;
    std::atomic<bool> cancelled = false;
};

namespace {

// Makes parameter names match lowercase map keys: for example ":LinkmanID" becomes "linkmanid", so
// the map must use lowercase keys without the colon.
QString normalName(QString name)
{
    if (name.startsWith(u':'))
        name.remove(0, 1);
    return name.toLower();
}

} // namespace

// A second connection needs a real file. A ":memory:" or memory URI database would open a new,
// empty database instead.
bool BackgroundQuery::supported(const QSqlDatabase &db)
{
    if (!db.isOpen() || !BookConnection::nativeHandle(db))
        return false;
    const QString name = db.databaseName();
    return !name.isEmpty() && name != QLatin1String(":memory:")
        && !name.startsWith(QLatin1String("file::memory:"));
}

BackgroundQuery::BackgroundQuery(const QSqlDatabase &db, const QString &sql,
                                 const QVariantMap &parameters, QObject *context, Ready ready)
    : m_shared(std::make_shared<Shared>())
{
    // The scope is the login's, held in the memory of its connection: read it here.
    // A book without the table has nothing to scope by.
    QStringList scope;
    if (db.tables().contains(QStringLiteral("CurrentDepartments"), Qt::CaseInsensitive)) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Returning here starts no thread, so `ready` is never called and the destructor has
        // nothing to join.
        if (!query.exec(QStringLiteral("SELECT DepartmentID FROM CurrentDepartments")))
            return; // without the scope the figures could count rows the login may not see
        while (query.next())
            scope.append(query.value(0).toString());
    }
    const QByteArray path = db.databaseName().toUtf8();
    // The URI option is carried over so that a URI-style name opens the same database.
    const bool uri = db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI"));
    m_thread = std::thread([shared = m_shared, path, uri, scope, sql, parameters, context,
                            ready = std::move(ready)] {
        sqlite3 *handle = nullptr;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (uri ? SQLITE_OPEN_URI : 0);
        // SQLite can return a handle even when opening fails, so it is closed before the thread
        // gives up without answering.
        if (sqlite3_open_v2(path.constData(), &handle, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(handle);
            return;
        }
        {
            // The handle is published under the mutex, which lets the destructor interrupt a
            // statement while it runs.
            std::lock_guard lock(shared->mutex);
            shared->handle = handle;
        }
        QVariantList row;
        bool answered = false;
        try {
            // The thread waits up to 5000 ms on a locked database before a statement fails.
            sqlite3_busy_timeout(handle, 5000);
            BookConnection::installExtensions(handle);
            // If the scope cannot be replaced, or the query was cancelled, no statement runs and
            // nothing is delivered.
            if (DepartmentScope::replace(handle, scope) && !shared->cancelled) {
                SqliteEngine engine(handle);
                std::unique_ptr<EngineStatement> statement = engine.prepare(sql);
                for (int i = 1; i <= statement->parameterCount(); ++i)
                    statement->bind(i, parameters.value(normalName(statement->parameterName(i))));
                // Only the first row is read; a statement that yields no row delivers nothing.
                if (statement->step()) {
                    for (int c = 0; c < statement->columnCount(); ++c)
                        row.append(statement->value(c));
                    answered = true;
                }
            }
        } catch (const std::exception &) {
            // Interrupted or refused: the window waits for its own rows instead.
        }
        {
            // The handle is cleared under the mutex before it is closed, so the destructor never
            // interrupts a closed handle.
            std::lock_guard lock(shared->mutex);
            shared->handle = nullptr;
        }
        sqlite3_close(handle);
        // The owner deletes the query, and so waits for this thread, before `context` goes.
        if (!answered || shared->cancelled)
            return;
        // The row is posted to the thread of `context`. The flag is checked again there because
        // the owner may be destroyed between the post and its delivery.
        QMetaObject::invokeMethod(
            context,
            [shared, row, ready] {
                if (!shared->cancelled)
                    ready(row);
            },
            Qt::QueuedConnection);
    });
}

BackgroundQuery::~BackgroundQuery()
{
    // The flag is set before the interrupt, so the thread's later checks see it whichever step it
    // has reached.
    m_shared->cancelled = true;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->handle)
            sqlite3_interrupt(m_shared->handle);
    }
    // The destructor blocks until the thread has closed its connection and returned.
    if (m_thread.joinable())
        m_thread.join();
}
