#pragma once

#include "propertyform.h"
#include "rowsource/rowsource.h"

class DBEdit;

// "参加学会": one academy membership of the current linkman (its name and the
// position held). "确定" posts it into the linkman's held list; "取消" drops it.
class TJoinAcademyForm : public TZavoraPropertyForm
{
    Q_OBJECT

public:
    explicit TJoinAcademyForm(RowSource *academies, QWidget *parent = nullptr);

    DBEdit *dbeAcademy;
    DBEdit *dbeBusiness;
};
