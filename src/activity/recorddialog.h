#pragma once

#include "customsaleform.h"

class DBLookupComboBox;
class DBLookupEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class RowSource;

// The frame the activity dialogs share: a dialog-border window editing the
// current row of one row source of the data module (the entity), with a page
// control above "确定" and "取消". OK posts the entity and closes; Cancel,
// Escape and the close box cancel its pending change (the open operations
// make sure of that whatever way the window closes).
class TRecordDialog : public TCustomSaleForm
{
    Q_OBJECT

public:
    TRecordDialog(RowSource &entity, const QString &caption, QWidget *parent = nullptr);

    QTabWidget *PageControl;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    void done(int result) override;

protected:
    // What OK stores before the window closes with OK: by default the entity's
    // pending change is posted. An error is shown and keeps the window open
    // with the input as it was.
    virtual void Save();
    // What every other way out drops: by default the entity's pending change.
    virtual void Discard();

    // A lookup combo on the entity's lookup field `lookupField` (for example
    // "Employee"), listing its lookup list and writing the key field.
    DBLookupComboBox *lookupCombo(const QString &lookupField, QWidget *parent);
    // The same with the "..." button that runs the lookup dialog over the list,
    // searching by `searchFields` ("Name;Spell"); the button is named and tagged.
    DBLookupEdit *lookupEdit(const QString &lookupField, const QString &searchFields,
                             const QString &buttonName, int tag, QWidget *parent);

    RowSource &m_entity;
};
