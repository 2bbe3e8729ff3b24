#include "book/bookfile.h"

#include "book/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Closes a raw SQLite handle when it goes.
struct Handle
{
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

void exec(const Handle &handle, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(handle.db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw DatabaseError::fromEngine(text);
    }
}

// Opens the book to copy for reading and starts a read transaction on it, so
// that the copy is one consistent state however long it takes.
void openSource(Handle &source, const QString &path)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (sqlite3_open_v2(name.constData(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(source.error());
    sqlite3_busy_timeout(source.db, 5000);
    char *message = nullptr;
    if (sqlite3_exec(source.db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, &message)
        == SQLITE_OK)
        return;
    const QString text = QString::fromUtf8(message);
    sqlite3_free(message);
    const int rc = sqlite3_extended_errcode(source.db);
    // A book in a folder that cannot be written: with no WAL file beside it the
    // file alone is the book, read as an unchanging file.
    if ((rc == SQLITE_READONLY_DIRECTORY || rc == SQLITE_READONLY_CANTINIT || (rc & 0xff) == SQLITE_CANTOPEN)
        && !QFileInfo::exists(path + u"-wal"_s)) {
        sqlite3_close_v2(source.db);
        source.db = nullptr;
        const QByteArray immutable = BookFile::immutableUri(path).toUtf8();
        if (sqlite3_open_v2(immutable.constData(), &source.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
            != SQLITE_OK)
            throw DatabaseError::fromEngine(source.error());
        exec(source, "BEGIN; SELECT count(*) FROM sqlite_master;");
        return;
    }
    throw DatabaseError::fromEngine(text);
}

} // namespace

namespace BookFile {

QString readOnlyUri(const QString &path)
{
    // The characters that end or escape a path in a URI are encoded.
    QString encoded = QFileInfo(path).absoluteFilePath();
    encoded.replace(u'%', u"%25"_s).replace(u'?', u"%3f"_s).replace(u'#', u"%23"_s);
    return u"file:"_s + encoded + u"?mode=ro"_s;
}

QString immutableUri(const QString &path)
{
    return readOnlyUri(path) + u"&immutable=1"_s;
}

QStringList companionSuffixes()
{
    return { u"-wal"_s, u"-shm"_s, u"-journal"_s };
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

bool inUseElsewhere(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Opening makes no file of its own and reads nothing; the lock is tried on
    // the descriptor SQLite keeps for the file.
    Handle handle;
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    if (sqlite3_open_v2(name.constData(), &handle.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false; // a file that cannot be written cannot be locked for writing either
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(handle.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return false;
    if (file->pMethods->xLock(file, SQLITE_LOCK_SHARED) != SQLITE_OK)
        return true; // a writer holds it exclusively
    const bool held = file->pMethods->xLock(file, SQLITE_LOCK_EXCLUSIVE) != SQLITE_OK;
    file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
    return held;
}

void removeCompanions(const QString &path)
{
    for (const QString &suffix : companionSuffixes()) {
        const QString companion = path + suffix;
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            throw ZavoraError(u"无法删除遗留的文件 %1，请检查文件夹的写权限后重试。"_s.arg(shown(companion)));
    }
}

QString partialPath(const QString &target)
{
    return target + u".part"_s;
}

void discard(const QString &partial)
{
    QFile::remove(partial);
    for (const QString &suffix : companionSuffixes())
        QFile::remove(partial + suffix);
}

void moveIntoPlace(const QString &partial, const QString &target, bool replace)
{
    if (!replace && QFileInfo::exists(target)) {
        discard(partial);
        throw ZavoraError(u"文件 %1 已经存在，没有被覆盖。请换一个名称。"_s.arg(shown(target)));
    }
    try {
        removeCompanions(partial);
        removeCompanions(target);
    } catch (...) {
        discard(partial);
        throw;
    }
    // QFile::rename never replaces a file; rename(2) replaces it in one step.
    const bool moved = replace
        ? std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0
        : QFile::rename(partial, target);
    if (!moved) {
        discard(partial);
        throw ZavoraError(u"无法写入文件 %1，请检查文件夹的写权限和磁盘空间后重试。"_s.arg(shown(target)));
    }
}

void copyInto(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        throw ZavoraError(u"文件 %1 已经存在，没有被覆盖。请换一个名称。"_s.arg(shown(target)));
    // Through SQLite, never as plain bytes: the source may be a book this or
    // another program has open.
    backup(source, target, false);
}

void backup(const QString &source, const QString &target, bool replace, const Progress &progress)
{
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()
        || (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()))
        throw ZavoraError(u"备份文件不能是账簿本身（%1），请另选一个文件。"_s.arg(shown(target)));
    if (!replace && QFileInfo::exists(target))
        throw ZavoraError(u"文件 %1 已经存在，没有被覆盖。请换一个名称。"_s.arg(shown(target)));
    if (!QFileInfo::exists(source))
        throw ZavoraError(u"账簿文件 %1 不存在。"_s.arg(shown(source)));

    const QString partial = partialPath(target);
    discard(partial);
    try {
        Handle from;
        openSource(from, source);
        Handle to;
        if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &to.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            throw ZavoraError(u"无法建立备份文件 %1：%2。请检查文件夹的写权限。"_s.arg(shown(target), to.error()));

        sqlite3_backup *copy = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!copy)
            throw DatabaseError::fromEngine(to.error());
        int rc = SQLITE_OK;
        while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(copy, 1024);
            if (progress) {
                const int total = sqlite3_backup_pagecount(copy);
                progress(total - sqlite3_backup_remaining(copy), total);
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                QThread::msleep(50);
        }
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE)
            throw DatabaseError::fromEngine(to.error());
        exec(from, "COMMIT");
        // The copy takes the header of a WAL book; as a file of its own it
        // keeps no journal beside it.
        exec(to, "PRAGMA journal_mode = DELETE");
    } catch (...) {
        discard(partial);
        throw;
    }
    moveIntoPlace(partial, target, replace);
}

} // namespace BookFile
