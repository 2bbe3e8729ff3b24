#include "book/bookfile.h"

#include "book/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The result of PRAGMA quick_check on `handle`: "ok", or its first problems.
QString quickCheck(const Handle &handle)
{
    sqlite3_stmt *statement = nullptr;
    QString result;
    int rc = sqlite3_prepare_v2(handle.db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (result.isEmpty())
        return handle.error();
    // A damaged book can list hundreds of problems in its first row: the first few tell enough.
    QStringList problems = result.split(u'\n', Qt::SkipEmptyParts);
    problems.removeIf([](const QString &line) { return line.startsWith(u"***"_s); });
    if (problems.size() > 3) {
        problems.resize(3);
        problems << u"……"_s;
    }
    return problems.join(u"；"_s);
}

// The folder (with links resolved, when it exists) and the name of `path`.
std::pair<QString, QString> folderAndName(const QString &path)
{
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return { folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder, info.fileName() };
}

// Whether `path` is the book `book` or one of its side files: by name, or the
// same file by device and inode.
bool isBookOrSideFile(const QString &path, const QString &book)
{
    if (book.isEmpty())
        return false;
    const auto [folder, name] = folderAndName(path);
    const auto [bookFolder, bookName] = folderAndName(book);
    for (const QString &suffix : QStringList { QString() } + BookFile::companionSuffixes())
        if ((folder == bookFolder && name == bookName + suffix) || BookFile::sameFile(path, book + suffix))
            return true;
    return false;
}

// Connection name → path of the books this process has open.
QMutex openBooksMutex;
QHash<QString, QString> openBooks;

// The paths of the books this process has open, copied under the lock.
QStringList openBookPaths()
{
    const QMutexLocker lock(&openBooksMutex);
    return openBooks.values();
}

const QString temporaryInfix = u".tmp-"_s;
const QString lockSuffix = u".lock"_s;

} // namespace

namespace BookFile {

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

void checkOutputTarget(const QString &target, const QString &book)
{
    if (isBookOrSideFile(target, book))
        throw ZavoraError(u"不能写入 %1：它是账簿 %2 本身或账簿的 -wal、-shm、-journal 文件，写入会毁坏账簿。"
                          "请另选一个文件。"_s.arg(shown(target), shown(book)));
}

void checkOutputTarget(const QString &target)
{
    for (const QString &book : openBookPaths())
        checkOutputTarget(target, book);
}

void refuseOpenBookFile(const QString &path, const QString &purpose)
{
    for (const QString &book : openBookPaths())
        if (isBookOrSideFile(path, book))
            throw ZavoraError(u"文件 %1 是正在使用的账簿 %2 或它的 -wal、-shm、-journal 文件，不能用作%3。请另选一个文件。"_s.arg(
                shown(path), shown(book), purpose));
}

void noteOpenBook(const QString &connectionName, const QString &path)
{
    const QMutexLocker lock(&openBooksMutex);
    openBooks.insert(connectionName, QFileInfo(path).absoluteFilePath());
}

void forgetOpenBook(const QString &connectionName)
{
    const QMutexLocker lock(&openBooksMutex);
    openBooks.remove(connectionName);
}

Temporary::Temporary(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath())
{
    removeAbandonedTemporaries(m_target);
    for (int attempt = 0; m_lock < 0; ++attempt) {
        m_path = m_target + temporaryInfix
            + u"%1"_s.arg(uint(QRandomGenerator::global()->generate()), 8, 16, QLatin1Char('0')).toUpper();
        const QByteArray lock = QFile::encodeName(m_path + lockSuffix);
        m_lock = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_lock < 0) {
            if (errno == EEXIST && attempt < 10)
                continue;
            throw ZavoraError(u"无法写入文件“%1”：不能在它的文件夹中建立临时文件（%2）。"
                              "请检查文件夹是否存在、是否可写以及磁盘空间后重试。"_s.arg(
                                  shown(m_target), QString::fromLocal8Bit(std::strerror(errno))));
        }
        ::flock(m_lock, LOCK_EX);
        // Another run's clean-up may have taken the new lock file for an
        // abandoned one between its making and the lock: then the lock held
        // here is on a removed file, and another name is taken.
        struct stat held {};
        struct stat named {};
        if (::fstat(m_lock, &held) != 0 || ::stat(lock.constData(), &named) != 0 || held.st_ino != named.st_ino
            || held.st_dev != named.st_dev) {
            ::close(m_lock);
            m_lock = -1;
        }
    }
}

Temporary::~Temporary()
{
    discard(m_path);
    ::unlink(QFile::encodeName(m_path + lockSuffix).constData());
    ::close(m_lock);
}

void Temporary::moveIntoPlace(bool replace)
{
    BookFile::moveIntoPlace(m_path, m_target, replace);
}

void removeAbandonedTemporaries(const QString &target)
{
    const QFileInfo info(QFileInfo(target).absoluteFilePath());
    const QString prefix = info.fileName() + temporaryInfix;
    static const QRegularExpression temporaryName(u"^[0-9A-F]{8}(\\.lock|-wal|-shm|-journal)?$"_s);
    QSet<QString> abandoned;
    const QStringList names = info.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (name.startsWith(prefix) && temporaryName.match(name.mid(prefix.size())).hasMatch())
            abandoned.insert(info.absoluteDir().filePath(name.left(prefix.size() + 8)));
    for (const QString &temporary : std::as_const(abandoned)) {
        const QByteArray lock = QFile::encodeName(temporary + lockSuffix);
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        // A lock someone holds is a writer at work.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            discard(temporary);
            ::unlink(lock.constData());
        }
        ::close(fd);
    }
}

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
    checkOutputTarget(target);
    if (QFileInfo::exists(target))
        throw ZavoraError(u"文件 %1 已经存在，没有被覆盖。请换一个名称。"_s.arg(shown(target)));
    // Through SQLite, never as plain bytes: the source may be a book this or
    // another program has open.
    backup(source, target, false);
}

void backup(const QString &source, const QString &target, bool replace, const Progress &progress)
{
    checkOutputTarget(target, source);
    checkOutputTarget(target);
    if (!replace && QFileInfo::exists(target))
        throw ZavoraError(u"文件 %1 已经存在，没有被覆盖。请换一个名称。"_s.arg(shown(target)));
    if (!QFileInfo::exists(source))
        throw ZavoraError(u"账簿文件 %1 不存在。"_s.arg(shown(source)));

    // Removed again, with its lock, when anything below fails.
    Temporary partial(target);
    {
        Handle from;
        openSource(from, source);
        Handle to;
        if (sqlite3_open_v2(QFile::encodeName(partial.path()).constData(), &to.db,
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
        // A damaged book copies as it is: such a copy must not take the
        // place of an older, sound backup.
        const QString check = quickCheck(to);
        if (check != u"ok"_s)
            throw ZavoraError(u"账簿 %1 已损坏（%2），没有备份：原有的备份文件保持不变。"
                              "请用较早的备份恢复账簿，或联系管理员。"_s.arg(shown(source), check));
    }
    partial.moveIntoPlace(replace);
}

} // namespace BookFile
