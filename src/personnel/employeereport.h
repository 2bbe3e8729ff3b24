#pragma once

#include "rowsource/rowsource.h"
#include "customsalereport.h"

class TZavoraData;

// The employee file "员工档案" (landscape): the current employee of
// adsEmpProperties with its posting, contract and insurance, its own
// trainings (read from the book for that employee), photo and remark.
class TEmployeeReport : public TCustomSaleReport
{
public:
    explicit TEmployeeReport(TZavoraData &data);

    // The training lines of an employee: description, "start - end" and the
    // holding unit, each left-aligned in 30 characters.
    static QString trainingLines(const QSqlDatabase &book, const QVariant &employeeKey);

protected:
    void BeforePrint() override;

private:
    void build();
    TZavoraData &m_data;
};
