// The users of a book and the organisation as the login lists it, without windows.

#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "book/zavoradbsetting.h"
#include "datamodule/userstore.h"
#include "datamodule/zavoraguarder.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The book's own unit. Both offices name it as their parent.
const Guid headOffice = TZavoraDBSetting::HeadOfficeID;
// Fixed keys let the test find each unit in the results. eastSales and westSales share a name and
// differ only by key.
const Guid east = *Guid::fromString(u"{E0000000-0000-0000-0000-000000000001}");
const Guid eastSales = *Guid::fromString(u"{D0000000-0000-0000-0000-000000000001}");
const Guid west = *Guid::fromString(u"{E0000000-0000-0000-0000-000000000002}");
const Guid westSales = *Guid::fromString(u"{D0000000-0000-0000-0000-000000000002}");
const Guid planning = *Guid::fromString(u"{D0000000-0000-0000-0000-000000000003}");
const Guid loopA = *Guid::fromString(u"{F0000000-0000-0000-0000-00000000000A}");
const Guid loopB = *Guid::fromString(u"{F0000000-0000-0000-0000-00000000000B}");

} // namespace

// Each test gets a fresh book in a temporary program folder with the units below, so no test sees
// another's users.
class TestUserStore : public QObject
{
    Q_OBJECT

    TempProgramFolder *m_folder = nullptr;
    // A handle to the named connection "book". cleanup drops it before closing that connection by
    // name.
    QSqlDatabase m_book;

private slots:
    void init()
    {
        m_folder = new TempProgramFolder;
        m_book = BookConnection::open(m_folder->makeBook(u"book"_s), u"book"_s);
        // Offices come after the departments of their parent, whatever the table's order.
        const QString insert = u"INSERT INTO Departments (DepartmentID, Name, OfficeID, Type) VALUES (?, ?, ?, ?)"_s;
        BookTest::run(m_book, insert, {east.toString(), u"华东办事处"_s, headOffice.toString(), u"O"_s});
        BookTest::run(m_book, insert, {west.toString(), u"西北办事处"_s, headOffice.toString(), u"O"_s});
        // westSales goes in before eastSales, the reverse of the order the result must show.
        BookTest::run(m_book, insert, {westSales.toString(), u"销售部"_s, west.toString(), u"D"_s});
        BookTest::run(m_book, insert, {eastSales.toString(), u"销售部"_s, east.toString(), u"D"_s});
        BookTest::run(m_book, insert, {planning.toString(), u"计划部"_s, headOffice.toString(), u"D"_s});
        // Two units that name each other: reachable from no top.
        BookTest::run(m_book, insert, {loopA.toString(), u"甲"_s, loopB.toString(), u"D"_s});
        BookTest::run(m_book, insert, {loopB.toString(), u"乙"_s, loopA.toString(), u"D"_s});
    }

    void cleanup()
    {
        // Released first so this handle no longer holds the connection when it is closed by name.
        m_book = QSqlDatabase();
        BookConnection::close(u"book"_s);
        delete m_folder;
    }

    void departmentsStandInTreeOrderWithTheirPath()
    {
        // The root path is the department name the book's settings hold, whatever the model book
        // stores there.
        const QString top = TZavoraDBSetting::ReadBookDepartmentName(m_book);
        QStringList paths;
        QList<Guid> ids;
        for (const UserStore::Department &unit : UserStore::departments(m_book)) {
            paths << unit.path;
            ids << unit.id;
        }
        // Expected order: the root, then the department 计划部 ahead of both offices, then each
        // office followed by its own 销售部. The loop comes last, rooted at 甲 with 乙 below.
        QCOMPARE(paths, QStringList({top, top + u" / 计划部"_s, top + u" / 华东办事处"_s,
                                     top + u" / 华东办事处 / 销售部"_s, top + u" / 西北办事处"_s,
                                     top + u" / 西北办事处 / 销售部"_s, u"甲"_s, u"甲 / 乙"_s}));
        // Both 销售部 rows share a name, so only their positions show each sits under its own office.
        QCOMPARE(ids.indexOf(eastSales), 3);
        QCOMPARE(ids.indexOf(westSales), 5);
    }

    void addUserRefusesBlankTakenAndLongNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"请输入用户名。"_s;
        QTest::newRow("blanks") << u" \t "_s << u"请输入用户名。"_s;
        // Both taken cases clash with the 张三 stored first. The message names the unit.
        QTest::newRow("taken") << u"张三"_s << u"“华东办事处”已有名为“张三”的用户，请换一个用户名。"_s;
        // The name is trimmed before the clash check, so a trailing blank does not get round it.
        QTest::newRow("taken once trimmed") << u"张三 "_s << u"“华东办事处”已有名为“张三”的用户，请换一个用户名。"_s;
        // Eleven characters, one over the limit.
        QTest::newRow("eleven characters") << u"一二三四五六七八九十百"_s << u"用户名最多 10 个字。"_s;
    }

    void addUserRefusesBlankTakenAndLongNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Stored before every row so the taken cases have a name to clash with.
        UserStore::addUser(m_book, u"张三"_s, u"pw"_s, east);
        try {
            UserStore::addUser(m_book, name, u"pw"_s, east);
            QFAIL("the user was stored");
        } catch (const ZavoraError &error) {
            QCOMPARE(error.message(), message);
        }
        // A refused add leaves no row behind.
        QCOMPARE(UserStore::usersOf(m_book, east).size(), 1);
    }

    void addUserStoresTheTrimmedNameAndAHash()
    {
        // Stored with blanks around it. The name read back is trimmed.
        const Guid zhang = UserStore::addUser(m_book, u" 张三 "_s, u"pw"_s, east);
        // Names need only be unique within a unit, so west may reuse it.
        const Guid namesake = UserStore::addUser(m_book, u"张三"_s, u"other"_s, west); // another department
        const QList<UserStore::User> users = UserStore::usersOf(m_book, east);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().id, zhang);
        QCOMPARE(users.first().name, u"张三"_s);
        // The column holds an encoded argon2 hash, not the plain password.
        QVERIFY(BookTest::value(m_book, u"SELECT Password FROM ScrUsers WHERE UserID = ?"_s, {zhang.toString()})
                    .toString()
                    .startsWith(u"$argon2"_s));
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, zhang, u"pw"_s));
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, namesake, u"other"_s));
    }

    void settingAPasswordChecksTheCurrentOneWhenGiven()
    {
        const Guid zhang = UserStore::addUser(m_book, u"张三"_s, u"old"_s, east);
        // 'Old' differs only in case and is refused, and the stored password stays as it was.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, UserStore::setPassword(m_book, zhang, u"new"_s, u"Old"_s));
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, zhang, u"old"_s));
        UserStore::setPassword(m_book, zhang, u"new"_s, u"old"_s);
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, zhang, u"new"_s));
        // With no current password given, no check is made.
        UserStore::setPassword(m_book, zhang, u"newer"_s); // the administrator's way
        QVERIFY(TZavoraGuarder::CheckPassword(m_book, zhang, u"newer"_s));
        // An unknown user ID throws rather than doing nothing.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, UserStore::setPassword(m_book, Guid::create(), u"x"_s));
        // deleteUser reports whether a row went, so the second call returns false.
        QVERIFY(UserStore::deleteUser(m_book, zhang));
        QVERIFY(!UserStore::deleteUser(m_book, zhang));
        QVERIFY(!UserStore::userName(m_book, zhang));
    }
};

ZAVORA_TEST_MAIN(TestUserStore)
#include "tst_userstore.moc"
