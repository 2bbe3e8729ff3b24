#include "employeereport.h"

#include "book/sqlexec.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "organization.h"
#include "reportsource.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using ReportUnits::mm;

namespace {

constexpr int rowHeight = mm(7);
constexpr int blockTitleWidth = mm(10);
constexpr int labelWidth = mm(28);
constexpr int valueWidth = mm(38);
constexpr int pairWidth = labelWidth + valueWidth;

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

// Lays the items out row by row under a block title printed one character per line.
class Sheet
{
public:
    explicit Sheet(ReportBand &band, int width)
        : m_band(band)
        , m_width(width)
    {
    }

    // A row of label/field pairs; an empty field prints nothing after its label.
    void row(const QList<std::pair<QString, QString>> &pairs)
    {
        int x = blockTitleWidth;
        for (const auto &[label, field] : pairs) {
            m_band.add(ReportItem::label(label, x + mm(1), m_y, labelWidth - mm(1), rowHeight, labelFont()));
            if (!field.isEmpty())
                m_band.add(ReportItem::data(field, x + labelWidth, m_y, valueWidth, rowHeight));
            x += pairWidth;
        }
        m_y += rowHeight;
    }
    // One item over the whole width right of the block title, `height` tall (it may grow).
    ReportItem &wide(ReportItem item, int height)
    {
        item.x = blockTitleWidth + labelWidth;
        item.y = m_y;
        item.width = m_width - item.x;
        item.height = height;
        m_y += height;
        return m_band.add(std::move(item));
    }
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
    sheet.row({{u"现在住址"_s, u"PsnAddress"_s}, {u"邮编"_s, u"PsnPostalcode"_s}, {u"住址电话"_s, u"PsnTelphone"_s},
               {u"手机号码"_s, u"Handset"_s}});
    sheet.row({{u"寻呼机号码"_s, u"Pager"_s}, {u"电子邮件"_s, u"EMail"_s}});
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

    top = sheet.y();
    sheet.label(u"培训记录"_s);
    ReportItem trains = ReportItem::label(QString(), 0, 0, 0, 0);
    trains.name = u"qrmTrains"_s;
    trains.canGrow = true;
    trains.alignment = Qt::AlignLeft | Qt::AlignTop;
    sheet.wide(trains, rowHeight);
    sheet.label(u"业绩评估记录"_s);
    sheet.wide(ReportItem::label(QString(), 0, 0, 0, 0), rowHeight);
    sheet.endBlock(top, u"评估培训"_s);

    top = sheet.y();
    ReportItem photo;
    photo.kind = ReportItem::Kind::Picture;
    photo.name = u"qriPhoto"_s;
    ReportItem &placed = sheet.wide(photo, mm(40));
    placed.width = mm(32);
    sheet.endBlock(top, u"相片"_s);

    top = sheet.y();
    ReportItem remark = ReportItem::data(u"Remark"_s, 0, 0, 0, 0);
    remark.canGrow = true;
    remark.alignment = Qt::AlignLeft | Qt::AlignTop;
    sheet.wide(remark, mm(12));
    sheet.endBlock(top, u"备注"_s);
    band.height = sheet.y();
}

QString TEmployeeReport::trainingLines(const QSqlDatabase &book, const QVariant &employeeKey)
{
    const Guid key = Organization::guidOf(employeeKey);
    QSqlQuery query = execSql(book,
                              u"SELECT T.Description, T.StartDate, T.EndDate, D.Name FROM EmployeeTrains AS ET "
                              "JOIN Trains AS T ON T.TrainID = ET.TrainID "
                              "LEFT JOIN Departments AS D ON D.DepartmentID = T.DepartmentID "
                              "WHERE ET.EmployeeID = ? ORDER BY T.StartDate, T.Description"_s,
                              {key.toString()});
    QStringList lines;
    while (query.next()) {
        const QString period = dateText(query.value(1)) + u" - "_s + dateText(query.value(2));
        lines << u"%1%2%3"_s.arg(query.value(0).toString(), -30).arg(period, -30).arg(query.value(3).toString(), -30)
                     .trimmed();
    }
    return lines.join(u'\n');
}

void TEmployeeReport::BeforePrint()
{
    TCustomSaleReport::BeforePrint();
    RowSource &employee = m_data.adsEmpProperties;
    const bool hasRow = employee.isOpen() && !employee.isEmpty();
    definition().findItem(u"qrmTrains"_s)->text
        = hasRow ? trainingLines(m_data.connection(), employee.value(u"EmployeeID"_s)) : QString();
    QImage photo;
    if (hasRow)
        photo.loadFromData(employee.value(u"Photo"_s).toByteArray());
    definition().findItem(u"qriPhoto"_s)->picture = photo;
}
