// The employee file: the employee's own trainings (not the company's whole
// list, and without the training list being open), and a PDF of an
// employee of the sample book whose Chinese text comes back with pdftotext.

#include "book/bookconnection.h"
#include "book/passwordhash.h"
#include "book/sqlexec.h"
#include "book/zavoradbsetting.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "employeereport.h"
#include "personnelbook.h"
#include "reportrenderer.h"
#include "samplebookgenerator.h"
#include "testmain.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using P = PersonnelBook;

namespace {
// Runs pdftotext in layout mode with its text on standard output. Returns an empty string when it
// has not finished within 60 seconds, which includes failing to start.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!process.waitForFinished(60'000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

class TestEmployeeReport : public QObject
{
    Q_OBJECT

private slots:
    // 张三 has only the 部门B training, and 李四 has the one without unit or end date. The report for 张三
    // must show just the first.
    void printsTheEmployeesOwnTrainings()
    {
        PersonnelBook book;
        book.exec(u"INSERT INTO Trains (TrainID, Description, StartDate, EndDate, DepartmentID) VALUES "
                  "('{00000000-0000-0000-0000-0000000000F1}', '销售培训', '2024-01-02', '2024-01-05 00:00:00', ?), "
                  "('{00000000-0000-0000-0000-0000000000F2}', '产品培训', '2024-03-01', NULL, NULL)"_s,
                  {P::departmentB.toString()});
        book.exec(u"INSERT INTO EmployeeTrains (EmployeeID, TrainID) VALUES "
                  "(?, '{00000000-0000-0000-0000-0000000000F1}'), (?, '{00000000-0000-0000-0000-0000000000F2}')"_s,
                  {P::zhangSan.toString(), P::liSi.toString()});
        TZavoraData &data = book.data();
        data.adsTrains.close();
        data.adsEmpProperties.setParameter(u"EmployeeID"_s, P::zhangSan.toString());
        data.adsEmpProperties.open();
        TEmployeeReport report(data);
        const ReportDocument document = report.prepare();
        QVERIFY(!data.adsTrains.isOpen());
        QCOMPARE(document.pages.first().findItem(u"qrlTitle"_s)->text(), u"员工档案"_s);
        // One line each in three columns, side by side.
        const DisplayPage &page = document.pages.first();
        const DisplayItem *names = page.findItem(u"qrmTrains"_s);
        const DisplayItem *periods = page.findItem(u"qrmTrainPeriods"_s);
        const DisplayItem *units = page.findItem(u"qrmTrainUnits"_s);
        QVERIFY(names && periods && units);
        QCOMPARE(names->text(), u"销售培训"_s);
        // The end date is stored with a time part, yet the period shows dates only, joined by " -
        // ".
        QCOMPARE(periods->text(), u"2024-01-02 - 2024-01-05"_s);
        QCOMPARE(units->text(), u"部门B"_s);
        // Equal tops and strictly ordered left and right edges mean the three columns sit side by
        // side on one row.
        QCOMPARE(periods->rect.top(), names->rect.top());
        QVERIFY(names->rect.right() < periods->rect.left() && periods->rect.right() < units->rect.left());
        // A width greater than the height means the page is landscape.
        QVERIFY(document.pageWidth > document.pageHeight);
    }

    // A long address, a training with the longest name and a long remark: the
    // address is printed whole before "邮编", the trainings stay one line each
    // in their columns, and the remark breaks into lines, never a character a line.
    void longTextsStayTidy()
    {
        PersonnelBook book;
        const QString address = u"浙江省杭州市西湖区文三路一百二十八号华星时代广场七号楼十二层一二零五室"_s;
        // The sentence is repeated twelve times so the remark has to wrap over several lines.
        const QString remark = QString(u"该员工工作认真负责，业绩突出，多次获得公司表彰。"_s).repeated(12);
        book.exec(u"UPDATE Employees SET PsnAddress = ?, PsnPostalcode = '310012', Remark = ? WHERE EmployeeID = ?"_s,
                  {address, remark, P::zhangSan.toString()});
        book.exec(u"INSERT INTO Trains (TrainID, Description, StartDate, EndDate, DepartmentID) VALUES "
                  "('{00000000-0000-0000-0000-0000000000F1}', ?, '2024-01-02', '2024-01-05', ?), "
                  "('{00000000-0000-0000-0000-0000000000F2}', '产品培训', '2024-03-01', '2024-03-02', NULL)"_s,
                  {u"医药代表专业销售技巧高级研修班"_s, P::departmentB.toString()});
        book.exec(u"INSERT INTO EmployeeTrains (EmployeeID, TrainID) VALUES "
                  "(?, '{00000000-0000-0000-0000-0000000000F1}'), (?, '{00000000-0000-0000-0000-0000000000F2}')"_s,
                  {P::zhangSan.toString(), P::zhangSan.toString()});
        TZavoraData &data = book.data();
        data.adsEmpProperties.setParameter(u"EmployeeID"_s, P::zhangSan.toString());
        data.adsEmpProperties.open();
        TEmployeeReport report(data);
        const ReportDocument document = report.prepare();
        QCOMPARE(document.pageCount(), 1);
        const DisplayPage &page = document.pages.first();
        QString shownAddress;
        const DisplayItem *postcode = nullptr;
        // The address and remark may be wrapped, so newlines are removed before comparing with the
        // stored text.
        for (const DisplayItem &item : page.items) {
            if (item.text().remove(u'\n').startsWith(u"浙江省"_s))
                shownAddress = item.text().remove(u'\n');
            if (item.text() == u"邮编"_s)
                postcode = &item;
        }
        QCOMPARE(shownAddress, address);
        QVERIFY(postcode);
        const DisplayItem *names = page.findItem(u"qrmTrains"_s);
        // Each training, however long, stays a single line in its column, one per training.
        QCOMPARE(names->lines, QStringList({u"医药代表专业销售技巧高级研修班"_s, u"产品培训"_s}));
        QCOMPARE(page.findItem(u"qrmTrainPeriods"_s)->lines.size(), 2);
        QCOMPARE(page.findItem(u"qrmTrainUnits"_s)->lines.value(0), u"部门B"_s);
        for (const DisplayItem &item : page.items) {
            if (!item.text().startsWith(u"该员工"_s))
                continue;
            // A wrapped remark with every line over ten characters shows it did not break one
            // character per line.
            QVERIFY(item.lines.size() > 1);
            for (const QString &line : item.lines)
                QVERIFY2(line.size() > 10, qPrintable(line));
            QCOMPARE(item.text().remove(u'\n'), remark);
        }
    }

    void sampleEmployeeFileAsPdf()
    {
        QTemporaryDir dir;
        TempProgramFolder folder;
        const QString path = folder.makeBook(u"示例"_s);
        SampleBookOptions options;
        // Only 50 visits in the single year 2024 are generated, with the model book taken from the
        // temporary program folder.
        options.visits = 50;
        options.firstYear = options.lastYear = 2024;
        options.modelBook = folder.path() + u"/model.zvr"_s;
        SampleBookGenerator(options).fill(path);
        QString employee;
        QString name;
        {
            // Like PersonnelBook, this sets an empty administrator password and picks an employee
            // with a training over a scoped "prepare" connection, then closes it.
            QSqlDatabase db = BookConnection::open(path, u"prepare"_s);
            execSql(db, u"UPDATE ScrUsers SET Password = ? WHERE UserID = ?"_s,
                    {PasswordHash::make(QString()), TZavoraGuarder::AdministratorID.toString()});
            QSqlQuery query = execSql(db, u"SELECT E.EmployeeID, E.Name FROM Employees AS E WHERE EXISTS "
                                          "(SELECT 1 FROM EmployeeTrains AS T WHERE T.EmployeeID = E.EmployeeID) LIMIT 1"_s);
            QVERIFY(query.next());
            employee = query.value(0).toString();
            name = query.value(1).toString();
        }
        BookConnection::close(u"prepare"_s);

        // Logs in to the head office as the administrator with the empty password set above.
        TZavoraGuarder guarder;
        guarder.setLoginWindow([](const Guid &) {
            return std::optional(TZavoraGuarder::LoginChoice{TZavoraDBSetting::HeadOfficeID,
                                                             TZavoraGuarder::AdministratorID, u"管理员"_s, QString()});
        });
        TZavoraData data(guarder);
        data.ConnectBook(path);
        data.adsEmpProperties.setParameter(u"EmployeeID"_s, employee);
        data.adsEmpProperties.open();
        QVERIFY(!data.adsEmpProperties.isEmpty());
        // Only the first training found for the employee is checked for in the PDF.
        const QString training = selectValue(data.connection(),
                                             u"SELECT T.Description FROM EmployeeTrains AS ET JOIN Trains AS T "
                                             "ON T.TrainID = ET.TrainID WHERE ET.EmployeeID = ?"_s,
                                             {employee})
                                     .toString();
        TEmployeeReport report(data);
        const QString pdf = dir.filePath(u"员工档案.pdf"_s);
        ReportRenderer::writePdf(report.prepare(), pdf);
        const QString text = pdfText(pdf);
        // Each expected string must appear in the extracted text; on failure the whole text is
        // printed after it.
        for (const QString &expected : {u"员工档案"_s, u"姓名"_s, u"工"_s, u"培训记录"_s, name, training})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" in\n"_s + text));
        // Setting ZAVORA_KEEP_PDF to a path keeps a copy of the generated PDF there.
        if (!qEnvironmentVariableIsEmpty("ZAVORA_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("ZAVORA_KEEP_PDF"));
    }
};

ZAVORA_TEST_MAIN(TestEmployeeReport)
#include "tst_employeereport.moc"
