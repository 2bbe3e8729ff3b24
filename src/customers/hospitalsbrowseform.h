/*
 * Declares the hospital list form, which keeps the data module so that its add and edit actions
 * can open the hospital window.
 */
#pragma once

#include "gridbrowseform.h"
#include "rowsource/rowsource.h"

class TZavoraData;

// The hospital list ("客户资料").
class THospitalsBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit THospitalsBrowseForm(TZavoraData &book, QWidget *parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};
