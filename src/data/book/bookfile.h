#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Writing book files safely. A file the program makes (a new book, a copy, a
// backup, an export) is written under a temporary name beside its target (see
// Temporary) and moved into place only when complete, so a failure leaves the
// older file as it was. The -wal, -shm and -journal files SQLite keeps beside
// a database are removed for the target name first: a leftover -wal of an
// earlier file of that name would otherwise be replayed onto the new one.
namespace BookFile {

// The suffixes of the files SQLite keeps beside a database.
QStringList companionSuffixes();
// The SQLite URI that opens `path` read-only (it still sees the writers' WAL).
QString readOnlyUri(const QString &path);
// The SQLite URI that opens `path` read-only as an unchanging file (no WAL,
// no locks), for a book in a folder that cannot be written.
QString immutableUri(const QString &path);

// Whether another program has the database file `path` open. Decided by
// SQLite's own lock on the file, never by the side files' existence: a WAL
// connection holds a shared lock for as long as it is open, so an exclusive
// lock that cannot be had means the file is in use; -wal/-shm files that a
// crash or a read-only open left behind do not. The file is reached only
// through SQLite, so no lock this process holds on it is disturbed. False
// for a missing file.
bool inUseElsewhere(const QString &path);

// Removes the -wal, -shm and -journal files of `path`; throws ZavoraError when
// one of them stays.
void removeCompanions(const QString &path);

// Removes `partial` and its companions (a failed or abandoned write).
void discard(const QString &partial);

// Moves the finished `partial` to `target`, removing the target's companions
// first. With `replace` an existing target is replaced; otherwise an existing
// target is an error and stays as it was. Throws ZavoraError with a Chinese message.
void moveIntoPlace(const QString &partial, const QString &target, bool replace);

// True when `a` and `b` name one file (the same device and inode, so also
// through another name, a link or another folder path); false when either is
// missing.
bool sameFile(const QString &a, const QString &b);

// Refuses `target` as the file of an output (an export, a report, a backup, a
// copy, a replica) when it is the book `book` or one of its side files: the
// same file, or the book's name plus -wal, -shm or -journal. Writing there
// would destroy the book or its pending changes. Throws ZavoraError with a
// Chinese message; every writer calls it before it writes anything.
void checkOutputTarget(const QString &target, const QString &book);
// The same against every book this process has open.
void checkOutputTarget(const QString &target);
// Refuses `path` as a file to read through a descriptor of the program's own
// (a picture) when it is a book this process has open or one of its side
// files, compared as checkOutputTarget() does: closing such a descriptor drops
// every SQLite lock the process holds on the book. `purpose` names the use in
// the message ("图片文件"). Throws ZavoraError with a Chinese message.
void refuseOpenBookFile(const QString &path, const QString &purpose);

// The books this process has open, by connection name: BookConnection records
// each book it opens and forgets it when the connection closes.
void noteOpenBook(const QString &connectionName, const QString &path);
void forgetOpenBook(const QString &connectionName);

// A temporary file beside `target` for a write that takes the target's place
// when complete, named `target` + ".tmp-" + 8 hexadecimal digits. For as long
// as the object lives it holds an exclusive lock (flock) on the temporary's
// name + ".lock", taken before the temporary is made, so that a later write
// to the same target can tell a temporary abandoned by a killed writer from
// one still being written. Making one first removes the target's abandoned
// temporaries (removeAbandonedTemporaries). The destructor removes the
// temporary with its SQLite side files, unless it was moved into place, and
// then its lock. The temporary may be a book: it is only ever removed by name,
// never opened here.
class Temporary
{
public:
    // Throws ZavoraError when the folder cannot be written.
    explicit Temporary(const QString &target);
    ~Temporary();
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    const QString &path() const { return m_path; }
    // Moves the finished temporary to the target, as moveIntoPlace().
    void moveIntoPlace(bool replace);

private:
    QString m_target;
    QString m_path;
    int m_lock = -1;
};

// Removes the temporaries of `target` (see Temporary) with their side files
// and locks whose lock no one holds: what a writer killed part-way left.
void removeAbandonedTemporaries(const QString &target);

// Copies the book `source` to `target` (as backup() does) through a temporary
// name; never replaces an existing target. Throws ZavoraError with a Chinese message.
void copyInto(const QString &source, const QString &target);

// Copies the consistent state of the book `source` (while other programs keep
// writing to it) into `target` with SQLite's backup interface, as one
// rollback-journal file, through a temporary name; `replace` as above.
// The copy is checked (PRAGMA quick_check) before it replaces anything: a
// damaged book is refused and an older backup stays as it was.
// `progress` (done, total pages) is called as the copy goes. Throws
// DatabaseError or ZavoraError with a Chinese message; the target is then untouched.
using Progress = std::function<void(int done, int total)>;
void backup(const QString &source, const QString &target, bool replace, const Progress &progress = {});

} // namespace BookFile
