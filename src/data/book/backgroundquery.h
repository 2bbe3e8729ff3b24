#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <thread>

// One statement that answers in a single row (a count, a sum), run on a thread
// of its own over a second, read-only connection to the same book, with the
// department scope of `db` copied onto it: figures a window wants at once while
// its own long read of the rows still runs on the event loop.
//
// `parameters` bind ":Name" parameters by their lower-case name without the
// colon, in their SQL form. `ready` gets the cells of the first row on the
// thread of `context`; it is not called when the statement fails, when the
// query is deleted first. Deleting the query interrupts the statement and
// waits for the thread to end; delete it before `context` goes.
class BackgroundQuery
{
public:
    using Ready = std::function<void(const QVariantList &row)>;

    // False when the connection is no book file (a second connection cannot reach its rows).
    static bool supported(const QSqlDatabase &db);

    BackgroundQuery(const QSqlDatabase &db, const QString &sql, const QVariantMap &parameters,
                    QObject *context, Ready ready);
    ~BackgroundQuery();
    BackgroundQuery(const BackgroundQuery &) = delete;
    BackgroundQuery &operator=(const BackgroundQuery &) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
