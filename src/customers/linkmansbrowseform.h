#pragma once

#include "gridbrowseform.h"
#include "rowsource/rowsource.h"

class TZavoraData;

// The linkman list: the contacts of every hospital.
class TLinkmansBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit TLinkmansBrowseForm(TZavoraData &book, QWidget *parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};
