#pragma once

#include "rowsource/rowsource.h"
#include "gridbrowseform.h"

class TZavoraData;

// The employee list "员工资料" over adsEmployees: new (in the current row's
// department) and edit open the employee window; delete takes each employee
// with its postings and training links, refused while activity refers to it.
class TZvrEmployeesBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit TZvrEmployeesBrowseForm(TZavoraData &data, QWidget *parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};
