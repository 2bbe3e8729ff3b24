/*
 * Provides the shared frame of the activity dialogs: a tab page control above the OK/Cancel row,
 * editing the current row of one row source. OK calls the virtual Save and accepts only when Save
 * throws nothing. Every other close reaches done with a result other than Accepted and calls the
 * virtual Discard. TPloyPropertiesForm and TPloyEmployeeEditForm override these to handle
 * participants. lookupCombo and lookupEdit build bound lookup controls from the lookup definition
 * of an entity field.
 */
#include "recorddialog.h"

#include "dbcontrols.h"
#include "formhelpers.h"
#include "guarded.h"
#include "propertyform.h"
#include "rowsource/rowsource.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TRecordDialog::TRecordDialog(RowSource &entity, const QString &caption, QWidget *parent)
    : TCustomSaleForm(parent)
    , m_entity(entity)
{
    setWindowTitle(caption);
    // This removes the title bar's "?" help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    const OkCancelRow buttons = okCancelRow(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons.layout);
    // Errors derived from std::exception are shown and keep the window open. accept() is reached
    // only after Save succeeds.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        try {
            Save();
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
            return;
        }
        accept();
    });
    // A rejected dialog ends in done(), which runs Discard.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRecordDialog::Save()
{
    postPending(&m_entity);
}

void TRecordDialog::Discard()
{
    cancelPending(&m_entity);
}

void TRecordDialog::done(int result)
{
    // Escape and the close box reach done through QDialog's reject as well, so they discard the
    // same way Cancel does.
    if (result != QDialog::Accepted)
        guarded([this] { Discard(); })();
    TCustomSaleForm::done(result);
}

DBLookupComboBox *TRecordDialog::lookupCombo(const QString &lookupField, QWidget *parent)
{
    // The field's definition supplies the key fields it writes, the list it looks up, that list's
    // key fields and the field it shows.
    const Field &field = m_entity.field(lookupField);
    auto *combo = new DBLookupComboBox(&m_entity, field.keyFields(), field.lookupSource(), field.lookupKeyFields(),
                                       field.lookupResultField(), parent);
    // For example, the lookup field "Employee" gives the name "dblcbEmployee".
    combo->setObjectName(QStringLiteral("dblcb") + lookupField);
    return combo;
}

DBLookupEdit *TRecordDialog::lookupEdit(const QString &lookupField, const QString &searchFields,
                                        const QString &buttonName, int tag, QWidget *parent)
{
    const Field &field = m_entity.field(lookupField);
    auto *edit = new DBLookupEdit(&m_entity, field.keyFields(), field.lookupSource(), field.lookupKeyFields(),
                                  field.lookupResultField(), searchFields, parent);
    edit->setObjectName(QStringLiteral("dble") + lookupField);
    // The inner combo gets the same "dblcb" name a plain lookupCombo would have, and the pick
    // button carries `tag` as the dynamic property "tag".
    edit->comboBox()->setObjectName(QStringLiteral("dblcb") + lookupField);
    edit->pickButton()->setObjectName(buttonName);
    edit->pickButton()->setProperty("tag", tag);
    return edit;
}
