#pragma once

#include "activitybrowseform.h"
#include "book/money.h"
#include "recorddialog.h"

#include <QLineEdit>

class DBDateEdit;
class DBEdit;
class TFooterDBGrid;
class TZavoraData;

// The promotion list "推广". Its "开支" column is the participants' total.
class TPloiesBrowseForm : public TActivityBrowseForm
{
    Q_OBJECT

public:
    explicit TPloiesBrowseForm(TZavoraData &book, QWidget *parent = nullptr);
    // The list has no count or total of its own: it clears those of the list before it.
    void UpdateStatusBar() override;
};

// A money amount typed freely, bound to no field: shows four decimals when the
// amount has them and two otherwise; grouping commas and spaces are ignored.
class TCurrencyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);
    // Throws ZavoraError with a Chinese message when the text is no amount.
    Money value() const;
    void setValue(Money value);
};

// The promotion dialog "推广 - <name>": the promotion on page "常规", its
// place, total and participants on page "详细". The participants' changes
// wait in the data module's batch until OK, which stores the promotion and
// its participants together in one transaction: when either is refused
// nothing is stored and both stay as typed in the window. Every other way out
// drops the participants' changes, then the promotion's.
class TPloyPropertiesForm : public TRecordDialog
{
    Q_OBJECT

public:
    explicit TPloyPropertiesForm(TZavoraData &book, QWidget *parent = nullptr);

    // The total box := the sum of the participants' expenses.
    void RecomputeTotal();
    // sbAverage: the total box split equally among the participants, in list
    // order (see splitEqually); into the batch only. Nothing without participants.
    void SplitExpense();
    // sbAdd / sbEdit: the participant dialog; on OK the total is recomputed.
    void AddParticipant();
    void EditParticipant();
    // sbDelete: the current participant leaves the batch at once, without a
    // question; the total box keeps its value.
    void DeleteParticipant();

    DBEdit *dbeName;
    DBLookupComboBox *dblcbPloyType;
    DBLookupEdit *dblcbProduct;
    DBLookupComboBox *dblcbDepartment;
    DBDateEdit *dtpBeginDate;
    DBDateEdit *dtpEndDate;
    DBEdit *dbeSale;
    DBLookupComboBox *dblcbEffect;
    DBLookupComboBox *dblcbArea;
    DBEdit *dbeAddress;
    TCurrencyEdit *cedtTotalExpense;
    TFooterDBGrid *dbgPloyEmployees;
    QPushButton *sbAdd;
    QPushButton *sbEdit;
    QPushButton *sbDelete;
    QPushButton *sbAverage;

protected:
    void Save() override;
    void Discard() override;

private:
    void updateButtons();
    bool hasCurrentParticipant() const;

    TZavoraData &m_data;
};

// The participant dialog "活动角色": employee, role and expense. OK refuses
// an employee who already takes part in the promotion.
class TPloyEmployeeEditForm : public TRecordDialog
{
    Q_OBJECT

public:
    explicit TPloyEmployeeEditForm(TZavoraData &book, QWidget *parent = nullptr);

    DBLookupComboBox *dblcbEmployee;
    DBLookupComboBox *dblcbPloyRole;
    DBEdit *cedtExpense;

protected:
    void Save() override;
};

// Appends a promotion named "新推广" (hosted by the login's department) and
// runs the dialog on it; true on OK.
bool NewPloy(TZavoraData &book, QWidget *parent = nullptr);
// Runs the dialog on the promotion with the key `ployId` (GUID text); true on
// OK. Nothing happens when no listed promotion has the key.
bool EditPloy(TZavoraData &book, const QString &ployId, QWidget *parent = nullptr);
// Appends a participant to the current promotion's batch and runs the
// participant dialog; true on OK.
bool NewPloyEmployee(TZavoraData &book, QWidget *parent = nullptr);
// Runs the participant dialog on the participant `employeeId` of the
// promotion `ployId` (GUID texts); true on OK.
bool EditPloyEmployee(TZavoraData &book, const QString &ployId, const QString &employeeId,
                      QWidget *parent = nullptr);
