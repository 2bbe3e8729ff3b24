/*
 * Builds the one-page record report of the current row of adsLinkmans. Each time the report
 * prints, the detail band is rebuilt from scratch. detailTexts reads every detail list for that
 * linkman, and hobbyColumns and publicationColumns split two of them into columns. A TableWriter
 * then lays the fields out as a ruled table of three blocks under a head line. TableWriter keeps a
 * running y and the current block's top, so it must get setTop first, then startBlock and row
 * calls, then finish. The bottom that finish returns becomes the band's height.
 */
#include "linkmanreport.h"

#include "customerforms.h"
#include "datamodule/zavoradata.h"
#include "reportlayout.h"
#include "reportsource.h"
#include "rowsource/rowsource.h"

using ReportUnits::mm;

namespace {

// Column that holds a linkman's key, and also the parameter name that ties each detail list to a
// linkman.
const QString linkmanKey = QStringLiteral("LinkmanID");

// One cell of a table row: a label cell (bold) or a value cell, given by a
// field of the linkman or by a text made here.
struct Cell
{
    // A Field's content is a column name: it is measured through displayText but printed as a data
    // item bound to that column. Label and Text contents are printed as given.
    enum Kind { Label, Field, Text };
    Kind kind;
    QString content;
    int width; // 0: what is left of the row
};

// Labels take a fixed 20 mm unless told otherwise, so label columns line up across rows that share
// a layout.
Cell label(const QString &text, int width = mm(20))
{
    return {Cell::Label, text, width};
}
Cell field(const QString &name, int width = 0)
{
    return {Cell::Field, name, width};
}
Cell text(const QString &content, int width = 0)
{
    return {Cell::Text, content, width};
}

// Lays the rows of the file out as a ruled table on one band, each row as high
// as its tallest cell, with the blocks' titles in a column at the left.
class TableWriter
{
public:
    // Only holds references, so the band and the linkman row source must outlive the writer.
    TableWriter(ReportBand &band, const RowSource &linkman, int width)
        : m_band(band)
        , m_linkman(linkman)
        , m_width(width)
    {
        m_bold.bold = true;
    }

    // m_top is kept apart from m_y so that finish can draw the outer verticals from the table's
    // top.
    void setTop(int y) { m_y = m_top = y; }

    // Starts a block titled `title` (printed one character a line), or none.
    void startBlock(const QString &title)
    {
        // The previous block's title column can only be drawn now, because its height is known
        // only once its last row is done.
        finishBlock();
        m_blockTitle = title;
        m_blockTop = m_y;
        // An untitled block has no title column, so its rows start at x 0 and span the whole
        // width.
        m_left = title.isEmpty() ? 0 : mm(8);
        // The block starts with a rule across the whole table.
        m_band.add(ReportItem::line(0, m_y, m_width, m_y));
    }

    // Cells with width 0 share what the fixed cells leave. For example, with an 8 mm title column
    // and two 20 mm labels beside two stretching fields, each field gets (width − 48 mm) / 2.
    void row(const QList<Cell> &cells)
    {
        int fixed = 0;
        int stretching = 0;
        for (const Cell &cell : cells) {
            fixed += cell.width;
            stretching += cell.width == 0 ? 1 : 0;
        }
        const int spare = std::max(0, m_width - m_left - fixed);
        QList<int> widths;
        for (const Cell &cell : cells)
            widths << (cell.width != 0 ? cell.width : spare / std::max(1, stretching));

        const int padding = mm(1);
        // A row is at least 7 mm high. Each cell needs its wrapped line count times the font's
        // line height plus 1 mm of padding above and below, and the tallest cell sets the row's
        // height.
        int height = mm(7);
        QStringList texts;
        for (int i = 0; i < cells.size(); ++i) {
            const Cell &cell = cells[i];
            const QString shown = cell.kind == Cell::Field ? m_linkman.displayText(cell.content) : cell.content;
            texts << shown;
            const ReportFont &font = cell.kind == Cell::Label ? m_bold : m_plain;
            // Text is wrapped at the cell's inner width, so a two-line label such as "最佳访问\n时间"
            // makes its row at least two lines high.
            const int lines = std::max<qsizetype>(1, m_measurer.breakLines(shown, font, widths[i] - 2 * padding).size());
            height = std::max(height, int(lines) * m_measurer.lineHeight(font) + 2 * padding);
        }
        // At a block's top, startBlock has already drawn a full-width rule, so no rule is drawn
        // there. Later rules start at m_left so they do not cross the title column.
        if (m_y != m_blockTop)
            m_band.add(ReportItem::line(m_left, m_y, m_width, m_y));
        int x = m_left;
        for (int i = 0; i < cells.size(); ++i) {
            const Cell &cell = cells[i];
            const int w = widths[i];
            ReportItem item = cell.kind == Cell::Field
                                  ? ReportItem::data(cell.content, x + padding, m_y + padding, w - 2 * padding,
                                                     height - 2 * padding, m_plain)
                                  : ReportItem::label(texts[i], x + padding, m_y + padding, w - 2 * padding,
                                                      height - 2 * padding, cell.kind == Cell::Label ? m_bold : m_plain);
            if (cell.kind == Cell::Label)
                item.alignment = Qt::AlignCenter;
            // Every item is given the row's measured height, and canGrow is set on each one.
            item.canGrow = true;
            m_band.add(item);
            x += w;
            // Only inner separators are drawn here; the table's left and right edges come from
            // finish.
            if (i + 1 < cells.size())
                m_band.add(ReportItem::line(x, m_y, x, m_y + height));
        }
        m_y += height;
    }

    // Closes the last block and draws the table's outer lines; returns its bottom.
    int finish()
    {
        // The last block's title column has to be closed before the bottom rule is drawn, because
        // it reaches down to the current y.
        finishBlock();
        m_band.add(ReportItem::line(0, m_y, m_width, m_y));
        m_band.add(ReportItem::line(0, m_top, 0, m_y));
        m_band.add(ReportItem::line(m_width, m_top, m_width, m_y));
        return m_y;
    }

private:
    void finishBlock()
    {
        // Untitled blocks drew no title column, so there is nothing to close.
        if (m_blockTitle.isEmpty())
            return;
        // The title is split into one character per line and centred in the column, so it reads
        // downwards across the block's height.
        QStringList characters;
        for (const QChar c : std::as_const(m_blockTitle))
            characters << QString(c);
        m_band.add(ReportItem::label(characters.join(QLatin1Char('\n')), 0, m_blockTop, m_left, m_y - m_blockTop,
                                     m_bold, Qt::AlignCenter));
        m_band.add(ReportItem::line(m_left, m_blockTop, m_left, m_y));
        m_blockTitle.clear();
    }

    ReportBand &m_band;
    const RowSource &m_linkman;
    int m_width;
    TextMeasurer m_measurer;
    ReportFont m_plain;
    ReportFont m_bold;
    int m_top = 0;
    int m_y = 0;
    int m_left = 0;
    int m_blockTop = 0;
    QString m_blockTitle;
};

// Puts each entry on its own line, so the row grows with the longest list.
QString lines(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// Registers adsLinkmans as the report's data set and names the master section; the band itself is
// built only when the report prints.
TLinkmanReport::TLinkmanReport(TZavoraData &data, const QString &userName)
    : TCustomSaleReport(data.connection(), userName)
    , m_data(data)
{
    setTitle(QStringLiteral("联系人档案表"));
    addDataSet(&data.adsLinkmans);
    definition().master.name = QStringLiteral("linkman");
}

// Worked example: for 10 hobbies the first column fills to 4, then the while loop moves on and the
// second takes 6, leaving the third empty. Thirteen hobbies give 4, 8 and 1. The result always
// holds three lists, even for no hobbies.
QList<QStringList> TLinkmanReport::hobbyColumns(const QStringList &hobbies)
{
    // The first column takes 4, the second 8; the third all the rest. The
    // column being filled never goes back to an earlier one.
    const int limits[] = {4, 8};
    QList<QStringList> columns(3);
    int column = 0;
    for (const QString &hobby : hobbies) {
        while (column < 2 && columns[column].size() >= limits[column])
            ++column;
        columns[column] << hobby;
    }
    return columns;
}

// Six publications give lists of 4 and 2. The result always holds two lists, so buildDetailBand
// can index both.
QList<QStringList> TLinkmanReport::publicationColumns(const QStringList &publications)
{
    QList<QStringList> columns(2);
    for (const QString &publication : publications)
        columns[columns[0].size() < 4 ? 0 : 1] << publication;
    return columns;
}

QStringList TLinkmanReport::detailTexts(RowSource &detail, const QString &fieldName) const
{
    const RowSource &linkmans = m_data.adsLinkmans;
    // With no current linkman the key is a null variant, so the list is asked for the rows of a
    // null key.
    const QVariant key = linkmans.isOpen() && !linkmans.isEmpty() ? linkmans.value(linkmanKey) : QVariant();
    // The list must be the current linkman's: one pointed at another is read again for this one.
    const bool closed = !detail.isOpen();
    // Keys are compared as guidText strings. A list that is open and already on this linkman is
    // read as it stands, with no requery.
    if (closed || CustomerForms::guidText(detail.parameter(linkmanKey)) != CustomerForms::guidText(key)) {
        detail.setParameter(linkmanKey, key);
        // A list that was closed is opened just for this read and closed again afterwards. An open
        // list that pointed at another linkman is requeried and stays open on this one.
        if (closed)
            detail.open();
        else
            detail.requery();
    }
    QStringList texts;
    const Field &shown = detail.field(fieldName);
    for (int row = 0; row < detail.recordCount(); ++row)
        texts << detail.displayTextAt(row, shown);
    if (closed)
        detail.close();
    return texts;
}

void TLinkmanReport::BeforePrint()
{
    // The base class runs first; the band is then rebuilt so every print shows the row that is
    // current at print time.
    TCustomSaleReport::BeforePrint();
    buildDetailBand();
}

void TLinkmanReport::buildDetailBand()
{
    ReportSection &master = definition().master;
    // The master section's source is set to the current row of adsLinkmans.
    master.source = std::make_shared<RowSourceReportSource>(&m_data.adsLinkmans, RowSourceReportSource::CurrentRow);
    // The band is reset to an empty 10 mm band first, so with no linkman the report prints that
    // empty band.
    master.detail = ReportBand(BandKind::Detail, mm(10));
    ReportBand &band = master.detail;
    const RowSource &linkman = m_data.adsLinkmans;
    if (!linkman.isOpen() || linkman.isEmpty())
        return;

    const QStringList hobbies = detailTexts(m_data.adsLinkmanLikes, QStringLiteral("Like"));
    const QStringList children = detailTexts(m_data.adsLinkmanFamily, QStringLiteral("Family"));
    const QStringList publications = detailTexts(m_data.adsLmReadPublications, QStringLiteral("Publication"));
    // The academies list is read twice, once for the academy and once for the position. Both reads
    // walk the same rows in the same order, so their lines pair up in the table.
    const QStringList academies = detailTexts(m_data.adsLinkmanJoinAcademies, QStringLiteral("Academy"));
    const QStringList positions = detailTexts(m_data.adsLinkmanJoinAcademies, QStringLiteral("Business"));
    const QList<QStringList> hobbyLines = hobbyColumns(hobbies);
    const QList<QStringList> publicationLines = publicationColumns(publications);

    const int width = definition().printableWidth();
    ReportFont bold;
    bold.bold = true;
    // The head: the linkman's unit and the area of the hospital.
    band.add(ReportItem::label(QStringLiteral("区域:"), 0, 0, mm(12), mm(6), bold));
    band.add(ReportItem::data(QStringLiteral("Department"), mm(12), 0, mm(70), mm(6)));
    band.add(ReportItem::label(QStringLiteral("地区:"), width - mm(70), 0, mm(12), mm(6), bold));
    band.add(ReportItem::data(QStringLiteral("Area"), width - mm(58), 0, mm(58), mm(6)));

    TableWriter table(band, linkman, width);
    // The table starts at 8 mm, just below the 6 mm head.
    table.setTop(mm(8));
    // Every row of the first block has a 40 mm first value column, so the first two columns line
    // up across that block.
    const int half = mm(40);
    table.startBlock({});
    table.row({label(QStringLiteral("姓名")), field(QStringLiteral("Name"), half), label(QStringLiteral("性别")),
               field(QStringLiteral("SexDesc"), mm(15)), label(QStringLiteral("出生日期")),
               field(QStringLiteral("BirthDate"), mm(25)), label(QStringLiteral("用药评价")),
               field(QStringLiteral("UseAppraise"))});
    table.row({label(QStringLiteral("医院")), field(QStringLiteral("Hospital"), half), label(QStringLiteral("科室")),
               field(QStringLiteral("HspDepartment"), mm(40)), label(QStringLiteral("院内名称")),
               field(QStringLiteral("InnerName"))});
    table.row({label(QStringLiteral("职位")), field(QStringLiteral("HspPosition"), half), label(QStringLiteral("职称")),
               field(QStringLiteral("TechnicalTitle"), mm(40)), label(QStringLiteral("最高学历")),
               field(QStringLiteral("EducateDegree"))});
    table.row({label(QStringLiteral("毕业学校")), field(QStringLiteral("School"), half), label(QStringLiteral("业务专长")),
               field(QStringLiteral("OperSpecialty"))});

    // From here on, blocks have an 8 mm title column, and the value columns are 36 mm.
    table.startBlock(QStringLiteral("详细资料"));
    const int value = mm(36);
    table.row({label(QStringLiteral("家庭住址")), field(QStringLiteral("PsnAddress"))});
    table.row({label(QStringLiteral("住址电话")), field(QStringLiteral("PsnTelphone"), value),
               label(QStringLiteral("手机号码")), field(QStringLiteral("Handset"), value), label(QStringLiteral("邮政编码")),
               field(QStringLiteral("PsnPostalcode"))});
    table.row({label(QStringLiteral("配偶姓名")), field(QStringLiteral("Partnet"), value), label(QStringLiteral("子女")),
               text(children.join(QStringLiteral(", ")))});
    table.row({label(QStringLiteral("最佳访问\n时间")), field(QStringLiteral("GoodVisitTime"), value),
               label(QStringLiteral("办公电话")), field(QStringLiteral("Telephone"), value),
               label(QStringLiteral("BB机号码")), field(QStringLiteral("Pager"))});
    table.row({label(QStringLiteral("工作单位")), field(QStringLiteral("PatnetCorp"))});
    table.row({label(QStringLiteral("备注")), field(QStringLiteral("Remark"))});

    table.startBlock(QStringLiteral("其它"));
    // The three hobby lists share the spare width equally. The second list can hold up to 8 lines,
    // which sets the row's height.
    table.row({label(QStringLiteral("爱好")), text(lines(hobbyLines[0])), text(lines(hobbyLines[1])),
               text(lines(hobbyLines[2]))});
    table.row({label(QStringLiteral("阅读刊物")), text(lines(publicationLines[0])), text(lines(publicationLines[1]))});
    // The positions column is fixed at 50 mm and the academies column takes the rest.
    table.row({label(QStringLiteral("参加学会\n情况")), text(lines(academies)), text(lines(positions), mm(50))});
    table.row({label(QStringLiteral("专业研究\n方向")), field(QStringLiteral("ResearchWay"))});
    // The band is made exactly as high as the table's bottom.
    band.height = table.finish();
}
