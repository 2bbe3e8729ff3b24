#pragma once

#include "book/guid.h"
#include "customsaleform.h"

class DBEdit;
class QComboBox;
class QPushButton;
class QTabWidget;
class TZavoraData;

// The property window of an office (page "办事处", over adsOfficeProperties)
// or a department (page "部门", over adsDeptProperties); each opening shows one
// page. "确定" writes the unit, its place in the tree and, for an office, its
// office data in one transaction: a failure leaves nothing written and the
// window open with the input as typed.
class TDepartmentPropertiesForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    enum Page { OfficePage = 0, DepartmentPage = 1 };

    explicit TDepartmentPropertiesForm(TZavoraData &data, QWidget *parent = nullptr);

    // Shows one page with the parent `parentKey` preselected; `newUnit` for a unit being created.
    void showPage(Page page, const Guid &parentKey, bool newUnit);

    QTabWidget *pc;
    DBEdit *dbeOfficeName;
    QComboBox *dblcbParentID;
    DBEdit *dbeDeptName;
    QComboBox *dblcbDeptParentID;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The parent key the window was opened with.
    const Guid &InitialParentID() const { return m_initialParentID; }

    void done(int result) override;

private:
    void save();
    void saveOffice();
    void saveDepartment();
    void fillParents(QComboBox *list, const Guid &selected);
    Guid chosenParent(const QComboBox *list) const;

    TZavoraData &m_data;
    Page m_page = OfficePage;
    bool m_newUnit = false;
    Guid m_initialParentID;
};

// The operations that open the window; each returns true when it closed with
// "确定". A new unit under a department goes under that department's office.
bool NewOffice(TZavoraData &data, const Guid &parentKey);
bool EditOffice(TZavoraData &data, const Guid &officeKey);
bool NewDepartment(TZavoraData &data, const Guid &parentKey);
bool EditDepartment(TZavoraData &data, const Guid &departmentKey);
// EditOffice or EditDepartment by the unit's type; false for an unknown unit.
bool EditOrganization(TZavoraData &data, const Guid &unitKey);
