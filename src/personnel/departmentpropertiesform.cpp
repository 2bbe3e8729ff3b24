/*
 * Property window for an organisational unit, with one hidden-tab page for offices and one for
 * departments; showPage() picks the page by its Page value, which is used as the tab index. Each
 * page edits its own row source. The parent combo box lists only non-department units by key.
 * save() writes the office directly to Departments in SQL, or writes a department through its row
 * source, inside a transaction. It then refreshes the unit lists. The free functions open the
 * right row sources, run the window modally, and return whether it was confirmed.
 */
#include "departmentpropertiesform.h"

#include "book/errors.h"
#include "book/sqlexec.h"
#include "book/transaction.h"
#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "formhelpers.h"
#include "guarded.h"
#include "organization.h"
#include "propertyform.h"
#include "savebuttons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Organization::guidOf;

TDepartmentPropertiesForm::TDepartmentPropertiesForm(TZavoraData &book, QWidget *parent)
    : TCustomSaleForm(parent)
    , m_data(book)
{
    setObjectName(u"DepartmentPropertiesForm"_s);
    setWindowTitle(u"办事处"_s);
    // The tab bar is hidden, so users never switch pages; showPage() does.
    pc = new QTabWidget(this);
    pc->setObjectName(u"pc"_s);
    pc->tabBar()->hide();

    RowSource *office = &book.adsOfficeProperties;
    auto *officePage = new QWidget;
    auto *officeForm = new QFormLayout(officePage);
    dbeOfficeName = new DBEdit(office, u"Name"_s, officePage);
    dbeOfficeName->setObjectName(u"dbeOfficeName"_s);
    officeForm->addRow(u"名称:"_s, dbeOfficeName);
    auto *area = new DBLookupComboBox(office, u"AreaID"_s, &book.adsSAreas, u"AreaID"_s, u"Description"_s, officePage);
    area->setObjectName(u"dblcbArea"_s);
    officeForm->addRow(u"所在地区:"_s, area);
    dblcbParentID = new QComboBox(officePage);
    dblcbParentID->setObjectName(u"dblcbParentID"_s);
    officeForm->addRow(u"上级机构:"_s, dblcbParentID);
    auto *remark = new DBMemo(office, u"Remark"_s, officePage);
    remark->setObjectName(u"dbmRemark"_s);
    officeForm->addRow(u"备注:"_s, remark);
    // Office page added first and department page second; the Page values must match this order.
    pc->addTab(officePage, u"办事处"_s);

    RowSource *department = &book.adsDeptProperties;
    auto *departmentPage = new QWidget;
    auto *departmentForm = new QFormLayout(departmentPage);
    dbeDeptName = new DBEdit(department, u"Name"_s, departmentPage);
    dbeDeptName->setObjectName(u"dbeDeptName"_s);
    departmentForm->addRow(u"名称:"_s, dbeDeptName);
    dblcbDeptParentID = new QComboBox(departmentPage);
    dblcbDeptParentID->setObjectName(u"dblcbDeptParentID"_s);
    departmentForm->addRow(u"上级机构:"_s, dblcbDeptParentID);
    pc->addTab(departmentPage, u"部门"_s);

    const OkCancelRow buttons = okCancelRow(this, u"btnOK"_s, u"btnCancel"_s);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pc, 1);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pc->setMinimumSize(360, 230);

    connect(dbeOfficeName, &QLineEdit::textChanged, this,
            [this](const QString &text) { setWindowTitle(u"办事处 - "_s + text); });
    connectSaveButtons(this, btnOK, btnCancel, [this] { save(); });
}

void TDepartmentPropertiesForm::showPage(Page page, const Guid &parentKey, bool newUnit)
{
    m_page = page;
    m_newUnit = newUnit;
    m_initialParentID = parentKey;
    pc->setCurrentIndex(page);
    // Records the parent the unit had on opening; the save functions compare the chosen parent
    // with it to decide whether a move must be checked and written.
    fillParents(page == OfficePage ? dblcbParentID : dblcbDeptParentID, parentKey);
    QWidget *name = page == OfficePage ? static_cast<QWidget *>(dbeOfficeName) : dbeDeptName;
    setFocusProxy(name);
    name->setFocus();
}

// Only offices (and the root) hold other units, so only they are offered as parents.
void TDepartmentPropertiesForm::fillParents(QComboBox *list, const Guid &selected)
{
    RowSource &units = m_data.adsDepartments;
    // Opened here so the window also works when called without runUnitWindow.
    if (!units.isOpen())
        units.open();
    list->clear();
    const Field &key = units.field(u"DepartmentID"_s);
    const Field &name = units.field(u"Name"_s);
    const Field &type = units.field(u"Type"_s);
    for (int row = 0; row < units.recordCount(); ++row)
        if (!units.valueAt(row, type).toString().startsWith(u'D'))
            list->addItem(units.displayTextAt(row, name), guidOf(units.valueAt(row, key)).toString());
    int index = list->findData(selected.toString());
    // A parent missing from the list is still shown, named from the database, so the current value
    // is never dropped. A null key leaves index -1 and no item chosen.
    if (index < 0 && !selected.toUuid().isNull()) {
        list->addItem(Organization::unitName(m_data.connection(), selected), selected.toString());
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

Guid TDepartmentPropertiesForm::chosenParent(const QComboBox *list) const
{
    return guidOf(list->currentData());
}

void TDepartmentPropertiesForm::save()
{
    if (m_page == OfficePage)
        saveOffice();
    else
        saveDepartment();
}

namespace {

QString checkedName(const RowSource &source)
{
    const QString name = source.value(u"Name"_s).toString().trimmed();
    if (name.isEmpty())
        throw ZavoraError(u"请输入名称。"_s);
    return name;
}

void startEditing(RowSource &source)
{
    if (source.state() == RowSourceState::Browse)
        source.edit();
}

} // namespace

void TDepartmentPropertiesForm::saveOffice()
{
    RowSource &office = m_data.adsOfficeProperties;
    const QSqlDatabase book = m_data.connection();
    const Guid key = guidOf(office.value(u"OfficeID"_s));
    const QString name = checkedName(office);
    Guid parent = chosenParent(dblcbParentID);
    // With no parent chosen, the office keeps the parent it had on opening.
    if (parent.toUuid().isNull())
        parent = m_initialParentID;
    // A new unit has no children yet, so only moving an existing office needs checkParent.
    if (!m_newUnit && parent != m_initialParentID)
        Organization::checkParent(book, key, parent);
    // A null parent is stored as SQL NULL rather than as a null-key string.
    const QVariant parentValue = parent.toUuid().isNull() ? QVariant() : QVariant(parent.toString());
    const QString spell = m_data.MakeSpell(name);

    Transaction transaction(book);
    if (m_newUnit) {
        // The office row in Departments is written by hand with type 'O', because
        // adsOfficeProperties holds only the office's own data.
        execSql(book, u"INSERT INTO Departments (DepartmentID, Name, Type, OfficeID, Spell) VALUES (?, ?, 'O', ?, ?)"_s,
                {key.toString(), name, parentValue, spell});
    } else {
        if (parent != m_initialParentID)
            execSql(book, u"UPDATE Departments SET OfficeID = ? WHERE DepartmentID = ?"_s, {parentValue, key.toString()});
        // The tree and every "部门/办事处" lookup read the name from Departments.
        if (name != Organization::unitName(book, key))
            execSql(book, u"UPDATE Departments SET Name = ?, Spell = ? WHERE DepartmentID = ?"_s,
                    {name, spell, key.toString()});
    }
    // Last, so that a refused statement leaves the row as typed for another try.
    postPending(&office);
    transaction.commit();
    // Added to the scope only after commit, so a rolled-back insert never enters it.
    if (m_newUnit)
        Organization::addToScope(book, key);
    Organization::refreshUnitLists(m_data);
}

void TDepartmentPropertiesForm::saveDepartment()
{
    RowSource &department = m_data.adsDeptProperties;
    const QSqlDatabase book = m_data.connection();
    const QString name = checkedName(department);
    const Guid key = guidOf(department.value(u"DepartmentID"_s));
    const Guid parent = chosenParent(dblcbDeptParentID);
    // A null choice leaves the department's OfficeID unchanged.
    if (!parent.toUuid().isNull() && parent != m_initialParentID)
        Organization::checkParent(book, key, parent);
    // Read before startEditing() so that a row being inserted is told apart from an existing row
    // that is put into edit state.
    const bool isNew = department.state() == RowSourceState::Insert;

    Transaction transaction(book);
    // An existing row must be in edit state before setValue; an inserted row is already writable.
    startEditing(department);
    if (!parent.toUuid().isNull() && guidOf(department.value(u"OfficeID"_s)) != parent)
        department.setValue(u"OfficeID"_s, QVariant::fromValue(parent));
    if (isNew)
        department.setValue(u"Type"_s, u"D"_s);
    const QString spell = m_data.MakeSpell(name);
    // The spelling is compared first so that an unchanged name does not dirty the row.
    if (department.value(u"Spell"_s).toString() != spell)
        department.setValue(u"Spell"_s, spell);
    postPending(&department);
    transaction.commit();
    if (isNew)
        Organization::addToScope(book, key);
    Organization::refreshUnitLists(m_data);
}

void TDepartmentPropertiesForm::done(int result)
{
    if (result != ModalResult::Ok) {
        try {
            // Cancels only the row source of the page in use. An error is shown but does not keep
            // the window open.
            cancelPending(m_page == OfficePage ? &m_data.adsOfficeProperties : &m_data.adsDeptProperties);
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
        }
    }
    TCustomSaleForm::done(result);
}

// ---- Operations

namespace {

// Runs the window built by `prepare`; adsDepartments, the parents' list, is
// opened for it and closed again unless it was open before (a list window's lookups use it).
bool runUnitWindow(TZavoraData &data, const std::function<void(TDepartmentPropertiesForm &)> &prepare)
{
    const bool wasOpen = data.adsDepartments.isOpen();
    // Remembered so the list is closed again on both the normal and the exception path, only when
    // this call opened it.
    if (!wasOpen)
        data.adsDepartments.open();
    bool confirmed = false;
    try {
        TDepartmentPropertiesForm form(data);
        prepare(form);
        confirmed = ShowModalForm(&form);
    } catch (...) {
        if (!wasOpen)
            data.adsDepartments.close();
        throw;
    }
    if (!wasOpen)
        data.adsDepartments.close();
    return confirmed;
}

void openOn(RowSource &source, const QString &parameter, const QVariant &key)
{
    // Closed first so the new parameter takes effect when the source reopens.
    source.close();
    source.setParameter(parameter, key);
    source.open();
}

// A new office or department under the office above `parentKey`.
bool newUnit(TZavoraData &data, const Guid &parentKey, TDepartmentPropertiesForm::Page page)
{
    const bool office = page == TDepartmentPropertiesForm::OfficePage;
    // The key passed in may be a department, so Organization resolves the unit that will actually
    // be the parent.
    const Guid parent = Organization::parentForNewUnit(data.connection(), parentKey);
    const QString name = office ? u"新办事处"_s : u"新部门"_s;
    return runUnitWindow(data, [&](TDepartmentPropertiesForm &form) {
        RowSource &unit = office ? data.adsOfficeProperties : data.adsDeptProperties;
        openOn(unit, office ? u"OfficeID"_s : u"DeptID"_s, QVariant());
        // The new row starts with a default name, which the user is expected to change.
        unit.append();
        unit.setValue(u"Name"_s, name);
        form.showPage(page, parent, true);
        form.setWindowTitle((office ? u"办事处 - "_s : u"部门 - "_s) + name);
    });
}

} // namespace

bool NewOffice(TZavoraData &data, const Guid &parentKey)
{
    return newUnit(data, parentKey, TDepartmentPropertiesForm::OfficePage);
}

bool EditOffice(TZavoraData &data, const Guid &officeKey)
{
    const QSqlDatabase book = data.connection();
    // An empty type means the key names no unit, so the window is not opened.
    if (Organization::unitType(book, officeKey).isEmpty())
        throw ZavoraError(u"不能找到此办事处的资料"_s);
    return runUnitWindow(data, [&](TDepartmentPropertiesForm &form) {
        RowSource &office = data.adsOfficeProperties;
        openOn(office, u"OfficeID"_s, officeKey.toString());
        // An office entered before it had office data gets its row now.
        if (office.isEmpty()) {
            // The row is appended with the office's key and its current name from Departments, so
            // saving inserts the office data.
            office.append();
            office.setValue(u"OfficeID"_s, QVariant::fromValue(officeKey));
            office.setValue(u"Name"_s, Organization::unitName(book, officeKey));
        }
        form.showPage(TDepartmentPropertiesForm::OfficePage, Organization::parentOf(book, officeKey), false);
        form.setWindowTitle(u"办事处 - "_s + office.value(u"Name"_s).toString());
    });
}

bool NewDepartment(TZavoraData &data, const Guid &parentKey)
{
    return newUnit(data, parentKey, TDepartmentPropertiesForm::DepartmentPage);
}

bool EditDepartment(TZavoraData &data, const Guid &departmentKey)
{
    const QSqlDatabase book = data.connection();
    return runUnitWindow(data, [&](TDepartmentPropertiesForm &form) {
        RowSource &department = data.adsDeptProperties;
        openOn(department, u"DeptID"_s, departmentKey.toString());
        form.showPage(TDepartmentPropertiesForm::DepartmentPage, Organization::parentOf(book, departmentKey), false);
        // An empty result leaves the title without a name instead of reading a field of no row.
        form.setWindowTitle(u"部门 - "_s + (department.isEmpty() ? QString() : department.value(u"Name"_s).toString()));
    });
}

bool EditOrganization(TZavoraData &data, const Guid &unitKey)
{
    const QString type = Organization::unitType(data.connection(), unitKey);
    // Units of any other type, such as the root, have no properties window, and the call returns
    // false without showing anything.
    if (type == u"D"_s)
        return EditDepartment(data, unitKey);
    if (type == u"O"_s)
        return EditOffice(data, unitKey);
    return false;
}
