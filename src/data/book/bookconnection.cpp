#include "book/bookconnection.h"

#include "book/bookfile.h"
#include "book/bookviews.h"
#include "book/departmentscope.h"
#include "book/errors.h"
#include "book/sqlfunctions.h"
#include "book/transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The program's migrations, oldest first; a book of version N runs every step
// whose version is above N. Each step is its own entry.
constexpr BookConnection::Migration migrations[] = {
    { 1, "" }, // version 1: the first schema; nothing to change
    // Version 2: the views carry their base columns and the scope only; names
    // come from the program's lookups.
    { 2, ReplaceBookViewsSql },
    // Version 3: books carry the program's application_id (BookConnection::ApplicationId).
    { 3, "PRAGMA application_id = 1514231378" },
    // Version 4: daily expenses are read and written through their scoped view, as
    // visits are, so an office login sees its own units' expenses only.
    { 4, ReplaceBookViewsSql },
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QVariant pragma(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw DatabaseError::fromEngine(query.lastError());
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

// What the file says about itself, read without writing anything.
struct Identity
{
    int applicationId = 0;
    int userVersion = 0;
    bool hasBookTables = false;
};

// Runs a statement that yields one integer on the raw handle; returns the
// SQLite result code (extended) and leaves the engine's text in `error`.
int readInt(sqlite3 *db, const char *sql, int *value, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            *value = sqlite3_column_int(statement, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            *value = 0;
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(db);
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    return rc;
}

int readIdentity(sqlite3 *db, Identity *identity, QString *error)
{
    int rc = readInt(db, "PRAGMA application_id", &identity->applicationId, error);
    if (rc == SQLITE_OK)
        rc = readInt(db, "PRAGMA user_version", &identity->userVersion, error);
    int tables = 0;
    if (rc == SQLITE_OK)
        rc = readInt(db,
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                     "AND name IN ('ScrUsers', 'Departments', 'USysTables', 'Corporations')",
                     &tables, error);
    identity->hasBookTables = tables == 4;
    return rc;
}

void openDatabase(QSqlDatabase &db, const QString &path, bool immutable)
{
    db.close();
    if (immutable) {
        db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(BookFile::immutableUri(path));
    } else {
        db.setConnectOptions();
        db.setDatabaseName(path);
    }
    if (!db.open())
        throw DatabaseError(u"无法打开账簿 %1。\n%2"_s.arg(nativePath(path), describeEngineError(db.lastError().text())),
                            db.lastError().text());
    sqlite3 *handle = BookConnection::nativeHandle(db);
    if (!handle)
        throw DatabaseError(u"无法打开账簿 %1：数据库驱动不是 SQLite。"_s.arg(nativePath(path)));
    sqlite3_busy_timeout(handle, 5000);
    BookConnection::installExtensions(handle);
}

DatabaseError notABook(const QString &path, const QString &engineText = {})
{
    return DatabaseError(u"文件 %1 不是账簿，无法打开。请选择本程序建立的账簿文件（.zvr）。"_s.arg(nativePath(path))
                             + (engineText.isEmpty() ? QString() : u"\n详细信息："_s + engineText),
                         engineText);
}

// Reads the identity of the file; a book in a folder that cannot be written
// (its WAL index cannot be made there) is reopened as an unchanging file.
Identity identify(QSqlDatabase &db, const QString &path)
{
    Identity identity;
    QString error;
    int rc = readIdentity(BookConnection::nativeHandle(db), &identity, &error);
    const int primary = rc & 0xff;
    if (rc == SQLITE_READONLY_DIRECTORY || rc == SQLITE_READONLY_CANTINIT || primary == SQLITE_CANTOPEN) {
        // Without the WAL file nothing is pending, so the file alone is the book.
        if (QFileInfo::exists(path + u"-wal"_s))
            throw DatabaseError(u"账簿 %1 所在的文件夹是只读的，且账簿还有未写回的修改（%2-wal），无法打开。"
                                u"请把账簿连同同名的 -wal、-shm 文件复制到可写的文件夹后再打开。"_s
                                    .arg(nativePath(path), QFileInfo(path).fileName()),
                                error);
        openDatabase(db, path, true);
        rc = readIdentity(BookConnection::nativeHandle(db), &identity, &error);
    }
    if (rc == SQLITE_NOTADB)
        throw notABook(path, error);
    if (rc != SQLITE_OK)
        throw DatabaseError(u"无法读取账簿 %1。\n%2"_s.arg(nativePath(path), describeEngineError(error)), error);
    return identity;
}

void prepare(const QString &path, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
    openDatabase(db, path, false);

    const Identity identity = identify(db, path);
    // Books made before they carried the application_id are known by their tables.
    const bool earlyBook = identity.applicationId == 0 && identity.userVersion >= 1 && identity.userVersion <= 2
        && identity.hasBookTables;
    if (identity.applicationId != BookConnection::ApplicationId && !earlyBook)
        throw notABook(path);
    const int version = identity.userVersion;
    if (version <= 0)
        throw notABook(path);
    if (version > BookConnection::SchemaVersion)
        throw DatabaseError(u"账簿 %1 由较新版本的程序建立（账簿版本 %2，本程序只能打开版本 %3 "
                            u"及以前的账簿），请升级程序后再打开。"_s.arg(nativePath(path))
                                .arg(version)
                                .arg(BookConnection::SchemaVersion));

    if (BookConnection::isReadOnly(db)) {
        if (version < BookConnection::SchemaVersion)
            throw DatabaseError(u"账簿 %1 是只读的，而它由较早版本的程序建立，需要先升级才能打开。"
                                u"请把账簿复制到可写的文件夹后再打开。"_s.arg(nativePath(path)));
    } else {
        // WAL lets several programs read while one writes; a file system without
        // it keeps the rollback journal, which still works.
        pragma(db, u"PRAGMA journal_mode = WAL"_s);
        // Migrations run before foreign keys are enforced, so that a step may rebuild a table.
        if (version < BookConnection::SchemaVersion)
            BookConnection::migrate(db, migrations);
    }
    pragma(db, u"PRAGMA foreign_keys = ON"_s);
}

} // namespace

namespace BookConnection {

QSqlDatabase open(const QString &path, const QString &connectionName)
{
    const QFileInfo file(path);
    if (file.isDir())
        throw DatabaseError(u"%1 是文件夹，不是账簿文件。请选择文件夹中的账簿文件（.zvr）。"_s.arg(nativePath(path)));
    if (!file.exists() || !file.isFile())
        throw DatabaseError(u"账簿文件 %1 不存在。请检查文件的位置，或从账簿列表中重新选择。"_s.arg(nativePath(path)));

    close(connectionName);
    try {
        prepare(path, connectionName);
    } catch (...) {
        close(connectionName);
        throw;
    }
    // Outputs are checked against the books open here (BookFile::checkOutputTarget).
    BookFile::noteOpenBook(connectionName, path);
    return QSqlDatabase::database(connectionName, false);
}

bool isReadOnly(const QSqlDatabase &db)
{
    sqlite3 *handle = nativeHandle(db);
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

void close(const QString &connectionName)
{
    BookFile::forgetOpenBook(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

void configureEngine()
{
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

void installExtensions(sqlite3 *db)
{
    registerSqlFunctions(db);
    DepartmentScope::registerModule(db);
}

void migrate(QSqlDatabase &db, std::span<const Migration> steps)
{
    if (steps.empty())
        return;
    sqlite3 *handle = nativeHandle(db);
    const int from = pragma(db, u"PRAGMA user_version"_s).toInt();
    Transaction transaction(db);
    for (const Migration &step : steps) {
        if (step.version <= from)
            continue;
        char *message = nullptr;
        if (sqlite3_exec(handle, step.sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message);
            sqlite3_free(message);
            throw DatabaseError(u"无法将账簿升级到版本 %1。请从备份恢复账簿，或联系管理员。\n详细信息：%2"_s
                                    .arg(step.version)
                                    .arg(text),
                                text);
        }
    }
    // A pragma takes no bound values; the version is a number the program owns.
    pragma(db, u"PRAGMA user_version = %1"_s.arg(std::max(from, steps.back().version)));
    transaction.commit();
}

} // namespace BookConnection
