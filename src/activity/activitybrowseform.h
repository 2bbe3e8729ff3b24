#pragma once

#include "gridbrowseform.h"
#include "rowsource/rowsource.h"

#include <functional>

class TZavoraData;

// A list window of the activity records: a grid over one row source of the
// data module, captioned and showing its list's default view, whose
// "新建" and "修改" run the record's open operations.
class TActivityBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    // NewX(book, parent) and EditX(book, key text, parent).
    using NewRecord = std::function<bool(TZavoraData &, QWidget *)>;
    using EditRecord = std::function<bool(TZavoraData &, const QString &, QWidget *)>;

    // `listName` names the default view (see listviews.h); `keyField` is the
    // field whose text EditRecord gets.
    TActivityBrowseForm(TZavoraData &book, RowSource &source, const QString &caption, const QString &listName,
                        const QString &keyField, NewRecord newRecord, EditRecord editRecord,
                        QWidget *parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;

    TZavoraData &m_data;

private:
    QString m_keyField;
    NewRecord m_newRecord;
    EditRecord m_editRecord;
};
