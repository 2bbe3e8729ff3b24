/*
 * Small builders the customer windows share, plus the append-or-edit-then-post routine for detail
 * lists. The widget builders return parented widgets and set object names or properties the forms
 * look up later. appendDetail and editDetail open the list when needed, start a row, apply the
 * caller's setter and post. On any exception they cancel the pending row and rethrow, so the list
 * is not left mid-edit.
 */
#include "customerforms.h"

#include "book/guid.h"
#include "dbcontrols.h"
#include "propertyform.h"
#include "rowsource/rowsource.h"
#include "zvrdbgrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>

namespace CustomerForms {

QString guidText(const QVariant &value)
{
    if (!value.isValid())
        return {};
    // A cell holding a Guid is formatted through Guid::toString. Any other type falls back to
    // QVariant's own text conversion.
    if (value.metaType() == QMetaType::fromType<Guid>())
        return value.value<Guid>().toString();
    return value.toString();
}

DBLookupComboBox *dictionaryList(RowSource *source, const QString &keyField, RowSource *list,
                                 const QString &listKey, QWidget *parent)
{
    auto *combo = new DBLookupComboBox(source, keyField, list, listKey, QStringLiteral("Description"), parent);
    // Example: keyField "AreaID" gives the object name "dblcbAreaID".
    combo->setObjectName(QStringLiteral("dblcb") + keyField);
    return combo;
}

TFooterDBGrid *detailGrid(RowSource *source, const QString &name, QWidget *parent)
{
    auto *grid = new TFooterDBGrid(parent);
    grid->setObjectName(name);
    grid->setRowSource(source);
    grid->setAutoFit(true);
    return grid;
}

QGroupBox *formGroup(const QString &title, QFormLayout *&form, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    form = new QFormLayout(group);
    return group;
}

QPushButton *detailButton(const QString &text, int tag, QWidget *parent, bool focus)
{
    auto *button = new QPushButton(text, parent);
    // The tag is stored as the dynamic property "tag".
    button->setProperty("tag", tag);
    // Not an auto-default button, so Enter in the dialog does not press it.
    button->setAutoDefault(false);
    if (!focus)
        button->setFocusPolicy(Qt::NoFocus);
    return button;
}

namespace {
// Cancels through cancelPending, then rethrows, so the caller still sees the original error.
void setAndPost(RowSource &detail, const std::function<void(RowSource &)> &set)
{
    try {
        set(detail);
        detail.post();
    } catch (...) {
        cancelPending(&detail);
        throw;
    }
}
} // namespace

void appendDetail(RowSource &detail, const std::function<void(RowSource &)> &set)
{
    if (!detail.isOpen())
        detail.open();
    // A new row is appended even when the list is empty or the setter later fails; the failure
    // path cancels it.
    detail.append();
    setAndPost(detail, set);
}

void editDetail(RowSource &detail, const std::function<void(RowSource &)> &set)
{
    if (!detail.isOpen())
        detail.open();
    // On an empty list the data layer turns the edit into a new row.
    detail.edit();
    setAndPost(detail, set);
}

} // namespace CustomerForms
