#pragma once

#include "gridbrowseform.h"
#include "rowsource/rowsource.h"
#include "propertyform.h"

class DBEdit;
class DBLookupComboBox;
class DBMemo;
class Guid;
class TZavoraData;

// "商业公司": the business corps, the distributors through which products
// reach the hospitals.
class TBusinessCorpsBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit TBusinessCorpsBrowseForm(TZavoraData &book, QWidget *parent = nullptr);

    // No count or total of its own: clears those another list left in the status bar.
    void UpdateStatusBar() override;

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};

// The property window of one business corp (the current row of adsBusinessCorps):
// pages "常规" and "其他"; 确定 posts, every other way out cancels.
class TBusinessCorpPropForm : public TZavoraPropertyPageForm
{
    Q_OBJECT

public:
    explicit TBusinessCorpPropForm(TZavoraData &book, QWidget *parent = nullptr);

    DBEdit *dbeCode;
    DBEdit *dbeName;
    DBLookupComboBox *dblcbArea;
    DBEdit *dbeAddress;
    DBEdit *dbePostalcode;
    DBEdit *dbeFax;
    DBEdit *dbeTelphone;
    DBMemo *dbmRemark;
};

// Runs the property window on the business corp `key` (NewRecordGuid: a new
// one); true when it closed with 确定. A key no business corp has does nothing.
bool EditBusinessCorp(TZavoraData &data, const Guid &key, QWidget *parent = nullptr);
bool NewBusinessCorp(TZavoraData &data, QWidget *parent = nullptr);
