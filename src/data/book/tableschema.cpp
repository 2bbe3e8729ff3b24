#include "book/tableschema.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/sqlitestatement.h"
#include "book/sqltext.h"

#include <QMutex>
#include <QRegularExpression>

#include <sqlite3.h>

#include <map>
#include <unordered_map>

namespace {

// The schemas read on one connection, valid for the schema versions they were read at.
struct ConnectionSchemas
{
    qint64 mainVersion = -1;
    qint64 tempVersion = -1;
    QHash<QString, std::shared_ptr<const TableSchema>> tables; // by lower-case name
};

QMutex cacheMutex;
std::unordered_map<sqlite3 *, ConnectionSchemas *> cache;

// SQLite calls this when the connection it was registered on closes.
void forgetConnection(void *schemas)
{
    {
        QMutexLocker lock(&cacheMutex);
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->second == schemas) {
                cache.erase(it);
                break;
            }
        }
    }
    delete static_cast<ConnectionSchemas *>(schemas);
}

void returnNull(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_null(context);
}

// The schemas of `db`, made on first use. They hang on the connection as the
// data of a function nobody calls, whose destructor SQLite runs when the
// connection closes; nullptr when the engine refuses the registration.
ConnectionSchemas *schemasOf(sqlite3 *db)
{
    {
        QMutexLocker lock(&cacheMutex);
        if (const auto it = cache.find(db); it != cache.end())
            return it->second;
    }
    auto *schemas = new ConnectionSchemas;
    // On failure SQLite runs the destructor itself.
    if (sqlite3_create_function_v2(db, "zavora_table_schema_cache", 0, SQLITE_UTF8, schemas, returnNull, nullptr,
                                   nullptr, forgetConnection)
        != SQLITE_OK)
        return nullptr;
    QMutexLocker lock(&cacheMutex);
    cache[db] = schemas;
    return schemas;
}

qint64 schemaVersion(sqlite3 *db, const QString &pragma)
{
    SqliteStatement version(db, pragma);
    return version.step() ? version.int64(0) : 0;
}

} // namespace

std::shared_ptr<const TableSchema> TableSchema::of(const QSqlDatabase &db, const QString &name)
{
    sqlite3 *handle = BookConnection::nativeHandle(db);
    if (!handle)
        throw DatabaseError(QStringLiteral("账簿未打开。"));
    return of(handle, name);
}

std::shared_ptr<const TableSchema> TableSchema::of(sqlite3 *db, const QString &name)
{
    ConnectionSchemas *schemas = schemasOf(db);
    if (!schemas)
        return std::make_shared<const TableSchema>(read(db, name));
    // Comparing the versions costs two pragmas; reading a schema costs two statements and a parse.
    const qint64 mainVersion = schemaVersion(db, QStringLiteral("PRAGMA main.schema_version"));
    const qint64 tempVersion = schemaVersion(db, QStringLiteral("PRAGMA temp.schema_version"));
    if (schemas->mainVersion != mainVersion || schemas->tempVersion != tempVersion) {
        schemas->tables.clear();
        schemas->mainVersion = mainVersion;
        schemas->tempVersion = tempVersion;
    }
    const QString key = name.toLower();
    auto it = schemas->tables.constFind(key);
    if (it == schemas->tables.cend())
        it = schemas->tables.insert(key, std::make_shared<const TableSchema>(read(db, name)));
    return *it;
}

TableSchema TableSchema::read(sqlite3 *db, const QString &name)
{
    TableSchema schema;
    QString createSql;
    {
        SqliteStatement master(db, QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"));
        master.bind(1, name);
        if (master.step()) {
            schema.view = master.text(0) == QLatin1String("view");
            createSql = master.text(1);
        }
    }

    SqliteStatement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(SqlText::quoteIdentifier(name)));
    std::map<qint64, QString> keyByPosition;
    QString integerKeyType;
    while (info.step()) {
        const QString column = info.text(1);
        schema.columns.append(column);
        if (const qint64 pk = info.int64(5); pk > 0) {
            keyByPosition[pk] = column;
            integerKeyType = info.text(2);
        }
    }
    for (const auto &entry : keyByPosition)
        schema.primaryKey.append(entry.second);
    if (!schema.view && schema.primaryKey.size() == 1
        && integerKeyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        schema.autoNumber = schema.primaryKey.front();

    static const QRegularExpression widthCheck(
        QStringLiteral("length\\s*\\(\\s*[\"`\\[]?(\\w+)[\"`\\]]?\\s*\\)\\s*<=\\s*(\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = widthCheck.globalMatch(createSql); it.hasNext();) {
        const auto match = it.next();
        schema.widths.insert(match.captured(1).toLower(), match.captured(2).toInt());
    }
    // A view's text column is as wide as the table column it shows, so that an
    // edit of a list read through a view stops where the table's CHECK would.
    if (schema.view) {
        sqlite3_stmt *columns = nullptr;
        const QByteArray sql = QStringLiteral("SELECT * FROM %1").arg(SqlText::quoteIdentifier(name)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &columns, nullptr) == SQLITE_OK) {
            for (int i = 0; i < sqlite3_column_count(columns); ++i) {
                const char *table = sqlite3_column_table_name(columns, i);
                const char *origin = sqlite3_column_origin_name(columns, i);
                if (!table || !origin)
                    continue;
                const TableSchema base = read(db, QString::fromUtf8(table));
                if (const int width = base.widths.value(QString::fromUtf8(origin).toLower()); width > 0)
                    schema.widths.insert(QString::fromUtf8(sqlite3_column_name(columns, i)).toLower(), width);
            }
        }
        sqlite3_finalize(columns);
    }
    return schema;
}
