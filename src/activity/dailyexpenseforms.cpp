/*
 * Lists the daily expenses and edits them one at a time. The list form hands its add and edit
 * actions to NewDailyExpense and EditDailyExpense. Each of those runs a
 * TDailyExpensePropertiesForm through RecordForms on the current row of adsDailyExpenses, the row
 * that every control of the dialog is bound to.
 */
#include "dailyexpenseforms.h"

#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "propertyform.h"
#include "rowsource/rowsource.h"

#include <QDate>
#include <QFormLayout>
#include <QTabWidget>

using namespace Qt::StringLiterals;

// Everything specific to this list goes to the shared activity list: the row source, caption, view
// name, key field and the functions for adding and editing.
TDailyExpenseBrowsesForm::TDailyExpenseBrowsesForm(TZavoraData &book, QWidget *parent)
    : TActivityBrowseForm(book, book.adsDailyExpenses, u"日常开支"_s, u"daily-expenses"_s, u"DailyExpenseID"_s, NewDailyExpense, EditDailyExpense, parent)
{
}

void TDailyExpenseBrowsesForm::UpdateStatusBar()
{
    // The %d takes the row count, and Expense names the field whose amounts make up the total.
    showCountAndTotal(u"共有日常开支 %d 条"_s, u"Expense"_s);
}

TDailyExpensePropertiesForm::TDailyExpensePropertiesForm(TZavoraData &book, QWidget *parent)
    : TRecordDialog(book.adsDailyExpenses, u"其他开支"_s, parent)
{
    RowSource *expenses = &book.adsDailyExpenses;
    auto *general = new QWidget;
    auto *form = new QFormLayout(general);
    // lookupCombo names this combo "dblcbExpenseType". The employee picker below gets the button
    // btnPickEmployee with tag 1.
    dblcbExpenseType = lookupCombo(u"ExpenseType"_s, general);
    dblcbEmployee = lookupEdit(u"Employee"_s, u"Name;Spell"_s, u"btnPickEmployee"_s, 1, general);
    dtpDate = new DBDateEdit(expenses, u"Date"_s, general);
    dtpDate->setObjectName(u"dtpDate"_s);
    cedtExpense = new DBEdit(expenses, u"Expense"_s, general);
    cedtExpense->setObjectName(u"cedtExpense"_s);
    dbmRemark = new DBMemo(expenses, u"Remark"_s, general);
    dbmRemark->setObjectName(u"dbmRemark"_s);
    form->addRow(u"类别:"_s, dblcbExpenseType);
    form->addRow(u"员工:"_s, dblcbEmployee);
    form->addRow(u"日期:"_s, dtpDate);
    form->addRow(u"开支:"_s, cedtExpense);
    form->addRow(u"备注:"_s, dbmRemark);
    PageControl->addTab(general, u"常规"_s);

    resize(400, 320);
    // The category takes focus first, because it heads the form.
    dblcbExpenseType->setFocus();
}

bool NewDailyExpense(TZavoraData &book, QWidget *parent)
{
    // The initializer stamps Date with today as a QDate, while the sale windows store a QDateTime
    // at midnight.
    return RecordForms::openNew(
        book.adsDailyExpenses, [&] { return std::make_unique<TDailyExpensePropertiesForm>(book, parent); },
        [](RowSource &expenses) { expenses.setValue(u"Date"_s, QDate::currentDate()); });
}

bool EditDailyExpense(TZavoraData &book, const QString &dailyExpenseId, QWidget *parent)
{
    // The key list holds the single value compared with DailyExpenseID.
    return RecordForms::openEdit(
        book.adsDailyExpenses, u"DailyExpenseID"_s, {dailyExpenseId},
        [&] { return std::make_unique<TDailyExpensePropertiesForm>(book, parent); }, true);
}
