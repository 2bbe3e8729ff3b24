#pragma once

#include "customsaleform.h"

class QPushButton;
class RowSource;
class TZvrDBGrid;

// "选择爱好": the hobby dictionary in a grid; its cursor is the choice.
class TPickLikesForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TPickLikesForm(RowSource *likes, QWidget *parent = nullptr);

    TZvrDBGrid *dbgLikes;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};
