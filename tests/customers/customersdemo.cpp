// The customer windows on a real book, for looking at them under a real window
// system (screenshots); not a test.
//
//   customersdemo BOOK [hospitals|linkmans|products|hospital PAGE|linkman PAGE|product|
//                       pickdepartment|pickcompetitor|likes|academy|pdf OUT.pdf]
//
// Logs in as the built-in administrator and shows that window: the lists as
// MDI children of a main window, a record window on the first hospital,
// linkman (the one with the most hobbies) or product, on the page given.

#include "customersactions.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "formhelpers.h"
#include "hospitaldepartmentpickform.h"
#include "hospitalpropertiesform.h"
#include "joinacademyform.h"
#include "linkmanpropertiesform.h"
#include "linkmanreport.h"
#include "picklikesform.h"
#include "productpropertiesform.h"
#include "reportrenderer.h"
#include "zavoraapplication.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Opens each child form as a subwindow of one MDI area, giving the list actions a place to open
// their windows.
class DemoHost : public ChildFormHost
{
public:
    explicit DemoHost(QMdiArea *area)
        : m_area(area)
    {
    }
    void addChildForm(QWidget *form) override { m_area->addSubWindow(form)->show(); }
    // Qt lists subwindows in stacking order from the bottom up; prepending reverses this, so the
    // topmost form comes first.
    QList<QWidget *> childForms() const override
    {
        QList<QWidget *> forms;
        for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::StackingOrder))
            forms.prepend(sub->widget());
        return forms;
    }
    // addSubWindow wraps the form, so its parent widget is the subwindow to activate. For a form
    // outside the area the cast yields null.
    void activateChildForm(QWidget *form) override { m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(form->parentWidget())); }

private:
    QMdiArea *m_area;
};

// The linkman with the most hobbies, for a full file.
QString busiestLinkman(TZavoraData &data)
{
    QSqlQuery query(data.connection());
    query.exec(u"SELECT LinkmanID FROM LinkmanLikes GROUP BY LinkmanID ORDER BY count(*) DESC LIMIT 1"_s);
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

// Without a book argument the demo exits with 2 before making any window.
int main(int argc, char **argv)
{
    ZavoraApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // With no window name the hospital list is shown. The optional fourth argument is the page
    // number, or the PDF path for pdf.
    const QString what = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"hospitals"_s;
    const QString extra = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    TZavoraGuarder guarder;
    // Unlike the tests' login, this one answers with whatever department it is asked about, as the
    // built-in administrator.
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    TZavoraData data(guarder);
    data.ConnectBook(QString::fromLocal8Bit(argv[1]));

    // The PDF needs no window. The busiest linkman is made current before the report is prepared,
    // and the program returns without an event loop.
    if (what == u"pdf"_s) {
        data.adsLinkmans.open();
        data.adsLinkmans.locate(u"LinkmanID"_s, busiestLinkman(data));
        TLinkmanReport report(data, u"管理员"_s);
        ReportRenderer::writePdf(report.prepare(), extra);
        return 0;
    }

    QMainWindow main;
    main.setWindowTitle(u"Tarsimo Zavora"_s);
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    DemoHost host(area);
    // Registered so the list actions open inside this MDI area. host lives on main's stack until
    // exec returns.
    ChildFormHost::setInstance(&host);
    main.resize(1200, 760);
    main.show();

    // toInt gives 0 for an empty or non-numeric argument, so the first page is shown.
    const int page = extra.toInt();
    // Deferred until the event loop runs with the main window shown. The lambda captures locals by
    // reference, and they stay alive until exec returns.
    QTimer::singleShot(300, &main, [&] {
        const EntityActions actions = customersActions();
        // The actions are taken by position: 0 for hospitals, 1 for linkmans, 2 for products.
        if (what == u"hospitals"_s)
            actions[0].run(&main, data);
        else if (what == u"linkmans"_s)
            actions[1].run(&main, data);
        else if (what == u"products"_s)
            actions[2].run(&main, data);
        QDialog *form = nullptr;
        if (what == u"hospital"_s) {
            data.adsHospitals.open();
            // The linkman list takes the current hospital's key as a parameter. It must therefore
            // be set after the hospitals open and before the linkmans open.
            data.adsHospitalLinkmans.setParameter(u"HospitalID"_s, data.adsHospitals.value(u"HospitalID"_s));
            data.adsHospitalLinkmans.open();
            auto *hospital = new THospitalPropertiesForm(data, &main);
            hospital->setWindowTitle(u"医院 - "_s + data.adsHospitals.value(u"Name"_s).toString());
            hospital->PageControl->setCurrentIndex(page);
            form = hospital;
        } else if (what == u"linkman"_s) {
            data.adsLinkmans.open();
            data.adsLinkmans.locate(u"LinkmanID"_s, busiestLinkman(data));
            auto *linkman = new TLinkmanPropertiesForm(data, &main);
            linkman->PageControl->setCurrentIndex(page);
            form = linkman;
        } else if (what == u"product"_s) {
            data.adsProducts.open();
            auto *product = new TProductPropertiesForm(data, &main);
            product->setWindowTitle(u"产品 - "_s + data.adsProducts.value(u"Name"_s).toString());
            form = product;
        } else if (what == u"pickdepartment"_s) {
            auto *pick = new THospitalDepartmentPickForm(&main);
            pick->setList(&data.adsSHspDepartments, u"DepartmentID"_s, u"Description"_s);
            pick->selectKey(3);
            form = pick;
        } else if (what == u"pickcompetitor"_s) {
            auto *pick = new THospitalDepartmentPickForm(&main);
            pick->setWindowTitle(u"竞争产品"_s);
            pick->setTypedProduct(u"竞争产品名称"_s, u"竞争公司名称"_s);
            form = pick;
        } else if (what == u"likes"_s) {
            data.adsSLikes.open();
            form = new TPickLikesForm(&data.adsSLikes, &main);
        } else if (what == u"academy"_s) {
            data.adsLinkmans.open();
            data.adsLinkmans.locate(u"LinkmanID"_s, busiestLinkman(data));
            data.adsLinkmanJoinAcademies.open();
            form = new TJoinAcademyForm(&data.adsLinkmanJoinAcademies, &main);
        }
        // List names and unknown names leave form null. The record windows are shown modeless.
        if (form)
            form->show();
    });
    return app.exec();
}
