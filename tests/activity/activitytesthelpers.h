#pragma once

#include "activitybook.h"
#include "lookupdialog.h"
#include "rowsource/rowsource.h"
#include "rowsourcemodel.h"
#include "scriptedprompter.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

// Chooses the entry `text` of a lookup combo as a user does from its list.
inline void chooseItem(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Types into a number or money edit and leaves it, as a user does by going on
// to another control (the edit writes its field when left).
inline void enterNumber(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    typeText(edit, text);
    emit edit->editingFinished();
}

// Answers the next lookup dialog by typing `search` (a name or spell code) and confirming.
inline void expectLookup(ScriptedPrompter &prompts, const QString &search)
{
    prompts.expectDialog<TLookupForm>([search](TLookupForm *lookup) {
        lookup->edtValue->clear();
        typeText(lookup->edtValue, search);
        clickButton(lookup, QStringLiteral("确定"));
    });
}

// The texts of a column (by its title) of a grid, in the grid's order.
inline QStringList gridColumn(const TZvrDBGrid *grid, const QString &title)
{
    const QAbstractItemModel *model = grid->model();
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    QStringList texts;
    if (column < 0)
        return texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

inline QStringList gridTitles(const TZvrDBGrid *grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Shows the list window Form over the book's rows, read to the end.
template<class Form>
std::unique_ptr<Form> showList(ActivityBook &book)
{
    auto form = std::make_unique<Form>(book.data());
    form->show();
    form->DataSource()->fetchAll();
    return form;
}
