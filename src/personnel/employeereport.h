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

    // An employee's trainings in date order, one line each in three columns:
    // the description, "start - end" (days) and the holding unit.
    struct Trainings
    {
        QStringList descriptions;
        QStringList periods;
        QStringList units;
    };
    static Trainings trainings(const QSqlDatabase &book, const QVariant &employeeKey);

protected:
    void BeforePrint() override;

private:
    void build();
    TZavoraData &m_data;
};
