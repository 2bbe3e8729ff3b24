/*
 * Edits the current row of a row source from OK/Cancel property windows, alone or together with
 * detail lists in one transaction, and opens those windows. The form puts a client area above an
 * OK/Cancel row. OK runs PostChanges and accepts only when nothing throws, and done() cancels on
 * any close other than acceptance. postPending and cancelPending act only in the Edit or Insert
 * state, so a browsing or null source is left alone. RecordForms puts the row source on a new or
 * located row, runs the window modally, and cancels what is left pending when it did not close
 * with OK.
 */
#include "propertyform.h"

#include "book/guid.h"
#include "formhelpers.h"
#include "guarded.h"
#include "book/transaction.h"
#include "rowsource/rowsource.h"
#include "zavoraapplication.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
bool isEditing(const RowSource *source)
{
    // Null counts as not editing, so a cleared QPointer can be passed straight in.
    return source && (source->state() == RowSourceState::Edit || source->state() == RowSourceState::Insert);
}
} // namespace

void postPending(RowSource *source)
{
    if (isEditing(source))
        source->post();
}

void cancelPending(RowSource *source)
{
    if (isEditing(source))
        source->cancel();
}

void saveRecordWithDetails(RowSource &record, const QList<RowSource *> &details)
{
    // The transaction is opened before the record is posted, so the record and every detail's
    // updates are committed together; a throw at any step skips the commit.
    Transaction transaction(record.database());
    if (isEditing(&record))
        record.postKeepingInput();
    // Closed details are skipped; open ones apply their held changes in list order.
    for (RowSource *detail : details)
        if (detail->isOpen())
            detail->applyUpdates();
    transaction.commit();
}

void discardRecordWithDetails(RowSource &record, const QList<RowSource *> &details)
{
    // The details' held changes are dropped before the record is cancelled.
    for (RowSource *detail : details)
        if (detail->isOpen())
            detail->cancelUpdates();
    cancelPending(&record);
}

TZavoraPropertyForm::TZavoraPropertyForm(QWidget *parent)
    : TCustomSaleForm(parent)
{
    m_client = new QWidget(this);
    const OkCancelRow buttons = okCancelRow(this, QStringLiteral("OKButton"), QStringLiteral("CancelButton"));
    OKButton = buttons.ok;
    CancelButton = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_client, 1);
    layout->addLayout(buttons.layout);
    resize(396, 317);
    // OK goes through okClicked so that a failed post keeps the window open. Cancel only rejects,
    // and done() does the cancelling.
    connect(OKButton, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TZavoraPropertyForm::PostChanges()
{
    // With no details, the record alone is posted or cancelled; a null source does nothing.
    if (m_dataSource && !m_details.isEmpty())
        saveRecordWithDetails(*m_dataSource, m_details);
    else
        postPending(m_dataSource);
}

void TZavoraPropertyForm::CancelChanges()
{
    if (m_dataSource && !m_details.isEmpty())
        discardRecordWithDetails(*m_dataSource, m_details);
    else
        cancelPending(m_dataSource);
}

void TZavoraPropertyForm::okClicked()
{
    try {
        PostChanges();
    } catch (const std::exception &error) {
        ZavoraApplication::showError(error);
        return;
    }
    accept();
}

void TZavoraPropertyForm::done(int result)
{
    // Cancel, Escape and the close box all end here with a result other than Accepted. An error
    // while cancelling is shown but does not stop the window closing.
    if (result != QDialog::Accepted) {
        try {
            CancelChanges();
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
        }
    }
    TCustomSaleForm::done(result);
}

TZavoraPropertyPageForm::TZavoraPropertyPageForm(QWidget *parent)
    : TZavoraPropertyForm(parent)
{
    PageControl = new QTabWidget(m_client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);
}

TZavoraCustomDialogForm::TZavoraCustomDialogForm(QWidget *parent)
    : TCustomSaleForm(parent)
{
    resize(393, 295);
}

void connectPropertyButtons(QDialog *dialog, QPushButton *okButton, QPushButton *cancelButton,
                            RowSource *entity)
{
    okButton->setDefault(true);
    cancelButton->setAutoDefault(false);
    // A QPointer becomes null if the row source is destroyed while the window is open, and the
    // helpers treat null as nothing pending.
    const QPointer<RowSource> source(entity);
    QObject::connect(okButton, &QPushButton::clicked, dialog, [dialog, source] {
        try {
            postPending(source);
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
            return;
        }
        dialog->accept();
    });
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, guarded([dialog, source] {
        cancelPending(source);
        dialog->reject();
    }));
}

namespace RecordForms {

namespace {

void openIfClosed(RowSource &source)
{
    if (!source.isOpen())
        source.open();
}

} // namespace

bool openCurrent(RowSource &source, const Create &create)
{
    std::unique_ptr<QDialog> dialog = create();
    const bool ok = ShowModalForm(dialog.get());
    // The dialog is freed before any cancel, and a false result cancels whatever the window left
    // pending.
    dialog.reset();
    if (!ok)
        cancelPending(&source);
    return ok;
}

bool openNew(RowSource &source, const Create &create, const Initialise &initialise)
{
    openIfClosed(source);
    source.append();
    try {
        if (initialise)
            initialise(source);
    } catch (...) {
        cancelPending(&source);
        throw;
    }
    return openCurrent(source, create);
}

bool openEdit(RowSource &source, const QString &keyFields, const QVariantList &keys, const Create &create,
              bool abandonWhenMissing)
{
    openIfClosed(source);
    // When no row has the key and abandonWhenMissing is false, the window opens on whatever row is
    // current.
    if (!source.locate(keyFields, keys) && abandonWhenMissing)
        return false;
    return openCurrent(source, create);
}

bool openRecord(RowSource &source, const QString &keyField, const Guid &key, const Create &create,
                const Initialise &initialise)
{
    if (key == NewRecordGuid)
        return openNew(source, create, initialise);
    // Any key other than NewRecordGuid is located by its string form, and a missing row abandons
    // the operation.
    return openEdit(source, keyField, {key.toString()}, create, true);
}

} // namespace RecordForms
