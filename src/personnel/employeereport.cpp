#include "employeereport.h"

#include "book/sqlexec.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "organization.h"
#include "reportlayout.h"
#include "reportsource.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

constexpr int rowHeight = mm(7);
constexpr int blockTitleWidth = mm(10);
constexpr int labelWidth = mm(26);
constexpr int valueWidth = mm(40);
constexpr int pairWidth = labelWidth + valueWidth;
// The training columns: description, period, holding unit.
constexpr int trainDescriptionWidth = mm(92);
constexpr int trainPeriodWidth = mm(56);

ReportFont labelFont()
{
    ReportFont font;
    font.bold = true;
    return font;
}

// The book keeps dates as ISO text; a training prints its days only.
QString dateText(const QVariant &value)
{
    return value.toString().left(10);
}

// A label and the field printed after it, over `span` places of a row.
struct Pair
{
    QString label;
    QString field;
    int span = 1;
};

// Lays the items out row by row under a block title printed one character
// per line. Values break into lines within their place and push the rows
// below them down, so nothing is cut off.
class Sheet
{
public:
    explicit Sheet(ReportBand &band, int width)
        : m_band(band)
        , m_width(width)
    {
    }

    // A row of label/field pairs; an empty field prints nothing after its label.
    void row(const QList<Pair> &pairs)
    {
        int x = blockTitleWidth;
        for (const Pair &pair : pairs) {
            m_band.add(ReportItem::label(pair.label, x + mm(1), m_y, labelWidth - mm(1), rowHeight, labelFont()));
            const int width = pair.span * pairWidth - labelWidth - mm(1);
            if (!pair.field.isEmpty()) {
                ReportItem &value = m_band.add(ReportItem::data(pair.field, x + labelWidth, m_y, width, rowHeight));
                value.canGrow = true;
            }
            x += pair.span * pairWidth;
        }
        m_y += rowHeight;
    }
    // One item right of the labels from `x` (after the labels) and `width`
    // wide (to the right edge when 0), `height` tall (it may grow).
    ReportItem &place(ReportItem item, int height, int x = 0, int width = 0)
    {
        item.x = blockTitleWidth + labelWidth + x;
        item.y = m_y;
        item.width = width > 0 ? width : m_width - item.x;
        item.height = height;
        return m_band.add(std::move(item));
    }
    void down(int height) { m_y += height; }
    void label(const QString &text)
    {
        m_band.add(ReportItem::label(text, blockTitleWidth + mm(1), m_y, labelWidth - mm(1), rowHeight, labelFont()));
    }
    // Closes a block: its title down the left margin and a line under it.
    void endBlock(int top, const QString &title)
    {
        const int lines = int(title.size());
        const int step = lines ? std::min(mm(5), (m_y - top) / lines) : 0;
        for (int i = 0; i < lines; ++i)
            m_band.add(ReportItem::label(title.mid(i, 1), 0, top + i * step, blockTitleWidth, step, labelFont(),
                                         Qt::AlignCenter));
        m_band.add(ReportItem::line(0, m_y, m_width, m_y));
        m_y += mm(1);
    }
    int y() const { return m_y; }

private:
    ReportBand &m_band;
    int m_width;
    int m_y = 0;
};

// A growing text item in the band's top-left corner, named.
ReportItem memo(const QString &name)
{
    ReportItem item = ReportItem::label(QString(), 0, 0, 0, 0);
    item.name = name;
    item.canGrow = true;
    item.alignment = Qt::AlignLeft | Qt::AlignTop;
    return item;
}

// `lines`, each cut to one line of `width` in the report's font (with "…"),
// so that the columns of a training stay on one line side by side.
QString oneLineEach(const QStringList &lines, int width)
{
    static const TextMeasurer measurer;
    const ReportFont font;
    QStringList cut;
    for (QString line : lines) {
        if (measurer.textWidth(line, font) > width) {
            while (!line.isEmpty() && measurer.textWidth(line + u'…', font) > width)
                line.chop(1);
            line += u'…';
        }
        cut << line;
    }
    return cut.join(u'\n');
}

} // namespace

TEmployeeReport::TEmployeeReport(TZavoraData &book)
    : TCustomSaleReport(book.connection(), book.guarder().UserName)
    , m_data(book)
{
    setTitle(u"员工档案"_s);
    setOrientation(QPageLayout::Landscape);
    build();
}

void TEmployeeReport::build()
{
    ReportDefinition &d = definition();
    d.master.name = u"employee"_s;
    d.master.source = std::make_shared<RowSourceReportSource>(&m_data.adsEmpProperties,
                                                              RowSourceReportSource::CurrentRow);
    ReportBand &band = d.master.detail;
    Sheet sheet(band, d.printableWidth());

    int top = sheet.y();
    sheet.row({{u"区域"_s, u"Department"_s}, {u"地区"_s, u"Department"_s}, {u"最近更新日期"_s, u"Modification_DateTime"_s}});
    sheet.endBlock(top, QString());

    top = sheet.y();
    sheet.row({{u"姓名"_s, u"Name"_s}, {u"性别"_s, u"SexDesc"_s}, {u"出生日期"_s, u"BirthDate"_s}, {u"籍贯"_s, u"NativePlace"_s}});
    sheet.row({{u"婚姻状况"_s, u"Marriage"_s}, {u"生育情况"_s, u"Procreate"_s}, {u"员工代码"_s, u"Code"_s},
               {u"身份证号码"_s, u"IDCardNo"_s}});
    sheet.row({{u"户口所在地"_s, u"PsnArea"_s}, {u"紧急联系人"_s, u"UrgencyLinkman"_s}, {u"最高学历"_s, u"EducateDegree"_s},
               {u"毕业学校"_s, u"FinishSchool"_s}});
    // The address takes two places, so that it is not cut off at "邮编".
    sheet.row({{u"现在住址"_s, u"PsnAddress"_s, 2}, {u"邮编"_s, u"PsnPostalcode"_s}, {u"住址电话"_s, u"PsnTelphone"_s}});
    sheet.row({{u"手机号码"_s, u"Handset"_s}, {u"寻呼机号码"_s, u"Pager"_s}, {u"电子邮件"_s, u"EMail"_s, 2}});
    sheet.endBlock(top, QString());

    top = sheet.y();
    sheet.row({{u"所属部门"_s, u"Department"_s}, {u"职位"_s, u"Position"_s}, {u"入职时间"_s, u"JoinDate"_s},
               {u"离职时间"_s, QString()}});
    sheet.row({{u"薪金级别"_s, u"PayGrade"_s}, {u"是否在职"_s, u"Active"_s}});
    sheet.endBlock(top, u"工作现状"_s);

    top = sheet.y();
    sheet.row({{u"合同编号"_s, u"BargainCode"_s}, {u"档案去向"_s, u"ArchivesWhere"_s}, {u"档案持靠日期"_s, QString()}});
    sheet.row({{u"养老保险编号"_s, u"InsuranceCode"_s}, {u"购买日期"_s, u"InsuranceDate"_s},
               {u"购买级别"_s, u"InsuranceGrade"_s}});
    sheet.endBlock(top, u"合同保险"_s);

    // The trainings in three columns, a line each, so that they line up.
    top = sheet.y();
    sheet.label(u"培训记录"_s);
    sheet.place(memo(u"qrmTrains"_s), rowHeight, 0, trainDescriptionWidth);
    sheet.place(memo(u"qrmTrainPeriods"_s), rowHeight, trainDescriptionWidth, trainPeriodWidth);
    sheet.place(memo(u"qrmTrainUnits"_s), rowHeight, trainDescriptionWidth + trainPeriodWidth);
    sheet.down(rowHeight);
    sheet.label(u"业绩评估记录"_s);
    sheet.place(ReportItem::label(QString(), 0, 0, 0, 0), rowHeight);
    sheet.down(rowHeight);
    sheet.endBlock(top, u"评估培训"_s);

    top = sheet.y();
    ReportItem photo;
    photo.kind = ReportItem::Kind::Picture;
    photo.name = u"qriPhoto"_s;
    sheet.place(photo, mm(40), 0, mm(32));
    sheet.down(mm(40));
    sheet.endBlock(top, u"相片"_s);

    top = sheet.y();
    ReportItem remark = ReportItem::data(u"Remark"_s, 0, 0, 0, 0);
    remark.canGrow = true;
    remark.alignment = Qt::AlignLeft | Qt::AlignTop;
    sheet.place(remark, mm(12));
    sheet.down(mm(12));
    sheet.endBlock(top, u"备注"_s);
    band.height = sheet.y();
}

TEmployeeReport::Trainings TEmployeeReport::trainings(const QSqlDatabase &book, const QVariant &employeeKey)
{
    const Guid key = Organization::guidOf(employeeKey);
    QSqlQuery query = execSql(book,
                              u"SELECT T.Description, T.StartDate, T.EndDate, D.Name FROM EmployeeTrains AS ET "
                              "JOIN Trains AS T ON T.TrainID = ET.TrainID "
                              "LEFT JOIN Departments AS D ON D.DepartmentID = T.DepartmentID "
                              "WHERE ET.EmployeeID = ? ORDER BY T.StartDate, T.Description"_s,
                              {key.toString()});
    Trainings trainings;
    while (query.next()) {
        trainings.descriptions << query.value(0).toString();
        trainings.periods << dateText(query.value(1)) + u" - "_s + dateText(query.value(2));
        trainings.units << query.value(3).toString();
    }
    return trainings;
}

void TEmployeeReport::BeforePrint()
{
    TCustomSaleReport::BeforePrint();
    RowSource &employee = m_data.adsEmpProperties;
    const bool hasRow = employee.isOpen() && !employee.isEmpty();
    const Trainings lines = hasRow ? trainings(m_data.connection(), employee.value(u"EmployeeID"_s)) : Trainings();
    for (const auto &[name, column] : {std::pair{u"qrmTrains"_s, &lines.descriptions},
                                       std::pair{u"qrmTrainPeriods"_s, &lines.periods},
                                       std::pair{u"qrmTrainUnits"_s, &lines.units}}) {
        ReportItem *item = definition().findItem(name);
        item->text = oneLineEach(*column, item->width);
    }
    QImage photo;
    if (hasRow)
        photo.loadFromData(employee.value(u"Photo"_s).toByteArray());
    definition().findItem(u"qriPhoto"_s)->picture = photo;
}
