#pragma once

#include "organizationtree.h"
#include "personnelchildform.h"

class EmployeeListView;
class QLabel;
class QTreeWidget;
class TDBFilterDialog;
class TZavoraData;

// The personnel window "人事管理器": the organisation tree beside the
// employees of the selected unit, in four view styles, filtered by
// conditions on name, age, position, join date and service (at first: in
// service). From here units and employees are added, edited and deleted.
class TPersonnelExplorerForm : public TPersonnelChildForm
{
    Q_OBJECT

public:
    explicit TPersonnelExplorerForm(TZavoraData &data, QWidget *parent = nullptr);
    ~TPersonnelExplorerForm() override;

    QTreeWidget *tvDepartments;
    QLabel *lblDepartment;
    EmployeeListView *lvEmployees;
    TDBFilterDialog *filterDialog() const { return m_filter; }
    // The condition appended to the employee statement (no value can change the statement).
    const QString &EmployeeFilter() const { return m_employeeFilter; }

    // Lists the employees of the selected unit that pass the filter.
    void FillEmployeeList();
    // "共有员工 %d 人" in the status bar.
    void UpdateStatusBar() override;
    void updateActions();

    // The statement FillEmployeeList runs (its one "?" is the unit's key).
    static QString employeeStatement(const QString &filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool listFocused() const;
    void properties();
    void remove();
    void refresh();
    void filter();
    void nodeSelected();

    TZavoraData &m_data;
    OrganizationTree m_tree;
    TDBFilterDialog *m_filter;
    QString m_employeeFilter;
    // The pane (tree or list) that had the focus last; the tool bar takes none.
    QWidget *m_focused = nullptr;
};
