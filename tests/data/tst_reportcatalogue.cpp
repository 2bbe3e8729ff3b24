// The custom report catalogue read from a book without any window: folders
// depth first in FolderID order, reports in stored order, each folder once.

#include "datamodule/reportcatalogue.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList lines(const ReportCatalogueFolder &folder, const QString &indent = QString())
{
    QStringList result;
    for (const auto &item : folder.items)
        result << indent + item.name + u" #"_s + QString::number(item.id);
    for (const auto &child : folder.folders) {
        result << indent + child.name + u" #"_s + QString::number(child.id);
        result << lines(child, indent + u"  "_s);
    }
    return result;
}

} // namespace

class TestReportCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTree_data()
    {
        QTest::addColumn<QString>("folders");
        QTest::addColumn<QStringList>("expected");
        // Subfolders 2 and 5 of root 1, folder 3 under 2 between them by ID, folder 4 under 5 below it by ID.
        QTest::newRow("interleaved ids")
            << u"(1, 0, '根'), (5, 1, '乙'), (2, 1, '甲'), (3, 2, '甲一'), (4, 5, '乙一')"_s
            << QStringList({u"总表 #10"_s, u"附表 #13"_s, u"甲 #2"_s, u"  甲一 #3"_s, u"    明细 #11"_s, u"乙 #5"_s,
                            u"  乙一 #4"_s, u"    汇总 #12"_s});
        // Folders 3 and 4 are each other's parents: each is listed once and the walk ends.
        QTest::newRow("a loop") << u"(1, 0, '根'), (3, 4, '甲一'), (4, 3, '乙一'), (2, 1, '甲'), (5, 2, '乙')"_s
                                << QStringList({u"总表 #10"_s, u"附表 #13"_s, u"甲 #2"_s, u"  乙 #5"_s});
        QTest::newRow("no folders") << QString() << QStringList();
    }
    void readsTheTree()
    {
        QFETCH(QString, folders);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"catalogue"_s);
            db.setDatabaseName(dir.filePath(u"book.db"_s));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"CREATE TABLE rbFolder (FolderID INTEGER PRIMARY KEY, ParentID INTEGER, FolderName TEXT)"_s));
            QVERIFY(q.exec(u"CREATE TABLE rbItem (ItemID INTEGER PRIMARY KEY, FolderID INTEGER, ItemName TEXT)"_s));
            if (!folders.isEmpty()) {
                QVERIFY(q.exec(u"INSERT INTO rbFolder VALUES "_s + folders));
                QVERIFY(q.exec(u"INSERT INTO rbItem VALUES (10, 1, '总表'), (11, 3, '明细'), (12, 4, '汇总'), (13, 1, '附表')"_s));
            }
            const ReportCatalogueFolder root = ReportCatalogue::read(db);
            QCOMPARE(root.id, folders.isEmpty() ? 0 : 1);
            QCOMPARE(lines(root), expected);
        }
        QSqlDatabase::removeDatabase(u"catalogue"_s);
    }
};

ZAVORA_TEST_MAIN(TestReportCatalogue)
#include "tst_reportcatalogue.moc"
