// The expense summaries and detail reports on a small book with hand-computed
// figures (fixtures/expenses.sql): the periods, each report's lines and
// totals, the unnamed lines that make the totals the book's sums, the outer
// joins and date order of the details, and the main window's report commands
// through the period pickers and the preview.

#include "detailreports.h"
#include "expensefigures.h"
#include "expensefixture.h"
#include "expensereportkinds.h"
#include "expensereports.h"
#include "periodpickers.h"
#include "reportactions.h"
#include "reportexport.h"
#include "reportlayout.h"
#include "reportpreviewform.h"
#include "reportrenderer.h"

#include "book/errors.h"
#include "book/money.h"
#include "book/sqlexec.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "tempprogramfolder.h"
#include "testmain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The rows of the document's data bands (title, column header and summary
// left out), each as its texts joined by "|".
QStringList dataRows(const ReportDocument &document)
{
    QStringList rows;
    for (const LogicalRow &row : document.rows) {
        if (row.band == BandKind::Title || row.band == BandKind::ColumnHeader || row.band == BandKind::Summary)
            continue;
        QStringList cells;
        for (const LogicalCell &cell : row.cells)
            cells << cell.text;
        rows << cells.join(u'|');
    }
    return rows;
}

// A PDF's text as pdftotext gives it, pages parted by form feeds.
QString pdfText(const QString &path)
{
    QProcess text;
    text.start(u"pdftotext"_s, { u"-layout"_s, path, u"-"_s });
    text.waitForFinished(60'000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// A type-grouped summary as "type/item" → its amounts, every line; the "合计"
// line under the key "合计".
QMap<QString, QString> summaryLines(const ReportDocument &document)
{
    QMap<QString, QString> lines;
    QString type;
    for (const QString &row : dataRows(document)) {
        const qsizetype bar = row.indexOf(u'|');
        if (bar < 0)
            type = row;
        else if (row.startsWith(u"合计|"_s))
            lines.insert(u"合计"_s, row.mid(bar + 1));
        else
            lines.insert(type + u'/' + row.left(bar), row.mid(bar + 1));
    }
    return lines;
}

// The lines with an amount, and the totals.
QMap<QString, QString> nonBlankLines(const ReportDocument &document)
{
    QMap<QString, QString> lines = summaryLines(document);
    lines.removeIf([](const auto &line) { return QString(line.value()).remove(u'|').isEmpty(); });
    return lines;
}

using Lines = QMap<QString, QString>;

// The lines of the year report of 2003 with an amount, and the totals, by
// quarter: 2002 and 2004 stay out; the promotion begun on 30 March counts in
// the first quarter in full; what no product or item claims has its own line.
const Lines year2003 {
    { u"活动费用/甲药"_s, u"30.50|2.00||40.00|72.50"_s },
    { u"活动费用/乙药"_s, u"|30.00|||30.00"_s },
    { u"活动费用/（未指定）"_s, u"|||5.00|5.00"_s },
    { u"推广费用/甲药"_s, u"105.00||||105.00"_s },
    { u"推广费用/（未指定）"_s, u"|||15.00|15.00"_s },
    { u"交通费用/市内交通费"_s, u"12.00||||12.00"_s },
    { u"通讯费用/电话费"_s, u"||8.00||8.00"_s },
    { u"（未指定）/（未指定）"_s, u"||3.00||3.00"_s },
    { u"合计"_s, u"147.50|32.00|11.00|60.00|250.50"_s },
};

// The rows from `first` up to and including the next row beginning with `last`.
QStringList segment(const QStringList &rows, const QString &first, const QString &last)
{
    const qsizetype begin = rows.indexOf(first);
    if (begin < 0)
        return {};
    for (qsizetype i = begin; i < rows.size(); ++i)
        if (rows[i].startsWith(last))
            return rows.mid(begin, i - begin + 1);
    return {};
}

} // namespace

class TestExpenseReports : public QObject
{
    Q_OBJECT

private:
    std::optional<TempProgramFolder> m_folder;
    std::optional<TZavoraGuarder> m_guarder;
    std::optional<TZavoraData> m_data;

    QSqlDatabase book() const { return m_data->connection(); }

    ReportDocument prepared(const QString &name, const ReportPeriodChoice &period)
    {
        const ExpenseReportKind *kind = findExpenseReportKind(name);
        return makeExpenseReport(*kind, book(), u"管理员"_s, period)->prepare(QDate(2026, 1, 5));
    }
    ReportDocument prepared(const QString &name, int year, int number = 0)
    {
        return prepared(name, { year, number, {}, {} });
    }
    ReportDocument prepared(const QString &name, const QDate &begin, const QDate &end)
    {
        return prepared(name, { 0, 0, begin, end });
    }

private slots:
    void initTestCase()
    {
        m_folder.emplace();
        const QString path = m_folder->makeBook(u"费用"_s);
        const QString error = fillExpenseBook(path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_guarder.emplace();
        m_guarder->setLoginWindow([](const Guid &department) {
            return std::optional(
                TZavoraGuarder::LoginChoice { department, TZavoraGuarder::AdministratorID, u"管理员"_s, {} });
        });
        m_data.emplace(*m_guarder);
        m_data->ConnectBook(path);
    }

    void cleanupTestCase()
    {
        m_data.reset();
        m_guarder.reset();
        m_folder.reset();
    }

    void periods_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("number");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::newRow("quarter 4") << u"quarter-personal"_s << 2003 << 4 << QDate(2003, 10, 1) << QDate(2003, 12, 31);
        QTest::newRow("quarter 1") << u"quarter-personal"_s << 2004 << 1 << QDate(2004, 1, 1) << QDate(2004, 3, 31);
        QTest::newRow("February 2024") << u"month-personal"_s << 2024 << 2 << QDate(2024, 2, 1)
                                       << QDate(2024, 2, 29);
        QTest::newRow("February 2023") << u"month-personal"_s << 2023 << 2 << QDate(2023, 2, 1)
                                       << QDate(2023, 2, 28);
        QTest::newRow("December") << u"month-personal"_s << 2003 << 12 << QDate(2003, 12, 1) << QDate(2003, 12, 31);
    }
    void periods()
    {
        QFETCH(QString, report);
        QFETCH(int, year);
        QFETCH(int, number);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        const std::unique_ptr<TCustomSaleReport> made
            = makeExpenseReport(*findExpenseReportKind(report), book(), u"管理员"_s, { year, number, {}, {} });
        const auto *personal = dynamic_cast<TPersonalCollectReport *>(made.get());
        QVERIFY(personal);
        QCOMPARE(personal->PeriodBegin, begin);
        QCOMPARE(personal->PeriodEnd, end);
        // The same days as the summaries of that month or quarter take.
        const ExpensePeriod summary = report == u"month-personal"_s ? ExpensePeriod::month(year, number)
                                                                    : ExpensePeriod::quarter(year, number);
        QCOMPARE(summary.begin, begin);
        QCOMPARE(summary.end, end);
    }

    void yearReport()
    {
        const ReportDocument document = prepared(u"year"_s, 2003);
        QCOMPARE(document.title, u"2003年费用汇总表"_s);
        const Lines &expected = year2003;
        QCOMPARE(nonBlankLines(document), expected);

        // Every product and item is listed, blank without expenses.
        const QMap<QString, QString> lines = summaryLines(document);
        QCOMPARE(lines.value(u"活动费用/丙药"_s, u"missing"_s), u"||||"_s);
        QCOMPARE(lines.value(u"推广费用/乙药"_s, u"missing"_s), u"||||"_s);
        QCOMPARE(lines.value(u"办公费用/房租"_s, u"missing"_s), u"||||"_s);
        const QStringList rows = dataRows(document);
        QCOMPARE(rows.first(), u"活动费用"_s);
        QVERIFY(rows.indexOf(u"推广费用"_s) > rows.indexOf(u"活动费用"_s));
        QVERIFY(rows.indexOf(u"交通费用"_s) > rows.indexOf(u"推广费用"_s));

        // The totals are the book's own sums of the year.
        const QVariant sum = selectValue(
            book(),
            u"SELECT (SELECT SUM(Expense) FROM Visits WHERE Date BETWEEN '2003-01-01' AND '2003-12-31') "
            "+ (SELECT SUM(PE.Expense) FROM PloyEmployees PE JOIN Ploies P ON P.PloyID = PE.PloyID "
            "   WHERE P.BeginDate BETWEEN '2003-01-01' AND '2003-12-31') "
            "+ (SELECT SUM(Expense) FROM DailyExpenses WHERE Date BETWEEN '2003-01-01' AND '2003-12-31')"_s);
        QCOMPARE(expected.value(u"合计"_s).section(u'|', -1),
                 Money::fromScaled(sum.toLongLong()).toCurrencyString());
    }

    void quarterAndMonthReports_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("quarter 1 2003") << u"quarter"_s << 2003 << 1 << u"2003年1季度费用汇总表"_s
                                        << QStringList { u"活动费用/甲药=10.50||20.00|30.50"_s,
                                                         u"推广费用/甲药=||105.00|105.00"_s,
                                                         u"交通费用/市内交通费=|12.00||12.00"_s,
                                                         u"合计=10.50|12.00|125.00|147.50"_s };
        // 29 February is the month's last day; 1 March is not in it.
        QTest::newRow("February 2024") << u"month"_s << 2024 << 2 << u"2024年2月费用汇总表"_s
                                       << QStringList { u"活动费用/乙药=7.25"_s, u"合计=7.25"_s };
        // A month without expenses: every amount blank, "合计" too.
        QTest::newRow("February 2023") << u"month"_s << 2023 << 2 << u"2023年2月费用汇总表"_s << QStringList();
    }
    void quarterAndMonthReports()
    {
        QFETCH(QString, report);
        QFETCH(int, year);
        QFETCH(int, number);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        const ReportDocument document = prepared(report, year, number);
        QCOMPARE(document.title, title);
        QStringList found;
        const QMap<QString, QString> nonBlank = nonBlankLines(document);
        for (auto it = nonBlank.cbegin(); it != nonBlank.cend(); ++it)
            found << it.key() + u'=' + it.value();
        lines.sort();
        found.sort();
        QCOMPARE(found, lines);
        QVERIFY(summaryLines(document).contains(u"合计"_s));
    }

    void personalReports()
    {
        // Quarter 4 of 2003: 1 October to 31 December.
        const ReportDocument quarter = prepared(u"quarter-personal"_s, 2003, 4);
        QCOMPARE(quarter.title, u"2003年4季度个人费用表"_s);
        QVERIFY(!quarter.pages.first().findItem(u"qrlDateRange"_s));
        const QStringList rows = dataRows(quarter);
        const QStringList first = segment(rows, u"张三"_s, u"合计:"_s);
        QVERIFY(first.contains(u"（未指定）|5.00"_s));
        QVERIFY(first.contains(u"（未指定）|15.00"_s));
        QVERIFY(first.contains(u"丙药|"_s));
        QCOMPARE(first.last(), u"合计:|20.00"_s);
        // The second employee's sum starts again from nothing.
        const QStringList second = segment(rows, u"李四"_s, u"合计:"_s);
        QVERIFY(second.contains(u"甲药|40.00"_s));
        QCOMPARE(second.last(), u"合计:|40.00"_s);

        // A date range shows itself under the title; the visit without an
        // employee is nobody's.
        const QDate begin(2003, 1, 1);
        const QDate end(2003, 12, 31);
        const ReportDocument range = prepared(u"personal"_s, begin, end);
        QCOMPARE(range.title, u"个人费用汇总"_s);
        // Dates as the program shows them everywhere, whatever the system's locale.
        QCOMPARE(range.pages.first().findItem(u"qrlDateRange"_s)->text(), u"（2003-01-01 ～ 2003-12-31）"_s);
        const QStringList all = dataRows(range);
        QCOMPARE(segment(all, u"张三"_s, u"合计:"_s).last(), u"合计:|135.50"_s);
        QCOMPARE(segment(all, u"李四"_s, u"合计:"_s).last(), u"合计:|108.00"_s);
    }

    void ployDetail()
    {
        const ReportDocument document = prepared(u"ploy-detail"_s, QDate(2003, 1, 1), QDate(2003, 12, 31));
        QCOMPARE(document.title, u"推广费用明细表"_s);
        // By first day: the promotion begun in December 2002 stays out, the one
        // ending in April is in; a participant or product that is missing
        // prints blank and counts; a promotion without participants shows its
        // headings and an empty sum.
        const QStringList expected {
            u"春季推广||甲药||2003-03-30|2003-04-10||"_s,
            u"雇员|角色|开支"_s,
            u"张三|负责人|60.00"_s,
            u"李四|参加者|40.00"_s,
            u"|参加者|5.00"_s,
            u"|合计：|105.00"_s,
            u"无人推广||乙药||2003-05-01|2003-05-02||"_s,
            u"雇员|角色|开支"_s,
            u"|合计：|"_s,
            u"无产品推广||||2003-11-11|2003-11-11||"_s,
            u"雇员|角色|开支"_s,
            u"张三|主讲|15.00"_s,
            u"|合计：|15.00"_s,
            u"|总计：|120.00"_s,
        };
        QCOMPARE(dataRows(document), expected);

        // The workbook has the sums under 开支 (column C) as numbers, as the participants' amounts.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"推广.xlsx"_s);
        ReportExport::writeXlsx(document, path);
        QProcess unzip;
        unzip.start(u"unzip"_s, { u"-p"_s, path, u"xl/worksheets/sheet1.xml"_s });
        QVERIFY(unzip.waitForFinished(30'000));
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        QStringList sums;
        static const QRegularExpression sumCell(
            uR"re(<c r="B([0-9]+)"[^>]*><is><t>([^<]*)</t></is></c><c r="C\1"[^>]*><v>([0-9.]+)</v></c>)re"_s);
        for (auto it = sumCell.globalMatch(sheet); it.hasNext();) {
            const auto match = it.next();
            sums << match.captured(2) + match.captured(3);
        }
        // (Each row's 角色 and its 开支: the participants, then the sums under them.)
        QCOMPARE(sums, (QStringList { u"负责人60"_s, u"参加者40"_s, u"参加者5"_s, u"合计：105"_s, u"主讲15"_s,
                                      u"合计：15"_s, u"总计：120"_s }));
    }

    void visitDetail()
    {
        const ReportDocument year = prepared(u"visit-detail"_s, QDate(2003, 1, 1), QDate(2003, 12, 31));
        QCOMPARE(year.title, u"活动费用明细"_s);
        QCOMPARE(year.pages.first().findItem(u"qrlPageNumber"_s)->text(), u"页 1"_s);
        QVERIFY(year.pageWidth > year.pageHeight);
        // In date order; the visit without an employee and the one without a
        // product print with the cell blank.
        const QStringList expected {
            u"张三|2003-01-01|甲药|第一人民医院|||10.50|||首次拜访"_s,
            u"李四|2003-03-31|甲药||||20.00|||"_s,
            u"张三|2003-04-15|乙药||||30.00|||"_s,
            u"|2003-06-01|甲药||||2.00|||无雇员"_s,
            u"李四|2003-10-01|甲药||||40.00|||"_s,
            u"张三|2003-12-31|||||5.00|||无产品"_s,
        };
        QCOMPARE(dataRows(year), expected);
        const ReportDocument january = prepared(u"visit-detail"_s, QDate(2003, 1, 1), QDate(2003, 1, 31));
        QCOMPARE(dataRows(january), expected.mid(0, 1));
    }

    // Amounts print in cents, and every total is the sum of the amounts
    // printed above it: three visits of 0.3333 print 0.33 each and 0.99 in all
    // (the book's 0.9999 would print 1.00 under three 0.33); so do a
    // promotion's shares.
    void totalsAddUpAsPrinted()
    {
        QSqlQuery insert(book());
        QVERIFY(insert.exec(u"INSERT INTO Visits (VisitID, EmployeeID, ProductID, Date, Expense) VALUES "
                            "('{A0000000-0000-0000-0000-0000000010A1}', '{E0000000-0000-0000-0000-000000000001}', 1, '2010-02-01', 3333), "
                            "('{A0000000-0000-0000-0000-0000000010A2}', '{E0000000-0000-0000-0000-000000000001}', 2, '2010-02-01', 3333), "
                            "('{A0000000-0000-0000-0000-0000000010A3}', '{E0000000-0000-0000-0000-000000000001}', 3, '2010-02-01', 3333)"_s));
        const Lines year {
            { u"活动费用/甲药"_s, u"0.33||||0.33"_s },
            { u"活动费用/乙药"_s, u"0.33||||0.33"_s },
            { u"活动费用/丙药"_s, u"0.33||||0.33"_s },
            { u"合计"_s, u"0.99||||0.99"_s },
        };
        QCOMPARE(nonBlankLines(prepared(u"year"_s, 2010)), year);
        const QStringList personal = dataRows(prepared(u"personal"_s, QDate(2010, 1, 1), QDate(2010, 12, 31)));
        QCOMPARE(segment(personal, u"张三"_s, u"合计:"_s).last(), u"合计:|0.99"_s);
        // A promotion's two shares of 0.3333: 0.33 each, 0.66 in all (not 0.67).
        QVERIFY(insert.exec(u"INSERT INTO Ploies (PloyID, Description, ProductID, BeginDate, EndDate) VALUES "
                            "('{C0000000-0000-0000-0000-0000000010C1}', '分摊', 1, '2011-03-01', '2011-03-02')"_s));
        QVERIFY(insert.exec(u"INSERT INTO PloyEmployees (PloyID, EmployeeID, PloyRoleID, Expense) VALUES "
                            "('{C0000000-0000-0000-0000-0000000010C1}', '{E0000000-0000-0000-0000-000000000001}', 1, 3333), "
                            "('{C0000000-0000-0000-0000-0000000010C1}', '{E0000000-0000-0000-0000-000000000002}', 1, 3333)"_s));
        const ReportDocument ploy = prepared(u"ploy-detail"_s, QDate(2011, 1, 1), QDate(2011, 12, 31));
        QStringList totals;
        for (const LogicalRow &row : ploy.rows)
            if (row.band != BandKind::Detail)
                for (const LogicalCell &cell : row.cells)
                    if (cell.text.startsWith(u"0."_s))
                        totals << cell.text;
        QCOMPARE(totals, (QStringList{u"0.66"_s, u"0.66"_s})); // 合计, 总计
        QVERIFY(insert.exec(u"DELETE FROM PloyEmployees WHERE PloyID = '{C0000000-0000-0000-0000-0000000010C1}'"_s));
        QVERIFY(insert.exec(u"DELETE FROM Ploies WHERE PloyID = '{C0000000-0000-0000-0000-0000000010C1}'"_s));
        QVERIFY(insert.exec(u"DELETE FROM Visits WHERE Date = '2010-02-01'"_s));
    }

    // A login sees the expenses of its own units only: visits and daily
    // expenses by their employee's unit, promotions by their own, and what has
    // no employee or unit by every login. A second office beside the head
    // office (not under it) has an employee, a visit, a daily expense and a
    // promotion of its own, in which a head-office employee takes part too.
    void departmentScope_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<Lines>("year");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("employeeTotal");
        QTest::addColumn<QString>("absentEmployee");
        QTest::addColumn<QStringList>("visits");
        QTest::addColumn<QStringList>("ploies");
        // The head office sees the book's figures as the other tests have them.
        QTest::newRow("head office") << u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s
                                     << year2003
                                     << u"张三"_s << u"合计:|135.50"_s << u"王五"_s
                                     << QStringList { u"张三"_s, u"李四"_s, u"张三"_s, u""_s, u"李四"_s, u"张三"_s }
                                     << QStringList { u"春季推广"_s, u"无人推广"_s, u"无产品推广"_s };
        // The office: its own records, the visit without an employee and the
        // promotions without a unit; the head office's participant in its
        // promotion counts in its summary, but is no employee of its own.
        QTest::newRow("second office") << u"{5D000000-0000-0000-0000-000000000001}"_s
                                       << Lines {
                                              { u"活动费用/甲药"_s, u"7.00|2.00|||9.00"_s },
                                              { u"推广费用/甲药"_s, u"105.00||||105.00"_s },
                                              { u"推广费用/乙药"_s, u"||12.00||12.00"_s },
                                              { u"推广费用/（未指定）"_s, u"|||15.00|15.00"_s },
                                              { u"交通费用/市内交通费"_s, u"9.00||||9.00"_s },
                                              { u"合计"_s, u"121.00|2.00|12.00|15.00|150.00"_s },
                                          }
                                       << u"王五"_s << u"合计:|27.00"_s << u"张三"_s
                                       << QStringList { u"王五"_s, u""_s }
                                       << QStringList { u"春季推广"_s, u"无人推广"_s, u"分公司推广"_s,
                                                        u"无产品推广"_s };
    }
    void departmentScope()
    {
        QFETCH(QString, department);
        QFETCH(Lines, year);
        QFETCH(QString, employee);
        QFETCH(QString, employeeTotal);
        QFETCH(QString, absentEmployee);
        QFETCH(QStringList, visits);
        QFETCH(QStringList, ploies);

        const QString path = m_folder->makeBook(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(fillExpenseBook(path).isEmpty());
        const QString error = runBookSql(path, R"(
            INSERT INTO Departments (DepartmentID, Name, Type, OfficeID)
              VALUES ('{5D000000-0000-0000-0000-000000000001}', '分公司', 'O', NULL);
            INSERT INTO Employees (EmployeeID, Code, Name, DepartmentID)
              VALUES ('{E0000000-0000-0000-0000-000000000003}', '003', '王五', '{5D000000-0000-0000-0000-000000000001}');
            INSERT INTO Visits (VisitID, EmployeeID, ProductID, Date, Expense)
              VALUES ('{A0000000-0000-0000-0000-00000000000B}', '{E0000000-0000-0000-0000-000000000003}', 1, '2003-02-01', 70000);
            INSERT INTO DailyExpenses (DailyExpenseID, EmployeeID, ExpenseTypeID, Date, Expense)
              VALUES ('{D0000000-0000-0000-0000-000000000004}', '{E0000000-0000-0000-0000-000000000003}',
                      (SELECT ExpenseID FROM SExpenses WHERE Description = '市内交通费'), '2003-02-11', 90000);
            INSERT INTO Ploies (PloyID, Description, ProductID, DepartmentID, BeginDate, EndDate)
              VALUES ('{C0000000-0000-0000-0000-000000000005}', '分公司推广', 2, '{5D000000-0000-0000-0000-000000000001}',
                      '2003-07-01', '2003-07-02');
            INSERT INTO PloyEmployees (PloyID, EmployeeID, PloyRoleID, Expense) VALUES
              ('{C0000000-0000-0000-0000-000000000005}', '{E0000000-0000-0000-0000-000000000003}', 1, 110000),
              ('{C0000000-0000-0000-0000-000000000005}', '{E0000000-0000-0000-0000-000000000001}', 2, 10000);
        )");
        QVERIFY2(error.isEmpty(), qPrintable(error));

        TZavoraGuarder guarder;
        guarder.setLoginWindow([&](const Guid &) {
            return std::optional(TZavoraGuarder::LoginChoice { *Guid::fromString(department),
                                                               TZavoraGuarder::AdministratorID, u"管理员"_s, {} });
        });
        TZavoraData data(guarder);
        data.ConnectBook(path);
        auto prepare = [&](const QString &name, const ReportPeriodChoice &period) {
            return makeExpenseReport(*findExpenseReportKind(name), data.connection(), u"管理员"_s, period)
                ->prepare(QDate(2026, 1, 5));
        };

        QCOMPARE(nonBlankLines(prepare(u"year"_s, { 2003, 0, {}, {} })), year);

        const QStringList personal
            = dataRows(prepare(u"personal"_s, { 0, 0, QDate(2003, 1, 1), QDate(2003, 12, 31) }));
        QCOMPARE(segment(personal, employee, u"合计:"_s).value(0, u"missing"_s), employee);
        QCOMPARE(segment(personal, employee, u"合计:"_s).last(), employeeTotal);
        QVERIFY(!personal.contains(absentEmployee));

        QStringList visitEmployees;
        for (const QString &row : dataRows(prepare(u"visit-detail"_s, { 0, 0, QDate(2003, 1, 1), QDate(2003, 12, 31) })))
            visitEmployees << row.section(u'|', 0, 0);
        QCOMPARE(visitEmployees, visits);

        QStringList ployNames;
        for (const QString &row : dataRows(prepare(u"ploy-detail"_s, { 0, 0, QDate(2003, 1, 1), QDate(2003, 12, 31) })))
            if (row.count(u'|') == 7)
                ployNames << row.section(u'|', 0, 0);
        QCOMPARE(ployNames, ploies);
    }

    void companyAndPreparer()
    {
        const ReportDocument document = prepared(u"month"_s, 2024, 2);
        QCOMPARE(document.pages.first().findItem(u"qrlCorporation"_s)->text(), u"华东医药有限公司"_s);
        QCOMPARE(document.pages.last().findItem(u"qrlLister"_s)->text(), u"制表人：管理员"_s);
    }

    // The report commands: the period picker, then the preview of the report
    // made for that period.
    void reportCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        const QDate begin(2003, 1, 1);
        QTest::newRow("year") << u"actnReportsYearCollect"_s << u"year"_s << 2003 << 0 << u"2003年费用汇总表"_s;
        QTest::newRow("quarter") << u"actnReportsQuarterCollect"_s << u"quarter"_s << 2003 << 4
                                 << u"2003年4季度费用汇总表"_s;
        QTest::newRow("month") << u"actnReportsMonthCollect"_s << u"month"_s << 2024 << 2 << u"2024年2月费用汇总表"_s;
        QTest::newRow("personal") << u"actnReportsPersonalCollect"_s << u"personal"_s << 0 << 0
                                  << u"个人费用汇总"_s;
        QTest::newRow("month personal") << u"actnReportsMonthPersonalCollect"_s << u"month-personal"_s << 2024 << 2
                                        << u"2024年2月个人费用表"_s;
        QTest::newRow("quarter personal") << u"actnReportsQuarterPersonalCollect"_s << u"quarter-personal"_s << 2003
                                          << 4 << u"2003年4季度个人费用表"_s;
        QTest::newRow("visit detail") << u"actnReportsVisitDetail"_s << u"visit-detail"_s << 0 << 0
                                      << u"活动费用明细"_s;
        QTest::newRow("ploy detail") << u"actnReportsPloyDetail"_s << u"ploy-detail"_s << 0 << 0
                                     << u"推广费用明细表"_s;
    }
    void reportCommands()
    {
        QFETCH(QString, action);
        QFETCH(QString, report);
        QFETCH(int, year);
        QFETCH(int, number);
        QFETCH(QString, title);
        const ExpenseReportKind *kind = findExpenseReportKind(report);
        QCOMPARE(kind->actionName, action);
        const QDate begin(2003, 3, 1);
        const QDate end(2003, 11, 30);
        ScriptedPrompter prompts;
        if (kind->period == ReportPeriodKind::DateRange) {
            prompts.expectDialog<TDateRangePickForm>([&](TDateRangePickForm *form) {
                // Both ends start as today.
                QCOMPARE(form->dtpStartDate->date(), QDate::currentDate());
                QCOMPARE(form->dtpEndDate->date(), QDate::currentDate());
                form->dtpStartDate->setDate(begin);
                form->dtpEndDate->setDate(end);
                form->OKBtn->click();
            });
        } else {
            prompts.expectDialog<TMonthPickForm>([&](TMonthPickForm *form) {
                form->seYear->setValue(year);
                if (number > 0)
                    form->cbMonths->setCurrentIndex(number - 1);
                form->OKBtn->click();
            });
        }
        std::optional<ReportDocument> shown;
        prompts.expectDialog<TReportPreviewForm>([&](TReportPreviewForm *form) {
            shown = form->document();
            form->close();
        });
        const EntityActions actions = reportActions();
        const auto entry = std::find_if(actions.cbegin(), actions.cend(),
                                        [&](const EntityAction &a) { return a.actionName == action; });
        QVERIFY(entry != actions.cend());
        entry->run(nullptr, *m_data);
        QVERIFY(prompts.isDone());
        QVERIFY(shown);
        QCOMPARE(shown->title, title);
        const ReportDocument made = kind->period == ReportPeriodKind::DateRange ? prepared(report, begin, end)
                                                                                : prepared(report, year, number);
        QCOMPARE(dataRows(*shown), dataRows(made));
        QVERIFY(!dataRows(made).isEmpty());
    }

    // The preview's layout, page by page, prints what the layout at once does:
    // the report's rows stay until its last page is laid out.
    void laidOutPageByPage_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("personal") << u"personal"_s;
        QTest::newRow("visit-detail") << u"visit-detail"_s;
        QTest::newRow("ploy-detail") << u"ploy-detail"_s;
    }

    void laidOutPageByPage()
    {
        QFETCH(QString, report);
        const ReportDocument whole = prepared(report, QDate(2003, 1, 1), QDate(2003, 12, 31));
        const std::unique_ptr<TCustomSaleReport> made = makeExpenseReport(
            *findExpenseReportKind(report), book(), u"管理员"_s, { 0, 0, QDate(2003, 1, 1), QDate(2003, 12, 31) });
        const std::unique_ptr<ReportLayoutJob> job = made->startLayout(QDate(2026, 1, 5));
        for (int page = 1; !job->isFinished(); ++page)
            job->layOutPages(page);
        QCOMPARE(job->document().pageCount(), whole.pageCount());
        QCOMPARE(dataRows(job->document()), dataRows(whole));
        QVERIFY(!dataRows(whole).isEmpty());
    }

    // A PDF written as the layout goes (a page held at a time, the rows behind
    // the layout dropped) has the pages, texts and totals of the whole report.
    void streamedPdfEqualsTheWholeReport_data() { laidOutPageByPage_data(); }
    void streamedPdfEqualsTheWholeReport()
    {
        QFETCH(QString, report);
        QTemporaryDir dir;
        // Forty copies of the year's visits and participants make a report of several pages;
        // rolled back at the end, so the other cases see the fixture as it is.
        execSql(book(), u"SAVEPOINT streamed"_s);
        struct RollBack
        {
            QSqlDatabase book;
            ~RollBack()
            {
                execSql(book, u"ROLLBACK TO streamed"_s);
                execSql(book, u"RELEASE streamed"_s);
            }
        } rollBack { book() };
        const QString copies = u"(WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 40) "
                               "SELECT n FROM c) AS Copy"_s;
        execSql(book(), u"INSERT INTO Visits (VisitID, EmployeeID, HospitalID, ProductID, Date, Expense, Remark) "
                        "SELECT printf('{A1%06d-0000-0000-0000-%s', Copy.n, substr(VisitID, 26)), EmployeeID, "
                        "HospitalID, ProductID, Date, Expense, Remark FROM Visits, "_s
                    + copies + u" WHERE Date BETWEEN '2003-01-01' AND '2003-12-31'"_s);
        execSql(book(), u"INSERT INTO PloyEmployees (PloyID, EmployeeID, PloyRoleID, Expense) "
                        "SELECT PloyID, EmployeeID, PloyRoleID, Expense FROM PloyEmployees, "_s
                    + copies);
        const ReportDocument whole = prepared(report, QDate(2003, 1, 1), QDate(2003, 12, 31));
        QVERIFY(whole.pageCount() > 1);
        ReportRenderer::writePdf(whole, dir.filePath(u"whole.pdf"_s));
        const std::unique_ptr<TCustomSaleReport> made = makeExpenseReport(
            *findExpenseReportKind(report), book(), u"管理员"_s, { 0, 0, QDate(2003, 1, 1), QDate(2003, 12, 31) });
        const std::unique_ptr<ReportLayoutJob> job = made->startLayout(QDate(2026, 1, 5));
        job->setKeepRows(false);
        int heldPages = 0;
        const ReportRenderer::PageFeed pages = ReportRenderer::pagesOf(*job);
        QVERIFY(ReportRenderer::writePdf(job->document(), [&](DisplayPage &page) {
            heldPages = std::max(heldPages, int(job->document().pages.size()));
            return pages(page);
        }, dir.filePath(u"streamed.pdf"_s)));
        QCOMPARE(job->completePages(), whole.pageCount());
        QVERIFY(heldPages <= 1);
        QVERIFY(job->document().rows.isEmpty());
        const QString streamed = pdfText(dir.filePath(u"streamed.pdf"_s));
        QCOMPARE(streamed, pdfText(dir.filePath(u"whole.pdf"_s)));
        QCOMPARE(streamed.count(u'\f'), whole.pageCount());
        // The last page carries the totals of all.
        if (report == u"ploy-detail"_s)
            QVERIFY(streamed.section(u'\f', -2).contains(u"总计："_s));
    }

    void cancelledOrReversedPeriod()
    {
        const EntityActions actions = reportActions();
        QCOMPARE(actions.size(), 8);
        const EntityAction &year = actions.first();
        {
            // A cancelled picker makes no report (no preview is expected).
            ScriptedPrompter prompts;
            prompts.expectDialog<TMonthPickForm>([](TMonthPickForm *form) { form->CancelBtn->click(); });
            year.run(nullptr, *m_data);
            QVERIFY(prompts.isDone());
        }
        const auto detail = std::find_if(actions.cbegin(), actions.cend(), [](const EntityAction &a) {
            return a.actionName == u"actnReportsVisitDetail"_s;
        });
        // A reversed range keeps the picker open with its message; cancelled, no report.
        ScriptedPrompter prompts;
        prompts.expectDialog<TDateRangePickForm>([&prompts](TDateRangePickForm *form) {
            form->dtpStartDate->setDate(QDate(2003, 5, 2));
            form->dtpEndDate->setDate(QDate(2003, 5, 1));
            prompts.expectError(u"开始日期晚于结束日期。请重新选择日期范围。"_s);
            form->OKBtn->click();
            QVERIFY(form->isVisible());
            form->CancelBtn->click();
        });
        detail->run(nullptr, *m_data);
        QVERIFY(prompts.isDone());
    }
};

ZAVORA_TEST_MAIN(TestExpenseReports)
#include "tst_expensereports.moc"
