#include "sqliteconnection.h"

#include "replicationerror.h"

#include "book/bookconnection.h"
#include "book/bookfile.h"
#include "book/errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace Replication {

namespace {

QString engineMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

SqliteConnection::SqliteConnection(const QString &path, int busyTimeoutMs, bool create)
    : m_path(path)
{
    // URIs are understood so that another book can be attached read-only; the book's own
    // path is made absolute, so that it is never taken for one.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (sqlite3_open_v2(QFile::encodeName(absolute).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString message = m_db ? engineMessage(m_db) : QString();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw ReplicationError(u"无法打开文件 %1：文件不存在、不可读写，或所在文件夹不可访问。请检查文件的位置和访问权限。%2"_s.arg(
            QDir::toNativeSeparators(path), message.isEmpty() ? QString() : u"\n详细信息："_s + message));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    BookConnection::installExtensions(m_db);
    exec(u"PRAGMA foreign_keys = OFF; PRAGMA recursive_triggers = ON"_s);
    // A sync looks rows up all over both books: a page cache of 64 MB keeps most of that
    // from going to the file system. Memory stays bounded however many changes a sync
    // carries: no mapped reads (every mapped page the sync touches would count as this
    // process's memory, once per connection), and the work tables of a sync (the
    // partner's stamps and their plans) in a temporary file behind a cache of their own,
    // not held whole in memory.
    // (A file that is no database fails here; the caller says so in its own words.)
    sqlite3_exec(m_db,
                 "PRAGMA cache_size = -65536; PRAGMA mmap_size = 0; PRAGMA temp_store = FILE; "
                 "PRAGMA temp.cache_size = -16384",
                 nullptr, nullptr, nullptr);
    // Nothing above writes: a file that turns out not to be a book, or a book the
    // service refuses, is left byte for byte as it was. (A new file takes its
    // journal mode from the book copied into it.)
    m_journalModeSet = create;
}

SqliteConnection::~SqliteConnection()
{
    if (m_db) {
        limitStatementTime(0);
        rollbackIfActive();
        sqlite3_close_v2(m_db);
    }
}

// When the running statement started, and how long it may run.
struct SqliteConnection::Clock
{
    std::chrono::steady_clock::time_point started;
    std::chrono::milliseconds limit{ 0 };
    bool timedOut = false;

    // Every statement run (and every trigger program within it) starts the clock again.
    static int onStart(unsigned, void *context, void *, void *)
    {
        static_cast<Clock *>(context)->started = std::chrono::steady_clock::now();
        return 0;
    }
    static int onProgress(void *context)
    {
        auto *clock = static_cast<Clock *>(context);
        if (std::chrono::steady_clock::now() - clock->started <= clock->limit)
            return 0;
        clock->timedOut = true;
        return 1;
    }
};

void SqliteConnection::limitStatementTime(int ms)
{
    if (ms <= 0) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        m_clock.reset();
        return;
    }
    if (!m_clock)
        m_clock = std::make_unique<Clock>();
    m_clock->limit = std::chrono::milliseconds(ms);
    m_clock->started = std::chrono::steady_clock::now();
    m_clock->timedOut = false;
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &Clock::onStart, m_clock.get());
    // Some thousand steps of the engine take well under a millisecond.
    sqlite3_progress_handler(m_db, 4000, &Clock::onProgress, m_clock.get());
}

bool SqliteConnection::timedOut() const
{
    return m_clock && m_clock->timedOut;
}

void SqliteConnection::exec(const QString &sql) const
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw DatabaseError::fromEngine(text);
    }
}

QVariant SqliteConnection::scalar(const QString &sql, const QVariantList &values) const
{
    Statement statement(*this, sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    return statement.step() ? statement.value(0) : QVariant();
}

bool SqliteConnection::tryBeginImmediate() const
{
    // The first write keeps the book as the program keeps its books: readers never
    // block the writer. Set here, not on opening, so that only a file the service
    // writes to is ever switched.
    if (!m_journalModeSet) {
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        m_journalModeSet = true;
    }
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return false;
    throw DatabaseError::fromEngine(engineMessage(m_db));
}

void SqliteConnection::attachReadOnly(const QString &path, const QString &schema) const
{
    Statement attach(*this, u"ATTACH ?1 AS %1"_s.arg(quoted(schema)));
    attach.bindText(1, BookFile::readOnlyUri(path)).run();
}

void SqliteConnection::detachIfAttached(const QString &schema) const
{
    if (sqlite3_db_filename(m_db, schema.toUtf8().constData()))
        sqlite3_exec(m_db, u"DETACH %1"_s.arg(quoted(schema)).toUtf8().constData(), nullptr, nullptr, nullptr);
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::rollbackIfActive() const
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

bool SqliteConnection::hasTable(const QString &name) const
{
    return scalar(u"SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?"_s, { name })
        .isValid();
}

Statement::Statement(const SqliteConnection &db, const QString &sql)
    : Statement(db.handle(), sql)
{
}

Statement::Statement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::fail() const
{
    throw DatabaseError::fromEngine(engineMessage(m_db));
}

Statement &Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            return bindText(index, value.toString());
        }
    }
    if (rc != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bindInt(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bindText(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8)
        != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bindValue(int index, sqlite3_value *value)
{
    if (sqlite3_bind_value(m_stmt, index, value) != SQLITE_OK)
        fail();
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::text(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        return text(column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        return QVariant();
    }
}

sqlite3_value *Statement::rawValue(int column) const
{
    return sqlite3_column_value(m_stmt, column);
}

QString quoted(const QString &name)
{
    QString copy = name;
    return u'"' + copy.replace(u'"', u"\"\""_s) + u'"';
}

} // namespace Replication
