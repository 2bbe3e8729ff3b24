#pragma once

#include "rowsource/rowsource.h"
#include "customsaleform.h"
#include "propertyform.h"

class TZavoraData;
class TZvrDBGrid;

// "员工变动": one posting of an employee (the current row of
// adsEmployeeChanges): from when, department, position, pay and pay grade.
// "确定" keeps it with the employee window's held changes.
class TEmployeeChangeEditForm : public TZavoraPropertyForm
{
    Q_OBJECT

public:
    explicit TEmployeeChangeEditForm(TZavoraData &data, QWidget *parent = nullptr);
};

// "员工变动历史": the postings of the employee being edited, oldest first.
class TEmployeeChangesViewForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TEmployeeChangesViewForm(TZavoraData &data, QWidget *parent = nullptr);
    ~TEmployeeChangesViewForm() override;

    TZvrDBGrid *dbgChanges;

private:
    TZavoraData &m_data;
    QString m_formerSort;
};
