#pragma once

#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace Replication {

// A connection of the replication service's own to one book file, on the
// SQLite interface: foreign keys off (the service applies cascades itself and
// a partial replica may hold rows whose master stayed at head office),
// recursive triggers on (so REPLACE deletions are captured), the book's SQL
// functions installed, and a busy timeout. Closed when it goes.
class SqliteConnection
{
public:
    // Opens `path`; with `create` an empty file is made when missing.
    // Throws ReplicationError when the file cannot be opened.
    SqliteConnection(const QString &path, int busyTimeoutMs, bool create = false);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    sqlite3 *handle() const { return m_db; }
    const QString &path() const { return m_path; }

    // Runs one or more statements without results; throws DatabaseError.
    void exec(const QString &sql) const;
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    // BEGIN IMMEDIATE; false when another program holds the write lock past the timeout.
    // The first call puts the book in WAL mode; opening and reading never write to the file.
    bool tryBeginImmediate() const;
    // Attaches another book read-only under `schema`; outside a transaction only. A write
    // transaction of this connection reads it as it was committed when the transaction began.
    void attachReadOnly(const QString &path, const QString &schema) const;
    // Detaches `schema` when it is attached. Never throws: inside a transaction, or while a
    // statement reads it, it stays attached until the connection closes.
    void detachIfAttached(const QString &schema) const;
    bool inTransaction() const;
    void rollbackIfActive() const;
    // Whether the table exists in the main schema.
    bool hasTable(const QString &name) const;
    // True when the engine opened the file read-only (the file or its folder cannot be written).
    bool isReadOnly() const;
    // Stops every statement of this connection that runs longer than `ms` milliseconds
    // from its start (the engine's progress handler): it fails as interrupted, and
    // timedOut() tells why. 0 lifts the limit.
    void limitStatementTime(int ms);
    bool timedOut() const;

private:
    struct Clock;
    sqlite3 *m_db = nullptr;
    QString m_path;
    mutable bool m_journalModeSet = false;
    std::unique_ptr<Clock> m_clock;
};

// One prepared statement; finalized when it goes. Parameters are numbered from 1.
class Statement
{
public:
    Statement(const SqliteConnection &db, const QString &sql);
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QVariant &value);
    Statement &bindInt(int index, qint64 value);
    Statement &bindText(int index, const QString &text);
    // Binds a cell as the engine holds it, without conversion.
    Statement &bindValue(int index, sqlite3_value *value);
    // Steps to the next row; false when done. Throws DatabaseError on failure.
    bool step();
    // Steps to the end.
    void run();
    // Back to the start with no bindings.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    QVariant value(int column) const;
    sqlite3_value *rawValue(int column) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    [[noreturn]] void fail() const;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Quotes an identifier for SQL text: "name".
QString quoted(const QString &name);

} // namespace Replication
