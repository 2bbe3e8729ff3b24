/*
 * Builds a small test book in a temporary program folder and opens it as the application would.
 * The records are inserted over a separate connection, which is closed before the data module
 * connects, so both never hold the file at once. A guarder whose login window always answers with
 * the administrator under the chosen unit then logs the data module in. StatusPanels stands in for
 * the main window's child-form host, registering itself for as long as it lives.
 */
#include "activitybook.h"

#include "book/bookconnection.h"
#include "book/errors.h"
#include "book/zavoradbsetting.h"
#include "booktesthelpers.h"
#include "tempprogramfolder.h"


using namespace Qt::StringLiterals;

const QString ActivityBook::officeA = u"{00000000-0000-0000-0000-00000000000A}"_s;
const QString ActivityBook::unitA1 = u"{00000000-0000-0000-0000-0000000000A1}"_s;
const QString ActivityBook::unitB = u"{00000000-0000-0000-0000-00000000000B}"_s;
const QString ActivityBook::hospital = u"{00000000-0000-0000-0000-000000000101}"_s;
const QString ActivityBook::linkman = u"{00000000-0000-0000-0000-000000000201}"_s;
const QString ActivityBook::ploy = u"{00000000-0000-0000-0000-000000000301}"_s;

using BookTest::run;

QString ActivityBook::employeeId(const QString &name)
{
    const QStringList names{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s};
    // The position of the name among the four is the last digit of the id: 张三 gives "...0010" and
    // 赵六 "...0013".
    return u"{00000000-0000-0000-0000-00000000001%1}"_s.arg(names.indexOf(name));
}

ActivityBook::ActivityBook(Login login)
    : m_folder(std::make_unique<TempProgramFolder>())
{
    const QString path = m_folder->makeBook(u"activity"_s);
    {
        QSqlDatabase db = BookConnection::open(path, u"prepare"_s);
        // The head office unit's id comes from the program's own setting, so rows hung under it
        // match the model book.
        const QString head = TZavoraDBSetting::HeadOfficeID.toString();
        const QList<std::pair<QString, QVariantList>> rows{
            {u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID) VALUES (?, '办事处A', 'O', ?), "
             "(?, '部门A1', 'D', ?), (?, '部门B', 'D', ?)"_s,
             {officeA, head, unitA1, officeA, unitB, head}},
            {u"INSERT INTO Employees (EmployeeID, Name, Spell, DepartmentID) VALUES (?, '张三', 'ZS', ?), "
             "(?, '李四', 'LS', ?), (?, '王五', 'WW', ?), (?, '赵六', 'ZL', ?)"_s,
             {employeeId(u"张三"_s), unitA1, employeeId(u"李四"_s), unitA1, employeeId(u"王五"_s), officeA,
              employeeId(u"赵六"_s), unitB}},
            {u"INSERT INTO Hospitals (HospitalID, Name, Spell, DepartmentID) VALUES (?, '协和医院', 'XHYY', ?)"_s,
             {hospital, officeA}},
            {u"INSERT INTO Linkmans (LinkmanID, Name, Spell, HospitalID, DepartmentID) VALUES (?, '刘医生', 'LYS', ?, ?)"_s,
             {linkman, hospital, officeA}},
            {u"INSERT INTO Products (ProductID, Name, Spell, Active) VALUES (1, '甲药', 'JY', 1)"_s, {}},
            {u"INSERT INTO Visits (VisitID, EmployeeID, Date, Expense) VALUES "
             "('{00000000-0000-0000-0000-000000000401}', ?, '2024-03-01', 1000000), "
             "('{00000000-0000-0000-0000-000000000402}', ?, '2024-03-02', 2005000), "
             "('{00000000-0000-0000-0000-000000000403}', ?, '2024-03-03', 500000)"_s,
             {employeeId(u"张三"_s), employeeId(u"李四"_s), employeeId(u"赵六"_s)}},
            {u"INSERT INTO DailyExpenses (DailyExpenseID, EmployeeID, ExpenseTypeID, Date, Expense) VALUES "
             "('{00000000-0000-0000-0000-000000000501}', ?, 1, '2024-03-01', 300000), "
             "('{00000000-0000-0000-0000-000000000502}', ?, 2, '2024-03-02', 123400)"_s,
             {employeeId(u"张三"_s), employeeId(u"赵六"_s)}},
            {u"INSERT INTO Ploies (PloyID, Description, DepartmentID, BeginDate, Expense) "
             "VALUES (?, '学术会', ?, '2024-04-01', 1000000)"_s,
             {ploy, officeA}},
            {u"INSERT INTO PloyEmployees (PloyID, EmployeeID, PloyRoleID, Expense) VALUES (?, ?, 1, 600000), "
             "(?, ?, 2, 400000)"_s,
             {ploy, employeeId(u"张三"_s), ploy, employeeId(u"李四"_s)}},
        };
        // Inserts go in this order so each unit, employee, hospital and promotion is there before
        // the rows that name it.
        for (const auto &[sql, values] : rows)
            run(db, sql, values);
    }
    BookConnection::close(u"prepare"_s);

    m_guarder = std::make_unique<TZavoraGuarder>();
    // The login unit sets the scope of what the data module lists: office A or the head office.
    const Guid department = login == Login::OfficeA ? *Guid::fromString(officeA) : TZavoraDBSetting::HeadOfficeID;
    m_guarder->setLoginWindow([department](const Guid &) {
        // The callback ignores the id it is given and always logs in as the administrator with the
        // unit chosen above.
        return std::optional(
            TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    m_data = std::make_unique<TZavoraData>(*m_guarder);
    m_data->ConnectBook(path);
}

ActivityBook::~ActivityBook()
{
    // The data module was built on *m_guarder, so it is released first; the folder, a member, goes
    // after both.
    m_data.reset();
    m_guarder.reset();
}

QVariant ActivityBook::scalar(const QString &sql, const QVariantList &values) const
{
    return BookTest::value(db(), sql, values);
}

void ActivityBook::exec(const QString &sql, const QVariantList &values) const
{
    run(db(), sql, values);
}

StatusPanels::StatusPanels()
{
    // The host is process-wide, so list windows made while this object lives write their status
    // texts into m_panels.
    ChildFormHost::setInstance(this);
}

StatusPanels::~StatusPanels()
{
    ChildFormHost::setInstance(nullptr);
}

void StatusPanels::addChildForm(QWidget *form)
{
    // Newest first: the last form added or activated is at the front of childForms().
    m_forms.prepend(form);
    // A destroyed form leaves the list by itself, so childForms() never returns one that is gone.
    QObject::connect(form, &QObject::destroyed, [this, form] { m_forms.removeOne(form); });
    form->show();
}

void StatusPanels::activateChildForm(QWidget *form)
{
    m_forms.removeOne(form);
    m_forms.prepend(form);
    form->show();
}
