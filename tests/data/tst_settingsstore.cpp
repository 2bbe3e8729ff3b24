/*
 * Tests the ini-style settings kept in a book's IniFiles, IniSections and IniKeys tables through
 * TDBIniFile and its Zavora variants, and the book department read by TZavoraDBSetting. init gives
 * each test a fresh book on the connection "book", and cleanup releases it. The tests show that
 * names match in any case, that lists keep the order rows were written, and that TZavoraIniFile
 * seeds the head-office department into an empty book.
 */
#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "book/dbinifile.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "book/zavoradbsetting.h"

#include <QTest>

using namespace Qt::StringLiterals;
using BookTest::value;

class TestSettingsStore : public QObject
{
    Q_OBJECT

    TempProgramFolder *m_folder = nullptr;
    QSqlDatabase m_book;

    // Appends the argument to the query text, so a caller may also pass a WHERE clause, e.g.
    // "IniKeys WHERE Name = 'Bottom'".
    int rows(const QString &table) { return value(m_book, u"SELECT COUNT(*) FROM "_s + table).toInt(); }

private slots:
    void init()
    {
        m_folder = new TempProgramFolder;
        m_book = BookConnection::open(m_folder->makeBook(u"book"_s), u"book"_s);
    }

    void cleanup()
    {
        // Drops this handle first, so the test holds no copy of the connection when it is closed
        // by name.
        m_book = QSqlDatabase();
        BookConnection::close(u"book"_s);
        delete m_folder;
    }

    void writingInAnotherCaseUpdatesTheStoredKey()
    {
        TDBIniFile ini(m_book, u"Report"_s);
        ini.WriteString(u"Layout"_s, u"Margin"_s, u"10"_s);
        const int keys = rows(u"IniKeys"_s);
        // Same file, section and key in other capitals: the value is replaced in place, so the key
        // count is unchanged and the section keeps its first spelling, Layout.
        ini.WriteString(u"LAYOUT"_s, u"margin"_s, u"12"_s);
        TDBIniFile otherCase(m_book, u"report"_s);
        QCOMPARE(otherCase.ReadString(u"layout"_s, u"MARGIN"_s, QString()), u"12"_s);
        QCOMPARE(rows(u"IniKeys"_s), keys);
        QCOMPARE(ini.ReadSections(), QStringList{u"Layout"_s});
    }

    void missingNamesGiveTheDefault()
    {
        TDBIniFile ini(m_book, u"Nothing"_s);
        QCOMPARE(ini.ReadString(u"A"_s, u"B"_s, u"默认"_s), u"默认"_s);
        QCOMPARE(ini.ReadInteger(u"A"_s, u"B"_s, 7), 7);
        QVERIFY(ini.ReadSection(u"A"_s).isEmpty());
        // Deleting or erasing names that are not there must neither fail nor create rows.
        ini.DeleteKey(u"A"_s, u"B"_s);
        ini.EraseSection(u"A"_s);
        QCOMPARE(rows(u"IniFiles"_s), 1); // only "System" of the model book
    }

    void sectionsListInTableOrder()
    {
        TDBIniFile ini(m_book, u"Report"_s);
        ini.WriteString(u"Page"_s, u"Top"_s, u"20"_s);
        ini.WriteString(u"Page"_s, u"Bottom"_s, u"15"_s);
        ini.WriteBool(u"Flags"_s, u"Landscape"_s, true);
        // Keys come back in the order they were written (Top before Bottom), not sorted, and
        // ReadSectionValues joins each pair as Name=Value.
        QCOMPARE(ini.ReadSectionValues(u"Page"_s), QStringList({u"Top=20"_s, u"Bottom=15"_s}));
        QCOMPARE(ini.ReadSection(u"page"_s), QStringList({u"Top"_s, u"Bottom"_s}));
        QVERIFY(ini.ReadBool(u"Flags"_s, u"Landscape"_s, false));

        ini.DeleteKey(u"Page"_s, u"top"_s);
        QCOMPARE(ini.ReadSection(u"Page"_s), QStringList{u"Bottom"_s});
        ini.EraseSection(u"PAGE"_s);
        QCOMPARE(ini.ReadSections(), QStringList{u"Flags"_s});
        // Erasing the section removed its keys from IniKeys as well.
        QCOMPARE(rows(u"IniKeys WHERE Name = 'Bottom'"_s), 0);
    }

    void anEmptyBookGetsTheHeadOffice()
    {
        BookTest::run(m_book, u"DELETE FROM IniFiles"_s);
        // Deleting the files also removed their sections.
        QCOMPARE(rows(u"IniSections"_s), 0);
        // Constructing any TZavoraIniFile, whatever its name, puts back one System file, one
        // Common section and one DepartmentID key.
        TZavoraIniFile settings(m_book, u"Anything"_s);
        QCOMPARE(rows(u"IniFiles"_s), 1);
        QCOMPARE(rows(u"IniSections"_s), 1);
        QCOMPARE(rows(u"IniKeys"_s), 1);
        QCOMPARE(value(m_book, u"SELECT Name FROM IniFiles"_s).toString(), u"System"_s);
        QCOMPARE(value(m_book, u"SELECT Name FROM IniSections"_s).toString(), u"Common"_s);
        QCOMPARE(value(m_book, u"SELECT Value FROM IniKeys WHERE Name = 'DepartmentID'"_s).toString(),
                 u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s);
        // An empty value is set too; a value that is there is kept.
        BookTest::run(m_book, u"UPDATE IniKeys SET Value = ''"_s);
        // Opening again replaces the blanked value, so the department reads as the head office.
        TZavoraIniFile again(m_book, u"System"_s);
        QCOMPARE(TZavoraDBSetting::ReadBookDepartmentID(m_book), TZavoraDBSetting::HeadOfficeID);
    }

    void theBooksOwnDepartment()
    {
        QCOMPARE(TZavoraDBSetting::ReadBookDepartmentID(m_book), TZavoraDBSetting::HeadOfficeID);
        const QString headOffice =
            value(m_book, u"SELECT Name FROM Departments WHERE DepartmentID = ?"_s,
                  {TZavoraDBSetting::HeadOfficeID.toString()})
                .toString();
        QVERIFY(!headOffice.isEmpty());
        QCOMPARE(TZavoraDBSetting::ReadBookDepartmentName(m_book), headOffice);

        const QString office = u"{11111111-2222-3333-4444-555555555555}"_s;
        // A well-formed ID with no row in Departments still reads back as an ID, but its name
        // comes back empty.
        TDBIniFile(m_book, u"System"_s).WriteString(u"Common"_s, u"DepartmentID"_s, office.toLower());
        QCOMPARE(TZavoraDBSetting::ReadBookDepartmentID(m_book).toString(), office);
        QCOMPARE(TZavoraDBSetting::ReadBookDepartmentName(m_book), QString()); // not in Departments

        // Text that does not parse as an ID makes the read throw ZavoraError.
        TDBIniFile(m_book, u"System"_s).WriteString(u"Common"_s, u"DepartmentID"_s, u"总部"_s);
        QVERIFY_THROWS_EXCEPTION(ZavoraError, TZavoraDBSetting::ReadBookDepartmentID(m_book));
    }

    void anotherBookThroughItsOwnConnection()
    {
        const QString other = m_folder->makeBook(u"office"_s);
        {
            // The inner scope destroys the object, and with it its own connection, before the
            // check below.
            TZavoraDBIniFile ini(other, u"System"_s);
            ini.WriteString(u"Common"_s, u"DepartmentID"_s, u"{11111111-2222-3333-4444-555555555555}"_s);
        }
        // TZavoraDBIniFile connections are named with an "ini-" prefix, and none may remain once
        // the object is gone.
        for (const QString &name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.startsWith(u"ini-"_s), "the settings connection outlived its object");
        // Writing to the other book leaves this book's department as it was, and a new object
        // reads the value back from the file.
        QCOMPARE(TZavoraDBSetting::ReadBookDepartmentID(m_book), TZavoraDBSetting::HeadOfficeID);
        TZavoraDBIniFile reread(other, u"System"_s);
        QCOMPARE(reread.ReadString(u"Common"_s, u"DepartmentID"_s, QString()),
                 u"{11111111-2222-3333-4444-555555555555}"_s);
    }
};

ZAVORA_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
