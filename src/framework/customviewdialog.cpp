/*
 * Runs the column-choice window of a list window. Execute lists the row source's fields named in
 * SelectedFields, in the current field order, each checked when visible. On OK it makes the
 * checked ones visible and moves each listed field to its row in the list. The list is a
 * FieldsCheckList whose drag and drop only moves items within itself, never onto the first item or
 * onto the dragged one. The buttons check or clear every item and step the current item by one.
 * The field changes run between disableControls and enableControls, on failure too.
 */
#include "customviewdialog.h"

#include "book/errors.h"
#include "prompter.h"
#include "rowsource/rowsource.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each item keeps its field's name under this role, because the shown text is the display label;
// Execute finds the field again by this name.
constexpr int FieldNameRole = Qt::UserRole;
} // namespace

FieldsCheckList::FieldsCheckList(QWidget *parent)
    : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Only moves within the list are meant; drops from elsewhere are refused in dragMoveEvent and
    // dropEvent.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

int FieldsCheckList::dropTarget(const QPoint &pos) const
{
    const QModelIndex target = indexAt(pos);
    // No target off the items, on the first row or on the dragged (current) item itself; e.g.
    // dragging row 2 over row 0 gives -1, over row 4 gives 4.
    if (!target.isValid() || target.row() < 1 || target.row() == currentRow())
        return -1;
    return target.row();
}

void FieldsCheckList::dragMoveEvent(QDragMoveEvent *event)
{
    QListWidget::dragMoveEvent(event);
    // The base class decides first; the event is then ignored for a drag from another widget or
    // over a refused target, so no drop is offered there.
    if (event->source() != this || dropTarget(event->position().toPoint()) < 0)
        event->ignore();
}

void FieldsCheckList::dropEvent(QDropEvent *event)
{
    // The move is made here by moveItem instead of by the list's own drop; IgnoreAction tells the
    // drag source to remove nothing itself, and accepting ends the event here.
    const int target = event->source() == this ? dropTarget(event->position().toPoint()) : -1;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (target >= 0)
        moveItem(currentRow(), target);
}

bool FieldsCheckList::moveItem(int from, int to)
{
    // Refuses rows outside the list and a move onto itself; e.g. moveSelected(-1) on row 0 asks
    // for row -1 and gets false.
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    // takeItem removes the item without deleting it, so the same item, with its check state and
    // name, goes back at `to` in the shortened list; e.g. from 1 to 3 in five items leaves it at
    // row 3.
    QListWidgetItem *item = takeItem(from);
    insertItem(to, item);
    setCurrentItem(item);
    return true;
}

TFieldsPickForm::TFieldsPickForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("自定义视图"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    clbFieldList = new FieldsCheckList(this);
    clbFieldList->setObjectName(QStringLiteral("clbFieldList"));
    auto *label = new QLabel(QStringLiteral("字段列表(按显示须序排列)(&F):"), this);
    label->setBuddy(clbFieldList);
    // Auto-default is off for each button, so Enter presses only OK, the one default button.
    const auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    bbtCheckAll = button(QStringLiteral("全选"), "bbtCheckAll");
    BitBtn1 = button(QStringLiteral("全清"), "BitBtn1");
    bbtMoveUp = button(QStringLiteral("上移"), "bbtMoveUp");
    bbtMoveDown = button(QStringLiteral("下移"), "bbtMoveDown");
    btnOK = button(QStringLiteral("确定"), "btnOK");
    btnOK->setDefault(true);
    btnCancel = button(QStringLiteral("取消"), "btnCancel");

    auto *side = new QVBoxLayout;
    side->addWidget(bbtCheckAll);
    side->addWidget(BitBtn1);
    side->addSpacing(12);
    side->addWidget(bbtMoveUp);
    side->addWidget(bbtMoveDown);
    side->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(clbFieldList, 1);
    middle->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    resize(340, 380);

    connect(bbtCheckAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(bbtMoveUp, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(bbtMoveDown, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFieldsPickForm::checkAll(bool checked)
{
    for (int i = 0; i < clbFieldList->count(); ++i)
        clbFieldList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TFieldsPickForm::moveSelected(int by)
{
    // With no current item nothing moves; at either end moveItem refuses the step.
    const int row = clbFieldList->currentRow();
    if (row >= 0)
        clbFieldList->moveItem(row, row + by);
}

TDBCustomViewDialog::TDBCustomViewDialog(QObject *parent)
    : QObject(parent)
{
}

bool TDBCustomViewDialog::Execute(QWidget *parent)
{
    if (!m_dataSet)
        throw ZavoraError(QStringLiteral("DataSet not set"));
    RowSource &source = *m_dataSet;
    // Only fields named in SelectedFields are offered, but the loop walks all fields so that the
    // list follows the current field order rather than the order of the names.
    const QList<Field *> listed = source.fields().fieldsByNames(m_selectedFields);
    TFieldsPickForm form(parent);
    for (const auto &owned : source.fields()) {
        Field *field = owned.get();
        if (!listed.contains(field))
            continue;
        auto *item = new QListWidgetItem(field->displayLabel(), form.clbFieldList);
        item->setData(FieldNameRole, field->name());
        // Items can be checked and dragged but are no drop targets themselves, so a drop places an
        // item between others instead of onto one.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        item->setCheckState(field->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    // Anything but OK leaves the fields untouched.
    if (Prompter::instance().exec(&form) != QDialog::Accepted)
        return false;
    source.disableControls();
    try {
        for (int i = 0; i < form.clbFieldList->count(); ++i) {
            const QListWidgetItem *item = form.clbFieldList->item(i);
            // The field is found by its stored name and moved to the item's row, so the listed
            // fields end up first, in list order; e.g. fields Id, Name, Price with the list
            // reordered to Price, Name end as Price, Name, Id.
            Field &field = source.field(item->data(FieldNameRole).toString());
            field.setVisible(item->checkState() == Qt::Checked);
            source.fields().move(&field, i);
        }
    } catch (...) {
        source.enableControls();
        throw;
    }
    // One reset for all the moves instead of one per field.
    source.enableControls();
    return true;
}
