#pragma once

#include "book/guid.h"
#include "customsaleform.h"

class DBEdit;
class DBImage;
class ProcreateComboBox;
class QPushButton;
class QTabWidget;
class TZavoraData;
class TZvrDBGrid;

// The employee window "员工资料": the employee (adsEmpProperties), the
// posting it is on (the current row of adsEmployeeChanges: department,
// position, pay, pay grade) and its trainings (adsEmployeeTrains), on three
// pages. The postings and trainings are held in memory; "确定" writes all of
// it in one transaction, and any other way out discards it.
class TEmployeePropertiesForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TEmployeePropertiesForm(TZavoraData &data, QWidget *parent = nullptr);
    ~TEmployeePropertiesForm() override;

    QTabWidget *PageControl;
    DBEdit *dbeName;
    DBImage *dbiPhoto;
    ProcreateComboBox *dblcbProcreate;
    TZvrDBGrid *dbgTrains;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void UpdateOnShow() override;
    void done(int result) override;

    // The page actions, each may throw.
    void PastePhoto();
    void AddTrain();
    void DeleteTrain();
    // A new posting of the employee from today, edited in its own window.
    void NewChange();
    void ShowChanges();
    // Preview (true) or print the employee file.
    void PrintReport(bool preview);

private:
    void save();
    QWidget *companyPage();
    QWidget *personalPage();
    QWidget *otherPage();

    TZavoraData &m_data;
    bool m_shown = false;
};

// Open the window on a new employee of `departmentKey` or on an existing
// one; true when it closed with "确定".
bool NewEmployee(TZavoraData &data, const Guid &departmentKey);
bool EditEmployee(TZavoraData &data, const Guid &employeeKey);
// Deletes the employee with its postings and training links in one
// transaction; refused while activity records refer to it. False when there is no such employee.
bool DeleteEmployee(TZavoraData &data, const Guid &employeeKey);
