/*
 * Grid of adsLinkmans whose columns come from the "linkmans" list view. Add and edit open the
 * linkman window through NewLinkman and EditLinkman, and their results are ignored.
 */
#include "linkmansbrowseform.h"

#include "customerforms.h"
#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"
#include "linkmans.h"

TLinkmansBrowseForm::TLinkmansBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setWindowTitle(QStringLiteral("联系人"));
    setGridSource(&book.adsLinkmans);
    setSelectedFields(findListView(QStringLiteral("linkmans"))->selectedFields);
}

void TLinkmansBrowseForm::addRecord()
{
    NewLinkman(m_data, this);
}

void TLinkmansBrowseForm::editRecord()
{
    // The current row's key is passed as guidText; if that text is empty, EditLinkman throws.
    EditLinkman(m_data, CustomerForms::guidText(m_data.adsLinkmans.value(QStringLiteral("LinkmanID"))), this);
}
