#include "detailreports.h"

#include "expensereports.h"
#include "tablereportsource.h"

#include "book/datetext.h"
#include "book/money.h"
#include "book/sqlexec.h"
#include "book/sqlitestatement.h"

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

// A cell of a result row as the column shows it: dates as dates, money from
// the book's ten-thousandths rounded to cents.
QVariant cell(const EngineStatement &row, int column, Column::Kind kind)
{
    if (row.cellType(column) == EngineStatement::CellType::Null)
        return QVariant();
    switch (kind) {
    case Column::Amount:
        // In cents, as printed: "合计："/"总计：" add up the amounts the lines show.
        return QVariant::fromValue(Money::fromScaled(row.int64(column)).roundedToCents());
    case Column::Date: {
        const QString text = row.text(column);
        const QDate date = DateText::toDate(text);
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    case Column::Text:
        break;
    }
    return row.text(column);
}

// The statement over the book, its "?" bound to `values` in order.
std::unique_ptr<SqliteStatement> statement(const QSqlDatabase &book, const QString &sql, const QVariantList &values)
{
    auto made = std::make_unique<SqliteStatement>(book, sql);
    for (int i = 0; i < values.size(); ++i)
        made->bind(i + 1, values[i]);
    return made;
}

// Fills `table` from the statement's rows as the layout reads them, a cell per
// column of `columns` in their order (columns after those as text): the first
// page is shown after its own rows, not the report's. The statement is
// finalized after its last row, or when the table is cleared (the report's
// AfterPrint, also when a preview closes before the end).
void feed(TableReportSource &table, std::unique_ptr<SqliteStatement> rows, const QList<Column> &columns)
{
    QList<Column::Kind> kinds;
    for (const Column &c : columns)
        kinds << c.kind;
    table.setFeed([&table, rows = std::shared_ptr<SqliteStatement>(std::move(rows)), kinds] {
        if (!rows->step())
            return false;
        QVariantList row;
        for (int c = 0; c < rows->columnCount(); ++c)
            row << cell(*rows, c, c < kinds.size() ? kinds[c] : Column::Text);
        table.append(std::move(row));
        return true;
    });
}

// The printed columns of the visit detail, in the order of its statement's.
QList<Column> visitColumns()
{
    return {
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
}

// The printed columns of a promotion, in the order of its statement's (which adds its key).
QList<Column> ployColumns()
{
    return {
        { u"推广名称"_s, u"Description"_s, 0, 40 },
        { u"地区"_s, u"Area"_s, 40, 14 },
        { u"产品"_s, u"Product"_s, 54, 28 },
        { u"形式"_s, u"PloyType"_s, 82, 18 },
        { u"开始日期"_s, u"BeginDate"_s, 100, 20, Column::Date },
        { u"结束日期"_s, u"EndDate"_s, 120, 20, Column::Date },
        { u"主持"_s, u"Department"_s, 140, 22 },
        { u"备注"_s, u"Remark"_s, 162, 28 },
    };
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
    const QList<Column> columns = visitColumns();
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
    auto visits = statement(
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
    feed(*m_visits, std::move(visits), visitColumns());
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
    const QList<Column> columns = ployColumns();
    QStringList fields;
    for (const Column &c : columns)
        fields << c.field;
    m_ploies = std::make_shared<TableReportSource>(fields << u"PloyID"_s);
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
    employees.beforeRows = [this] { readParticipants(); };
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
    // (An empty first cell keeps the sums under 开支 in the exported rows.)
    ReportBand sum(BandKind::GroupFooter, mm(11));
    sum.add(ReportItem::label(QString(), employeeX, 0, mm(38), mm(5.5), boldFont(), Left));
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
    total.add(ReportItem::label(QString(), employeeX, mm(1), mm(38), mm(6), boldFont(), Left));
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

    // A participant's name comes from the scope's employees: one outside it
    // prints blank, and still counts.
    m_names.clear();
    QSqlQuery names = execSql(m_book, u"SELECT EmployeeID, Name FROM EmployeesView"_s);
    while (names.next())
        m_names.insert(names.value(0).toString(), names.value(1).toString());
    m_participants = statement(m_book,
                               u"SELECT PE.EmployeeID, PR.Description, PE.Expense "
                               "FROM PloyEmployees AS PE "
                               "LEFT JOIN SPloyRoles AS PR ON PE.PloyRoleID = PR.PloyRoleID "
                               "WHERE PE.PloyID = ? ORDER BY PE.rowid"_s,
                               {});

    // A promotion counts by its first day, whatever its last; every promotion
    // prints, also when its product or another named record is missing.
    auto ploies = statement(m_book,
                            u"SELECT P.Description, A.Description, PD.Name, PT.Description, P.BeginDate, "
                            "P.EndDate, D.Name, P.Remark, P.PloyID "
                            "FROM PloiesView AS P "
                            "LEFT JOIN Products AS PD ON P.ProductID = PD.ProductID "
                            "LEFT JOIN SPloyTypes AS PT ON P.PloyTypeID = PT.PloyTypeID "
                            "LEFT JOIN Departments AS D ON P.DepartmentID = D.DepartmentID "
                            "LEFT JOIN SAreas AS A ON P.AreaID = A.AreaID "
                            "WHERE P.BeginDate >= ? AND P.BeginDate < ? "
                            "ORDER BY P.BeginDate, P.Description, P.PloyID"_s,
                            rangeValues(PeriodBegin, PeriodEnd, 1));
    feed(*m_ploies, std::move(ploies), ployColumns());
}

void TPloyDetailReport::readParticipants()
{
    m_employees->clear();
    if (!m_participants)
        return;
    m_participants->reset();
    m_participants->bind(1, m_ploies->value(u"PloyID"_s));
    while (m_participants->step()) {
        QVariant name;
        if (m_participants->cellType(0) != EngineStatement::CellType::Null)
            if (const auto found = m_names.constFind(m_participants->text(0)); found != m_names.cend())
                name = *found;
        m_employees->append(
            { name, cell(*m_participants, 1, Column::Text), cell(*m_participants, 2, Column::Amount) });
    }
    // Done with this promotion's rows: the statement holds no read between promotions.
    m_participants->reset();
}

void TPloyDetailReport::AfterPrint()
{
    m_ploies->clear();
    m_employees->clear();
    m_participants.reset();
    m_names.clear();
    TCustomSaleReport::AfterPrint();
}
