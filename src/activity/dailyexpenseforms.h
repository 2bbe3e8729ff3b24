#pragma once

#include "activitybrowseform.h"
#include "recorddialog.h"

class DBDateEdit;
class DBEdit;
class DBMemo;
class TZavoraData;

// The list "日常开支" of other daily expenses; its status bar shows their
// number and the sum of their amounts.
class TDailyExpenseBrowsesForm : public TActivityBrowseForm
{
    Q_OBJECT

public:
    explicit TDailyExpenseBrowsesForm(TZavoraData &book, QWidget *parent = nullptr);
    void UpdateStatusBar() override;
};

// The dialog "其他开支": category, employee, date, amount and remark.
class TDailyExpensePropertiesForm : public TRecordDialog
{
    Q_OBJECT

public:
    explicit TDailyExpensePropertiesForm(TZavoraData &book, QWidget *parent = nullptr);

    DBLookupComboBox *dblcbExpenseType;
    DBLookupEdit *dblcbEmployee;
    DBDateEdit *dtpDate;
    DBEdit *cedtExpense;
    DBMemo *dbmRemark;
};

// Appends an expense (dated today) and runs the dialog on it; true on OK.
bool NewDailyExpense(TZavoraData &book, QWidget *parent = nullptr);
// Runs the dialog on the expense with the key `dailyExpenseId` (GUID text);
// true on OK. Nothing happens when no listed expense has the key.
bool EditDailyExpense(TZavoraData &book, const QString &dailyExpenseId, QWidget *parent = nullptr);
