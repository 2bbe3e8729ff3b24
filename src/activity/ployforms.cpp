/*
 * Edits promotions together with their participants. NewPloy and EditPloy open adsPloyEmployees
 * before running TPloyPropertiesForm on the current row of adsPloies, and a ParticipantsOpen guard
 * closes that list again when they return. The dialog's buttons and grid reach NewPloyEmployee and
 * EditPloyEmployee, and after an OK the free total box is refilled from the participants' Expense
 * values. On OK, Save refuses duplicate employees, writes ExpenseSum, then posts the promotion and
 * applies the participants inside one Transaction. Discard drops the participants' updates, then
 * the promotion's pending change. Both participant checks use refuseTwice for their message.
 */
#include "ployforms.h"

#include "book/errors.h"
#include "book/transaction.h"
#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "expensesplit.h"
#include "formhelpers.h"
#include "guarded.h"
#include "propertyform.h"
#include "rowsource/rowsource.h"
#include "zvrdbgrid.h"

#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString ployCaption = u"推广 - "_s;

// Runs `work` with the participants' controls disabled, and enables them
// again on the way out, error or not.
template<class Work>
void withControlsDisabled(RowSource &source, Work work)
{
    // disableControls is always matched by enableControls, whether `work` returns or throws.
    source.disableControls();
    try {
        work();
    } catch (...) {
        // The controls are re-enabled before rethrowing, so an error in `work` cannot leave the
        // participants' controls disabled.
        source.enableControls();
        throw;
    }
    source.enableControls();
}

// The participants' list closes when the promotion dialog is done with it.
class ParticipantsOpen
{
public:
    explicit ParticipantsOpen(RowSource &participants)
        : m_participants(participants)
    {
    }
    // The guard is built only after open() has succeeded, so a failed open never reaches this
    // close.
    ~ParticipantsOpen() { m_participants.close(); }

private:
    RowSource &m_participants;
};

bool isEditing(const RowSource &source)
{
    // Both Edit and Insert mean a pending change that still has to be posted.
    return source.state() == RowSourceState::Edit || source.state() == RowSourceState::Insert;
}

// The employee of a participant row, as the key text ("" for none).
QString employeeAt(const RowSource &participants, int row)
{
    return participants.valueAt(row, participants.field(u"EmployeeID"_s)).toString();
}

[[noreturn]] void refuseTwice(const RowSource &participants, const QString &employeeId)
{
    QString name = employeeId;
    // The raw key is used as the name when the Employee field has no lookup list or that list is
    // closed.
    RowSource *employees = participants.field(u"Employee"_s).lookupSource();
    if (employees && employees->isOpen())
        name = employees->lookup(u"EmployeeID"_s, {employeeId}, u"Name"_s).toString();
    throw ZavoraError(u"“%1”已是这次推广的参加人员，同一雇员只能参加一次。"_s.arg(name));
}

} // namespace

// ---- The list

TPloiesBrowseForm::TPloiesBrowseForm(TZavoraData &book, QWidget *parent)
    : TActivityBrowseForm(book, book.adsPloies, u"推广"_s, u"ploies"_s, u"PloyID"_s, NewPloy, EditPloy, parent)
{
}

void TPloiesBrowseForm::UpdateStatusBar()
{
    // Empty texts clear the count and total left by whichever list was shown before.
    showStatusTexts(QString(), QString());
}

// ---- The total box

TCurrencyEdit::TCurrencyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Starts at zero, shown the same way setValue shows any amount.
    setValue(Money());
}

Money TCurrencyEdit::value() const
{
    // A blank box counts as zero instead of an error.
    if (text().trimmed().isEmpty())
        return Money();
    if (const std::optional<Money> amount = Money::fromString(text()))
        return *amount;
    // value() is read by SplitExpense before any row is touched, so a bad amount aborts the split
    // with no row changed.
    throw ZavoraError(u"“%1”不是有效的金额，请输入数字，例如 100.00。"_s.arg(text()));
}

void TCurrencyEdit::setValue(Money value)
{
    // scaled() is in ten-thousandths, so a remainder of 0 mod 100 means there are no digits past
    // the second decimal. For example, 12.3400 (123400) gets the two-decimal display string, while
    // 12.3456 (123456, remainder 56) keeps all four decimals.
    setText(value.scaled() % 100 == 0 ? value.toDisplayString() : value.toString());
}

// ---- The promotion dialog

TPloyPropertiesForm::TPloyPropertiesForm(TZavoraData &book, QWidget *parent)
    : TRecordDialog(book.adsPloies, ployCaption + book.adsPloies.value(u"Description"_s).toString(), parent)
    , m_data(book)
{
    RowSource *ploies = &book.adsPloies;
    // The grid and the participant actions all work on this single shared list.
    RowSource *participants = &book.adsPloyEmployees;

    auto *general = new QWidget;
    auto *form = new QFormLayout(general);
    dbeName = new DBEdit(ploies, u"Description"_s, general);
    dbeName->setObjectName(u"dbeName"_s);
    dblcbPloyType = lookupCombo(u"PloyType"_s, general);
    dblcbProduct = lookupEdit(u"Product"_s, u"Name;Spell"_s, u"btnPickProduct"_s, 1, general);
    dblcbDepartment = lookupCombo(u"Department"_s, general);
    dtpBeginDate = new DBDateEdit(ploies, u"BeginDate"_s, general);
    dtpBeginDate->setObjectName(u"dtpBeginDate"_s);
    dtpEndDate = new DBDateEdit(ploies, u"EndDate"_s, general);
    dtpEndDate->setObjectName(u"dtpEndDate"_s);
    dbeSale = new DBEdit(ploies, u"Sale"_s, general);
    dbeSale->setObjectName(u"dbeSale"_s);
    dblcbEffect = lookupCombo(u"Effect"_s, general);
    form->addRow(u"名称:"_s, dbeName);
    form->addRow(u"类型:"_s, dblcbPloyType);
    form->addRow(u"产品:"_s, dblcbProduct);
    form->addRow(u"主持部门:"_s, dblcbDepartment);
    form->addRow(u"开始日期:"_s, dtpBeginDate);
    form->addRow(u"结束日期:"_s, dtpEndDate);
    form->addRow(u"销量:"_s, dbeSale);
    form->addRow(u"效果:"_s, dblcbEffect);
    PageControl->addTab(general, u"常规"_s);

    auto *detail = new QWidget;
    auto *grid = new QGridLayout(detail);
    dblcbArea = lookupCombo(u"Area"_s, detail);
    dbeAddress = new DBEdit(ploies, u"Address"_s, detail);
    dbeAddress->setObjectName(u"dbeAddress"_s);
    // The total box is not bound to any field. It is filled from the participants by
    // RecomputeTotal, or typed by hand for SplitExpense.
    cedtTotalExpense = new TCurrencyEdit(detail);
    cedtTotalExpense->setObjectName(u"cedtTotalExpense"_s);
    dbgPloyEmployees = new TFooterDBGrid(detail);
    dbgPloyEmployees->setObjectName(u"dbgPloyEmployees"_s);
    dbgPloyEmployees->setRowSource(participants);
    dbgPloyEmployees->setAutoFit(true);
    sbAdd = new QPushButton(u"添加(&A)"_s, detail);
    sbAdd->setObjectName(u"sbAdd"_s);
    sbEdit = new QPushButton(u"编缉(&E)"_s, detail);
    sbEdit->setObjectName(u"sbEdit"_s);
    sbDelete = new QPushButton(u"删除(&D)"_s, detail);
    sbDelete->setObjectName(u"sbDelete"_s);
    sbAverage = new QPushButton(u"平分开支(&V)"_s, detail);
    sbAverage->setObjectName(u"sbAverage"_s);
    // With autoDefault off, none of these buttons can become the default button that Enter presses
    // while the dialog is open.
    for (QPushButton *button : {sbAdd, sbEdit, sbDelete, sbAverage})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sbAdd);
    buttons->addWidget(sbEdit);
    buttons->addWidget(sbDelete);
    buttons->addStretch();
    buttons->addWidget(sbAverage);
    grid->addWidget(new QLabel(u"地区:"_s), 0, 0);
    grid->addWidget(dblcbArea, 0, 1);
    grid->addWidget(new QLabel(u"地址:"_s), 1, 0);
    grid->addWidget(dbeAddress, 1, 1);
    grid->addWidget(new QLabel(u"开支:"_s), 2, 0);
    grid->addWidget(cedtTotalExpense, 2, 1);
    auto *people = new QLabel(u"参加\n人员:"_s);
    people->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(people, 3, 0);
    grid->addWidget(dbgPloyEmployees, 3, 1);
    grid->addLayout(buttons, 4, 1);
    // Any extra height goes to the participants' grid row, and any extra width goes to the
    // controls' column.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    PageControl->addTab(detail, u"详细"_s);

    // The title follows the name as it is typed, not only the name the row had when the dialog
    // opened.
    connect(dbeName, &QLineEdit::textChanged, this, [this](const QString &name) { setWindowTitle(ployCaption + name); });
    connect(sbAdd, &QPushButton::clicked, this, guarded([this] { AddParticipant(); }));
    connect(sbEdit, &QPushButton::clicked, this, guarded([this] { EditParticipant(); }));
    connect(sbDelete, &QPushButton::clicked, this, guarded([this] { DeleteParticipant(); }));
    connect(sbAverage, &QPushButton::clicked, this, guarded([this] { SplitExpense(); }));
    // A request from the grid runs the same action as the button for that action.
    connect(dbgPloyEmployees, &TZvrDBGrid::editRequested, this, guarded([this] { EditParticipant(); }));
    connect(dbgPloyEmployees, &TZvrDBGrid::addRequested, this, guarded([this] { AddParticipant(); }));

    // The total is filled before updateButtons, and both run after the grid is bound. With a
    // closed list the box shows zero and every button but none is disabled.
    RecomputeTotal();
    updateButtons();
    resize(480, 400);
    dbeName->setFocus();
}

bool TPloyPropertiesForm::hasCurrentParticipant() const
{
    const RowSource &participants = m_data.adsPloyEmployees;
    // currentRow() is negative when the open list has no rows, so an empty list has no current
    // participant.
    return participants.isOpen() && participants.currentRow() >= 0;
}

void TPloyPropertiesForm::updateButtons()
{
    const bool any = hasCurrentParticipant();
    // Adding needs only an open list. Editing, deleting and splitting need a current row.
    sbAdd->setEnabled(m_data.adsPloyEmployees.isOpen());
    sbEdit->setEnabled(any);
    sbDelete->setEnabled(any);
    sbAverage->setEnabled(any);
}

void TPloyPropertiesForm::RecomputeTotal()
{
    RowSource &participants = m_data.adsPloyEmployees;
    cedtTotalExpense->setValue(participants.isOpen() ? participants.sumMoney(u"Expense"_s) : Money());
}

void TPloyPropertiesForm::SplitExpense()
{
    RowSource &participants = m_data.adsPloyEmployees;
    if (!hasCurrentParticipant())
        return;
    // The amount split is whatever the box holds, which may be a typed total rather than the
    // participants' sum. For example, 100.00 among 3 gives 1000000 / 3 = 333333 with remainder 1,
    // which is not rounded, so the shares are 33.3333, 33.3333 and 33.3334.
    const QList<Money> shares = splitEqually(cedtTotalExpense->value(), participants.recordCount());
    withControlsDisabled(participants, [&] {
        const Bookmark mark = participants.bookmark();
        // splitEqually returns exactly recordCount() shares, so walking from the first row gives
        // every row one share in list order, with the remainder share on the last row.
        participants.first();
        for (const Money &share : shares) {
            participants.edit();
            participants.setValue(u"Expense"_s, QVariant::fromValue(share));
            participants.post();
            participants.next();
        }
        // The bookmark restores the participant that was current before the walk.
        participants.gotoBookmark(mark);
    });
}

void TPloyPropertiesForm::AddParticipant()
{
    // updateButtons runs even without an OK, so the buttons always match the list's current state.
    if (NewPloyEmployee(m_data, this))
        RecomputeTotal();
    updateButtons();
}

void TPloyPropertiesForm::EditParticipant()
{
    if (!hasCurrentParticipant())
        return;
    const RowSource &participants = m_data.adsPloyEmployees;
    // The current row's own keys are passed, so EditPloyEmployee finds that row already current
    // and skips its locate.
    if (EditPloyEmployee(m_data, participants.value(u"PloyID"_s).toString(),
                         participants.value(u"EmployeeID"_s).toString(), this))
        RecomputeTotal();
    updateButtons();
}

void TPloyPropertiesForm::DeleteParticipant()
{
    if (!hasCurrentParticipant())
        return;
    // Save computes ExpenseSum from the remaining rows, so the stored total follows the rows even
    // while the box still shows the old value.
    m_data.adsPloyEmployees.deleteRecord();
    updateButtons();
}

void TPloyPropertiesForm::Save()
{
    RowSource &ploy = m_data.adsPloies;
    RowSource &participants = m_data.adsPloyEmployees;
    // The check runs only when the batch has changes. Rows without an employee are skipped, and
    // the first repeat throws. For example, with A, (none), A, the third row is refused.
    if (participants.isOpen() && participants.hasPendingUpdates()) {
        QSet<QString> seen;
        for (int row = 0; row < participants.recordCount(); ++row) {
            const QString employee = employeeAt(participants, row);
            if (employee.isEmpty())
                continue;
            if (seen.contains(employee))
                refuseTwice(participants, employee);
            seen.insert(employee);
        }
    }
    // The list's "开支" is the participants' total: kept in step with what is saved.
    if (participants.isOpen()) {
        // An empty list stores a null sum instead of zero. The promotion is put into edit only
        // when the stored value actually differs.
        const QVariant total = participants.isEmpty()
                                   ? QVariant()
                                   : QVariant::fromValue(participants.sumMoney(u"Expense"_s));
        if (ploy.value(u"ExpenseSum"_s) != total) {
            if (!isEditing(ploy))
                ploy.edit();
            ploy.setValue(u"ExpenseSum"_s, total);
        }
    }
    // The promotion first (its participants refer to it), then the participants,
    // as one unit: a refusal of either leaves both unsaved and pending here.
    Transaction transaction(ploy.database());
    // An error from either step leaves Save before commit.
    if (isEditing(ploy))
        ploy.postKeepingInput();
    if (participants.isOpen())
        participants.applyUpdates();
    transaction.commit();
}

void TPloyPropertiesForm::Discard()
{
    RowSource &participants = m_data.adsPloyEmployees;
    // The participants' batch is dropped while the promotion row still holds its own pending
    // change.
    if (participants.isOpen())
        participants.cancelUpdates();
    cancelPending(&m_data.adsPloies);
}

// ---- The participant dialog

TPloyEmployeeEditForm::TPloyEmployeeEditForm(TZavoraData &book, QWidget *parent)
    : TRecordDialog(book.adsPloyEmployees, u"活动角色"_s, parent)
{
    auto *general = new QWidget;
    auto *form = new QFormLayout(general);
    dblcbEmployee = lookupCombo(u"Employee"_s, general);
    dblcbPloyRole = lookupCombo(u"PloyRole"_s, general);
    cedtExpense = new DBEdit(&book.adsPloyEmployees, u"Expense"_s, general);
    cedtExpense->setObjectName(u"cedtExpense"_s);
    form->addRow(u"雇员:"_s, dblcbEmployee);
    form->addRow(u"角色:"_s, dblcbPloyRole);
    form->addRow(u"开支:"_s, cedtExpense);
    PageControl->addTab(general, u"常规"_s);
    resize(300, 180);
    dblcbEmployee->setFocus();
}

void TPloyEmployeeEditForm::Save()
{
    // m_entity is adsPloyEmployees, the list this dialog was built on.
    RowSource &participants = m_entity;
    const QString employee = participants.value(u"EmployeeID"_s).toString();
    if (!employee.isEmpty()) {
        for (int row = 0; row < participants.recordCount(); ++row)
            if (row != participants.currentRow() && employeeAt(participants, row) == employee)
                refuseTwice(participants, employee);
    }
    // The base Save posts the participant only after the check has passed.
    TRecordDialog::Save();
}

// ---- Open operations

bool NewPloy(TZavoraData &book, QWidget *parent)
{
    if (!book.adsPloies.isOpen())
        book.adsPloies.open();
    // Participants are opened unconditionally, and the guard on the next line closes them when
    // this function returns or throws.
    book.adsPloyEmployees.open();
    ParticipantsOpen participants(book.adsPloyEmployees);
    // The new promotion is given the placeholder name "新推广".
    return RecordForms::openNew(
        book.adsPloies, [&] { return std::make_unique<TPloyPropertiesForm>(book, parent); },
        [](RowSource &ploy) { ploy.setValue(u"Description"_s, u"新推广"_s); });
}

bool EditPloy(TZavoraData &book, const QString &ployId, QWidget *parent)
{
    if (!book.adsPloies.isOpen())
        book.adsPloies.open();
    book.adsPloyEmployees.open();
    ParticipantsOpen participants(book.adsPloyEmployees);
    return RecordForms::openEdit(
        book.adsPloies, u"PloyID"_s, {ployId}, [&] { return std::make_unique<TPloyPropertiesForm>(book, parent); },
        true);
}

bool NewPloyEmployee(TZavoraData &book, QWidget *parent)
{
    return RecordForms::openNew(book.adsPloyEmployees,
                                [&] { return std::make_unique<TPloyEmployeeEditForm>(book, parent); });
}

bool EditPloyEmployee(TZavoraData &book, const QString &ployId, const QString &employeeId, QWidget *parent)
{
    RowSource &participants = book.adsPloyEmployees;
    // The list is opened here if needed but not closed here, unlike in NewPloy and EditPloy.
    if (!participants.isOpen())
        participants.open();
    // The current participant is the one meant when it has the keys (several
    // participants may still lack an employee).
    const bool onIt = participants.currentRow() >= 0 && participants.value(u"PloyID"_s).toString() == ployId
                      && participants.value(u"EmployeeID"_s).toString() == employeeId;
    if (!onIt
        && !participants.locate(u"PloyID;EmployeeID"_s,
                                {ployId, employeeId.isEmpty() ? QVariant() : QVariant(employeeId)}))
        return false;
    auto dialog = std::make_unique<TPloyEmployeeEditForm>(book, parent);
    const bool ok = ShowModalForm(dialog.get());
    // The dialog is destroyed before its row's pending change is cancelled on any outcome other
    // than OK.
    dialog.reset();
    if (!ok)
        cancelPending(&participants);
    return ok;
}
