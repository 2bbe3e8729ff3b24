#pragma once

#include "customsaleform.h"

class QTabWidget;
class RowSource;

// "账套选项": the company record of the open book (page "公司资料").
// "确定" saves a pending edit or new row; every other way out cancels it.
class TZvrBookPropertiesForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    TZvrBookPropertiesForm(RowSource *corporations, RowSource *areas, QWidget *parent = nullptr);

    QTabWidget *pages;

    void accept() override;
    void done(int result) override;

private:
    RowSource *m_corporations;
};

// Re-reads the company record and runs the options window on it; true on OK.
bool EditBookOptions(RowSource *corporations, RowSource *areas);
