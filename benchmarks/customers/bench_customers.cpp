// The customer lists on a large book: each list window opened as the main
// window opens it (first screen, then every row), sorted by a name and by a
// looked-up name through a title click, filtered on two conditions; and the
// hospital and linkman windows opened and laid out on their busiest record,
// with the linkman file prepared.
//
//   bench_customers [book file]
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM is set. The book is the
// one bench_datamodule makes (default /tmp/bench1m.zvr: 1,000,000 visits,
// 2,000 hospitals, 10,000 linkmans, 200 products). Logging in writes the
// department scope into the book: use a copy of a book others measure.

#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "filterdialog.h"
#include "hospitalpropertiesform.h"
#include "hospitalsbrowseform.h"
#include "linkmanpropertiesform.h"
#include "linkmanreport.h"
#include "linkmansbrowseform.h"
#include "productsbrowseform.h"
#include "rowsourcemodel.h"
#include "zavoraapplication.h"
#include "zvrdbgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

struct ListCase
{
    const char *title;
    RowSource TZavoraData::*source;
    std::function<TZavoraGridBrowseForm *(TZavoraData &)> create;
    QString byName;
    QString byLookup;
    QStringList conditions;
    QString filterText;
};

QString busiest(TZavoraData &data, const QString &sql)
{
    QSqlQuery query(data.connection());
    query.exec(sql);
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZavoraApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp/bench1m.zvr"_s;
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "no book %s: make one with bench_datamodule first\n", qPrintable(path));
        return 1;
    }
    QTextStream out(stdout);
    TZavoraGuarder guarder;
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    TZavoraData data(guarder);
    data.ConnectBook(path);

    const QList<ListCase> lists{
        {"hospitals", &TZavoraData::adsHospitals, [](TZavoraData &d) { return new THospitalsBrowseForm(d); },
         u"Name"_s, u"Area"_s, {u"0;1;10;人民"_s, u"1;6;6;广"_s}, u"Name contains \"人民\" OR Area begins with \"广\""_s},
        {"linkmans", &TZavoraData::adsLinkmans, [](TZavoraData &d) { return new TLinkmansBrowseForm(d); },
         u"Name"_s, u"Hospital"_s, {u"0;11;10;人民"_s, u"0;0;6;张"_s},
         u"Hospital contains \"人民\" AND Name begins with \"张\""_s},
        {"products", &TZavoraData::adsProducts, [](TZavoraData &d) { return new TProductsBrowseForm(d); },
         u"Name"_s, u"Creation_User"_s, {u"0;1;10;片"_s}, u"Name contains \"片\""_s},
    };
    QElapsedTimer timer;
    for (const ListCase &list : lists) {
        RowSource &source = data.*(list.source);
        timer.start();
        std::unique_ptr<TZavoraGridBrowseForm> window(list.create(data));
        window->resize(1200, 700);
        window->show();
        QApplication::processEvents();
        const qint64 firstScreen = timer.elapsed();
        while (source.isReading())
            QApplication::processEvents();
        out << list.title << ": first screen " << firstScreen << " ms, all " << source.recordCount() << " rows "
            << timer.elapsed() << " ms\n";
        TZvrDBGrid *grid = window->Grid();
        for (const QString &field : {list.byName, list.byLookup}) {
            timer.restart();
            grid->sortByColumn(grid->rowSourceModel()->columnOf(field));
            grid->repaint();
            out << "  sort by " << field << " and paint: " << timer.elapsed() << " ms\n";
        }
        timer.restart();
        window->filterDialog()->setConditions(list.conditions);
        grid->repaint();
        out << "  filter " << list.filterText << ": " << timer.elapsed() << " ms, " << source.recordCount()
            << " rows pass\n";
        window->filterDialog()->setConditions({});
    }

    // The record windows on the records with the most details.
    const QString hospital = busiest(
        data, u"SELECT HospitalID FROM Linkmans GROUP BY HospitalID ORDER BY count(*) DESC LIMIT 1"_s);
    timer.restart();
    data.adsHospitals.locate(u"HospitalID"_s, hospital);
    data.adsHospitalLinkmans.setParameter(u"HospitalID"_s, data.adsHospitals.value(u"HospitalID"_s));
    data.adsHospitalLinkmans.open();
    {
        THospitalPropertiesForm form(data);
        form.show();
        QApplication::processEvents();
        out << "hospital window with " << data.adsHospitalLinkmans.recordCount() << " linkmans: "
            << timer.elapsed() << " ms\n";
    }
    data.adsHospitalLinkmans.close();
    const QString linkman = busiest(
        data, u"SELECT LinkmanID FROM LinkmanLikes GROUP BY LinkmanID ORDER BY count(*) DESC LIMIT 1"_s);
    timer.restart();
    data.adsLinkmans.locate(u"LinkmanID"_s, linkman);
    {
        TLinkmanPropertiesForm form(data);
        form.show();
        QApplication::processEvents();
        out << "linkman window: " << timer.elapsed() << " ms\n";
        timer.restart();
        TLinkmanReport report(data, u"管理员"_s);
        const ReportDocument document = report.prepare();
        out << "linkman file laid out (" << document.pageCount() << " page): " << timer.elapsed() << " ms\n";
    }
    return 0;
}
