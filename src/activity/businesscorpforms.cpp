/*
 * A list window and a property form for business companies, both bound to the data module's
 * adsBusinessCorps row source. Editing parses the current row's BusinessCorpID as a Guid and opens
 * the property form through RecordForms::openRecord. Adding takes that same path with
 * NewRecordGuid as the key. The property form places data-aware controls for the row's fields on
 * two tabs.
 */
#include "businesscorpforms.h"

#include "dbcontrols.h"
#include "formhelpers.h"
#include "book/guid.h"
#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"

#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBusinessCorpsBrowseForm::TBusinessCorpsBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setObjectName(u"BusinessCorpsBrowseForm"_s);
    setWindowTitle(u"商业公司"_s);
    setGridSource(&book.adsBusinessCorps);
    // The field selection is applied only when a view named "business-corps" exists.
    if (const ListView *view = findListView(u"business-corps"_s))
        setSelectedFields(view->selectedFields);
}

void TBusinessCorpsBrowseForm::UpdateStatusBar()
{
    // Both status texts are set to empty.
    showStatusTexts(QString(), QString());
}

void TBusinessCorpsBrowseForm::addRecord()
{
    NewBusinessCorp(m_data, this);
}

void TBusinessCorpsBrowseForm::editRecord()
{
    RowSource &corps = m_data.adsBusinessCorps;
    // A closed or empty source has no current row to edit.
    if (!corps.isOpen() || corps.isEmpty())
        return;
    // Key text that does not parse as a Guid gives an empty optional, so nothing opens.
    if (const std::optional<Guid> key = Guid::fromString(corps.value(u"BusinessCorpID"_s).toString()))
        EditBusinessCorp(m_data, *key, this);
}

TBusinessCorpPropForm::TBusinessCorpPropForm(TZavoraData &book, QWidget *parent)
    : TZavoraPropertyPageForm(parent)
{
    setObjectName(u"BusinessCorpPropForm"_s);
    setWindowTitle(u"商业公司"_s);
    RowSource *corps = &book.adsBusinessCorps;
    setDataSource(corps);

    // Names each control "dbe" plus its field, for example "dbeCode" for Code.
    const auto edit = [corps](const QString &field, QWidget *page) {
        auto *control = new DBEdit(corps, field, page);
        control->setObjectName(u"dbe"_s + field);
        return control;
    };
    auto *general = new QWidget;
    PageControl->addTab(general, u"常规"_s);
    dbeCode = edit(u"Code"_s, general);
    dbeName = edit(u"Name"_s, general);
    // Stores AreaID in the company row and shows the matching Description from adsSAreas.
    dblcbArea = new DBLookupComboBox(corps, u"AreaID"_s, &book.adsSAreas, u"AreaID"_s, u"Description"_s, general);
    dblcbArea->setObjectName(u"dblcbArea"_s);
    dbeAddress = edit(u"Address"_s, general);
    dbePostalcode = edit(u"Postalcode"_s, general);
    dbeFax = edit(u"Fax"_s, general);
    dbeTelphone = edit(u"Telphone"_s, general);
    auto *fields = new QFormLayout(general);
    fields->addRow(u"编码"_s, dbeCode);
    fields->addRow(u"名称"_s, dbeName);
    fields->addRow(u"地区"_s, dblcbArea);
    fields->addRow(u"地址"_s, dbeAddress);
    fields->addRow(u"邮政编码"_s, dbePostalcode);
    fields->addRow(u"传真"_s, dbeFax);
    fields->addRow(u"电话"_s, dbeTelphone);

    auto *other = new QWidget;
    PageControl->addTab(other, u"其他"_s);
    dbmRemark = new DBMemo(corps, u"Remark"_s, other);
    dbmRemark->setObjectName(u"dbmRemark"_s);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(new QLabel(u"备注"_s, other));
    // Stretch factor 1 gives the memo the page's spare height.
    otherLayout->addWidget(dbmRemark, 1);
}

bool EditBusinessCorp(TZavoraData &data, const Guid &key, QWidget *parent)
{
    // The factory captures data by reference, so the data module must outlive any form it makes.
    return RecordForms::openRecord(data.adsBusinessCorps, u"BusinessCorpID"_s, key,
                                   [&data, parent] { return std::make_unique<TBusinessCorpPropForm>(data, parent); });
}

bool NewBusinessCorp(TZavoraData &data, QWidget *parent)
{
    // Uses the same form and open path as editing.
    return EditBusinessCorp(data, NewRecordGuid, parent);
}
