#pragma once

#include "customsaleform.h"

#include <QPointer>

#include <functional>
#include <memory>

class Guid;
class QPushButton;
class QTabWidget;
class RowSource;

// The OK/Cancel property window that edits the current row of a shared row
// source in place: OK posts the pending change and closes; a failed post keeps
// the window open with the input as typed and shows the error. Cancel, Escape
// and the close box cancel the pending change.
class TZavoraPropertyForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TZavoraPropertyForm(QWidget *parent = nullptr);

    RowSource *DataSource() const { return m_dataSource; }
    void setDataSource(RowSource *source) { m_dataSource = source; }
    RowSource *DataSet() const { return m_dataSource; }

    // The record's detail lists whose changes the window holds (row sources in
    // batch mode), in the order they are written.
    void setDetailLists(const QList<RowSource *> &details) { m_details = details; }

    // Post / cancel the pending change while one is being edited or inserted;
    // with detail lists, the record and their held changes are written or
    // dropped together (saveRecordWithDetails, discardRecordWithDetails).
    virtual void PostChanges();
    virtual void CancelChanges();

    QPushButton *OKButton;
    QPushButton *CancelButton;

    // The area above the buttons where the derived window puts its controls.
    QWidget *clientArea() const { return m_client; }

    void done(int result) override;

protected:
    // Runs the OK button: post, then close with OK; an error keeps the window open.
    void okClicked();

    QWidget *m_client;

private:
    QPointer<RowSource> m_dataSource;
    QList<RowSource *> m_details;
};

// The property window with pages above the buttons.
class TZavoraPropertyPageForm : public TZavoraPropertyForm
{
    Q_OBJECT

public:
    explicit TZavoraPropertyPageForm(QWidget *parent = nullptr);

    QTabWidget *PageControl;
};

// A plain dialog frame with no behaviour of its own.
class TZavoraCustomDialogForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TZavoraCustomDialogForm(QWidget *parent = nullptr);
};

// The plain convention of property windows built directly on TCustomSaleForm:
// wires OK to post the entity row source and close with OK, and Cancel (and
// Escape, and the close box, through the open helpers) to cancel it.
void connectPropertyButtons(QDialog *dialog, QPushButton *okButton, QPushButton *cancelButton,
                            RowSource *entity);

// Posts or cancels when the row source is being edited or inserted; does nothing otherwise.
void postPending(RowSource *source);
void cancelPending(RowSource *source);

// A record and the held changes of its detail lists (row sources in batch
// mode), written together in one transaction: the record is posted when it is
// being edited or inserted, then each open detail's held changes are applied
// in the given order, and all is committed. When anything fails, all is rolled
// back, the record is pending again with its input (so that saving again writes
// it and its details), the details keep their held changes, and the error
// propagates.
void saveRecordWithDetails(RowSource &record, const QList<RowSource *> &details);
// Drops the held changes of the open details in the given order, then cancels
// the record when it is being edited or inserted.
void discardRecordWithDetails(RowSource &record, const QList<RowSource *> &details);

// Opens property windows on a row source: one helper for every entity's
// New…/Edit… operations. The window is made by `create`, run modally through
// the prompter and freed; each returns true when the window closed with OK.
// Whatever way the window closed, a change it left pending is cancelled.
namespace RecordForms {

using Create = std::function<std::unique_ptr<QDialog>()>;
using Initialise = std::function<void(RowSource &)>;

// Runs the window on the row source's current row as it stands.
bool openCurrent(RowSource &source, const Create &create);
// Opens the row source when closed, appends a row (the data module's rules
// give it its key and defaults), sets the initial values and runs the window.
bool openNew(RowSource &source, const Create &create, const Initialise &initialise = {});
// Opens the row source when closed, goes to the row whose `keyFields` ("A;B")
// equal `keys` and runs the window. When no row has the key the operation is
// abandoned (false) with `abandonWhenMissing`, otherwise the window opens on
// the current row.
bool openEdit(RowSource &source, const QString &keyFields, const QVariantList &keys, const Create &create,
              bool abandonWhenMissing = false);
// The single-operation form: NewRecordGuid appends, any other key is located
// (the operation is abandoned silently when no row has it).
bool openRecord(RowSource &source, const QString &keyField, const Guid &key, const Create &create,
                const Initialise &initialise = {});

} // namespace RecordForms
