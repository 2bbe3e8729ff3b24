#pragma once

#include "customsalereport.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class SqliteStatement;
class TableReportSource;

// The detail reports of a range of days, `PeriodBegin` to `PeriodEnd` (both
// included, whole days), shown under the title as "（begin ～ end）". Rows
// come in date order. Every record of the range prints, also when its
// employee, product or another named record is missing: that cell is blank.

// Every visit of the range with its expense (A4 landscape, no totals).
class TVisitDetailReport : public TCustomSaleReport
{
public:
    TVisitDetailReport(const QSqlDatabase &book, const QString &userName);
    ~TVisitDetailReport() override;

    QDate PeriodBegin;
    QDate PeriodEnd;

protected:
    void BeforePrint() override;
    void AfterPrint() override;

private:
    QSqlDatabase m_book;
    std::shared_ptr<TableReportSource> m_visits;
};

// Every promotion that begins in the range, each with the employees who took
// part and their expenses, "合计：" of its own, and "总计：" of all at the end.
class TPloyDetailReport : public TCustomSaleReport
{
public:
    TPloyDetailReport(const QSqlDatabase &book, const QString &userName);
    ~TPloyDetailReport() override;

    QDate PeriodBegin;
    QDate PeriodEnd;

protected:
    void BeforePrint() override;
    void AfterPrint() override;

private:
    // The participants of the promotion the layout has reached, into m_employees.
    void readParticipants();

    QSqlDatabase m_book;
    std::shared_ptr<TableReportSource> m_ploies;
    std::shared_ptr<TableReportSource> m_employees;
    // From BeforePrint to AfterPrint: the statement of one promotion's
    // participants, and the names of the employees of the login's scope.
    std::unique_ptr<SqliteStatement> m_participants;
    QHash<QString, QString> m_names;
};
