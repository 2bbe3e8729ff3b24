/*
 * Holds the filter dialog and the component that applies its conditions to a row source.
 * TFilterForm keeps conditions only in its list widget: each item stores the condition's text
 * under ConditionRole, and conditions() parses those texts back. TDBFilterDialog keeps the
 * accepted conditions and builds an Evaluator over the fields named by setSelectedFields. It
 * installs a record filter on the row source that runs the filter found there before its own.
 * detach restores that former filter and filtered state, whether it is called by setDataSource or
 * by the destructor.
 */
#include "filterdialog.h"

#include "book/datetext.h"
#include "book/errors.h"
#include "formhelpers.h"
#include "guarded.h"
#include "prompter.h"
#include "rowsource/field.h"
#include "rowsource/recordref.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using Filter::Condition;

namespace {

// Holds Condition::toString(); the item's shown text is only a description.
constexpr int ConditionRole = Qt::UserRole;

// Auto-default is off, so these buttons do not become the dialog's default button when they take
// focus.
QPushButton *makeButton(QWidget *parent, const QString &text, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// What the record filter installed on a row source consults; shared with the
// filter so that new conditions take effect without installing it again.
struct FilterState
{
    // Null when there are no conditions; the installed filter then passes whatever the former
    // filter passes.
    std::shared_ptr<Filter::Evaluator> evaluator;
    // The row source's filter from before attachment, run ahead of the conditions.
    RowSource::RecordFilter former;
};

} // namespace

// ---- TFilterForm

TFilterForm::TFilterForm(const QList<Field *> &fields, QWidget *parent)
    : QDialog(parent)
    , m_fields(fields)
{
    auto *listGroup = new QGroupBox(QStringLiteral("按以下条件筛选(&T)"), this);
    lbFilter = new QListWidget(listGroup);
    lbFilter->setObjectName(QStringLiteral("lbFilter"));
    btnDelete = makeButton(listGroup, QStringLiteral("删除(&D)"), "btnDelete");
    btnNewConditions = makeButton(listGroup, QStringLiteral("新筛选条件(&W)"), "btnNewConditions");
    auto *listButtons = new QHBoxLayout;
    listButtons->addStretch();
    listButtons->addWidget(btnDelete);
    listButtons->addWidget(btnNewConditions);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(lbFilter);
    listLayout->addLayout(listButtons);

    auto *defineGroup = new QGroupBox(QStringLiteral("定义多重条件"), this);
    cbFields = new QComboBox(defineGroup);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    rbAnd = new QRadioButton(QStringLiteral("与(&N)"), defineGroup);
    rbAnd->setObjectName(QStringLiteral("rbAnd"));
    rbAnd->setChecked(true);
    rbOr = new QRadioButton(QStringLiteral("或(&R)"), defineGroup);
    rbOr->setObjectName(QStringLiteral("rbOr"));
    cbConditions = new QComboBox(defineGroup);
    cbConditions->setObjectName(QStringLiteral("cbConditions"));
    cbConditions->setMaxVisibleItems(12);
    nbValue = new QStackedWidget(defineGroup);
    edtValue = new QLineEdit(nbValue);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    cbBoolean = new QComboBox(nbValue);
    cbBoolean->setObjectName(QStringLiteral("cbBoolean"));
    cbBoolean->addItems({QStringLiteral("是"), QStringLiteral("否")});
    dtpDate = new QDateEdit(QDate::currentDate(), nbValue);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(DateText::dateFormat());
    // Page order must match ValueEditor (Text, YesNo, Date), since fieldChanged, addToList and
    // editCondition convert between page index and editor.
    nbValue->addWidget(edtValue);
    nbValue->addWidget(cbBoolean);
    nbValue->addWidget(dtpDate);
    // Fixed to the line edit's height so switching pages keeps the layout still.
    nbValue->setFixedHeight(edtValue->sizeHint().height());
    btnAddToList = makeButton(defineGroup, QStringLiteral("添加至列表(&A)"), "btnAddToList");

    const auto label = [defineGroup](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, defineGroup);
        l->setBuddy(buddy);
        return l;
    };
    auto *joins = new QHBoxLayout;
    joins->addWidget(rbAnd);
    joins->addWidget(rbOr);
    joins->addStretch();
    auto *grid = new QGridLayout(defineGroup);
    grid->addWidget(label(QStringLiteral("项目(&I):"), cbFields), 0, 0);
    grid->addWidget(cbFields, 0, 1);
    grid->addLayout(joins, 0, 2);
    grid->addWidget(label(QStringLiteral("条件(&C):"), cbConditions), 1, 0);
    grid->addWidget(cbConditions, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("值(&V):"), edtValue), 2, 0);
    grid->addWidget(nbValue, 2, 1, 1, 2);
    auto *addRow = new QHBoxLayout;
    addRow->addStretch();
    addRow->addWidget(btnAddToList);
    grid->addLayout(addRow, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    const OkCancelRow buttons = okCancelRow(this, QStringLiteral("btnOK"), QStringLiteral("btnCancel"));
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listGroup, 1);
    layout->addWidget(defineGroup);
    layout->addLayout(buttons.layout);
    resize(460, 420);

    // The combo index equals the position in m_fields, which is the position stored in each
    // condition.
    for (const Field *field : std::as_const(m_fields))
        cbFields->addItem(field->displayLabel());

    connect(cbFields, &QComboBox::currentIndexChanged, this, [this] { fieldChanged(); });
    connect(btnAddToList, &QPushButton::clicked, this, guarded([this] { addToList(); }));
    connect(btnDelete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    // Clearing the list starts a new set of conditions; the editing fields keep their values.
    connect(btnNewConditions, &QPushButton::clicked, lbFilter, &QListWidget::clear);
    connect(lbFilter, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { editCondition(lbFilter->row(item)); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Items were added before the connection, so the combo already sits at 0 and this emits
    // nothing. The direct call below fills the operators and picks the editor.
    if (cbFields->count() > 0)
        cbFields->setCurrentIndex(0);
    fieldChanged();
}

void TFilterForm::fieldChanged()
{
    cbConditions->clear();
    const int position = cbFields->currentIndex();
    // With no field, the operator combo stays empty and disabled and the text page is shown.
    const Field *field = position >= 0 && position < m_fields.size() ? m_fields[position] : nullptr;
    if (field)
        for (int code : Filter::operatorsFor(field->type()))
            cbConditions->addItem(Filter::operatorName(code), code);
    cbConditions->setEnabled(cbConditions->count() > 0);
    if (cbConditions->count() > 0)
        cbConditions->setCurrentIndex(0);
    const Filter::ValueEditor editor = field ? Filter::valueEditorFor(field->type()) : Filter::ValueEditor::Text;
    nbValue->setCurrentIndex(int(editor));
}

QString TFilterForm::describe(const Condition &condition, bool first) const
{
    QStringList parts;
    // Output has the form connective, field label, operator name, value, then " 。". For example, a
    // second condition joined by OR with Greater and 10 reads "或 <label> 大于 10 。".
    if (!first)
        parts.append(condition.orJoin ? QStringLiteral("或") : QStringLiteral("与"));
    const Field *field = condition.position < m_fields.size() ? m_fields[condition.position] : nullptr;
    // A position past the field list is shown as its number.
    parts.append(field ? field->displayLabel() : QString::number(condition.position));
    parts.append(Filter::operatorName(condition.op));
    parts.append(condition.value);
    return parts.join(u' ') + QStringLiteral(" 。");
}

void TFilterForm::appendCondition(const Condition &condition)
{
    // The row gets no connective when the list is empty at this point, that is, when it becomes
    // the first row.
    auto *item = new QListWidgetItem(describe(condition, lbFilter->count() == 0), lbFilter);
    item->setData(ConditionRole, condition.toString());
    lbFilter->setCurrentItem(item);
}

void TFilterForm::addToList()
{
    const int position = cbFields->currentIndex();
    if (position < 0 || position >= m_fields.size() || cbConditions->count() == 0)
        return; // a field that offers no operator takes no condition
    Condition condition;
    // OR is taken whenever AND is not checked.
    condition.orJoin = !rbAnd->isChecked();
    condition.position = position;
    condition.op = cbConditions->currentData().toInt();
    // The value comes from the current editor page; a picked date is stored as the book's date
    // text.
    switch (Filter::ValueEditor(nbValue->currentIndex())) {
    case Filter::ValueEditor::Text:
        condition.value = edtValue->text();
        break;
    case Filter::ValueEditor::YesNo:
        condition.value = cbBoolean->currentText();
        break;
    case Filter::ValueEditor::Date:
        condition.value = DateText::fromDate(dtpDate->date());
        break;
    }
    const QString problem = Filter::checkValue(m_fields[position]->type(), condition.op, condition.value);
    if (!problem.isEmpty()) {
        Prompter::instance().warning(this, windowTitle(), problem);
        edtValue->setFocus();
        return;
    }
    appendCondition(condition);
}

void TFilterForm::deleteSelected()
{
    const int row = lbFilter->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item back unowned, so it is deleted here.
    delete lbFilter->takeItem(row);
    // The first row shows no connective: describe the rows again.
    const QList<Condition> remaining = conditions();
    setConditions(remaining);
}

void TFilterForm::editCondition(int row)
{
    if (row < 0 || row >= lbFilter->count())
        return;
    // The stored text is parsed back, not the description.
    const auto condition = Condition::parse(lbFilter->item(row)->data(ConditionRole).toString());
    if (!condition || condition->position >= m_fields.size())
        return;
    (condition->orJoin ? rbOr : rbAnd)->setChecked(true);
    cbFields->setCurrentIndex(condition->position);
    // Refills the operators for this field before the stored code is looked up, even when the
    // field index did not change and no signal fired.
    fieldChanged();
    cbConditions->setCurrentIndex(cbConditions->findData(condition->op));
    switch (Filter::ValueEditor(nbValue->currentIndex())) {
    case Filter::ValueEditor::Text:
        edtValue->setText(condition->value);
        break;
    case Filter::ValueEditor::YesNo:
        // An unknown value gives -1, which leaves the yes/no combo with no selection.
        cbBoolean->setCurrentIndex(cbBoolean->findText(condition->value));
        break;
    case Filter::ValueEditor::Date:
        dtpDate->setDate(DateText::toDate(condition->value));
        break;
    }
}

// Items whose stored text fails to parse are skipped.
QList<Condition> TFilterForm::conditions() const
{
    QList<Condition> list;
    for (int i = 0; i < lbFilter->count(); ++i)
        if (const auto c = Condition::parse(lbFilter->item(i)->data(ConditionRole).toString()))
            list.append(*c);
    return list;
}

void TFilterForm::setConditions(const QList<Condition> &conditions)
{
    lbFilter->clear();
    for (const Condition &c : conditions)
        appendCondition(c);
    if (lbFilter->count() > 0)
        lbFilter->setCurrentRow(lbFilter->count() - 1);
}

// ---- TDBFilterDialog

TDBFilterDialog::TDBFilterDialog(QObject *parent)
    : QObject(parent)
{
}

TDBFilterDialog::~TDBFilterDialog()
{
    // Puts back the row source's own filter when the component goes away.
    detach();
}

void TDBFilterDialog::detach()
{
    if (!m_source)
        return;
    // m_source is cleared before the calls, so a nested call to detach returns at once.
    RowSource *source = m_source;
    m_source = nullptr;
    try {
        source->setRecordFilter(std::move(m_formerFilter));
        source->setFiltered(m_formerFiltered);
    } catch (const std::exception &) {
        // A pending edit that cannot be posted keeps its row source as it is.
    }
    // Cleared even when restoring threw, so a later source does not inherit it.
    m_formerFilter = nullptr;
}

void TDBFilterDialog::setDataSource(RowSource *source)
{
    if (source == m_source)
        return;
    detach();
    m_source = source;
    if (!source)
        return;
    // The filter and filtered state found on the new source are kept for detach and run ahead of
    // the conditions.
    m_formerFilter = source->recordFilter();
    m_formerFiltered = source->isFiltered();
    // Earlier conditions apply to the new source at once, so one that does not fit its fields
    // throws ZavoraError here.
    applyConditions(m_conditions);
}

void TDBFilterDialog::setSelectedFields(const QString &fields)
{
    if (fields == m_selectedFields)
        return;
    m_selectedFields = fields;
    // A new field list changes what each position points to, so the conditions are applied again.
    if (m_source)
        applyConditions(m_conditions);
}

QList<Field *> TDBFilterDialog::fields() const
{
    if (!m_source)
        return {};
    // Conditions index this list by position, so it has to match the list the form showed.
    return m_source->fields().fieldsByNames(m_selectedFields);
}

void TDBFilterDialog::applyConditions(const QList<Condition> &conditions)
{
    std::shared_ptr<Filter::Evaluator> evaluator;
    // The Evaluator is built before any member changes, so a condition that throws leaves the
    // former conditions in place.
    if (m_source && !conditions.isEmpty())
        evaluator = std::make_shared<Filter::Evaluator>(conditions, fields());
    m_conditions = conditions;
    m_evaluator = evaluator;
    // With no source, or with m_onlyBuildFilter, the conditions are only kept for FilterText; the
    // row source's filter stays as it was.
    if (!m_source || m_onlyBuildFilter) {
        emit conditionsChanged();
        return;
    }
    auto state = std::make_shared<FilterState>();
    state->evaluator = evaluator;
    state->former = m_formerFilter;
    // The lambda holds its own reference to the state, so the installed filter keeps its evaluator
    // alive after m_evaluator is replaced.
    m_source->setRecordFilter([state](const RecordRef &record) {
        if (state->former && !state->former(record))
            return false;
        return !state->evaluator || state->evaluator->passes(record);
    });
    // With no conditions, filtering stays on only if the source was filtered before attachment.
    // For example, clearing every condition on an unfiltered source turns filtering off.
    m_source->setFiltered(!conditions.isEmpty() || m_formerFiltered);
    emit conditionsChanged();
}

bool TDBFilterDialog::Execute(QWidget *parent)
{
    // The form works on a copy; the kept conditions change only when it is accepted.
    TFilterForm form(fields(), parent);
    form.setWindowTitle(m_title);
    form.setConditions(m_conditions);
    if (Prompter::instance().exec(&form) != QDialog::Accepted)
        return false;
    applyConditions(form.conditions());
    return true;
}

QStringList TDBFilterDialog::Conditions() const
{
    QStringList texts;
    for (const Condition &c : m_conditions)
        texts.append(c.toString());
    return texts;
}

void TDBFilterDialog::setConditions(const QStringList &texts)
{
    QList<Condition> conditions;
    for (const QString &text : texts) {
        const auto c = Condition::parse(text);
        if (!c)
            throw ZavoraError(QStringLiteral("筛选条件“%1”无法识别。").arg(text));
        conditions.append(*c);
    }
    // With a source, the conditions are checked against its fields before anything changes;
    // without one they are kept unchecked.
    if (m_source)
        Filter::Evaluator check(conditions, fields());
    applyConditions(conditions);
}

QString TDBFilterDialog::FilterText() const
{
    // Without a data source the field list is empty, so any kept condition throws ZavoraError for
    // a missing field.
    return Filter::filterText(m_conditions, fields());
}
