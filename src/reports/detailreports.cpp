#include "detailreports.h"

#include "expensereports.h"
#include "tablereportsource.h"

#include "book/datetext.h"
#include "book/money.h"
#include "book/sqlexec.h"

#include <QHash>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

ReportFont boldFont()
{
    ReportFont font;
    font.bold = true;
    return font;
}

// One column of a detail report: its heading, field, left edge and width in
// millimetres. Amounts stand at the right; dates and amounts keep one line,
// other texts break into lines and the row grows to show them.
struct Column
{
    enum Kind { Text, Date, Amount };
    QString title;
    QString field;
    double x;
    double width;
    Kind kind = Text;
};

void addColumns(TCustomSaleReport &report, const QList<Column> &columns, int rowHeight)
{
    ReportDefinition &d = report.definition();
    ReportBand header(BandKind::ColumnHeader, mm(7));
    header.frame = ReportBand::Top | ReportBand::Bottom;
    // Amounts keep clear of the column after them.
    auto width = [](const Column &c) { return mm(c.width - (c.kind == Column::Amount ? 2.5 : 1)); };
    for (const Column &c : columns)
        header.add(ReportItem::label(c.title, mm(c.x + 0.5), 0, width(c), mm(7), boldFont(),
                                     c.kind == Column::Amount ? Right : Left));
    d.columnHeader = std::move(header);
    d.master.detail = ReportBand(BandKind::Detail, rowHeight);
    // Every text of a row stands on the row's first line, also when one grows.
    const int top = mm(0.75);
    for (const Column &c : columns) {
        ReportItem &item = d.master.detail.add(
            ReportItem::data(c.field, mm(c.x + 0.5), top, width(c), rowHeight - top, ReportFont(),
                             (c.kind == Column::Amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop));
        item.canGrow = c.kind == Column::Text;
    }
}

// Cells of a result row: dates as dates, money from the book's ten-thousandths.
QVariant dateCell(const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    const QDate date = DateText::toDate(value.toString());
    return date.isValid() ? QVariant(date) : value;
}

QVariant moneyCell(const QVariant &value)
{
    return value.isNull() ? QVariant() : QVariant::fromValue(Money::fromScaled(value.toLongLong()));
}

QVariant textCell(const QVariant &value)
{
    return value.isNull() ? QVariant() : value;
}

// The range's bounds as the statements take them: from the first day, before the day after the last.
QVariantList rangeValues(const QDate &begin, const QDate &end, int times)
{
    QVariantList values;
    for (int i = 0; i < times; ++i)
        values << DateText::fromDate(begin) << DateText::fromDate(end.addDays(1));
    return values;
}

} // namespace

// ---- TVisitDetailReport

TVisitDetailReport::TVisitDetailReport(const QSqlDatabase &book, const QString &userName)
    : TCustomSaleReport(book, userName)
    , m_book(book)
{
    setTitle(u"活动费用明细"_s);
    setOrientation(QPageLayout::Landscape);
    setPageNumberPrefix(u"页 "_s);
    addDateRangeLabel(definition());
    const QList<Column> columns {
        { u"雇员"_s, u"Employee"_s, 0, 22 },
        { u"日期"_s, u"Date"_s, 22, 21, Column::Date },
        { u"产品"_s, u"Product"_s, 43, 30 },
        { u"医院"_s, u"Hospital"_s, 73, 42 },
        { u"科室"_s, u"HspDepartment"_s, 115, 22 },
        { u"目标人"_s, u"Linkman"_s, 137, 20 },
        { u"金额"_s, u"Expense"_s, 157, 22, Column::Amount },
        { u"效果"_s, u"EffectEvaluate"_s, 179, 18 },
        { u"凭证形式"_s, u"Voucher"_s, 197, 19 },
        { u"备注"_s, u"Remark"_s, 216, 61 },
    };
    QStringList fields;
    for (const Column &c : columns)
        fields << c.field;
    m_visits = std::make_shared<TableReportSource>(fields);
    addColumns(*this, columns, mm(5.5));
    definition().master.name = u"visits"_s;
    definition().master.source = m_visits;
}

TVisitDetailReport::~TVisitDetailReport() = default;

void TVisitDetailReport::BeforePrint()
{
    TCustomSaleReport::BeforePrint();
    if (ReportItem *label = definition().findItem(u"qrlDateRange"_s))
        label->text = dateRangeText(PeriodBegin, PeriodEnd);
    m_visits->clear();
    // Outer joins throughout: a visit whose employee or any other named record
    // is missing still prints, with that cell blank.
    QSqlQuery query = execSql(
        m_book,
        u"SELECT E.Name, V.Date, P.Name, H.Name, HD.Description, L.Name, V.Expense, EE.Description, "
        "Vc.Description, V.Remark "
        "FROM VisitsView AS V "
        "LEFT JOIN Employees AS E ON V.EmployeeID = E.EmployeeID "
        "LEFT JOIN Hospitals AS H ON V.HospitalID = H.HospitalID "
        "LEFT JOIN SHspDepartments AS HD ON V.HspDepartmentID = HD.DepartmentID "
        "LEFT JOIN Linkmans AS L ON V.LinkmanID = L.LinkmanID "
        "LEFT JOIN Products AS P ON V.ProductID = P.ProductID "
        "LEFT JOIN SEffectEvaluates AS EE ON V.EffectEvaluateID = EE.EffectEvaluateID "
        "LEFT JOIN SVouchers AS Vc ON V.VoucherID = Vc.VoucherID "
        "WHERE V.Date >= ? AND V.Date < ? "
        "ORDER BY V.Date, E.Name, V.VisitID"_s,
        rangeValues(PeriodBegin, PeriodEnd, 1));
    while (query.next())
        m_visits->append({ textCell(query.value(0)), dateCell(query.value(1)), textCell(query.value(2)),
                           textCell(query.value(3)), textCell(query.value(4)), textCell(query.value(5)),
                           moneyCell(query.value(6)), textCell(query.value(7)), textCell(query.value(8)),
                           textCell(query.value(9)) });
}

void TVisitDetailReport::AfterPrint()
{
    m_visits->clear();
    TCustomSaleReport::AfterPrint();
}

// ---- TPloyDetailReport

TPloyDetailReport::TPloyDetailReport(const QSqlDatabase &book, const QString &userName)
    : TCustomSaleReport(book, userName)
    , m_book(book)
{
    setTitle(u"推广费用明细表"_s);
    addDateRangeLabel(definition());
    const QList<Column> columns {
        { u"推广名称"_s, u"Description"_s, 0, 40 },
        { u"地区"_s, u"Area"_s, 40, 14 },
        { u"产品"_s, u"Product"_s, 54, 28 },
        { u"形式"_s, u"PloyType"_s, 82, 18 },
        { u"开始日期"_s, u"BeginDate"_s, 100, 20, Column::Date },
        { u"结束日期"_s, u"EndDate"_s, 120, 20, Column::Date },
        { u"主持"_s, u"Department"_s, 140, 22 },
        { u"备注"_s, u"Remark"_s, 162, 28 },
    };
    QStringList fields;
    for (const Column &c : columns)
        fields << c.field;
    m_ploies = std::make_shared<TableReportSource>(fields << u"FirstRow"_s << u"EndRow"_s);
    m_employees = std::make_shared<TableReportSource>(QStringList { u"Employee"_s, u"PloyRole"_s, u"Expense"_s });
    addColumns(*this, columns, mm(6));

    ReportDefinition &d = definition();
    d.master.name = u"ploies"_s;
    d.master.source = m_ploies;

    const int employeeX = mm(10);
    const int roleX = mm(50);
    const int expenseX = mm(85);
    const int expenseWidth = mm(30);
    ReportSection employees;
    employees.name = u"employees"_s;
    employees.source = m_employees;
    employees.beforeRows = [ploies = m_ploies, rows = m_employees] {
        rows->setRange(ploies->value(u"FirstRow"_s).toInt(), ploies->value(u"EndRow"_s).toInt());
    };
    // Headings, rows and "合计：" print also for a promotion without participants.
    ReportBand headings(BandKind::GroupHeader, mm(5.5));
    headings.keepWithNext = true;
    headings.add(ReportItem::label(u"雇员"_s, employeeX, 0, mm(38), mm(5.5), boldFont(), Left));
    headings.add(ReportItem::label(u"角色"_s, roleX, 0, mm(33), mm(5.5), boldFont(), Left));
    headings.add(ReportItem::label(u"开支"_s, expenseX, 0, expenseWidth, mm(5.5), boldFont(), Right));
    employees.groupHeader = std::move(headings);
    employees.detail = ReportBand(BandKind::Detail, mm(5.5));
    employees.detail.add(ReportItem::data(u"Employee"_s, employeeX, 0, mm(38), mm(5.5), ReportFont(), Left));
    employees.detail.add(ReportItem::data(u"PloyRole"_s, roleX, 0, mm(33), mm(5.5), ReportFont(), Left));
    employees.detail.add(ReportItem::data(u"Expense"_s, expenseX, 0, expenseWidth, mm(5.5), ReportFont(), Right));
    // The promotion's own sum, then an empty line.
    ReportBand sum(BandKind::GroupFooter, mm(11));
    sum.add(ReportItem::label(u"合计："_s, roleX, 0, mm(33), mm(5.5), boldFont(), Left));
    ReportItem ploySum = ReportItem::sum(u"employees"_s, u"Expense"_s, expenseX, 0, expenseWidth, mm(5.5),
                                         boldFont(), Right);
    ploySum.resetAfterPrint = true;
    sum.add(ploySum);
    sum.add(ReportItem::line(roleX, 0, expenseX + expenseWidth, 0));
    employees.groupFooter = std::move(sum);
    d.master.children.push_back(std::move(employees));

    // Once, after every promotion: the master section has no group field.
    ReportBand total(BandKind::GroupFooter, mm(8));
    total.frame = ReportBand::Top;
    total.add(ReportItem::label(u"总计："_s, roleX, mm(1), mm(33), mm(6), boldFont(), Left));
    ReportItem allSum = ReportItem::sum(u"employees"_s, u"Expense"_s, expenseX, mm(1), expenseWidth, mm(6),
                                        boldFont(), Right);
    allSum.resetAfterPrint = false;
    total.add(allSum);
    d.master.groupFooter = std::move(total);
}

TPloyDetailReport::~TPloyDetailReport() = default;

void TPloyDetailReport::BeforePrint()
{
    TCustomSaleReport::BeforePrint();
    if (ReportItem *label = definition().findItem(u"qrlDateRange"_s))
        label->text = dateRangeText(PeriodBegin, PeriodEnd);
    m_ploies->clear();
    m_employees->clear();

    // The participants of every promotion of the range, each promotion's together.
    QHash<QString, std::pair<int, int>> rowsOf;
    QSqlQuery query = execSql(m_book,
                              u"SELECT PE.PloyID, E.Name, PR.Description, PE.Expense "
                              "FROM PloiesView AS P "
                              "INNER JOIN PloyEmployees AS PE ON PE.PloyID = P.PloyID "
                              "LEFT JOIN EmployeesView AS E ON PE.EmployeeID = E.EmployeeID "
                              "LEFT JOIN SPloyRoles AS PR ON PE.PloyRoleID = PR.PloyRoleID "
                              "WHERE P.BeginDate >= ? AND P.BeginDate < ? "
                              "ORDER BY PE.PloyID, PE.rowid"_s,
                              rangeValues(PeriodBegin, PeriodEnd, 1));
    while (query.next()) {
        const QString ploy = query.value(0).toString();
        const int row = m_employees->size();
        auto found = rowsOf.find(ploy);
        if (found == rowsOf.end())
            rowsOf.insert(ploy, { row, row + 1 });
        else
            found->second = row + 1;
        m_employees->append({ textCell(query.value(1)), textCell(query.value(2)), moneyCell(query.value(3)) });
    }

    // A promotion counts by its first day, whatever its last; every promotion
    // prints, also when its product or another named record is missing.
    query = execSql(m_book,
                    u"SELECT P.PloyID, P.Description, A.Description, PD.Name, PT.Description, P.BeginDate, "
                    "P.EndDate, D.Name, P.Remark "
                    "FROM PloiesView AS P "
                    "LEFT JOIN Products AS PD ON P.ProductID = PD.ProductID "
                    "LEFT JOIN SPloyTypes AS PT ON P.PloyTypeID = PT.PloyTypeID "
                    "LEFT JOIN Departments AS D ON P.DepartmentID = D.DepartmentID "
                    "LEFT JOIN SAreas AS A ON P.AreaID = A.AreaID "
                    "WHERE P.BeginDate >= ? AND P.BeginDate < ? "
                    "ORDER BY P.BeginDate, P.Description, P.PloyID"_s,
                    rangeValues(PeriodBegin, PeriodEnd, 1));
    while (query.next()) {
        const std::pair<int, int> rows = rowsOf.value(query.value(0).toString(), { 0, 0 });
        m_ploies->append({ textCell(query.value(1)), textCell(query.value(2)), textCell(query.value(3)),
                           textCell(query.value(4)), dateCell(query.value(5)), dateCell(query.value(6)),
                           textCell(query.value(7)), textCell(query.value(8)), rows.first, rows.second });
    }
}

void TPloyDetailReport::AfterPrint()
{
    m_ploies->clear();
    m_employees->clear();
    TCustomSaleReport::AfterPrint();
}
