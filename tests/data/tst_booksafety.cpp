// Book safety: what is not a book is refused unchanged, leftover journal files
// never reach a new book, a login needs no write lock, a read-only book opens
// for reading, write transactions take the lock at once, and the engine's
// errors read in Chinese.

#include "book/bookconnection.h"
#include "book/bookfile.h"
#include "book/errors.h"
#include "book/passwordhash.h"
#include "book/sqlexec.h"
#include "book/transaction.h"
#include "booktesthelpers.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "filemodes.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;
using BookTest::run;
using BookTest::value;

namespace {

// The administrator's employee id and the head office's department id that the login window
// answers with. The helper books also use the head office as their hospitals' department and as
// department A's office.
const QString admin = u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s;
const QString headOffice = u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s;

// SHA-256 of the whole file, used to show that a refused file stays byte for byte the same. A
// missing or unreadable file gives an empty digest.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs SQL on a file through a raw connection of its own.
void rawExec(const QString &path, const char *sql)
{
    // Opens its own sqlite3 connection, outside BookConnection and its checks, so tests can shape
    // files the program would refuse. A failing statement fails the running test with the engine's
    // message, and the handle is closed either way.
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        QTest::qFail(message, __FILE__, __LINE__);
        sqlite3_free(message);
    }
    sqlite3_close(db);
}

// A hot -wal under `path` with the database itself gone, as a program killed
// while it had a book of that name open leaves it when the book is then deleted.
void leaveHotWal(const QString &path)
{
    // The helper leaves the -wal beside the book. The book itself is then removed, so only the
    // journal remains where a new book will be made.
    BookTest::leaveHotWal(path);
    QFile::remove(path);
}

// Logs `data` into `path` as the administrator under the head office.
void connectAsAdministrator(TZavoraGuarder &guarder, TZavoraData &data, const QString &path)
{
    // Takes the place of the interactive login window. Whatever Guid it is passed, it picks the
    // head office, the administrator and that name, with an empty last field.
    guarder.setLoginWindow([](const Guid &) {
        return std::optional(TZavoraGuarder::LoginChoice { *Guid::fromString(headOffice), *Guid::fromString(admin),
                                                           u"管理员"_s, QString() });
    });
    // ConnectBook goes through the guarder, so the window above must be set before this call.
    data.ConnectBook(path);
}

// Unit A is a department under the head office. Hospitals 1 and 2 belong to the head office
// itself.
const QString unitA = u"{00000000-0000-0000-0000-00000000000A}"_s;
const QString hospital1 = u"{00000000-0000-0000-0000-000000000101}"_s;
const QString hospital2 = u"{00000000-0000-0000-0000-000000000102}"_s;

// A book with office A below the head office and two hospitals of the head office.
QString bookWithHospitals(const TempProgramFolder &folder)
{
    // The rows are written through a connection named "prepare" that is closed before returning,
    // so the test starts with no connection of this process on the book.
    const QString path = folder.makeBook(u"book"_s);
    {
        // The inner block drops db before the name is closed, so no copy of the connection is
        // still alive.
        QSqlDatabase db = BookConnection::open(path, u"prepare"_s);
        run(db, u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) VALUES (?, '办事处A', 'O', NULL)"_s,
            { unitA });
        run(db, u"INSERT INTO Hospitals (HospitalID, Name, Address, DepartmentID) VALUES "
                "(?, '一院', '东街', ?), (?, '二院', '西街', ?)"_s,
            { hospital1, headOffice, hospital2, headOffice });
    }
    BookConnection::close(u"prepare"_s);
    return path;
}

} // namespace

// Before each test, init makes a fresh folder. cleanup closes every connection name the tests use,
// gives the Data folder its owner permissions back, and then removes the folder.
class TestBookSafety : public QObject
{
    Q_OBJECT

private:
    std::optional<TempProgramFolder> m_folder;

private slots:
    void init() { m_folder.emplace(); }
    void cleanup()
    {
        for (const QString &name : { u"one"_s, u"two"_s, u"check"_s })
            BookConnection::close(name);
        // Give back what a test took away, so the folder can be removed.
        QFile::setPermissions(m_folder->path() + u"/Data"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Reset last, after the permissions are restored, so the folder can be deleted.
        m_folder.reset();
    }

    // ---- What is a book

    void refusesAForeignDatabaseUnchanged()
    {
        // Another program's SQLite file that happens to have a user_version.
        const QString path = m_folder->bookPath(u"foreign"_s);
        // The file has a table and a user_version of 3, so it shows that a version number alone
        // does not make a file a book.
        rawExec(path, "CREATE TABLE Notes (x); INSERT INTO Notes VALUES ('a'); PRAGMA user_version = 3;");
        const QByteArray before = fileDigest(path);
        try {
            BookConnection::open(path, u"one"_s);
            QFAIL("a foreign file was opened");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(u"不是账簿"_s), qPrintable(error.message()));
        }
        // The refusal must leave the bytes unchanged, create no -wal (the file was never switched
        // to WAL), and leave no connection registered.
        QCOMPARE(fileDigest(path), before);
        QVERIFY(!QFileInfo::exists(path + u"-wal"_s));
        QVERIFY(!QSqlDatabase::contains(u"one"_s));
    }

    void booksCarryTheApplicationId()
    {
        // New books have it from the model book.
        const QSqlDatabase fresh = BookConnection::open(m_folder->makeBook(u"fresh"_s), u"one"_s);
        // A new book gets its application_id from the model book.
        QCOMPARE(value(fresh, u"PRAGMA application_id"_s).toInt(), BookConnection::ApplicationId);

        // A book of the first schema, made before books carried it, gets it on opening.
        const QString early = m_folder->makeBook(u"early"_s);
        // The id is set to 0 and the version to 1, like a book made before books carried the id.
        // Opening it must set the id and bring the version to SchemaVersion.
        rawExec(early, "PRAGMA application_id = 0; PRAGMA user_version = 1;");
        const QSqlDatabase migrated = BookConnection::open(early, u"two"_s);
        QCOMPARE(value(migrated, u"PRAGMA application_id"_s).toInt(), BookConnection::ApplicationId);
        QCOMPARE(value(migrated, u"PRAGMA user_version"_s).toInt(), BookConnection::SchemaVersion);
    }

    // ---- Leftover journal files

    void newBookIgnoresALeftoverWal()
    {
        // The book name is not ASCII, so the file operations are also tried on such a name.
        const QString path = m_folder->bookPath(u"新账套"_s);
        leaveHotWal(path);
        QVERIFY(QFileInfo::exists(path + u"-wal"_s));
        // copyInto makes the new book from the model where only the leftover -wal lies. Afterwards
        // no file matching *.tmp-* may remain in the folder.
        BookFile::copyInto(m_folder->path() + u"/model.zvr"_s, path);
        QCOMPARE(QFileInfo(path).dir().entryList({ u"*.tmp-*"_s }, QDir::Files), QStringList());

        // The new book must pass integrity_check. It must also lack the Leftover table that the
        // test looks for as a trace of the old -wal.
        const QSqlDatabase db = BookConnection::open(path, u"one"_s);
        QCOMPARE(value(db, u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        QVERIFY(!value(db, u"SELECT 1 FROM sqlite_master WHERE name = 'Leftover'"_s).isValid());
        // The copy is refused over an existing book, which stays as it was.
        const QByteArray before = fileDigest(path);
        // The book is closed first, so the second copy meets an existing file that no connection
        // holds. The refusal must leave that file's digest unchanged.
        BookConnection::close(u"one"_s);
        QVERIFY_THROWS_EXCEPTION(ZavoraError, BookFile::copyInto(m_folder->path() + u"/model.zvr"_s, path));
        QCOMPARE(fileDigest(path), before);
    }

    // ---- Outputs never land on a book

    void outputTargets_data()
    {
        // Each row gives a target next to the book and whether it must be refused. The book and
        // each of its side files are refused, even -shm and -journal when they do not exist, and
        // so are other paths, symbolic links or hard links reaching them. Names that only look
        // alike are allowed.
        QTest::addColumn<QString>("target"); // relative to the folder of the book "Data/open.zvr"
        QTest::addColumn<bool>("refused");
        QTest::newRow("the book") << u"open.zvr"_s << true;
        QTest::newRow("its -wal") << u"open.zvr-wal"_s << true;
        QTest::newRow("its -shm, not there") << u"open.zvr-shm"_s << true;
        QTest::newRow("its -journal, not there") << u"open.zvr-journal"_s << true;
        QTest::newRow("through another folder path") << u"sub/../open.zvr-wal"_s << true;
        QTest::newRow("a link to the book") << u"link.xlsx"_s << true;
        QTest::newRow("a hard link to its -wal") << u"hard.csv"_s << true;
        QTest::newRow("a name like it") << u"open.zvr.xlsx"_s << false;
        QTest::newRow("another side file name") << u"open.zvr-wal2"_s << false;
        QTest::newRow("another book's -wal") << u"other.zvr-wal"_s << false;
    }

    void outputTargets()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        const QString book = m_folder->makeBook(u"open"_s);
        const QDir folder = QFileInfo(book).absoluteDir();
        QVERIFY(folder.mkpath(u"sub"_s));
        const QSqlDatabase db = BookConnection::open(book, u"one"_s);
        // The write makes the -wal exist, as checked next, so a hard link to it can be made.
        run(db, u"UPDATE Departments SET Spell = 'x'"_s);
        QVERIFY(QFile::exists(book + u"-wal"_s));
        // link.xlsx is a symbolic link to the book. ::link makes hard.csv a POSIX hard link to the
        // -wal and returns 0 on success.
        QVERIFY(QFile::link(book, folder.filePath(u"link.xlsx"_s)));
        QCOMPARE(::link(QFile::encodeName(book + u"-wal"_s).constData(),
                        QFile::encodeName(folder.filePath(u"hard.csv"_s)).constData()),
                 0);
        const QString path = folder.filePath(target);
        if (refused) {
            // With the book named, only that book counts. Without it, the check must still refuse
            // because the book is open in this process.
            QVERIFY_THROWS_EXCEPTION(ZavoraError, BookFile::checkOutputTarget(path, book));
            // Every book open in this process counts.
            QVERIFY_THROWS_EXCEPTION(ZavoraError, BookFile::checkOutputTarget(path));
        } else {
            BookFile::checkOutputTarget(path, book);
            BookFile::checkOutputTarget(path);
        }
        // After the close, the one-argument check passes even for targets that were refused above.
        BookConnection::close(u"one"_s);
        // A closed book is no longer guarded by the process-wide check.
        BookFile::checkOutputTarget(path);
    }

    // The symbolic link and the "./" path both count as the same file, so names alone are not what
    // is compared. A missing path never matches, not even itself.
    void sameFileIsByDeviceAndInode()
    {
        const QString book = m_folder->makeBook(u"open"_s);
        const QDir folder = QFileInfo(book).absoluteDir();
        QVERIFY(QFile::link(book, folder.filePath(u"link"_s)));
        QVERIFY(BookFile::sameFile(book, folder.filePath(u"link"_s)));
        QVERIFY(BookFile::sameFile(book, folder.filePath(u"./open.zvr"_s)));
        QVERIFY(!BookFile::sameFile(book, m_folder->path() + u"/model.zvr"_s));
        QVERIFY(!BookFile::sameFile(book, folder.filePath(u"missing"_s)));
        QVERIFY(!BookFile::sameFile(folder.filePath(u"missing"_s), folder.filePath(u"missing"_s)));
    }

    // ---- Locks

    void loginNeedsNoWriteLock()
    {
        // A second connection takes the write lock with BEGIN IMMEDIATE and holds an uncommitted
        // insert of department A under the head office.
        const QString path = m_folder->makeBook(u"book"_s);
        QSqlDatabase other = BookConnection::open(path, u"two"_s);
        run(other, u"BEGIN IMMEDIATE"_s);
        run(other, u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) VALUES "
                   "('{00000000-0000-0000-0000-00000000000A}', '办事处A', 'O', ?)"_s,
            { headOffice });

        TZavoraGuarder guarder;
        TZavoraData data(guarder);
        // The login must complete while that lock is held. Its scope is only the head office,
        // because the uncommitted department is not visible to it.
        connectAsAdministrator(guarder, data, path);
        QVERIFY(data.BookOpen());
        QCOMPARE(BookTest::column(data.connection(), u"SELECT DepartmentID FROM CurrentDepartments"_s),
                 QStringList { headOffice });
        // Reading hospitals must also work under the other lock. The rollback afterwards releases
        // it.
        data.adsHospitals.open();
        run(other, u"ROLLBACK"_s);
    }

    void writeTransactionTakesTheLockAtOnce()
    {
        const QString path = m_folder->makeBook(u"book"_s);
        const QSqlDatabase one = BookConnection::open(path, u"one"_s);
        const QSqlDatabase two = BookConnection::open(path, u"two"_s);
        // Connection "two" gets a busy timeout of 0, so its write fails at once instead of waiting
        // out the timeout that open sets.
        sqlite3_busy_timeout(BookConnection::nativeHandle(two), 0);

        // The transaction's first statement is only a read. Even so, the other connection's write
        // fails with the "in use" wording, so the transaction holds the write lock from its start.
        Transaction transaction(one);
        // It reads first; another program's write meanwhile waits for it...
        QCOMPARE(value(one, u"SELECT count(*) FROM Departments"_s).toInt(), 1);
        try {
            execSql(two, u"UPDATE Departments SET Name = 'B'"_s);
            QFAIL("another program wrote inside the transaction");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(u"占用"_s), qPrintable(error.message()));
        }
        // ...so its own write after the read cannot fail for want of the lock.
        run(one, u"UPDATE Departments SET Name = 'A'"_s);
        transaction.commit();
        // Once committed, the change is visible to the other connection.
        QCOMPARE(value(two, u"SELECT Name FROM Departments"_s).toString(), u"A"_s);
    }

    // ---- Read-only books

    void readOnlyBookOpensForReading_data()
    {
        // When folder is false, the book file loses its write permission. When it is true, the
        // Data folder does instead, so no side file can be created or changed there.
        QTest::addColumn<bool>("folder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }

    void readOnlyBookOpensForReading()
    {
        QFETCH(bool, folder);
        const QString path = m_folder->makeBook(u"book"_s);
        {
            // A book the program has used: in WAL mode, with a hospital.
            QSqlDatabase db = BookConnection::open(path, u"one"_s);
            run(db, u"INSERT INTO Hospitals (HospitalID, Name, DepartmentID) VALUES "
                    "('{00000000-0000-0000-0000-000000000101}', '一院', ?)"_s,
                { headOffice });
        }
        // The book is closed before its permissions change, so the login below is the first to
        // open it read-only.
        BookConnection::close(u"one"_s);
        const QString dataFolder = QFileInfo(path).absolutePath();
        if (folder)
            QFile::setPermissions(dataFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        FileModesApply modes;

        TZavoraGuarder guarder;
        TZavoraData data(guarder);
        connectAsAdministrator(guarder, data, path);
        QVERIFY(data.BookOpen());
        // The book is reported read-only, yet the hospital written earlier can be read.
        QVERIFY(data.BookReadOnly());
        data.adsHospitals.open();
        QCOMPARE(data.adsHospitals.value(u"Name"_s).toString(), u"一院"_s);

        // The save must fail with the read-only wording. The row stays in Edit with the typed name
        // kept, so nothing the user entered is lost.
        data.adsHospitals.edit();
        data.adsHospitals.setValue(u"Name"_s, u"二院"_s);
        try {
            data.adsHospitals.post();
            QFAIL("a read-only book took a change");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(u"只读"_s), qPrintable(error.message()));
        }
        QCOMPARE(data.adsHospitals.state(), RowSourceState::Edit);
        data.DisconnectBook();
        // The file's write permission is given back here. The folder's permission is restored in
        // cleanup.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // ---- Saving what another program changed

    void saveRefusesARowChangedElsewhere_data()
    {
        // Each elsewhere statement runs on another connection after the row was read. Saving is
        // refused if the same column changed, the row was deleted, or the row moved to unit A,
        // outside the head-office scope. A change to another column is kept alongside the save.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same column changed") << u"UPDATE Hospitals SET Name = '改名' WHERE HospitalID = ?"_s << true;
        QTest::newRow("row deleted") << u"DELETE FROM Hospitals WHERE HospitalID = ?"_s << true;
        QTest::newRow("row left the scope")
            << u"UPDATE Hospitals SET DepartmentID = '%1' WHERE HospitalID = ?"_s.arg(unitA) << true;
        QTest::newRow("other column changed") << u"UPDATE Hospitals SET Address = '南街' WHERE HospitalID = ?"_s
                                              << false;
    }

    void saveRefusesARowChangedElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        const QString path = bookWithHospitals(*m_folder);
        TZavoraGuarder guarder;
        TZavoraData data(guarder);
        connectAsAdministrator(guarder, data, path);
        RowSource &hospitals = data.adsHospitals;
        hospitals.open();
        // The row is located before the other program's change, so the row source holds the old
        // values.
        QVERIFY(hospitals.locate(u"HospitalID"_s, QVariant(hospital1)));

        const QSqlDatabase other = BookConnection::open(path, u"two"_s);
        run(other, elsewhere, { hospital1 });

        hospitals.edit();
        hospitals.setValue(u"Name"_s, u"新名"_s);
        if (!refused) {
            hospitals.post();
            // The stored row joins both changes: 新名 from this save and 南街 from the other program,
            // read together as "新名南街".
            QCOMPARE(value(other, u"SELECT Name || Address FROM Hospitals WHERE HospitalID = ?"_s, { hospital1 })
                         .toString(),
                     u"新名南街"_s);
            return;
        }
        try {
            hospitals.post();
            QFAIL("the save overwrote another program's change");
        } catch (const DatabaseError &error) {
            // The exact message that tells the user to refresh and try again.
            QCOMPARE(error.message(), u"记录已被其他用户修改或删除，请刷新后重试。"_s);
        }
        // The input stays, in edit, and the book keeps the other program's state.
        QCOMPARE(hospitals.state(), RowSourceState::Edit);
        QCOMPARE(hospitals.value(u"Name"_s).toString(), u"新名"_s);
        // The refused save must not have written the new name to any row.
        QVERIFY(value(other, u"SELECT count(*) FROM Hospitals WHERE Name = '新名'"_s).toInt() == 0);
    }

    // A foreign-key failure on insert names the referenced table by its caption, 医院, as the place
    // missing the row.
    void insertNamesTheTableMissingTheReferencedRow()
    {
        const QString path = bookWithHospitals(*m_folder);
        TZavoraGuarder guarder;
        TZavoraData data(guarder);
        connectAsAdministrator(guarder, data, path);
        data.adsLinkmans.open();
        // Another program deletes the hospital the new contact is given.
        const QSqlDatabase other = BookConnection::open(path, u"two"_s);
        // The hospital is deleted after the linkman rows were read but before the new contact
        // refers to it.
        run(other, u"DELETE FROM Hospitals WHERE HospitalID = ?"_s, { hospital2 });
        data.adsLinkmans.append();
        data.adsLinkmans.setValue(u"Name"_s, u"王医生"_s);
        data.adsLinkmans.setValue(u"HospitalID"_s, hospital2);
        try {
            data.adsLinkmans.post();
            QFAIL("a contact of a deleted hospital was stored");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().startsWith(u"在 医院 中找不到该记录引用的记录"_s), qPrintable(error.message()));
        }
        // The refused insert stays in Insert state with its input.
        QCOMPARE(data.adsLinkmans.state(), RowSourceState::Insert);
    }

    // An append, an edit and a delete are posted inside one Transaction that is then rolled back.
    // The row source must show the book's rows again, not what it posted.
    void rolledBackPostsLeaveTheRowsAsTheBookHasThem()
    {
        const QString path = bookWithHospitals(*m_folder);
        TZavoraGuarder guarder;
        TZavoraData data(guarder);
        connectAsAdministrator(guarder, data, path);
        RowSource &hospitals = data.adsHospitals;
        hospitals.open();
        const int rows = hospitals.recordCount();
        {
            Transaction transaction(data.connection());
            hospitals.append();
            hospitals.setValue(u"Name"_s, u"三院"_s);
            hospitals.post();
            QVERIFY(hospitals.locate(u"HospitalID"_s, QVariant(hospital1)));
            hospitals.edit();
            hospitals.setValue(u"Name"_s, u"改名"_s);
            hospitals.post();
            QVERIFY(hospitals.locate(u"HospitalID"_s, QVariant(hospital2)));
            hospitals.deleteRecord();
            transaction.rollback();
        }
        // The row count is back, the added hospital is gone, and the edited name reads 一院 again.
        QCOMPARE(hospitals.recordCount(), rows);
        QVERIFY(!hospitals.locate(u"Name"_s, QVariant(u"三院"_s)));
        QVERIFY(hospitals.locate(u"HospitalID"_s, QVariant(hospital1)));
        QCOMPARE(hospitals.value(u"Name"_s).toString(), u"一院"_s);
        QVERIFY(hospitals.locate(u"HospitalID"_s, QVariant(hospital2)));
        // What is shown can be saved again: the rows are as read.
        hospitals.edit();
        // Saving again succeeds, so the values held for the rows match the book, because a save is
        // refused when the row differs from what was read.
        hospitals.setValue(u"Name"_s, u"二院新"_s);
        hospitals.post();
    }

    // ---- Messages

    void engineErrorsReadInChinese_data()
    {
        // Each row pairs an engine message with the Chinese sentence expected to begin or appear
        // in the translated text.
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("locked") << u"database is locked"_s << u"账簿正被其他程序占用"_s;
        QTest::newRow("read-only") << u"attempt to write a readonly database"_s << u"账簿是只读的"_s;
        QTest::newRow("malformed") << u"database disk image is malformed"_s << u"账簿文件已损坏"_s;
        QTest::newRow("not a database") << u"file is not a database"_s << u"不是账簿"_s;
        QTest::newRow("cannot open") << u"unable to open database file"_s << u"无法打开账簿文件"_s;
        QTest::newRow("no such table") << u"no such table: Hospitals"_s << u"缺少表“Hospitals”"_s;
        QTest::newRow("disk full") << u"database or disk is full"_s << u"磁盘已满"_s;
        // Columns by their captions where the caller knows them (see describeEngineError), by name otherwise.
        QTest::newRow("unique") << u"UNIQUE constraint failed: Products.Code"_s << u"“Code”不能重复"_s;
        QTest::newRow("not null") << u"NOT NULL constraint failed: Visits.VisitID"_s << u"“VisitID”必须填写"_s;
        // A length check names its column and the limit taken from the engine text: 15 here. Any
        // other CHECK failure gets a general range sentence.
        QTest::newRow("width") << u"CHECK constraint failed: length(Name) <= 15"_s << u"“Name”最多只能有 15 个字"_s;
        QTest::newRow("other check") << u"CHECK constraint failed: Pay >= 0"_s << u"超出了允许的长度或范围"_s;
        // A syntax error and text the translation does not know both fall back to the general
        // failure sentence.
        QTest::newRow("syntax") << u"near \";\": syntax error"_s << u"账簿操作失败"_s;
        QTest::newRow("anything else") << u"something new"_s << u"账簿操作失败"_s;
    }

    void engineErrorsReadInChinese()
    {
        QFETCH(QString, engineText);
        QFETCH(QString, sentence);
        const DatabaseError error = DatabaseError::fromEngine(engineText);
        // Either a leading or an embedded match is accepted, since a sentence with a column name
        // may be worded around it.
        QVERIFY2(error.message().startsWith(sentence) || error.message().contains(sentence),
                 qPrintable(error.message()));
        // The engine's own words follow as the detail, and stay readable for translators.
        QVERIFY(error.message().endsWith(u"详细信息："_s + engineText));
        // The untranslated engine text is kept beside the message.
        QCOMPARE(error.engineText(), engineText);
        // With the captions of the columns, the sentence names the caption.
        const QString captioned = describeEngineError(engineText, [](const QString &column) {
            return column == u"Code"_s ? u"产品编号"_s : column == u"Name"_s ? u"名称"_s : QString();
        });
        // With a caption, a UNIQUE failure changes wording to say that a record with the same 产品编号
        // already exists, instead of naming Code.
        if (engineText.contains(u"Products.Code"_s))
            QVERIFY2(captioned.startsWith(u"已有“产品编号”相同的记录"_s), qPrintable(captioned));
        if (engineText.contains(u"length(Name)"_s))
            QVERIFY2(captioned.startsWith(u"“名称”最多只能有 15 个字"_s), qPrintable(captioned));
    }
};

ZAVORA_TEST_MAIN(TestBookSafety)
#include "tst_booksafety.moc"
