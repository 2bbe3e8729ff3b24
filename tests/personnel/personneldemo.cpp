// The personnel windows on a real book, for looking at them under a real
// window system (screenshots); not a test.
//
//   personneldemo BOOK [tree|explorer|employee|office|trains] [VIEW-STYLE 0-3 | PAGE 0-2 | 1: the department]
//
// Logs in as the built-in administrator (empty password), opens the window
// in an MDI area; "explorer" selects the first office with employees,
// "employee" opens the employee window of one employee on the given page.

#include "book/guid.h"
#include "book/sqlexec.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "departmentpropertiesform.h"
#include "departmentsbrowseform.h"
#include "departmenttree.h"
#include "employeelistview.h"
#include "employeepropertiesform.h"
#include "organization.h"
#include "personnelexplorerform.h"
#include "trainsbrowseform.h"
#include "zavoraapplication.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Needs a book path as the first argument and exits with 2 without one. The second argument picks
// the window, defaulting to "tree". The third is a number whose meaning depends on that window.
int main(int argc, char **argv)
{
    ZavoraApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString what = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"tree"_s;
    // A missing or non-numeric third argument gives 0.
    const int option = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    TZavoraGuarder guarder;
    // Accepts whatever department it is offered and logs in there as the administrator with an
    // empty password.
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    TZavoraData data(guarder);
    data.ConnectBook(QString::fromLocal8Bit(argv[1]));

    QMainWindow main;
    main.setWindowTitle(u"Tarsimo Zavora"_s);
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1200, 760);
    main.show();

    // Picks the first employee who has at least one training. The result is an empty string when
    // there is none.
    const QString employee
        = selectValue(data.connection(), u"SELECT E.EmployeeID FROM EmployeesView AS E WHERE EXISTS (SELECT 1 FROM "
                                         "EmployeeTrains AS T WHERE T.EmployeeID = E.EmployeeID) LIMIT 1"_s)
              .toString();
    // unit is that employee's department. It stays an empty Guid when the lookup gives nothing
    // parseable.
    const Guid unit = Guid::fromString(selectValue(data.connection(),
                                                   u"SELECT DepartmentID FROM EmployeesView WHERE EmployeeID = ?"_s,
                                                   {employee})
                                           .toString())
                          .value_or(Guid());

    if (what == u"tree"_s) {
        area->addSubWindow(new TZvrDepartmentsBrowseForm(data))->showMaximized();
    } else if (what == u"explorer"_s) {
        auto *form = new TPersonnelExplorerForm(data);
        area->addSubWindow(form)->showMaximized();
        // The department node is selected only when it is found; otherwise the tree is left as
        // loaded.
        if (QTreeWidgetItem *node = findDepartmentNode(form->tvDepartments, unit)) {
            form->tvDepartments->expandAll();
            form->tvDepartments->setCurrentItem(node);
            node->setSelected(true);
        }
        // option serves both as the list's view style and as an index into the four action names
        // below, so it has to be 0 to 3.
        form->lvEmployees->setViewStyle(EmployeeListView::ViewStyle(option));
        const char *actions[] = {"actnViewIcon", "actnViewSmallIcon", "actnViewList", "actnViewReport"};
        form->action(QString::fromLatin1(actions[option]))->setChecked(true);
        form->lvEmployees->selectRow(0);
    } else if (what == u"trains"_s) {
        area->addSubWindow(new TTrainsBrowseForm(data))->showMaximized();
    } else if (what == u"employee"_s) {
        // The employee window opens 200 ms after the event loop starts, once the main window is
        // up. The lambda captures locals by reference; they live until main returns, after
        // app.exec(). Here option is the page index.
        QTimer::singleShot(200, &main, [&] {
            data.adsEmpProperties.setParameter(u"EmployeeID"_s, employee);
            data.adsEmpProperties.open();
            auto *form = new TEmployeePropertiesForm(data, &main);
            form->setWindowTitle(u"员工资料 - "_s + data.adsEmpProperties.value(u"Name"_s).toString());
            form->PageControl->setCurrentIndex(option);
            form->show();
        });
    } else if (what == u"office"_s) {
        // A non-zero option edits a department ('D'), zero edits an office ('O'). OfficeID IS NOT
        // NULL leaves out units without a parent office.
        const QString type = option ? u"D"_s : u"O"_s;
        const Guid chosen = Organization::guidOf(selectValue(
            data.connection(), u"SELECT DepartmentID FROM Departments WHERE Type = ? AND OfficeID IS NOT NULL LIMIT 1"_s,
            {type}));
        // chosen is captured by value, data by reference.
        QTimer::singleShot(200, &main, [&data, chosen] { EditOrganization(data, chosen); });
    }
    return app.exec();
}
