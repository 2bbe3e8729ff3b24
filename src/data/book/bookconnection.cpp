#include "book/bookconnection.h"

#include "book/departmentscope.h"
#include "book/errors.h"
#include "book/sqlfunctions.h"
#include "book/bookviews.h"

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
// whose version is above N.
constexpr BookConnection::Migration migrations[] = {
    { 1, "" }, // version 1: the first schema; nothing to change
    // Version 2: the views carry their base columns and the scope only; names
    // come from the program's lookups.
    { 2, ReplaceBookViewsSql },
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QVariant pragma(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw DatabaseError(query.lastError().text());
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

int userVersion(QSqlDatabase &db, const QString &path)
{
    QSqlQuery query(db);
    if (!query.exec(u"PRAGMA user_version"_s) || !query.next())
        throw DatabaseError(
            u"文件 %1 不是账簿，无法打开。\n%2"_s.arg(nativePath(path), query.lastError().text()));
    return query.value(0).toInt();
}

void prepare(const QString &path, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
    db.setDatabaseName(path);
    if (!db.open())
        throw DatabaseError(
            u"无法打开账簿 %1。\n%2"_s.arg(nativePath(path), db.lastError().text()));

    sqlite3 *handle = BookConnection::nativeHandle(db);
    if (!handle)
        throw DatabaseError(u"无法打开账簿 %1：数据库驱动不是 SQLite。"_s.arg(nativePath(path)));
    sqlite3_busy_timeout(handle, 5000);
    BookConnection::installExtensions(handle);

    const int version = userVersion(db, path);
    if (version <= 0)
        throw DatabaseError(u"文件 %1 不是账簿，无法打开。"_s.arg(nativePath(path)));
    if (version > BookConnection::SchemaVersion)
        throw DatabaseError(u"账簿 %1 由较新版本的程序建立（账簿版本 %2，本程序只能打开版本 %3 "
                            u"及以前的账簿），请升级程序后再打开。"_s.arg(nativePath(path))
                                .arg(version)
                                .arg(BookConnection::SchemaVersion));

    // WAL lets several programs read while one writes; a file system without
    // it keeps the rollback journal, which still works.
    pragma(db, u"PRAGMA journal_mode = WAL"_s);
    // Migrations run before foreign keys are enforced, so that a step may rebuild a table.
    if (version < BookConnection::SchemaVersion)
        BookConnection::migrate(db, migrations);
    pragma(db, u"PRAGMA foreign_keys = ON"_s);
}

} // namespace

namespace BookConnection {

QSqlDatabase open(const QString &path, const QString &connectionName)
{
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        throw DatabaseError(u"账簿文件 %1 不存在。"_s.arg(nativePath(path)));

    close(connectionName);
    try {
        prepare(path, connectionName);
    } catch (...) {
        close(connectionName);
        throw;
    }
    return QSqlDatabase::database(connectionName, false);
}

void close(const QString &connectionName)
{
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
    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    try {
        for (const Migration &step : steps) {
            if (step.version <= from)
                continue;
            char *message = nullptr;
            if (sqlite3_exec(handle, step.sql, nullptr, nullptr, &message) != SQLITE_OK) {
                const QString text = QString::fromUtf8(message);
                sqlite3_free(message);
                throw DatabaseError(u"无法将账簿升级到版本 %1：%2"_s.arg(step.version).arg(text));
            }
        }
        // A pragma takes no bound values; the version is a number the program owns.
        pragma(db, u"PRAGMA user_version = %1"_s.arg(std::max(from, steps.back().version)));
        if (!db.commit())
            throw DatabaseError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace BookConnection
