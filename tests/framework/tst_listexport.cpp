#include "book/errors.h"
#include "gridbrowseform.h"
#include "hospitalbook.h"
#include "listexport.h"
#include "testmain.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A part of an .xlsx file (a zip archive), read with unzip.
QString zipPart(const QString &path, const QString &part)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, path, part});
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return QString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

struct SheetCell
{
    QString type;  // the cell's t attribute: "inlineStr", "s", "n" (or empty for a number)
    QString value; // the inline text or the number
    int style = 0;
};

// The cells of the first sheet by reference ("A1"), inline strings resolved.
QHash<QString, SheetCell> sheetCells(const QString &path)
{
    const QString xml = zipPart(path, u"xl/worksheets/sheet1.xml"_s);
    QHash<QString, SheetCell> cells;
    static const QRegularExpression cell(uR"re(<c r="([A-Z]+[0-9]+)"([^>]*?)(/>|>(.*?)</c>))re"_s);
    static const QRegularExpression type(uR"re(t="([^"]+)")re"_s);
    static const QRegularExpression style(uR"re(s="([0-9]+)")re"_s);
    static const QRegularExpression text(uR"re(<t[^>]*>(.*?)</t>|<v>(.*?)</v>)re"_s);
    for (auto it = cell.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        SheetCell c;
        c.type = type.match(m.captured(2)).captured(1);
        c.style = style.match(m.captured(2)).captured(1).toInt();
        const auto t = text.match(m.captured(4));
        c.value = t.captured(1).isEmpty() ? t.captured(2) : t.captured(1);
        c.value.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&quot;"_s, u"\""_s);
        cells.insert(m.captured(1), c);
    }
    return cells;
}

} // namespace

class TestListExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<HospitalBook> m_book;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QDir m_dir;

    QList<Field *> fields(const QString &names) { return m_book->hospitals().fields().fieldsByNames(names); }

private slots:
    void init()
    {
        m_book = std::make_unique<HospitalBook>();
        m_book->hospitals().open();
        m_tmp = std::make_unique<QTemporaryDir>();
        m_dir.setPath(m_tmp->path());
    }
    void cleanup()
    {
        m_book.reset();
        m_tmp.reset();
    }

    void workbookHoldsTypedCells()
    {
        RowSource &h = m_book->hospitals();
        h.setSort(u"Code DESC"_s); // the list's order
        const QString path = m_dir.filePath(u"医院.xlsx"_s);
        QVERIFY(ListExport::writeXlsx(h, fields(u"Name;Postalcode;StockMoney;BedNum;Creation_DateTime;Remark"_s), path));
        const auto cells = sheetCells(path);
        // Header row of display labels.
        QCOMPARE(cells.value(u"A1"_s).value, u"名称"_s);
        QCOMPARE(cells.value(u"F1"_s).value, u"备注"_s);
        // Rows in the list's order: 中山 first, 北京 last (row 6).
        QCOMPARE(cells.value(u"A2"_s).value, u"中山医院"_s);
        QCOMPARE(cells.value(u"A6"_s).value, u"北京医院"_s);
        // A postal code keeps its zero; a text starting with "=" stays text.
        QCOMPARE(cells.value(u"B6"_s).type, u"inlineStr"_s);
        QCOMPARE(cells.value(u"B6"_s).value, u"010010"_s);
        QCOMPARE(cells.value(u"F6"_s).type, u"inlineStr"_s);
        QCOMPARE(cells.value(u"F6"_s).value, u"=SUM(A1)"_s);
        QVERIFY(!zipPart(path, u"xl/worksheets/sheet1.xml"_s).contains(u"<f>"_s));
        // Money and numbers as numbers, dates as serial numbers with a date format.
        QCOMPARE(cells.value(u"C6"_s).type, QString());
        QCOMPARE(cells.value(u"C6"_s).value.toDouble(), 1234.5);
        QCOMPARE(cells.value(u"D6"_s).value.toInt(), 500);
        QCOMPARE(cells.value(u"E6"_s).value.toDouble(), 45356.0 + 8.5 / 24); // 2024-03-05 08:30
        QVERIFY(cells.value(u"E6"_s).style > 0);
        // An empty cell is left out.
        QVERIFY(!cells.contains(u"D5"_s));
        const QString styles = zipPart(path, u"xl/styles.xml"_s);
        QVERIFY(styles.contains(u"yyyy-mm-dd hh:mm:ss"_s));
        QVERIFY(styles.contains(u"#,##0.00"_s));
        // Columns are fitted.
        QVERIFY(zipPart(path, u"xl/worksheets/sheet1.xml"_s).contains(u"<cols>"_s));
        QCOMPARE(m_dir.entryList(QDir::Files | QDir::Hidden), QStringList{u"医院.xlsx"_s});
    }

    void anEmptyListGivesTheHeaderOnly()
    {
        RowSource &h = m_book->hospitals();
        h.setRecordFilter([](const RecordRef &) { return false; });
        h.setFiltered(true);
        const QString path = m_dir.filePath(u"empty.xlsx"_s);
        QVERIFY(ListExport::writeXlsx(h, fields(u"Name;BedNum"_s), path));
        const auto cells = sheetCells(path);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.value(u"B1"_s).value, u"床位数"_s);
    }

    // A failed or cancelled write leaves no file, and an older one as it was.
    void failuresLeaveNoHalfFile()
    {
        RowSource &h = m_book->hospitals();
        QVERIFY_THROWS_EXCEPTION(ZavoraError, ListExport::writeXlsx(h, fields(u"Name"_s), m_dir.filePath(u"no/such/dir/x.xlsx"_s)));
        const QString path = m_dir.filePath(u"old.xlsx"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
        old.close();
        QVERIFY(!ListExport::writeXlsx(h, fields(u"Name"_s), path, [](qint64 done, qint64) { return done > 0; }));
        QVERIFY(!ListExport::writeCsv(h, fields(u"Name"_s), path, [](qint64, qint64) { return false; }));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("older"));
        QCOMPARE(m_dir.entryList(QDir::Files | QDir::Hidden), QStringList{u"old.xlsx"_s});
    }

    void csvIsUtf8WithAHeader()
    {
        const QString path = m_dir.filePath(u"医院.csv"_s);
        QVERIFY(ListExport::write(m_book->hospitals(), fields(u"Name;Postalcode;StockMoney;Remark"_s), path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
        QCOMPARE(lines.value(0), u"名称,邮编,进货金额,备注"_s);
        QCOMPARE(lines.value(1), u"北京医院,010010,1234.50,=SUM(A1)"_s);
        QCOMPARE(lines.value(4), u"协和医院,100730,0.50,O'Brien"_s);
    }

    // The window proposes its caption as the file name and writes the grid's columns.
    void theExportActionWritesTheGrid()
    {
        RowSource &h = m_book->hospitals();
        TZavoraGridBrowseForm form;
        form.setWindowTitle(u"医院"_s);
        form.setGridSource(&h);
        form.setSelectedFields(u"Code;Name"_s);
        form.show();
        const QString path = m_dir.filePath(u"list.xlsx"_s);
        ScriptedPrompter prompts;
        prompts.expectFileName(path);
        form.action(u"atnDataExportToExcel"_s)->trigger();
        QVERIFY(prompts.log().value(0).contains(u"医院.xlsx"_s));
        const auto cells = sheetCells(path);
        QCOMPARE(cells.value(u"A1"_s).value, u"代码"_s);
        QCOMPARE(cells.value(u"B6"_s).value, u"中山医院"_s);
        QVERIFY(!cells.contains(u"C1"_s));
    }

    // The list's own book and its side files are refused as the export's file
    // with the window's error, and stay as they were.
    void theExportActionRefusesTheBook()
    {
        RowSource &h = m_book->hospitals();
        const QString book = m_book->db().databaseName();
        QSqlQuery(m_book->db()).exec(u"PRAGMA wal_autocheckpoint = 0"_s);
        QSqlQuery(m_book->db()).exec(u"UPDATE Hospitals SET Remark = '改过'"_s);
        QVERIFY(QFile::exists(book + u"-wal"_s));
        const auto digest = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                  : QByteArray();
        };
        const QByteArray bookBefore = digest(book);
        const QByteArray walBefore = digest(book + u"-wal"_s);
        TZavoraGridBrowseForm form;
        form.setGridSource(&h);
        form.show();
        for (const QString &target : { book, book + u"-wal"_s, book + u"-journal"_s }) {
            ScriptedPrompter prompts;
            prompts.expectFileName(target);
            prompts.expectError(u"会毁坏账簿"_s);
            form.action(u"atnDataExportToExcel"_s)->trigger();
        }
        QCOMPARE(digest(book), bookBefore);
        QCOMPARE(digest(book + u"-wal"_s), walBefore);
        QVERIFY(!QFile::exists(book + u"-journal"_s));
        QCOMPARE(m_book->hospitalCount(), 5);
    }
};

ZAVORA_TEST_MAIN(TestListExport)
#include "tst_listexport.moc"
