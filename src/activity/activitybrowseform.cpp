/*
 * A grid list window over a caller-given row source, captioned and set to a named list view's
 * fields. Adding and editing run caller-supplied callbacks; editing passes the current row's key
 * field as text.
 */
#include "activitybrowseform.h"

#include "datamodule/listviews.h"

TActivityBrowseForm::TActivityBrowseForm(TZavoraData &book, RowSource &source, const QString &caption,
                                         const QString &listName, const QString &keyField, NewRecord newRecord,
                                         EditRecord editRecord, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
    , m_keyField(keyField)
    , m_newRecord(std::move(newRecord))
    , m_editRecord(std::move(editRecord))
{
    setWindowTitle(caption);
    setGridSource(&source);
    setSelectedFields(findListView(listName)->selectedFields);
}

void TActivityBrowseForm::addRecord()
{
    m_newRecord(m_data, this);
    updateActions();
}

void TActivityBrowseForm::editRecord()
{
    // The key is read from whichever row is current when the command runs.
    m_editRecord(m_data, DataSource()->value(m_keyField).toString(), this);
}
