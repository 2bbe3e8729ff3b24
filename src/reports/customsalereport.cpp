/*
 * Builds the page frame shared by sale reports: title, page header, summary and footer bands whose
 * labels are found by name and re-spread whenever the orientation or page-number prefix changes.
 * Each layout goes through startLayout: BeforePrint fills the company and preparer lines and opens
 * any closed row sources, remembering which ones it opened. AfterPrint runs when the layout job
 * finishes, or at once if setup throws, and closes only those sources. prepare, Preview and Print
 * all go through startLayout.
 */
#include "customsalereport.h"

#include "reportlayout.h"
#include "reportpreviewform.h"

#include "rowsource/rowsource.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {
ReportFont smallFont()
{
    ReportFont font;
    font.pointSize = 9;
    return font;
}

// Takes the item by value and returns it renamed, so the labels below can later be found by
// findItem.
ReportItem named(ReportItem item, const QString &name)
{
    item.name = name;
    return item;
}
} // namespace

TCustomSaleReport::TCustomSaleReport(const QSqlDatabase &book, const QString &userName)
    : m_book(book)
    , m_userName(userName)
    , m_pageNumberPrefix(u"页#"_s)
{
    ReportDefinition &d = m_definition;
    d.pageSize = QPageSize(QPageSize::A4);
    d.orientation = QPageLayout::Portrait;
    d.marginLeft = d.marginTop = d.marginRight = d.marginBottom = mm(10);
    d.columns = 1;

    ReportFont titleFont;
    titleFont.pointSize = 16;
    titleFont.bold = true;
    ReportBand title(BandKind::Title, mm(17));
    title.add(named(ReportItem::label(u"打印日期:{DATE}"_s, 0, 0, 0, mm(5), smallFont(),
                                      Qt::AlignRight | Qt::AlignVCenter),
                    u"qrlPrintDate"_s));
    title.add(named(ReportItem::label(QString(), 0, 0, 0, mm(5), smallFont(), Qt::AlignCenter),
                    u"qrlCorporation"_s));
    title.add(named(ReportItem::label(u"{TITLE}"_s, 0, mm(6), 0, mm(9), titleFont, Qt::AlignCenter),
                    u"qrlTitle"_s));
    d.titleBand = std::move(title);

    ReportBand header(BandKind::PageHeader, mm(5));
    header.add(named(ReportItem::label(u"Tarsimo Zavora"_s, 0, 0, 0, mm(4.5), smallFont(),
                                       Qt::AlignRight | Qt::AlignVCenter),
                     u"qrlProductTitle"_s));
    d.pageHeader = std::move(header);

    ReportBand summary(BandKind::Summary, mm(7));
    summary.add(named(ReportItem::label(QString(), 0, mm(1.5), 0, mm(5), smallFont(),
                                        Qt::AlignRight | Qt::AlignVCenter),
                      u"qrlLister"_s));
    d.summary = std::move(summary);

    ReportBand footer(BandKind::PageFooter, mm(6));
    footer.add(named(ReportItem::label(QString(), 0, mm(1), 0, mm(5), smallFont(), Qt::AlignCenter),
                     u"qrlPageNumber"_s));
    d.pageFooter = std::move(footer);

    // Runs after every band is stored, because it finds the items by name; the labels above were
    // made with zero width, and this sets their width.
    placeBaseItems();
}

TCustomSaleReport::~TCustomSaleReport() = default;

void TCustomSaleReport::setOrientation(QPageLayout::Orientation orientation)
{
    m_definition.orientation = orientation;
    placeBaseItems();
}

void TCustomSaleReport::setPageNumberPrefix(const QString &prefix)
{
    m_pageNumberPrefix = prefix;
    placeBaseItems();
}

// The base's lines span the page between the margins.
void TCustomSaleReport::placeBaseItems()
{
    const int width = m_definition.printableWidth();
    // qrlDateRange exists only when a derived report adds it; findItem then returns null and the
    // name is skipped.
    for (const QString &name : { u"qrlPrintDate"_s, u"qrlTitle"_s, u"qrlDateRange"_s,
                                 u"qrlProductTitle"_s, u"qrlLister"_s, u"qrlPageNumber"_s }) {
        if (ReportItem *item = m_definition.findItem(name)) {
            item->x = 0;
            item->width = width;
        }
    }
    // The company line stays clear of the print date at the right.
    if (ReportItem *company = m_definition.findItem(u"qrlCorporation"_s)) {
        // With a printable width of 190 mm, the company line runs from 40 to 150 mm.
        company->x = mm(40);
        company->width = width - 2 * mm(40);
    }
    if (ReportItem *page = m_definition.findItem(u"qrlPageNumber"_s))
        page->text = m_pageNumberPrefix + u"{PAGE}"_s;
}

void TCustomSaleReport::addDataSet(RowSource *source)
{
    // Null and repeated sources are ignored, so a source cannot be opened twice or listed twice in
    // m_opened.
    if (source && !m_dataSets.contains(source))
        m_dataSets.append(source);
}

QString TCustomSaleReport::companyName(const QSqlDatabase &book)
{
    if (!book.isOpen())
        return QString();
    QSqlQuery query(book);
    query.setForwardOnly(true);
    // A failed query and an empty Corporations table both give a blank company line.
    if (!query.exec(u"SELECT Name FROM Corporations ORDER BY rowid LIMIT 1"_s) || !query.next())
        return QString();
    return query.value(0).toString();
}

void TCustomSaleReport::BeforePrint()
{
    // Placed again here so items a derived report added after construction, such as qrlDateRange,
    // span the page too.
    placeBaseItems();
    if (ReportItem *company = m_definition.findItem(u"qrlCorporation"_s))
        company->text = companyName(m_book);
    if (ReportItem *lister = m_definition.findItem(u"qrlLister"_s))
        lister->text = u"制表人："_s + m_userName;
    // Only the sources opened by this call are listed, so a source that was already open is not
    // closed by AfterPrint.
    m_opened.clear();
    for (const QPointer<RowSource> &source : std::as_const(m_dataSets)) {
        if (source && !source->isOpen()) {
            source->open();
            m_opened.append(source);
        }
    }
}

void TCustomSaleReport::AfterPrint()
{
    for (const QPointer<RowSource> &source : std::as_const(m_opened))
        if (source)
            source->close();
    m_opened.clear();
}

ReportDocument TCustomSaleReport::prepare(const QDate &printDate)
{
    return startLayout(printDate)->takeDocument();
}

std::unique_ptr<ReportLayoutJob> TCustomSaleReport::startLayout(const QDate &printDate)
{
    try {
        BeforePrint();
        auto job = std::make_unique<ReportLayoutJob>(m_definition, printDate);
        // The callback captures this, which is why the report must outlive the job.
        job->setWhenDone([this] { AfterPrint(); });
        return job;
    } catch (...) {
        AfterPrint();
        throw;
    }
}

void TCustomSaleReport::Preview(QWidget *parent)
{
    previewReport(startLayout(), parent);
}

bool TCustomSaleReport::Print(QWidget *parent)
{
    return printReport(startLayout(), parent);
}
