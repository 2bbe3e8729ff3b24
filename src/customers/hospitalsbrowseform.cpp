/*
 * A grid of all hospitals on adsHospitals, with its columns taken from the "hospitals" list view;
 * adding and editing open the hospital window through NewHospital and EditHospital.
 */
#include "hospitalsbrowseform.h"

#include "customerforms.h"
#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"
#include "hospitals.h"

THospitalsBrowseForm::THospitalsBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setWindowTitle(QStringLiteral("客户资料"));
    setGridSource(&book.adsHospitals);
    setSelectedFields(findListView(QStringLiteral("hospitals"))->selectedFields);
}

void THospitalsBrowseForm::addRecord()
{
    NewHospital(m_data, this);
}

void THospitalsBrowseForm::editRecord()
{
    // The current row's HospitalID is turned into its key text; EditHospital throws "Hospital not
    // found" when no row has that key.
    EditHospital(m_data, CustomerForms::guidText(m_data.adsHospitals.value(QStringLiteral("HospitalID"))), this);
}
