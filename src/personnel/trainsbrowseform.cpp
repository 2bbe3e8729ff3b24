/*
 * Provides the training grid and its property dialog over adsTrains. The grid's add and edit
 * actions call NewTrain and EditTrain, which give RecordForms a factory that builds a new
 * TTrainPropForm each time it is called. The property form binds each editor to a column of
 * adsTrains; the holding unit is picked from adsSDepartments by DepartmentID and shown by Name.
 */
#include "trainsbrowseform.h"

#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "organization.h"

#include <QFormLayout>

using namespace Qt::StringLiterals;

TTrainsBrowseForm::TTrainsBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setObjectName(u"TrainsBrowseForm"_s);
    setWindowTitle(u"培训"_s);
    setGridSource(&book.adsTrains);
    // A saved list view named "trains" sets the grid's columns only when one exists; otherwise the
    // grid keeps its default columns.
    if (const ListView *view = findListView(u"trains"_s))
        setSelectedFields(view->selectedFields);
}

void TTrainsBrowseForm::UpdateStatusBar()
{
    showCountAndTotal(u"共有培训 %d 条"_s);
}

void TTrainsBrowseForm::addRecord()
{
    NewTrain(m_data);
}

void TTrainsBrowseForm::editRecord()
{
    RowSource &trains = m_data.adsTrains;
    // With the data set closed or empty there is no TrainID to read, so nothing is opened.
    if (trains.isOpen() && !trains.isEmpty())
        EditTrain(m_data, Organization::guidOf(trains.value(u"TrainID"_s)));
}

TTrainPropForm::TTrainPropForm(TZavoraData &book, QWidget *parent)
    : TZavoraPropertyForm(parent)
{
    setObjectName(u"TrainPropForm"_s);
    setWindowTitle(u"培训"_s);
    RowSource *trains = &book.adsTrains;
    setDataSource(trains);
    auto *form = new QFormLayout(clientArea());
    auto *name = new DBEdit(trains, u"Description"_s, this);
    name->setObjectName(u"dbeDescription"_s);
    form->addRow(u"名称"_s, name);
    form->addRow(u"开始日期"_s, new DBDateEdit(trains, u"StartDate"_s, this));
    form->addRow(u"结束日期"_s, new DBDateEdit(trains, u"EndDate"_s, this));
    auto *department = new DBLookupComboBox(trains, u"DepartmentID"_s, &book.adsSDepartments, u"DepartmentID"_s,
                                            u"Name"_s, this);
    department->setObjectName(u"dblcbDepartment"_s);
    form->addRow(u"部门/办事处"_s, department);
    form->addRow(u"备注"_s, new DBMemo(trains, u"Remark"_s, this));
    setFocusProxy(name);
}

namespace {
RecordForms::Create trainForm(TZavoraData &data)
{
    // The lambda captures data by reference, so the TZavoraData must outlive the returned factory.
    return [&data] { return std::unique_ptr<QDialog>(new TTrainPropForm(data)); };
}
} // namespace

bool NewTrain(TZavoraData &data)
{
    return RecordForms::openNew(data.adsTrains, trainForm(data));
}

bool EditTrain(TZavoraData &data, const Guid &trainKey)
{
    return RecordForms::openEdit(data.adsTrains, u"TrainID"_s, {QVariant::fromValue(trainKey)}, trainForm(data), true);
}
