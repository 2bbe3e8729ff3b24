#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class DBLookupComboBox;
class QFormLayout;
class QGroupBox;
class QPushButton;
class QWidget;
class RowSource;
class TFooterDBGrid;

// Small pieces the customer windows share.
namespace CustomerForms {

// The text form of a GUID cell ("{…}"), empty for none.
QString guidText(const QVariant &value);
// A dictionary drop-down: `keyField` of `source` chosen from the Description of `list` by `listKey`.
DBLookupComboBox *dictionaryList(RowSource *source, const QString &keyField, RowSource *list,
                                 const QString &listKey, QWidget *parent);
// A read-only grid of a detail list, its columns stretched over its width.
TFooterDBGrid *detailGrid(RowSource *source, const QString &name, QWidget *parent);
// A titled group with a form layout inside.
QGroupBox *formGroup(const QString &title, QFormLayout *&form, QWidget *parent);
// A detail-list button; `focus` false keeps the focus where it is (in a grid) when clicked.
QPushButton *detailButton(const QString &text, int tag, QWidget *parent, bool focus = true);
// Appends a row to a detail list (or edits its current row), sets it with
// `set` and posts it; a failure cancels the row and propagates.
void appendDetail(RowSource &detail, const std::function<void(RowSource &)> &set);
void editDetail(RowSource &detail, const std::function<void(RowSource &)> &set);

} // namespace CustomerForms
