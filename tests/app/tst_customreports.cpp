/*
 * Tests for CustomReports, which builds a report menu from the folder and item tables of a book
 * and loads an external Reports library when a report is clicked. `catalogue` makes a bare SQLite
 * file holding only those two tables. `entries` flattens a menu into indented text lines, each
 * with the action's "tag" property. The library tests use a test library (REPORTS_LIBRARY) whose
 * exports count initialisations and finalisations and return the book path it was given. They
 * check when the library is loaded, how views are counted, and when it is unloaded or finalised.
 */
#include "customreports.h"
#include "book/errors.h"
#include "scriptedprompter.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QSqlDatabase catalogue(const QString &path)
{
    // The connection name "catalogue" is removed by cleanup after each test, so every test can add
    // it again.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"catalogue"_s);
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec(u"CREATE TABLE rbFolder (FolderID INTEGER PRIMARY KEY, ParentID INTEGER, FolderName TEXT)"_s);
    q.exec(u"CREATE TABLE rbItem (ItemID INTEGER PRIMARY KEY, FolderID INTEGER, ItemName TEXT)"_s);
    return db;
}

// Walks submenus recursively, adding two spaces of indent per level; a separator appears as a line
// with empty text and tag.
QStringList entries(const QMenu *menu, const QString &indent = QString())
{
    QStringList lines;
    for (const QAction *action : menu->actions()) {
        lines << indent + action->text() + u" #"_s + action->property("tag").toString();
        if (action->menu())
            lines << entries(action->menu(), indent + u"  "_s);
    }
    return lines;
}

// Calls of the library loaded from `path`: 0 initialisations, 1 finalisations.
int probe(const QString &path, int which)
{
    // The static resolve loads the library from `path` if it isn't loaded yet. The result is -1
    // when the symbol can't be found.
    auto fn = reinterpret_cast<int (*)(int)>(QLibrary::resolve(path, "ReportsProbe"));
    return fn ? fn(which) : -1;
}

} // namespace

class TestCustomReports : public QObject
{
    Q_OBJECT

private slots:
    // removeDatabase runs here only after the test's inner block has released every handle to the
    // connection.
    void cleanup() { QSqlDatabase::removeDatabase(u"catalogue"_s); }

    // Items of a folder come before its subfolders, subfolders go in ID order, and folder 4 still
    // lands under 5 although its ID is smaller. The reports menu takes the root's ID, 1, as its
    // tag.
    void buildsTheFoldersDepthFirst()
    {
        TempProgramFolder folder;
        {
            QSqlDatabase db = catalogue(folder.path() + u"/book.db"_s);
            QSqlQuery q(db);
            // Root 1; its subfolders 2 and 5 with folder 3 (under 2) between them by ID,
            // and a folder 4 under 5 whose ID lies below 5.
            q.exec(u"INSERT INTO rbFolder VALUES (1, 0, '根'), (5, 1, '乙'), (2, 1, '甲'), (3, 2, '甲一'), (4, 5, '乙一')"_s);
            q.exec(u"INSERT INTO rbItem VALUES (10, 1, '总表'), (11, 3, '明细'), (12, 4, '汇总'), (13, 1, '附表')"_s);
            QMenu reports;
            // A fixed entry and a separator placed before the build must survive both building and
            // clearing.
            reports.addAction(u"年度费用汇总..."_s)->setProperty("tag", -2147483647);
            reports.addSeparator();
            CustomReports links([] { return QString(); }, nullptr);
            links.BuildCustomReportsMenu(&reports, db);
            QCOMPARE(reports.menuAction()->property("tag").toInt(), 1);
            QCOMPARE(entries(&reports),
                     QStringList({u"年度费用汇总... #-2147483647"_s, u" #"_s, u"总表 #10"_s,
                                  u"附表 #13"_s, u"甲 #2"_s, u"  甲一 #3"_s, u"    明细 #11"_s,
                                  u"乙 #5"_s, u"  乙一 #4"_s, u"    汇总 #12"_s}));
            // Clearing removes only the entries the build added.
            links.ClearCustomReportsMenu(&reports);
            QCOMPARE(entries(&reports), QStringList({u"年度费用汇总... #-2147483647"_s, u" #"_s}));
        }
    }

    void missingLibraryIsReportedEveryTime()
    {
        TempProgramFolder folder;
        // If a system library named Reports can be loaded, the click would succeed, so the test
        // can't run.
        if (QLibrary(u"Reports"_s).load())
            QSKIP("a Reports library is installed on this system");
        ScriptedPrompter prompts;
        CustomReports links([] { return QString(); }, nullptr);
        // Each click tries to load again and throws again; the failure is not remembered as a
        // final state.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, links.CustomReportClick(1));
        QVERIFY_THROWS_EXCEPTION(ZavoraError, links.CustomReportClick(1));
        QVERIFY(!links.isLoaded());
    }

    void unloadsWhenTheLastViewCloses()
    {
        TempProgramFolder folder;
        const QString library = folder.path() + u"/libReports.so"_s;
        // The probe library is copied into the temporary program folder as libReports.so.
        QVERIFY(QFile::copy(u"" REPORTS_LIBRARY ""_s, library));
        // The probe keeps its own reference, so the counters outlive the program's unload.
        QLibrary keep(library);
        QVERIFY(keep.load());
        QString bookPath = u"/books/甲.zvr"_s;
        {
            // The book path is captured by reference, so each load sees the value bookPath holds
            // at that moment.
            CustomReports links([&bookPath] { return bookPath; }, nullptr);
            // Two clicks open two views but initialise the library only once.
            links.CustomReportClick(7);
            links.CustomReportClick(8);
            QVERIFY(links.isLoaded());
            QCOMPARE(links.viewCount(), 2);
            QCOMPARE(probe(library, 0), 1);

            // The report views are the top-level widgets whose object name starts with "report".
            QWidgetList views;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName().startsWith(u"report"_s))
                    views << w;
            QCOMPARE(views.size(), 2);
            views.at(0)->close();
            // Events must run before the closed view is deleted and the view count drops.
            QTest::qWait(0);
            QVERIFY(links.isLoaded());
            QCOMPARE(links.viewCount(), 1);
            views.at(1)->close();
            QTest::qWait(0); // deletion of the view, then the unload
            QTest::qWait(0);
            QVERIFY(!links.isLoaded());
            QCOMPARE(links.viewCount(), 0);
            // After the last view closes, the library has been finalised once.
            QCOMPARE(probe(library, 1), 1);

            // The next click loads it again, with the book path of that moment.
            bookPath = u"/books/乙.zvr"_s;
            links.CustomReportClick(9);
            QVERIFY(links.isLoaded());
            // A second load initialises the library again, so the counter goes from 1 to 2.
            QCOMPARE(probe(library, 0), 2);
            // Resolved through `keep` to read the book path the library received on this load.
            auto path = reinterpret_cast<const char *(*)()>(keep.resolve("ReportsBookPath"));
            QVERIFY(path);
            QCOMPARE(QString::fromUtf8(path()), bookPath);
        }
        // Destroying the link with a view still open finalises the library.
        QCOMPARE(probe(library, 1), 2);
        // Deletes the view left open, whose library link is already gone.
        qDeleteAll(QApplication::topLevelWidgets());
    }
};

ZAVORA_TEST_MAIN(TestCustomReports)
#include "tst_customreports.moc"
