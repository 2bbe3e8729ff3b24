#pragma once

#include "gridbrowseform.h"
#include "rowsource/rowsource.h"

class TZavoraData;

// The product list: every product of the book, in use or not.
class TProductsBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit TProductsBrowseForm(TZavoraData &book, QWidget *parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};
