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

#include <sys/stat.h>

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
        const QByteArray bytes = file.readAll();
        // A byte order mark, so that a Chinese spreadsheet program does not read it as GBK.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s);
        QCOMPARE(lines.value(0), u"名称,邮编,进货金额,备注"_s);
        QCOMPARE(lines.value(1), u"北京医院,010010,1234.50,'=SUM(A1)"_s);
        QCOMPARE(lines.value(4), u"协和医院,100730,0.50,O'Brien"_s);
    }

    // Texts a spreadsheet would run as formulas are written to CSV as text,
    // numbers stay numbers, and a memo longer than a cell is kept whole in
    // CSV and cut with a mark in the workbook, which says which rows were cut.
    void exportsReadBackCellByCell_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("csv"); // the remark's field in the CSV line
        QTest::newRow("formula") << u"=1+2"_s << u"'=1+2"_s;
        QTest::newRow("plus") << u"+86 10 8888"_s << u"'+86 10 8888"_s;
        QTest::newRow("minus") << u"-5"_s << u"'-5"_s;
        QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
        QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
        QTest::newRow("carriage return") << u"\r=1"_s << u"\"'\r=1\""_s;
        QTest::newRow("comma and quote") << u"甲,\"乙\""_s << u"\"甲,\"\"乙\"\"\""_s;
        QTest::newRow("equals inside") << u"a=b"_s << u"a=b"_s;
        QTest::newRow("long memo") << QString(40000, u'备') << QString(40000, u'备');
    }

    void exportsReadBackCellByCell()
    {
        QFETCH(QString, remark);
        QFETCH(QString, csv);
        QSqlQuery update(m_book->db());
        update.prepare(u"UPDATE Hospitals SET Remark = ?, StockMoney = -12345000 WHERE Code = 'H02'"_s);
        update.addBindValue(remark);
        QVERIFY(update.exec());
        RowSource &h = m_book->hospitals();
        h.requery();
        h.setSort(u"Code"_s); // H02 is the second row
        const QList<Field *> columns = fields(u"Name;StockMoney;Remark"_s);

        const QString csvPath = m_dir.filePath(u"list.csv"_s);
        const ListExport::Outcome csvOutcome = ListExport::write(h, columns, csvPath);
        QVERIFY(csvOutcome);
        QVERIFY(csvOutcome.cutRows.isEmpty());
        QFile file(csvPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s);
        QCOMPARE(lines.value(2), u"朝阳医院,-1234.50,"_s + csv);

        const QString xlsxPath = m_dir.filePath(u"list.xlsx"_s);
        const ListExport::Outcome outcome = ListExport::write(h, columns, xlsxPath);
        QVERIFY(outcome);
        const auto cells = sheetCells(xlsxPath);
        QCOMPARE(cells.value(u"B3"_s).type, QString());
        QCOMPARE(cells.value(u"B3"_s).value.toDouble(), -1234.5);
        QCOMPARE(cells.value(u"C3"_s).type, u"inlineStr"_s);
        QVERIFY(!zipPart(xlsxPath, u"xl/worksheets/sheet1.xml"_s).contains(u"<f>"_s));
        if (remark.size() <= 32767) {
            QVERIFY(outcome.cutRows.isEmpty());
            QVERIFY(ListExport::cutRowsMessage(outcome).isEmpty());
            QCOMPARE(cells.value(u"C3"_s).value, remark.contains(u'\r') ? remark.replace(u'\r', u"_x000D_"_s) : remark);
            return;
        }
        const QString kept = cells.value(u"C3"_s).value;
        QCOMPARE(kept.size(), 32767);
        QVERIFY(kept.endsWith(u"……（已截断）"_s));
        QVERIFY(remark.startsWith(kept.chopped(7)));
        QCOMPARE(outcome.cutRows, QList<qint64>{ 2 });
        QCOMPARE(outcome.cutFields, QStringList{ u"备注"_s });
        QVERIFY(ListExport::cutRowsMessage(outcome).contains(u"第 2 行的“备注”超过了 Excel 单元格"_s));
    }

    // Files written take the modes the user's umask gives, as any program's files do.
    void writtenFilesFollowTheUmask()
    {
        const mode_t saved = ::umask(022);
        for (const QString &name : { u"mode.xlsx"_s, u"mode.csv"_s }) {
            const QString path = m_dir.filePath(name);
            QVERIFY(ListExport::write(m_book->hospitals(), fields(u"Name"_s), path));
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, mode_t(0644));
        }
        ::umask(saved);
    }

    // Only the files these writers make: another extension is refused and nothing is written.
    void otherFileTypesAreRefused()
    {
        for (const QString &name : { u"list.xls"_s, u"list.txt"_s }) {
            const QString path = m_dir.filePath(name);
            try {
                ListExport::write(m_book->hospitals(), fields(u"Name"_s), path);
                QFAIL("written");
            } catch (const ZavoraError &error) {
                QVERIFY(error.message().contains(u"只能导出为 Excel 工作簿（.xlsx）或 CSV 文件（.csv）"_s));
            }
            QVERIFY(!QFile::exists(path));
        }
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
