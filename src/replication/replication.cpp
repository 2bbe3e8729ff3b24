#include "replication.h"

#include "engine.h"
#include "filtercondition.h"
#include "partnerrecord.h"

#include "book/bookfile.h"
#include "book/dbinifile.h"
#include "book/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;

namespace Replication {

using namespace Engine;

namespace {

const char metadataSchema[] = R"(
CREATE TABLE repl_info (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  set_guid TEXT NOT NULL,
  replica_guid TEXT NOT NULL,
  design_master INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  partial INTEGER NOT NULL,
  schema_version INTEGER NOT NULL,
  ctr INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  applying INTEGER NOT NULL DEFAULT 0,
  description TEXT,
  departments TEXT NOT NULL DEFAULT '[]'
);
CREATE TABLE repl_table (tbl TEXT PRIMARY KEY, kind TEXT NOT NULL, key_cols TEXT NOT NULL,
  cols TEXT NOT NULL, ord INTEGER NOT NULL, base_max INTEGER NOT NULL DEFAULT 0);
CREATE TABLE repl_filter (tbl TEXT NOT NULL, kind INTEGER NOT NULL, expr TEXT NOT NULL);
CREATE TABLE repl_row (tbl TEXT NOT NULL, pk NOT NULL, alive INTEGER NOT NULL, ver INTEGER NOT NULL,
  prio INTEGER NOT NULL, rid TEXT NOT NULL, ctr INTEGER NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY (tbl, pk)) WITHOUT ROWID;
CREATE INDEX repl_row_seq ON repl_row (tbl, seq);
CREATE TABLE repl_cell (tbl TEXT NOT NULL, pk NOT NULL, col TEXT NOT NULL, ver INTEGER NOT NULL,
  prio INTEGER NOT NULL, rid TEXT NOT NULL, ctr INTEGER NOT NULL, seq INTEGER NOT NULL, val,
  PRIMARY KEY (tbl, pk, col)) WITHOUT ROWID;
CREATE INDEX repl_cell_seq ON repl_cell (tbl, seq);
CREATE TABLE repl_dirty (tbl TEXT NOT NULL, pk NOT NULL, col TEXT NOT NULL,
  PRIMARY KEY (tbl, pk, col)) WITHOUT ROWID;
CREATE TABLE repl_checkpoint (partner TEXT PRIMARY KEY, recv_seq INTEGER NOT NULL);
CREATE TABLE repl_conflict (id INTEGER PRIMARY KEY, at TEXT NOT NULL, tbl TEXT NOT NULL,
  pk TEXT NOT NULL, col TEXT, kind TEXT NOT NULL, winner_val, loser_val);
CREATE TABLE repl_log (id INTEGER PRIMARY KEY, at TEXT NOT NULL, partner TEXT NOT NULL,
  mode TEXT NOT NULL, rows_in INTEGER NOT NULL, rows_out INTEGER NOT NULL, conflicts INTEGER NOT NULL);
)";

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

[[noreturn]] void throwBusy(const QString &path)
{
    throw ReplicationError(u"账套正被使用：%1 正被其他程序写入，请稍后再试。"_s.arg(nativePath(path)));
}

QString sqlText(const QString &text)
{
    QString copy = text;
    return u'\'' + copy.replace(u'\'', u"''"_s) + u'\'';
}

// The triggers that record every writer's changes in repl_dirty. They do nothing while
// the service itself writes (repl_info.applying, set only inside its own transaction).
QString triggersFor(const TableDef &table)
{
    const QString name = quoted(table.name);
    const QString literal = sqlText(table.name);
    const QString guard = u"(SELECT applying FROM repl_info) = 0"_s;
    QString sql;
    if (table.kind == KeyKind::RowGuid) {
        const QString guid = u"'{' || upper(hex(randomblob(4))) || '-' || upper(hex(randomblob(2))) || '-' || "
                             u"upper(hex(randomblob(2))) || '-' || upper(hex(randomblob(2))) || '-' || "
                             u"upper(hex(randomblob(6))) || '}'"_s;
        sql += u"CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN "
               u"UPDATE %2 SET s_guid = %3 WHERE rowid = NEW.rowid AND s_guid IS NULL; "
               u"INSERT OR IGNORE INTO repl_dirty (tbl, pk, col) SELECT %4, s_guid, '+' FROM %2 "
               u"WHERE rowid = NEW.rowid AND %5; END;\n"_s.arg(quoted(u"repl_ins_"_s + table.name), name, guid,
                                                              literal, guard);
    } else {
        sql += u"CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 BEGIN "
               u"INSERT OR IGNORE INTO repl_dirty (tbl, pk, col) VALUES (%4, %5, '+'); END;\n"_s.arg(
                   quoted(u"repl_ins_"_s + table.name), name, guard, literal, table.pkExpression(u"NEW."_s));
    }
    sql += u"CREATE TRIGGER %1 AFTER DELETE ON %2 WHEN %3 BEGIN "
           u"INSERT OR IGNORE INTO repl_dirty (tbl, pk, col) VALUES (%4, %5, '-'); END;\n"_s.arg(
               quoted(u"repl_del_"_s + table.name), name, guard, literal, table.pkExpression(u"OLD."_s));

    QStringList body;
    if (table.kind != KeyKind::RowGuid) {
        // A changed key: the old row goes, the new one comes.
        const QString oldKey = table.pkExpression(u"OLD."_s);
        const QString newKey = table.pkExpression(u"NEW."_s);
        body << u"INSERT OR IGNORE INTO repl_dirty (tbl, pk, col) SELECT %1, %2, '-' WHERE %2 IS NOT %3"_s.arg(
            literal, oldKey, newKey);
        body << u"INSERT OR IGNORE INTO repl_dirty (tbl, pk, col) SELECT %1, %3, '+' WHERE %2 IS NOT %3"_s.arg(
            literal, oldKey, newKey);
    }
    if (!table.columns.isEmpty()) {
        QStringList changed;
        for (const QString &column : table.columns)
            changed << u"SELECT %1 AS c WHERE OLD.%2 IS NOT NEW.%2"_s.arg(sqlText(column), quoted(column));
        body << u"INSERT OR IGNORE INTO repl_dirty (tbl, pk, col) SELECT %1, %2, c FROM (%3)"_s.arg(
            literal, table.pkExpression(u"NEW."_s), changed.join(u" UNION ALL "_s));
    }
    sql += u"CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3 BEGIN %4; END;\n"_s.arg(
        quoted(u"repl_upd_"_s + table.name), name, guard, body.join(u"; "_s));
    return sql;
}

void makeReplicableOn(const SqliteConnection &db)
{
    if (isReplicable(db))
        return;
    if (!db.tryBeginImmediate())
        throwBusy(db.path());
    try {
        db.exec(QString::fromLatin1(metadataSchema));
        const Catalogue catalogue = Catalogue::discover(db);
        for (const TableDef &table : catalogue.tables()) {
            if (table.kind != KeyKind::RowGuid)
                continue;
            const QString name = quoted(table.name);
            db.exec(u"ALTER TABLE %1 ADD COLUMN s_guid TEXT"_s.arg(name));
            db.exec(u"UPDATE %1 SET s_guid = '{' || upper(hex(randomblob(4))) || '-' || upper(hex(randomblob(2))) "
                    u"|| '-' || upper(hex(randomblob(2))) || '-' || upper(hex(randomblob(2))) || '-' || "
                    u"upper(hex(randomblob(6))) || '}'"_s.arg(name));
            db.exec(u"CREATE UNIQUE INDEX %1 ON %2 (s_guid)"_s.arg(quoted(table.name + u"_s_guid"_s), name));
        }
        catalogue.store(db);
        for (const TableDef &table : catalogue.tables())
            db.exec(triggersFor(table));
        Statement info(db, u"INSERT INTO repl_info (id, set_guid, replica_guid, design_master, priority, partial, "
                           u"schema_version, ctr, seq, description) VALUES (1, ?1, ?2, 1, 100, 0, ?3, 0, 0, ?4)"_s);
        info.bindText(1, newGuid())
            .bindText(2, newGuid())
            .bindInt(3, db.scalar(u"PRAGMA user_version"_s).toInt())
            .bindText(4, u"设计原版"_s)
            .run();
        db.exec(u"COMMIT"_s);
    } catch (...) {
        db.rollbackIfActive();
        throw;
    }
}

void step(const SyncOptions &options, SyncStep which)
{
    if (options.onStep)
        options.onStep(which);
}

void commit(Side &side)
{
    side.setApplying(false);
    side.releaseStatements();
    side.db.exec(u"COMMIT"_s);
}

// Runs the work on the two books at once, the second on a thread of its own: each
// book has its own connections, which only one of the two ever uses, so the halves
// share nothing but the machine's cores. The first failure is thrown once both ended.
void atOnce(const std::function<void()> &first, const std::function<void()> &second)
{
    std::exception_ptr secondFailure;
    std::thread thread([&] {
        try {
            second();
        } catch (...) {
            secondFailure = std::current_exception();
        }
    });
    std::exception_ptr firstFailure;
    try {
        first();
    } catch (...) {
        firstFailure = std::current_exception();
    }
    thread.join();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    if (secondFailure)
        std::rethrow_exception(secondFailure);
}

// A book as its last commit left it, read on a connection of its own. Opened while the
// sync holds the book's write lock and has written nothing since it took it, it sees
// exactly what the sync's own connection sees, and keeps seeing it while that one writes.
std::unique_ptr<Side> snapshotOf(const Side &side, int busyTimeoutMs)
{
    auto reader = std::make_unique<Side>(side.db.path(), busyTimeoutMs);
    reader->db.exec(u"BEGIN"_s);
    reader->loadState();
    return reader;
}

// Removes a file and the journal files SQLite keeps beside it.
void removeBookFiles(const QString &path)
{
    for (const QString &suffix : { u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s })
        QFile::remove(path + suffix);
}

// A copy of the whole book at `target`, in one read of it. Changes another program makes
// meanwhile are copied as they stand; the source stamps and sends them later, and the copy
// takes them as the values it already holds.
void copyWholeBook(const SqliteConnection &book, const QString &target, int busyTimeoutMs)
{
    SqliteConnection copy(target, busyTimeoutMs, true);
    sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", book.handle(), "main");
    if (!backup)
        throw DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errmsg(copy.handle())));
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DatabaseError::fromEngine(QString::fromUtf8(sqlite3_errstr(rc)));
}

[[noreturn]] void throwTimedOut(int ms)
{
    throw ReplicationError(u"同步已停止：其中一条语句运行超过 %1 秒。两个账套都保持同步前的资料；"
                           u"请检查副本文件是否被其他程序改动过。"_s.arg(ms / 1000.0, 0, 'g', 3));
}

QList<Filter> filtersOf(const SqliteConnection &db, const QString &sql)
{
    QList<Filter> filters;
    Statement query(db, sql);
    while (query.step())
        filters << Filter{ query.text(0), int(query.int64(1)), query.text(2) };
    return filters;
}

bool sameFilters(QList<Filter> a, QList<Filter> b)
{
    auto order = [](const Filter &x, const Filter &y) {
        return std::tie(x.table, x.type, x.text) < std::tie(y.table, y.type, y.text);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const Filter &x, const Filter &y) {
        return x.table == y.table && x.type == y.type && x.text == y.text;
    });
}

// What the full book `self` takes `other` for: its record of it. A replica made before
// records were kept, which this book made or has synchronised with (it holds a checkpoint
// of it), is taken once for what it says it is, when that is no more than this book would
// give it now: a partial replica with the book's filters and the units of one office
// (not the whole book); a full replica with no filters and no units. Anything else is
// refused.
PartnerRecord recognise(Side &self, Side &other)
{
    if (std::optional<PartnerRecord> record = PartnerRecords::find(self.db, other.info.replicaGuid))
        return *record;
    const QString file = nativePath(other.db.path());
    if (!self.db.scalar(u"SELECT 1 FROM repl_checkpoint WHERE partner = ?1"_s, { other.info.replicaGuid }).isValid())
        throw ReplicationError(u"账套 %1 中没有 %2 的副本记录，不能与它同步。请先让制作这个副本的账套与 %1 同步，"
                               u"或在 %1 上重新制作副本。"_s.arg(nativePath(self.db.path()), file));
    PartnerRecord record;
    record.replicaGuid = other.info.replicaGuid;
    record.adopted = true;
    const QList<Filter> claimed = filtersOf(other.db, u"SELECT tbl, kind, expr FROM repl_filter"_s);
    const QStringList &units = other.info.departments;
    if (!other.info.partial) {
        if (claimed.isEmpty() && units.isEmpty())
            return record;
    } else if (!units.isEmpty()) {
        const QString unit = units.first();
        const QVariant above = self.db.scalar(u"SELECT OfficeID FROM Departments WHERE DepartmentID = ?1"_s, { unit });
        const QStringList scope = departmentScope(self.db.path(), unit);
        const QList<Filter> own = filtersOf(self.db, u"SELECT USysTables.Name, USysFilters.FilterType, USysFilters.Filter "
                                                     u"FROM USysFilters INNER JOIN USysTables ON USysFilters.TableID = "
                                                     u"USysTables.TableID"_s);
        if (!above.isNull() && !above.toString().isEmpty() && QSet(scope.cbegin(), scope.cend()) == QSet(units.cbegin(), units.cend())
            && sameFilters(claimed, own)) {
            record.partial = true;
            record.filters = own;
            record.departments = scope;
            record.unit = unit;
            return record;
        }
    }
    throw ReplicationError(u"%1 是早先制作的副本，它所记的筛选条件或部门与账套 %2 现在给它的不同，不能同步。"
                           u"请在 %2 上重新制作这个副本（办事处数据库）。"_s.arg(file, nativePath(self.db.path())));
}

} // namespace

ReplicaInfo replicaInfo(const QString &path)
{
    SqliteConnection db(path, 3000);
    requireBook(db);
    ReplicaInfo result;
    if (!isReplicable(db))
        return result;
    const Info info = readInfo(db);
    result.type = info.partial ? ReplicaType::Partial
        : info.designMaster    ? ReplicaType::DesignMaster
                               : ReplicaType::Full;
    result.setGuid = info.setGuid;
    result.replicaGuid = info.replicaGuid;
    result.priority = info.priority;
    result.description = info.description;
    result.departments = info.departments;
    return result;
}

void makeReplicable(const QString &path, const SyncOptions &options)
{
    SqliteConnection db(path, options.busyTimeoutMs);
    requireBook(db);
    makeReplicableOn(db);
}

QList<Filter> storedFilters(const QString &book)
{
    SqliteConnection db(book, 3000);
    requireBook(db);
    QList<Filter> filters;
    Statement query(db, u" SELECT USysTables.Name, USysFilters.FilterType, USysFilters.Filter FROM USysFilters "
                        u"INNER JOIN USysTables ON USysFilters.TableID = USysTables.TableID"_s);
    while (query.step())
        filters << Filter{ query.text(0), int(query.int64(1)), query.text(2) };
    return filters;
}

QStringList departmentScope(const QString &book, const QString &unit)
{
    SqliteConnection db(book, 3000);
    QHash<QString, QStringList> children;
    Statement query(db, u"SELECT DepartmentID, OfficeID FROM Departments ORDER BY OfficeID"_s);
    while (query.step())
        if (!query.isNull(1))
            children[query.text(1)] << query.text(0);
    QStringList scope;
    QSet<QString> seen;
    std::function<void(const QString &)> walk = [&](const QString &id) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        scope << id;
        const QStringList below = children.value(id);
        for (const QString &child : below)
            walk(child);
    };
    walk(unit);
    return scope;
}

void createReplica(const QString &source, const QString &target, const ReplicaOptions &replica,
                   const SyncOptions &options)
{
    if (canonical(source) == canonical(target))
        throw ReplicationError(u"不能用当前账套 %1 作为副本文件，请另选一个文件名。"_s.arg(nativePath(target)));
    BookFile::checkOutputTarget(target, source);
    BookFile::checkOutputTarget(target);
    if (!replica.replace && QFileInfo::exists(target))
        throw ReplicationError(u"文件 %1 已经存在，没有被覆盖。请换一个文件名。"_s.arg(nativePath(target)));
    if (BookFile::inUseElsewhere(target))
        throw ReplicationError(u"文件 %1 正被其他程序打开，不能覆盖。请关闭它后再试。"_s.arg(nativePath(target)));
    if (QFileInfo(target).isDir())
        throw ReplicationError(u"%1 是文件夹，不能作为副本文件。"_s.arg(nativePath(target)));

    // Written under a temporary name beside the target and moved into place at
    // the end; the temporary goes with its lock when this returns.
    const BookFile::Temporary claim(target);
    const QString temporary = claim.path();
    try {
        Side src(source, options.busyTimeoutMs);
        src.db.limitStatementTime(options.statementTimeLimitMs);
        requireBook(src.db);
        makeReplicableOn(src.db);
        if (!src.db.tryBeginImmediate())
            throwBusy(source);
        src.loadState();
        // Only a full book keeps the records its partners are judged by.
        if (src.info.partial)
            throw ReplicationError(u"%1 是办事处数据库（部分副本），不能用它制作副本。请在总公司的账套上制作。"_s.arg(
                nativePath(source)));
        if (replica.partial)
            for (const Filter &filter : replica.filters)
                filterSql(src.catalogue, filter);
        stamp(src, options.randomizeNewKeys);
        const QString replicaGuid = newGuid();
        // The source has told the new replica everything up to now.
        src.setCheckpoint(replicaGuid, src.info.seq);
        // And keeps what it gave it: the record it will judge the replica by.
        PartnerRecord record;
        record.replicaGuid = replicaGuid;
        record.partial = replica.partial;
        if (replica.partial) {
            record.filters = replica.filters;
            record.departments = replica.departments;
            record.unit = replica.ownDepartment;
        }
        PartnerRecords::add(src.db, record);
        commit(src);
        if (!replica.partial)
            copyWholeBook(src.db, temporary, options.busyTimeoutMs);

        // An office database is built: the book's schema and only the rows of its scope,
        // all read in one snapshot of the book attached, all written in the one transaction
        // that also makes it a replica.
        Side copy(temporary, options.busyTimeoutMs, replica.partial);
        if (replica.partial) {
            for (const QString &setting : { u"page_size"_s, u"auto_vacuum"_s, u"encoding"_s })
                copy.db.exec(u"PRAGMA main.%1 = %2"_s.arg(setting, sqlText(src.db.scalar(u"PRAGMA "_s + setting).toString())));
            copy.db.attachReadOnly(source, u"book"_s);
        }
        if (!copy.db.tryBeginImmediate())
            throwBusy(temporary);
        if (replica.partial) {
            fillOfficeDatabase(copy.db, src.catalogue, replica.filters, replica.departments);
            for (const QString &setting : { u"application_id"_s, u"user_version"_s })
                copy.db.exec(u"PRAGMA main.%1 = %2"_s.arg(setting).arg(src.db.scalar(u"PRAGMA "_s + setting).toLongLong()));
        }
        copy.loadState();
        int priority = replica.priority;
        if (priority < 0)
            priority = src.info.priority * 9 / 10;
        priority = std::clamp(priority, 0, 100);
        Statement info(copy.db, u"UPDATE repl_info SET replica_guid = ?1, design_master = 0, priority = ?2, "
                                u"partial = ?3, description = ?4, departments = ?5, applying = 0 WHERE id = 1"_s);
        info.bindText(1, replicaGuid)
            .bindInt(2, priority)
            .bindInt(3, replica.partial ? 1 : 0)
            .bindText(4, replica.description)
            .bindText(5, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(replica.departments))
                                               .toJson(QJsonDocument::Compact)))
            .run();
        copy.db.exec(u"DELETE FROM repl_checkpoint; DELETE FROM repl_conflict; DELETE FROM repl_log; "
                     u"DELETE FROM repl_dirty; DELETE FROM repl_filter"_s);
        copy.setCheckpoint(src.info.replicaGuid, src.info.seq);
        if (!replica.partial) {
            // A full replica keeps the records it was copied with and knows its maker as a peer.
            PartnerRecord maker;
            maker.replicaGuid = src.info.replicaGuid;
            PartnerRecords::add(copy.db, maker);
        } else {
            PartnerRecords::clear(copy.db);
            const QList<Filter> &filters = replica.filters;
            Statement insert(copy.db, u"INSERT INTO repl_filter (tbl, kind, expr) VALUES (?1, ?2, ?3)"_s);
            for (const Filter &filter : std::as_const(filters)) {
                insert.bindText(1, filter.table).bindInt(2, filter.type).bindText(3, filter.text).run();
                insert.reset();
            }
            copy.db.exec(u"UPDATE repl_info SET partial = 1 WHERE id = 1"_s);
        }
        step(options, SyncStep::ReplicaWritten);
        commit(copy);
        if (replica.partial) {
            copy.db.detachIfAttached(u"book"_s);
            // Kept as the program keeps its books (the build wrote through a rollback journal).
            copy.db.exec(u"PRAGMA journal_mode = WAL"_s);
        }
        step(options, SyncStep::ReplicaCommitted);
    } catch (...) {
        removeBookFiles(temporary);
        throw;
    }
    try {
        if (!replica.ownDepartment.isEmpty()) {
            TZavoraDBIniFile settings(temporary, u"System"_s);
            settings.WriteString(u"Common"_s, u"DepartmentID"_s, replica.ownDepartment);
        }
        BookFile::moveIntoPlace(temporary, target, replica.replace);
    } catch (...) {
        removeBookFiles(temporary);
        throw;
    }
}

SyncResult synchronize(const QString &book, const QString &target, SyncMode mode, const SyncOptions &options)
{
    if (QFileInfo(target).isDir())
        throw ReplicationError(u"%1 是文件夹，不是副本文件。请选择要同步的副本文件。"_s.arg(nativePath(target)));
    if (!QFileInfo(target).isFile())
        throw ReplicationError(u"目标文件 %1 不存在。"_s.arg(nativePath(target)));
    if (canonical(book) == canonical(target))
        throw ReplicationError(u"不能将账套与它自身同步，请选择另一个副本。"_s);
    BookFile::checkOutputTarget(target, book);

    Side a(book, options.busyTimeoutMs);
    Side b(target, options.busyTimeoutMs);
    a.db.limitStatementTime(options.statementTimeLimitMs);
    b.db.limitStatementTime(options.statementTimeLimitMs);
    requireBook(a.db);
    requireBook(b.db);
    // Both books take the other's rows and the record of the exchange.
    for (const Side *side : { &a, &b })
        if (side->db.isReadOnly())
            throw ReplicationError(u"账套 %1 是只读的（文件或所在文件夹不可写），不能同步。请开放写权限后重试。"_s.arg(
                nativePath(side->db.path())));
    if (!isReplicable(a.db))
        throw ReplicationError(u"当前账套还没有创建过副本，没有可以同步的副本。"_s);
    if (!isReplicable(b.db))
        throw ReplicationError(u"%1 不是副本，不能同步。"_s.arg(nativePath(target)));
    a.loadState();
    b.loadState();
    if (a.info.setGuid != b.info.setGuid)
        throw ReplicationError(u"%1 与当前账套不属于同一个副本集，不能同步。"_s.arg(nativePath(target)));
    if (a.info.replicaGuid == b.info.replicaGuid)
        throw ReplicationError(u"%1 是当前账套直接复制的文件（副本标识相同），不能同步。请用“创建副本”制作副本。"_s.arg(
            nativePath(target)));
    // The books' own schema versions: a replica the newer program has opened (and so
    // migrated) cannot exchange rows with one it has not.
    const int aVersion = a.db.scalar(u"PRAGMA user_version"_s).toInt();
    const int bVersion = b.db.scalar(u"PRAGMA user_version"_s).toInt();
    if (aVersion != bVersion)
        throw ReplicationError(u"两个账套的结构版本不同（%1 与 %2），不能同步。请先用本程序打开较旧的账套，使它升级。"_s
                                   .arg(aVersion)
                                   .arg(bVersion));
    if (a.info.partial && b.info.partial)
        throw ReplicationError(u"两个办事处数据库（部分副本）之间不能同步，请与总公司的完整账套同步。"_s);
    // A full book takes the other for what its own record says, never for what the other
    // file says of itself: a partial replica is a guest, with the filters and units it was given.
    // Each book that says it is full must know the other: a replica a full book has no
    // record of is refused, whatever that replica says of either book.
    const std::optional<PartnerRecord> aKnowsB = a.info.partial ? std::nullopt : std::optional(recognise(a, b));
    const std::optional<PartnerRecord> bKnowsA = b.info.partial ? std::nullopt : std::optional(recognise(b, a));
    const bool aGuest = a.info.partial || (bKnowsA && bKnowsA->partial);
    const bool bGuest = b.info.partial || (aKnowsB && aKnowsB->partial);
    if (aGuest && bGuest)
        throw ReplicationError(u"两个办事处数据库（部分副本）之间不能同步，请与总公司的完整账套同步。"_s);
    if ((a.info.partial && !bKnowsA->partial) || (b.info.partial && !aKnowsB->partial))
        throw ReplicationError(u"%1 自称办事处数据库，但账套的副本记录中它是完整副本，不能同步。"_s.arg(
            nativePath(a.info.partial ? book : target)));
    Side *const guest = aGuest ? &a : bGuest ? &b : nullptr;
    Engine::GuestScope scope;
    if (guest) {
        const PartnerRecord &record = aGuest ? *bKnowsA : *aKnowsB;
        scope = Engine::GuestScope{ record.filters, record.departments };
    }
    auto loadStates = [&] {
        a.loadState();
        b.loadState();
        a.info.partial = aGuest;
        b.info.partial = bGuest;
    };
    loadStates();
    step(options, SyncStep::Validated);

    // Locks in GUID order, so that two syncs of the same pair never wait for each other.
    Side &first = a.info.replicaGuid < b.info.replicaGuid ? a : b;
    Side &second = &first == &a ? b : a;
    auto lock = [&] {
        if (!first.db.tryBeginImmediate())
            throwBusy(first.db.path());
        if (!second.db.tryBeginImmediate()) {
            first.db.rollbackIfActive();
            throwBusy(second.db.path());
        }
    };

    // Each book's own connection is then the last to close it, and removes its log file.
    auto detachPartners = [&] {
        a.db.detachIfAttached(u"partner"_s);
        b.db.detachIfAttached(u"partner"_s);
    };
    try {
        // 1. Local edits become published stamps, committed on their own, so that a crash
        //    later in the sync never takes back stamps that the partner may already hold.
        lock();
        step(options, SyncStep::Locked);
        loadStates();
        // The records: one adopted now is kept; two full books share theirs.
        if (aKnowsB && !aGuest)
            PartnerRecords::add(a.db, *aKnowsB);
        if (bKnowsA && !bGuest)
            PartnerRecords::add(b.db, *bKnowsA);
        if (!guest) {
            PartnerRecords::addAll(a.db, b.db);
            PartnerRecords::addAll(b.db, a.db);
        }
        atOnce([&] { stamp(a, options.randomizeNewKeys); }, [&] { stamp(b, options.randomizeNewKeys); });
        step(options, SyncStep::Stamped);
        atOnce([&] { commit(first); }, [&] { commit(second); });
        step(options, SyncStep::StampsCommitted);

        // 2. The exchange, one transaction per book. Two full books exchanging both ways
        //    read each other attached read-only (below).
        const bool bothFull = mode == SyncMode::Both && !guest;
        if (bothFull) {
            a.db.attachReadOnly(b.db.path(), u"partner"_s);
            b.db.attachReadOnly(a.db.path(), u"partner"_s);
        }
        lock();
        step(options, SyncStep::Relocked);
        loadStates();
        // A book that has gone back in time (restored from a backup, or a sync that the
        // partner committed and this book did not) takes a new identity, so that its new
        // stamps can never equal stamps the partner holds.
        bool wentBack = false;
        for (auto [self, other] : { std::pair{ &a, &b }, std::pair{ &b, &a } }) {
            const qint64 seen = other->checkpoint(self->info.replicaGuid);
            if (seen > self->info.seq) {
                const QString old = self->info.replicaGuid;
                self->info.replicaGuid = newGuid();
                if (!other->info.partial)
                    PartnerRecords::renew(other->db, old, self->info.replicaGuid);
                self->info.seq = seen;
                self->saveCounters();
                wentBack = true;
            }
        }
        // Whatever was written since the stamps were committed (usually nothing).
        const qint64 aStamped = a.info.seq;
        const qint64 bStamped = b.info.seq;
        atOnce([&] { stamp(a, options.randomizeNewKeys); }, [&] { stamp(b, options.randomizeNewKeys); });
        const bool unchangedSinceCommit = !wentBack && a.info.seq == aStamped && b.info.seq == bStamped;
        for (Side *side : { &a, &b }) {
            side->applySeq = side->info.seq + 1;
            side->wroteApplied = false;
        }

        const bool intoBook = mode != SyncMode::Export;
        const bool intoTarget = mode != SyncMode::Import;
        struct Direction
        {
            Side *src;
            Side *dst;
        };
        QList<Direction> directions;
        if (intoBook)
            directions << Direction{ &b, &a };
        if (intoTarget)
            directions << Direction{ &a, &b };
        // A partial replica's changes reach the full book before its filter is worked out there.
        if (directions.size() == 2 && a.info.partial)
            std::swap(directions[0], directions[1]);

        const qint64 aSeq = a.info.seq;
        const qint64 bSeq = b.info.seq;
        // Two full books exchanging both ways: each direction reads its source as it was
        // before either received anything, so both run at once. What a book received
        // itself is never sent back in the same sync; here the source's losing stamps
        // also travel, lose again at the partner and leave their conflict in both books'
        // lists; the data ends the same.
        if (bothFull && unchangedSinceCommit) {
            const std::unique_ptr<Side> aBefore = snapshotOf(a, options.busyTimeoutMs);
            const std::unique_ptr<Side> bBefore = snapshotOf(b, options.busyTimeoutMs);
            // Each book's attached partner is read as the partner was committed when this
            // book's write lock was taken. The partner's stamps are copied from there in SQL
            // when that is the state read above; another sync may have written the partner
            // in between, and then its seq differs.
            a.readsPartner = a.db.scalar(u"SELECT seq FROM partner.repl_info"_s).toLongLong() == bSeq;
            b.readsPartner = b.db.scalar(u"SELECT seq FROM partner.repl_info"_s).toLongLong() == aSeq;
            const qint64 aFrom = a.checkpoint(b.info.replicaGuid);
            const qint64 bFrom = b.checkpoint(a.info.replicaGuid);
            atOnce([&] { apply(*bBefore, a, aFrom, bSeq, nullptr); },
                   [&] { apply(*aBefore, b, bFrom, aSeq, nullptr); });
            directions.clear();
            a.setCheckpoint(b.info.replicaGuid, bSeq);
            b.setCheckpoint(a.info.replicaGuid, aSeq);
            step(options, SyncStep::AppliedToFirst);
            step(options, SyncStep::AppliedToSecond);
        }
        int stepIndex = 0;
        bool overruled = false;
        for (const Direction &direction : std::as_const(directions)) {
            Side &src = *direction.src;
            Side &dst = *direction.dst;
            qint64 upTo = &src == &a ? aSeq : bSeq;
            const qint64 from = dst.checkpoint(src.info.replicaGuid);
            if (&dst == guest) {
                // What the full book wrote over the guest's refused rows goes back at once.
                if (overruled)
                    upTo = src.applySeq;
                src.releaseStatements();
                const Membership members = computeMembership(src.db, src.catalogue, scope.filters, scope.departments);
                apply(src, dst, from, upTo, &members);
                const bool partialSent = directions.size() == 2;
                const qint64 received = partialSent ? dst.info.seq : src.checkpoint(dst.info.replicaGuid);
                moveInAndEvict(src, dst, members, received);
            } else if (&src == guest) {
                overruled = applyFromGuest(src, dst, from, upTo, scope);
            } else {
                apply(src, dst, from, upTo, nullptr);
            }
            dst.setCheckpoint(src.info.replicaGuid, upTo);
            step(options, stepIndex++ == 0 ? SyncStep::AppliedToFirst : SyncStep::AppliedToSecond);
        }

        for (Side *side : { &a, &b }) {
            if (side->wroteApplied)
                side->info.seq = side->applySeq;
            side->saveCounters();
        }
        const QString at = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const QString modeName = mode == SyncMode::Import ? u"import"_s : mode == SyncMode::Export ? u"export"_s : u"both"_s;
        for (auto [self, other] : { std::pair{ &a, &b }, std::pair{ &b, &a } }) {
            Statement log(self->db, u"INSERT INTO repl_log (at, partner, mode, rows_in, rows_out, conflicts) "
                                    u"VALUES (?1, ?2, ?3, ?4, ?5, ?6)"_s);
            log.bindText(1, at)
                .bindText(2, other->info.replicaGuid)
                .bindText(3, modeName)
                .bindInt(4, self->rowsChanged)
                .bindInt(5, other->rowsChanged)
                .bindInt(6, self->conflicts)
                .run();
        }
        commit(first);
        step(options, SyncStep::CommittedFirst);
        commit(second);
        step(options, SyncStep::CommittedSecond);
        // The second book read the first attached until it committed, so the first book's
        // commit could not copy all of its log into the file; that is done now, as any commit
        // would have.
        if (bothFull)
            first.db.exec(u"PRAGMA main.wal_checkpoint(PASSIVE)"_s);
        detachPartners();
    } catch (...) {
        a.db.rollbackIfActive();
        b.db.rollbackIfActive();
        detachPartners();
        if (a.db.timedOut() || b.db.timedOut())
            throwTimedOut(options.statementTimeLimitMs);
        throw;
    }

    SyncResult result;
    result.rowsIn = a.rowsChanged;
    result.rowsOut = b.rowsChanged;
    result.conflicts = a.conflicts + (mode == SyncMode::Export ? b.conflicts : 0);
    result.evicted = a.evicted + b.evicted;
    result.refused = a.refusedRows + b.refusedRows;
    return result;
}

QList<Conflict> conflicts(const QString &book)
{
    SqliteConnection db(book, 3000);
    QList<Conflict> result;
    if (!isReplicable(db))
        return result;
    Statement query(db, u"SELECT c.id, c.at, c.tbl, COALESCE(t.Description, c.tbl), c.pk, c.col, c.winner_val, "
                        u"c.loser_val, c.kind FROM repl_conflict AS c LEFT JOIN USysTables AS t ON t.Name = c.tbl "
                        u"ORDER BY c.id DESC"_s);
    while (query.step()) {
        Conflict conflict;
        conflict.id = query.int64(0);
        conflict.at = QDateTime::fromString(query.text(1), u"yyyy-MM-dd HH:mm:ss"_s);
        conflict.table = query.text(2);
        conflict.tableTitle = query.text(3);
        conflict.key = query.text(4);
        conflict.column = query.text(5);
        conflict.winner = query.isNull(6) ? u"(空)"_s : query.value(6).toString();
        conflict.loser = query.isNull(7) ? u"(空)"_s : query.value(7).toString();
        conflict.kind = query.text(8);
        result << conflict;
    }
    return result;
}

} // namespace Replication
