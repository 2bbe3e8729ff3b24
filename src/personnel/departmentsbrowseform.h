#pragma once

#include "organizationtree.h"
#include "personnelchildform.h"

class QTreeWidget;
class TZavoraData;

// The tree window "部门/办事处": the organisation under the login department,
// with new department, new office, properties, delete and refresh.
class TZvrDepartmentsBrowseForm : public TPersonnelChildForm
{
    Q_OBJECT

public:
    explicit TZvrDepartmentsBrowseForm(TZavoraData &data, QWidget *parent = nullptr);

    QTreeWidget *tvDepartments;
    OrganizationTree &organization() { return m_tree; }

    void updateActions();

private:
    OrganizationTree m_tree;
};
