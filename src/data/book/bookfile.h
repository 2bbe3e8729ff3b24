#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Writing book files safely. A file the program makes (a new book, a copy, a
// backup) is written under a temporary name beside its target and moved into
// place only when complete, so a failure leaves the older file as it was. The
// -wal, -shm and -journal files SQLite keeps beside a database are removed for
// the target name first: a leftover -wal of an earlier file of that name would
// otherwise be replayed onto the new one.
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

// Whether `a` and `b` name the same existing file (device and inode), whatever
// the names, links or letter case.
bool sameFile(const QString &a, const QString &b);

// Removes the -wal, -shm and -journal files of `path`; throws ZavoraError when
// one of them stays.
void removeCompanions(const QString &path);

// The temporary name a file for `target` is written under.
QString partialPath(const QString &target);

// Removes `partial` and its companions (a failed or abandoned write).
void discard(const QString &partial);

// Moves the finished `partial` to `target`, removing the target's companions
// first. With `replace` an existing target is replaced; otherwise an existing
// target is an error and stays as it was. Throws ZavoraError with a Chinese message.
void moveIntoPlace(const QString &partial, const QString &target, bool replace);

// Copies the book `source` to `target` (as backup() does) through a temporary
// name; never replaces an existing target. Throws ZavoraError with a Chinese message.
void copyInto(const QString &source, const QString &target);

// Copies the consistent state of the book `source` (while other programs keep
// writing to it) into `target` with SQLite's backup interface, as one
// rollback-journal file, through a temporary name; `replace` as above.
// `progress` (done, total pages) is called as the copy goes. Throws
// DatabaseError or ZavoraError with a Chinese message; the target is then untouched.
using Progress = std::function<void(int done, int total)>;
void backup(const QString &source, const QString &target, bool replace, const Progress &progress = {});

} // namespace BookFile
