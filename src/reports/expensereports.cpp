/*
 * Lays out the expense summary reports and fills their in-memory table sources from ExpenseFigures
 * at print time. TExpenseCollectReport builds a master of expense types whose child section prints
 * each type's lines, found through the FirstRow and EndRow range of the current type row, with one
 * amount column per title and a grand-total footer; the year, quarter and month reports differ
 * only in column titles and in the ExpensePeriod they return. TPersonalCollectReport puts an
 * employee level above the types, prints in two page columns, and makes an employee's groups only
 * when the layout reaches that employee. BeforePrint fills the sources and AfterPrint empties
 * them, so the figures exist only during one print.
 */
#include "expensereports.h"

#include "tablereportsource.h"

#include "book/datetext.h"


using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

ReportFont boldFont(double pointSize = 9)
{
    ReportFont font;
    font.pointSize = pointSize;
    font.bold = true;
    return font;
}

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignCenter;
// Room between a right-aligned amount and the next column.
constexpr int AmountPadding = mm(1.5);

// A missing amount becomes a null QVariant rather than zero, so a column with no record stays
// apart from a zero amount.
QVariant amountValue(const std::optional<Money> &amount)
{
    return amount ? QVariant::fromValue(*amount) : QVariant();
}

// Field names are one-based: column 0 is "Amount1", column 3 is "Amount4"; the layouts and
// fillGroups both use this helper so items and rows name the same fields.
QString amountField(int column)
{
    return u"Amount%1"_s.arg(column + 1);
}

// An aggregate that prints blank over no amounts, as the lines do.
ReportItem sumItem(const QString &section, const QString &field, int x, int width, int height,
                   const ReportFont &font, bool resetAfterPrint)
{
    ReportItem item = ReportItem::sum(section, field, x, 0, width, height, font, Right);
    // False for the grand total, which adds over every line of the report; true for the personal
    // footer, which restarts for each employee.
    item.resetAfterPrint = resetAfterPrint;
    item.emptyText = QString();
    return item;
}

// Points the rows of `child` at the range of the current row of `master`.
std::function<void()> followMaster(const std::shared_ptr<TableReportSource> &master,
                                   const std::shared_ptr<TableReportSource> &child)
{
    // Meant to run before the child's rows print, so the child shows just the lines of the
    // master's current row; the captured shared pointers keep both sources alive as long as the
    // callback.
    return [master, child] {
        child->setRange(master->value(u"FirstRow"_s).toInt(), master->value(u"EndRow"_s).toInt());
    };
}

// Appends the lines of `groups` to `lines` and one row per group to `types`
// with the range of its lines.
void fillGroups(const QList<ExpenseGroup> &groups, TableReportSource &types, TableReportSource &lines,
                int columns, bool withTotal)
{
    for (const ExpenseGroup &group : groups) {
        // With EndRow taken as lines.size() after the loop, the range is half-open: a group whose
        // lines land at rows 3, 4 and 5 gets 3 and 6, and a group with no lines gets an empty
        // range.
        const int first = lines.size();
        for (const ExpenseLine &line : group.lines) {
            // Amounts in cents, as printed; the line's total and the
            // aggregates below add these, so every total adds up as printed.
            QVariantList row { line.description };
            std::optional<Money> total;
            for (int c = 0; c < columns; ++c) {
                // A line with fewer amounts than columns gets blanks in the rest; amounts beyond
                // `columns` are dropped.
                std::optional<Money> amount = c < line.amounts.size() ? line.amounts[c] : std::nullopt;
                if (amount) {
                    // Rounding each amount before adding keeps totals equal to the printed
                    // figures: two amounts of 1.004 print as 1.00 each and total 2.00, where
                    // adding first would give 2.008 and print 2.01.
                    amount = amount->roundedToCents();
                    // The total starts only at the first present amount, so a line blank in every
                    // column keeps a blank total.
                    total = total.value_or(Money()) + *amount;
                }
                row << amountValue(amount);
            }
            if (withTotal)
                row << amountValue(total);
            lines.append(std::move(row));
        }
        types.append({ group.description, first, lines.size() });
    }
}

} // namespace

QString dateRangeText(const QDate &begin, const QDate &end)
{
    // As the date range picker showed them.
    return u"（%1 ～ %2）"_s.arg(DateText::fromDate(begin), DateText::fromDate(end));
}

void addDateRangeLabel(ReportDefinition &definition)
{
    // The label sits 1 mm above the title band's old bottom across the printable width, and the
    // band grows by the label's 5 mm; its text stays empty until BeforePrint sets it, and
    // hideDateRange finds it by name and takes the same 5 mm back.
    ReportBand &title = *definition.titleBand;
    ReportItem label = ReportItem::label(QString(), 0, title.height - mm(1), definition.printableWidth(), mm(5),
                                         ReportFont(), Centre);
    label.name = u"qrlDateRange"_s;
    title.add(label);
    title.height += mm(5);
}

// ---- TExpenseCollectReport

TExpenseCollectReport::TExpenseCollectReport(const QSqlDatabase &book, const QString &userName,
                                             const QStringList &columnTitles, bool withTotal)
    : TCustomSaleReport(book, userName)
    , m_book(book)
    , m_columns(int(columnTitles.size()))
    , m_withTotal(withTotal)
{
    // The field order, Description, Amount1 to AmountN, then Total when asked for, must match the
    // order in which fillGroups appends a row's values.
    QStringList lineFields { u"Description"_s };
    for (int c = 0; c < m_columns; ++c)
        lineFields << amountField(c);
    if (withTotal)
        lineFields << u"Total"_s;
    m_lines = std::make_shared<TableReportSource>(lineFields);
    m_types = std::make_shared<TableReportSource>(QStringList { u"Description"_s, u"FirstRow"_s, u"EndRow"_s });

    ReportDefinition &d = definition();
    const int width = d.printableWidth();
    // The item column takes what the other columns leave: with four quarters, a total and a
    // remark, the fixed columns take 4 × 24 + 26 + 20 = 142 mm; with one column and no total, 50 +
    // 50 = 100 mm.
    const int amountWidth = m_columns >= 4 ? mm(24) : m_columns == 3 ? mm(28) : mm(50);
    const int totalWidth = withTotal ? mm(26) : 0;
    const int remarkWidth = m_columns == 1 ? mm(50) : mm(20);
    const int itemWidth = width - m_columns * amountWidth - totalWidth - remarkWidth;
    // columnX(m_columns) is the x just past the last amount column, where the total column starts.
    auto columnX = [&](int c) { return itemWidth + c * amountWidth; };

    ReportBand header(BandKind::ColumnHeader, mm(8));
    header.frame = ReportBand::Top | ReportBand::Bottom;
    header.add(ReportItem::label(u"项目"_s, mm(1), 0, itemWidth - mm(1), mm(8), boldFont(), Left));
    for (int c = 0; c < m_columns; ++c)
        header.add(ReportItem::label(columnTitles[c], columnX(c), 0, amountWidth, mm(8), boldFont(), Centre));
    if (withTotal)
        header.add(ReportItem::label(u"合计"_s, columnX(m_columns), 0, totalWidth, mm(8), boldFont(), Centre));
    header.add(ReportItem::label(u"备注"_s, width - remarkWidth, 0, remarkWidth, mm(8), boldFont(), Centre));
    d.columnHeader = std::move(header);

    ReportSection &types = d.master;
    types.name = u"types"_s;
    types.source = m_types;
    types.detail = ReportBand(BandKind::Detail, mm(7));
    types.detail.add(ReportItem::data(u"Description"_s, mm(1), mm(1), itemWidth, mm(6), boldFont(), Left));

    ReportSection lines;
    lines.name = u"lines"_s;
    lines.source = m_lines;
    // Before each type's lines print, the lines source is narrowed to that type's range.
    lines.beforeRows = followMaster(m_types, m_lines);
    lines.detail = ReportBand(BandKind::Detail, mm(6));
    lines.detail.add(ReportItem::data(u"Description"_s, mm(5), 0, itemWidth - mm(5), mm(6), ReportFont(), Left));
    for (int c = 0; c < m_columns; ++c)
        lines.detail.add(ReportItem::data(amountField(c), columnX(c), 0, amountWidth - AmountPadding, mm(6),
                                          ReportFont(), Right));
    if (withTotal)
        lines.detail.add(ReportItem::data(u"Total"_s, columnX(m_columns), 0, totalWidth - AmountPadding, mm(6),
                                          ReportFont(), Right));
    types.children.push_back(std::move(lines));

    // Printed once, after every type: the master section has no group field.
    ReportBand totals(BandKind::GroupFooter, mm(8));
    totals.frame = ReportBand::Top | ReportBand::Bottom;
    totals.add(ReportItem::label(u"合计"_s, mm(1), 0, itemWidth - mm(1), mm(8), boldFont(), Left));
    for (int c = 0; c < m_columns; ++c)
        totals.add(sumItem(u"lines"_s, amountField(c), columnX(c), amountWidth - AmountPadding, mm(8), boldFont(),
                           false));
    if (withTotal)
        totals.add(sumItem(u"lines"_s, u"Total"_s, columnX(m_columns), totalWidth - AmountPadding, mm(8),
                           boldFont(), false));
    types.groupFooter = std::move(totals);
}

TExpenseCollectReport::~TExpenseCollectReport() = default;

void TExpenseCollectReport::BeforePrint()
{
    TCustomSaleReport::BeforePrint();
    // Clearing before filling keeps a second print from adding rows after those of the first.
    m_types->clear();
    m_lines->clear();
    // The virtual period() of each subclass chooses the days and columns; the book is read here,
    // so the report shows the book as it is at print time.
    fillGroups(ExpenseFigures::summary(m_book, period()), *m_types, *m_lines, m_columns, m_withTotal);
}

void TExpenseCollectReport::AfterPrint()
{
    m_types->clear();
    m_lines->clear();
    TCustomSaleReport::AfterPrint();
}

TYearCollectReport::TYearCollectReport(const QSqlDatabase &book, const QString &userName)
    : TExpenseCollectReport(book, userName, { u"第一季度"_s, u"第二季度"_s, u"第三季度"_s, u"第四季度"_s }, true)
{
}

ExpensePeriod TYearCollectReport::period() const
{
    // Only the year of PeriodBegin counts; the period always runs from 1 January to 31 December in
    // four quarter columns.
    return ExpensePeriod::year(PeriodBegin.year());
}

TQuarterCollectReport::TQuarterCollectReport(const QSqlDatabase &book, const QString &userName)
    : TExpenseCollectReport(book, userName, { u"第一月"_s, u"第二月"_s, u"第三月"_s }, true)
{
}

ExpensePeriod TQuarterCollectReport::period() const
{
    // PeriodYear and PeriodNumber have to hold a year and a quarter from 1 to 4, as
    // makeExpenseReport sets them.
    return ExpensePeriod::quarter(PeriodYear, PeriodNumber);
}

TMonthCollectReport::TMonthCollectReport(const QSqlDatabase &book, const QString &userName)
    : TExpenseCollectReport(book, userName, { u"金额"_s }, false)
{
}

ExpensePeriod TMonthCollectReport::period() const
{
    // The period is whatever PeriodBegin and PeriodEnd hold, in one column; makeExpenseReport sets
    // them to a whole month.
    return ExpensePeriod::range(PeriodBegin, PeriodEnd);
}

// ---- TPersonalCollectReport

TPersonalCollectReport::TPersonalCollectReport(const QSqlDatabase &book, const QString &userName)
    : TCustomSaleReport(book, userName)
    , m_book(book)
{
    // Employee holds the index into PersonalExpenses, which types.beforeRows passes to groups(),
    // not the employee's id.
    m_employees = std::make_shared<TableReportSource>(QStringList { u"Description"_s, u"Employee"_s });
    m_types = std::make_shared<TableReportSource>(QStringList { u"Description"_s, u"FirstRow"_s, u"EndRow"_s });
    m_lines = std::make_shared<TableReportSource>(QStringList { u"Description"_s, amountField(0) });

    ReportDefinition &d = definition();
    // Two page columns: the widths below come from columnWidth, not from the printable width.
    d.columns = 2;
    d.columnGap = mm(10);
    addDateRangeLabel(d);
    const int width = d.columnWidth();
    const int amountWidth = mm(28);
    const int itemWidth = width - amountWidth;

    ReportBand header(BandKind::ColumnHeader, mm(7));
    header.frame = ReportBand::Top | ReportBand::Bottom;
    header.add(ReportItem::label(u"项目"_s, mm(1), 0, itemWidth - mm(1), mm(7), boldFont(), Left));
    header.add(ReportItem::label(u"金额"_s, itemWidth, 0, amountWidth, mm(7), boldFont(), Centre));
    d.columnHeader = std::move(header);

    ReportSection &employees = d.master;
    employees.name = u"employees"_s;
    employees.source = m_employees;
    employees.detail = ReportBand(BandKind::Detail, mm(8));
    employees.detail.add(ReportItem::data(u"Description"_s, mm(1), mm(1.5), width - mm(1), mm(6.5), boldFont(10),
                                          Left));

    ReportSection types;
    types.name = u"types"_s;
    types.source = m_types;
    // The types and lines of the employee the layout has reached, made as it gets there.
    types.beforeRows = [this] {
        m_types->clear();
        m_lines->clear();
        if (m_figures)
            fillGroups(m_figures->groups(m_employees->value(u"Employee"_s).toInt()), *m_types, *m_lines, 1, false);
    };
    types.detail = ReportBand(BandKind::Detail, mm(6));
    types.detail.add(ReportItem::data(u"Description"_s, mm(3), 0, itemWidth - mm(3), mm(6), boldFont(), Left));
    // After the types of each employee, the employee's own sum (restarting for the next).
    ReportBand total(BandKind::GroupFooter, mm(7));
    total.frame = ReportBand::Top;
    total.add(ReportItem::label(u"合计:"_s, mm(3), 0, itemWidth - mm(3), mm(7), boldFont(), Left));
    // Reset after printing, so each employee's sum covers only that employee's lines.
    total.add(sumItem(u"lines"_s, amountField(0), itemWidth, amountWidth - AmountPadding, mm(7), boldFont(), true));
    types.groupFooter = std::move(total);

    ReportSection lines;
    lines.name = u"lines"_s;
    lines.source = m_lines;
    lines.beforeRows = followMaster(m_types, m_lines);
    lines.detail = ReportBand(BandKind::Detail, mm(5.5));
    lines.detail.add(ReportItem::data(u"Description"_s, mm(7), 0, itemWidth - mm(7), mm(5.5), ReportFont(), Left));
    lines.detail.add(ReportItem::data(amountField(0), itemWidth, 0, amountWidth - AmountPadding, mm(5.5),
                                      ReportFont(), Right));
    types.children.push_back(std::move(lines));
    employees.children.push_back(std::move(types));
}

TPersonalCollectReport::~TPersonalCollectReport() = default;

void TPersonalCollectReport::hideDateRange()
{
    // Calling it again does nothing, so the 5 mm is taken back at most once.
    if (!m_showDateRange)
        return;
    m_showDateRange = false;
    ReportBand &title = *definition().titleBand;
    std::erase_if(title.items, [](const ReportItem &item) { return item.name == u"qrlDateRange"_s; });
    title.height -= mm(5);
}

void TPersonalCollectReport::BeforePrint()
{
    TCustomSaleReport::BeforePrint();
    // After hideDateRange the label is gone and this step is skipped.
    if (ReportItem *label = definition().findItem(u"qrlDateRange"_s))
        label->text = dateRangeText(PeriodBegin, PeriodEnd);
    m_employees->clear();
    m_types->clear();
    m_lines->clear();
    // The records are read here, once per print; the employee rows carry only a name and an index,
    // and each employee's lines are made later in types.beforeRows.
    m_figures = std::make_unique<PersonalExpenses>(m_book, ExpensePeriod::range(PeriodBegin, PeriodEnd));
    for (int i = 0; i < m_figures->employeeCount(); ++i)
        m_employees->append({ m_figures->employeeName(i), i });
}

void TPersonalCollectReport::AfterPrint()
{
    m_employees->clear();
    m_types->clear();
    m_lines->clear();
    // With the figures released, a types.beforeRows that still runs fills nothing.
    m_figures.reset();
    TCustomSaleReport::AfterPrint();
}

TMonthPersonalCollectReport::TMonthPersonalCollectReport(const QSqlDatabase &book, const QString &userName)
    : TPersonalCollectReport(book, userName)
{
    // The month and quarter personal reports name their period in the title that makeExpenseReport
    // sets, so the range label is removed.
    hideDateRange();
}

void TMonthPersonalCollectReport::SetYear(int year)
{
    PeriodYear = year;
    updatePeriod();
}

void TMonthPersonalCollectReport::SetMonth(int month)
{
    PeriodNumber = month;
    updatePeriod();
}

void TMonthPersonalCollectReport::updatePeriod()
{
    // Until year and month are both set to possible values the days stay as they were: a SetYear
    // before any SetMonth finds PeriodNumber out of range and returns here.
    if (PeriodYear <= 0 || PeriodNumber < 1 || PeriodNumber > 12)
        return;
    const ExpensePeriod month = ExpensePeriod::month(PeriodYear, PeriodNumber);
    PeriodBegin = month.begin;
    PeriodEnd = month.end;
}

TQuarterPersonalCollectReport::TQuarterPersonalCollectReport(const QSqlDatabase &book, const QString &userName)
    : TPersonalCollectReport(book, userName)
{
    hideDateRange();
}

void TQuarterPersonalCollectReport::SetYear(int year)
{
    PeriodYear = year;
    updatePeriod();
}

void TQuarterPersonalCollectReport::SetQuarter(int quarter)
{
    PeriodNumber = quarter;
    updatePeriod();
}

void TQuarterPersonalCollectReport::updatePeriod()
{
    // The quarter has to be 1 to 4; otherwise, as with the month report, the days are left
    // unchanged.
    if (PeriodYear <= 0 || PeriodNumber < 1 || PeriodNumber > 4)
        return;
    const ExpensePeriod quarter = ExpensePeriod::quarter(PeriodYear, PeriodNumber);
    PeriodBegin = quarter.begin;
    PeriodEnd = quarter.end;
}
