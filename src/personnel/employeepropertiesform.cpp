/*
 * Builds the employee property window and the operations that open it for a new employee or an
 * existing one, plus deleting an employee. The window works over three row sources:
 * adsEmpProperties for the employee row, adsEmployeeChanges for postings and adsEmployeeTrains for
 * training links. Its three tab pages bind controls to these sources, and the photo, posting and
 * training buttons edit them in place. On 确定, save() posts and applies all three inside one
 * transaction; done() throws away the held updates for any other result, and in every case it
 * closes the two child sources. NewEmployee and EditEmployee reopen adsEmpProperties with the
 * EmployeeID parameter before the form is built.
 */
#include "employeepropertiesform.h"

#include "book/errors.h"
#include "book/transaction.h"
#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "employeechangeforms.h"
#include "employeereport.h"
#include "formhelpers.h"
#include "guarded.h"
#include "lookupdialog.h"
#include "organization.h"
#include "procreatecombobox.h"
#include "propertyform.h"
#include "savebuttons.h"
#include "zvrdbgrid.h"

#include <QBuffer>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    // Turning off auto-default on every button keeps Enter on the one default button, btnOK,
    // whichever button had focus.
    result->setAutoDefault(false);
    return result;
}

} // namespace

TEmployeePropertiesForm::TEmployeePropertiesForm(TZavoraData &book, QWidget *parent)
    : TCustomSaleForm(parent)
    , m_data(book)
{
    setObjectName(u"EmployeePropertiesForm"_s);
    setWindowTitle(u"员工资料"_s);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_s);
    // The pages are built here, before the connections below, because they create dbeName,
    // dbgTrains and the other members those connections and the destructor use.
    PageControl->addTab(companyPage(), u"公司信息"_s);
    PageControl->addTab(personalPage(), u"个人信息"_s);
    PageControl->addTab(otherPage(), u"其他"_s);

    btnOK = button(u"确定"_s, "btnOK", this);
    btnOK->setDefault(true);
    btnCancel = button(u"取消"_s, "btnCancel", this);
    QPushButton *print = button(u"打印(&P)..."_s, "btnPrint", this);
    QPushButton *preview = button(u"预览(W)..."_s, "btnPreview", this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    // A fixed-size constraint makes the dialog take its layout's size hint and stops the user
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The title follows the name as it is typed, replacing the title the opening operation set.
    connect(dbeName, &QLineEdit::textChanged, this,
            [this](const QString &text) { setWindowTitle(u"员工资料 - "_s + text); });
    connectSaveButtons(this, btnOK, btnCancel, [this] { save(); });
    connect(print, &QPushButton::clicked, this, guarded([this] { PrintReport(false); }));
    connect(preview, &QPushButton::clicked, this, guarded([this] { PrintReport(true); }));
}

TEmployeePropertiesForm::~TEmployeePropertiesForm()
{
    // adsEmployeeTrains belongs to the data module and outlives this window, so the grid is
    // unbound from it before the window goes away.
    dbgTrains->setRowSource(nullptr);
}

QWidget *TEmployeePropertiesForm::companyPage()
{
    RowSource *employee = &m_data.adsEmpProperties;
    // The department, position, pay and pay grade fields below bind to the current posting row of
    // adsEmployeeChanges, not to the employee. They therefore show and edit whichever posting is
    // current, which UpdateOnShow sets to the employee's present one.
    RowSource *change = &m_data.adsEmployeeChanges;
    auto *page = new QWidget;
    auto *form = new QFormLayout;
    dbeName = new DBEdit(employee, u"Name"_s, page);
    dbeName->setObjectName(u"dbeName"_s);
    form->addRow(u"姓名:"_s, dbeName);
    form->addRow(u"员工编码:"_s, new DBEdit(employee, u"Code"_s, page));
    form->addRow(u"性别:"_s, new DBLookupComboBox(employee, u"SexID"_s, &m_data.adsSSex, u"SexID"_s,
                                                u"Description"_s, page));
    form->addRow(u"出生日期:"_s, new DBDateEdit(employee, u"BirthDate"_s, page));
    form->addRow(u"电话:"_s, new DBEdit(employee, u"Telphone"_s, page));
    form->addRow(u"入职日期:"_s, new DBDateEdit(employee, u"JoinDate"_s, page));
    form->addRow(u"合同编号:"_s, new DBEdit(employee, u"BargainCode"_s, page));
    auto *department = new DBLookupComboBox(change, u"DepartmentID"_s, &m_data.adsDepartments, u"DepartmentID"_s,
                                            u"Name"_s, page);
    department->setObjectName(u"dblcbDepartment"_s);
    form->addRow(u"部门:"_s, department);
    auto *position = new DBLookupComboBox(change, u"PositionID"_s, &m_data.adsSPositions, u"PositionID"_s,
                                          u"Description"_s, page);
    position->setObjectName(u"dblcbPosition"_s);
    form->addRow(u"职位:"_s, position);
    auto *pay = new DBEdit(change, u"Pay"_s, page);
    pay->setObjectName(u"dbePay"_s);
    form->addRow(u"薪金:"_s, pay);
    form->addRow(u"薪金级别:"_s, new DBLookupComboBox(change, u"PayGradeID"_s, &m_data.adsSPayGrades,
                                                    u"PayGradeID"_s, u"Description"_s, page));
    auto *active = new DBCheckBox(employee, u"Active"_s, u"在职"_s, page);
    active->setObjectName(u"dbcbActive"_s);
    form->addRow(QString(), active);

    // The photo is the Photo field's bytes; PastePhoto stores clipboard images there as PNG.
    dbiPhoto = new DBImage(employee, u"Photo"_s, page);
    dbiPhoto->setObjectName(u"dbiPhoto"_s);
    dbiPhoto->setFixedSize(150, 180);
    QPushButton *paste = button(u"粘贴(&P)"_s, "btnPaste", page);
    QPushButton *newChange = button(u"新变动(&N)..."_s, "btnNewChange", page);
    QPushButton *history = button(u"变动历史(&H)..."_s, "btnChanges", page);
    connect(paste, &QPushButton::clicked, this, guarded([this] { PastePhoto(); }));
    connect(newChange, &QPushButton::clicked, this, guarded([this] { NewChange(); }));
    connect(history, &QPushButton::clicked, this, guarded([this] { ShowChanges(); }));
    auto *side = new QVBoxLayout;
    side->addWidget(dbiPhoto);
    side->addWidget(paste);
    side->addStretch();
    side->addWidget(newChange);
    side->addWidget(history);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addLayout(side);
    return page;
}

QWidget *TEmployeePropertiesForm::personalPage()
{
    RowSource *employee = &m_data.adsEmpProperties;
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    auto *address = new DBMemo(employee, u"PsnAddress"_s, page);
    address->setFixedHeight(60);
    form->addRow(u"地址:"_s, address);
    form->addRow(u"邮政编码:"_s, new DBEdit(employee, u"PsnPostalcode"_s, page));
    form->addRow(u"电子邮件:"_s, new DBEdit(employee, u"EMail"_s, page));
    form->addRow(u"电话:"_s, new DBEdit(employee, u"PsnTelphone"_s, page));
    form->addRow(u"手机:"_s, new DBEdit(employee, u"Handset"_s, page));
    form->addRow(u"寻呼机:"_s, new DBEdit(employee, u"Pager"_s, page));
    form->addRow(u"学历:"_s, new DBLookupComboBox(employee, u"EducateDegreeID"_s, &m_data.adsSEducateDegrees,
                                                u"EducateDegreeID"_s, u"Description"_s, page));
    form->addRow(u"毕业学校:"_s, new DBEdit(employee, u"FinishSchool"_s, page));
    form->addRow(u"地区:"_s, new DBLookupComboBox(employee, u"PsnAreaID"_s, &m_data.adsSAreas, u"AreaID"_s,
                                                u"Description"_s, page));
    form->addRow(u"婚姻状况:"_s, new DBLookupComboBox(employee, u"MarriageID"_s, &m_data.adsSMarriages,
                                                    u"MarriageID"_s, u"Description"_s, page));
    dblcbProcreate = new ProcreateComboBox(m_data, page);
    dblcbProcreate->setObjectName(u"dblcbProcreate"_s);
    form->addRow(u"生育状况:"_s, dblcbProcreate);
    form->addRow(u"籍贯:"_s, new DBLookupComboBox(employee, u"NativePlaceID"_s, &m_data.adsSNativePlaces,
                                                u"NativePlaceID"_s, u"Description"_s, page));
    return page;
}

QWidget *TEmployeePropertiesForm::otherPage()
{
    RowSource *employee = &m_data.adsEmpProperties;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *trainsLabel = new QLabel(u"培训记录(&T):"_s, page);
    dbgTrains = new TFooterDBGrid(page);
    dbgTrains->setObjectName(u"dbgTrains"_s);
    // The grid is bound while adsEmployeeTrains may still be closed; UpdateOnShow opens it when
    // the window is first shown.
    dbgTrains->setRowSource(&m_data.adsEmployeeTrains);
    dbgTrains->setMinimumHeight(120);
    dbgTrains->setAutoFit(true);
    trainsLabel->setBuddy(dbgTrains);
    QPushButton *add = button(u"添加(&A)..."_s, "btnAddTrain", page);
    QPushButton *remove = button(u"删除(&D)"_s, "btnDeleteTrain", page);
    connect(add, &QPushButton::clicked, this, guarded([this] { AddTrain(); }));
    connect(remove, &QPushButton::clicked, this, guarded([this] { DeleteTrain(); }));
    auto *trainButtons = new QVBoxLayout;
    trainButtons->addWidget(add);
    trainButtons->addWidget(remove);
    trainButtons->addStretch();
    auto *trains = new QHBoxLayout;
    trains->addWidget(dbgTrains, 1);
    trains->addLayout(trainButtons);
    layout->addWidget(trainsLabel);
    layout->addLayout(trains);

    auto *form = new QFormLayout;
    form->addRow(u"保险编号"_s, new DBEdit(employee, u"InsuranceCode"_s, page));
    form->addRow(u"保险购买日期"_s, new DBDateEdit(employee, u"InsuranceDate"_s, page));
    form->addRow(u"保险级别"_s, new DBLookupComboBox(employee, u"InsuranceGradeID"_s, &m_data.adsSInsuranceGrades,
                                                   u"InsuranceGradeID"_s, u"Description"_s, page));
    form->addRow(u"档案去向"_s, new DBEdit(employee, u"ArchivesWhere"_s, page));
    form->addRow(u"档案挂靠日期"_s, new DBDateEdit(employee, u"ArchivesAttachDate"_s, page));
    auto *remark = new DBMemo(employee, u"Remark"_s, page);
    remark->setFixedHeight(70);
    form->addRow(u"备注:"_s, remark);
    layout->addLayout(form);
    return page;
}

// The postings and trainings follow the employee; a new employee's first
// posting, appended with it, is kept (opening again would drop it).
void TEmployeePropertiesForm::UpdateOnShow()
{
    // Runs once per window, so showing the window again does not reopen the sources or move the
    // current posting.
    if (m_shown)
        return;
    m_shown = true;
    try {
        // A source that is already open is used as it is.
        if (!m_data.adsEmployeeTrains.isOpen())
            m_data.adsEmployeeTrains.open();
        RowSource &changes = m_data.adsEmployeeChanges;
        if (!changes.isOpen())
            changes.open();
        // An existing employee shows the posting the employee is on now.
        const QVariant current = m_data.adsEmpProperties.isEmpty()
                                     ? QVariant()
                                     : m_data.adsEmpProperties.value(u"EmployeeChangeID"_s);
        // For a new employee the postings source is in Insert on its first posting, so the locate
        // is skipped. An employee row without an EmployeeChangeID gives an invalid variant and is
        // skipped too.
        if (changes.state() == RowSourceState::Browse && current.isValid())
            changes.locate(u"EmployeeChangeID"_s, current);
    } catch (const std::exception &error) {
        // A failure is shown to the user, and the window still opens with whatever data loaded.
        ZavoraApplication::showError(error);
    }
}

void TEmployeePropertiesForm::save()
{
    RowSource &employee = m_data.adsEmpProperties;
    RowSource &trains = m_data.adsEmployeeTrains;
    RowSource &changes = m_data.adsEmployeeChanges;
    Transaction transaction(m_data.connection());
    // Inside one transaction, pending edits are posted before each source's held updates are
    // applied. If any step throws, commit is never reached and the exception leaves save().
    postPending(&employee);
    trains.applyUpdates();
    postPending(&changes);
    changes.applyUpdates();
    transaction.commit();
}

void TEmployeePropertiesForm::done(int result)
{
    try {
        // Any result other than Ok throws away pending edits and held updates of the three
        // sources. cancelPending comes before cancelUpdates so a row still being edited is dropped
        // first.
        if (result != ModalResult::Ok) {
            m_data.adsEmployeeTrains.cancelUpdates();
            cancelPending(&m_data.adsEmployeeChanges);
            m_data.adsEmployeeChanges.cancelUpdates();
            cancelPending(&m_data.adsEmpProperties);
        }
        // Both child sources are closed for every result, so the next opening reloads them for
        // that employee. adsEmpProperties stays open until an opening operation closes it.
        m_data.adsEmployeeTrains.close();
        m_data.adsEmployeeChanges.close();
    } catch (const std::exception &error) {
        ZavoraApplication::showError(error);
    }
    // The base class is still called after a failed cleanup, so the window always closes.
    TCustomSaleForm::done(result);
}

void TEmployeePropertiesForm::PastePhoto()
{
    const QImage image = QGuiApplication::clipboard()->image();
    // With no image on the clipboard this throws, and nothing is written to the photo.
    if (image.isNull())
        throw ZavoraError(u"剪贴板中没有图片。"_s);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is stored as PNG whatever format it had on the clipboard.
    image.save(&buffer, "PNG");
    RowSource &employee = m_data.adsEmpProperties;
    // The row is put into edit only from Browse; in Insert or Edit the value is set directly.
    if (employee.state() == RowSourceState::Browse)
        employee.edit();
    employee.setValue(u"Photo"_s, bytes);
}

void TEmployeePropertiesForm::AddTrain()
{
    TDBLookupDialog lookup;
    lookup.setDataSource(&m_data.adsTrains);
    lookup.setDisplayFields(u"Description;StartDate;EndDate"_s);
    lookup.setKeyFields(u"TrainID"_s);
    lookup.setCaption(u"培训"_s);
    // A cancelled lookup adds nothing.
    if (!lookup.Execute(this))
        return;
    RowSource &trains = m_data.adsEmployeeTrains;
    trains.append();
    trains.setValue(u"TrainID"_s, lookup.KeyValue());
    // The link is posted at once and stays among the source's held updates, which save() applies
    // and done() discards when the window is cancelled.
    trains.post();
}

void TEmployeePropertiesForm::DeleteTrain()
{
    RowSource &trains = m_data.adsEmployeeTrains;
    // Does nothing when the source is closed or has no rows; otherwise the current row is removed.
    if (trains.isOpen() && !trains.isEmpty())
        trains.deleteRecord();
}

void TEmployeePropertiesForm::NewChange()
{
    RowSource &changes = m_data.adsEmployeeChanges;
    // Posting first means the values copied below include edits not yet posted.
    postPending(&changes);
    // The new posting starts from the one shown, as edited so far.
    QVariantList from;
    const QStringList copied{u"DepartmentID"_s, u"PositionID"_s, u"Pay"_s, u"PayGradeID"_s};
    // The values are read before append because append moves the current row to the new record.
    // With no existing posting, the new one starts blank.
    const bool hasCurrent = !changes.isEmpty();
    for (const QString &name : copied)
        from << (hasCurrent ? changes.value(name) : QVariant());
    changes.append();
    if (hasCurrent)
        for (int i = 0; i < copied.size(); ++i)
            changes.setValue(copied[i], from[i]);
    TEmployeeChangeEditForm form(m_data, this);
    // Posted when the edit form closes with 确定; otherwise the appended posting is cancelled.
    if (ShowModalForm(&form))
        postPending(&changes);
    else
        cancelPending(&changes);
}

void TEmployeePropertiesForm::ShowChanges()
{
    // Pending edits are posted so the history includes them.
    postPending(&m_data.adsEmployeeChanges);
    TEmployeeChangesViewForm form(m_data, this);
    ShowModalForm(&form);
}

void TEmployeePropertiesForm::PrintReport(bool preview)
{
    TEmployeeReport report(m_data);
    if (preview)
        report.Preview(this);
    else
        report.Print(this);
}

// ---- Operations

bool NewEmployee(TZavoraData &data, const Guid &departmentKey)
{
    RowSource &employee = data.adsEmpProperties;
    // The source is closed before the parameter changes, so open runs the query again. A null
    // EmployeeID selects no row, leaving the appended row as the only one.
    employee.close();
    employee.setParameter(u"EmployeeID"_s, QVariant());
    employee.open();
    // The data module gives the row its key and join date and appends its first posting.
    employee.append();
    // A null key gives a null DepartmentID, so the employee has no department.
    const QVariant department = departmentKey.toUuid().isNull() ? QVariant() : QVariant::fromValue(departmentKey);
    employee.setValue(u"DepartmentID"_s, department);
    employee.setValue(u"Name"_s, u"新员工"_s);
    // A new hire is in service; the personnel window lists only employees who are.
    employee.setValue(u"Active"_s, true);
    // The first posting is in the department the employee was created under.
    RowSource &changes = data.adsEmployeeChanges;
    // The department is copied only when the postings source is open and in Insert; otherwise the
    // first posting keeps its department unset.
    if (changes.isOpen() && changes.state() == RowSourceState::Insert)
        changes.setValue(u"DepartmentID"_s, department);
    TEmployeePropertiesForm form(data);
    form.setWindowTitle(u"员工资料 - 新员工"_s);
    return ShowModalForm(&form);
}

bool EditEmployee(TZavoraData &data, const Guid &employeeKey)
{
    RowSource &employee = data.adsEmpProperties;
    employee.close();
    // The key is passed as a string; when no row matches, the form opens on an empty source and
    // the title has no name.
    employee.setParameter(u"EmployeeID"_s, employeeKey.toString());
    employee.open();
    TEmployeePropertiesForm form(data);
    form.setWindowTitle(u"员工资料 - "_s + (employee.isEmpty() ? QString() : employee.value(u"Name"_s).toString()));
    return ShowModalForm(&form);
}

bool DeleteEmployee(TZavoraData &data, const Guid &employeeKey)
{
    RowSource &employees = data.adsEmployees;
    if (!employees.isOpen())
        employees.open();
    // An employee missing from adsEmployees gives false, and nothing is deleted.
    if (!employees.locate(u"EmployeeID"_s, QVariant::fromValue(employeeKey)))
        return false;
    // The postings and training links go with the employee (the book cascades);
    // activity records that refer to it make the engine refuse the whole delete.
    Transaction transaction(data.connection());
    // If the engine refuses the delete, the exception leaves before commit, so nothing is deleted
    // and the caller receives the exception.
    employees.deleteRecord();
    transaction.commit();
    return true;
}
