// A list window on the visits of a book, for looking at the framework's
// windows under a real window system (screenshots); not a test.
//
//   listwindowdemo BOOK [list|filter|columns|lookup|property]
//
// Logs in as the built-in administrator, opens a grid list window on the
// visits with the visit list's default view and, for the other arguments,
// opens that window over it.

#include "customviewdialog.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "dbcontrols.h"
#include "filterdialog.h"
#include "gridbrowseform.h"
#include "lookupdialog.h"
#include "propertyform.h"
#include "zavoraapplication.h"
#include "zvrdbgrid.h"

#include <QFormLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The property window for one visit: date, hospital, expense and remark editors bound to the
// book's visit row source, laid out in a form inside the window's client area.
class VisitPropertyForm : public TZavoraPropertyForm
{
public:
    VisitPropertyForm(TZavoraData &book, QWidget *parent)
        : TZavoraPropertyForm(parent)
    {
        setWindowTitle(u"活动"_s);
        RowSource *visits = &book.adsVisits;
        setDataSource(visits);
        auto *form = new QFormLayout(clientArea());
        form->addRow(u"日期:"_s, new DBDateEdit(visits, u"Date"_s, this));
        // Stores HospitalID in the visit while showing the matching hospital's Name from the
        // hospital source; "Name;Spell" is passed as the lookup's further field list.
        form->addRow(u"医院:"_s, new DBLookupEdit(visits, u"HospitalID"_s, &book.adsSHospitals, u"HospitalID"_s,
                                                 u"Name"_s, u"Name;Spell"_s, this));
        form->addRow(u"费用:"_s, new DBEdit(visits, u"Expense"_s, this));
        form->addRow(u"备注:"_s, new DBMemo(visits, u"Remark"_s, this));
    }
};

} // namespace

int main(int argc, char **argv)
{
    ZavoraApplication app(argc, argv);
    // Without a book path the program exits with code 2 before any window opens.
    if (argc < 2)
        return 2;
    const QString what = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"list"_s;
    TZavoraGuarder guarder;
    // Instead of a login window, a callback answers with the built-in administrator for whatever
    // department it is given.
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    TZavoraData data(guarder);
    data.ConnectBook(QString::fromLocal8Bit(argv[1]));

    QMainWindow main;
    main.setWindowTitle(u"Tarsimo Zavora"_s);
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto *list = new TZavoraGridBrowseForm;
    list->setWindowTitle(u"活动"_s);
    list->setGridSource(&data.adsVisits);
    list->setSelectedFields(
        u"Employee; Date; Product; Hospital; HspDepartment; Linkman; Expense; EffectEvaluate; Voucher; Remark"_s);
    area->addSubWindow(list)->showMaximized();
    main.resize(1200, 760);
    main.show();
    // Highlights grid row 2, which stays visible under any window opened later.
    list->Grid()->selectRow(2);

    // The chosen window opens 300 ms after the event loop starts. The lambda captures locals by
    // reference, which stay alive because main only returns after app.exec() does.
    QTimer::singleShot(300, &main, [&] {
        if (what == u"filter"_s) {
            // Two conditions are set on the filter dialog before Filter runs with them.
            list->filterDialog()->setConditions({u"0;1;3;2024-01-01"_s, u"1;3;10;人民"_s});
            list->Filter();
        } else if (what == u"columns"_s) {
            list->CustomView();
        } else if (what == u"lookup"_s) {
            TDBLookupDialog lookup;
            lookup.setDataSource(&data.adsSHospitals);
            lookup.setDisplayFields(u"Name;Spell"_s);
            lookup.setKeyFields(u"HospitalID"_s);
            // Shows the hospital lookup over the main window; lookup is a local and is destroyed
            // when the lambda returns.
            lookup.Execute(&main);
        } else if (what == u"property"_s) {
            // Opens an edit window for the current visit, found by its VisitID, with the factory
            // building the property form.
            RecordForms::openEdit(data.adsVisits, u"VisitID"_s, {data.adsVisits.value(u"VisitID"_s)},
                                  [&] { return std::make_unique<VisitPropertyForm>(data, &main); });
        }
    });
    return app.exec();
}
