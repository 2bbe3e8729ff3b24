#pragma once

#include "activitybrowseform.h"
#include "recorddialog.h"

class DBDateEdit;
class DBEdit;
class DBMemo;
class TZavoraData;

// The visit list "活动" over the data module's visits; its status bar shows
// the number of visits and the sum of their expenses.
class TVisitBrowseForm : public TActivityBrowseForm
{
    Q_OBJECT

public:
    explicit TVisitBrowseForm(TZavoraData &book, QWidget *parent = nullptr);
    void UpdateStatusBar() override;
};

// The visit dialog "活动": page "常规" with who, when, what, where and the
// cost; page "其它" with the remark.
class TVisitPropertiesForm : public TRecordDialog
{
    Q_OBJECT

public:
    explicit TVisitPropertiesForm(TZavoraData &book, QWidget *parent = nullptr);

    DBLookupEdit *dblcbEmployee;
    DBDateEdit *dtpDate;
    DBLookupEdit *dblcbProduct;
    DBEdit *cedtExpense;
    DBLookupComboBox *dblcbEffectEvaluate;
    DBLookupEdit *dblcbHospital;
    DBLookupEdit *dblcbHspDepartment;
    DBLookupEdit *dblcbLinkman;
    DBLookupComboBox *dblcbVoucher;
    DBEdit *dbeSale;
    DBMemo *dbmRemark;
};

// Appends a visit (dated today) and runs the dialog on it; true on OK.
bool NewVisit(TZavoraData &book, QWidget *parent = nullptr);
// Runs the dialog on the visit with the key `visitId` (GUID text); true on OK.
// Nothing happens when no listed visit has the key.
bool EditVisit(TZavoraData &book, const QString &visitId, QWidget *parent = nullptr);
