#pragma once

#include "propertyform.h"
#include "rowsource/rowsource.h"

class DBEdit;
class DBImage;
class TZavoraData;

// The product window: one page "常规" with the product's fields, its picture
// and "粘贴(&P)", which puts the clipboard's picture into it. Edits the current
// row of adsProducts in place.
class TProductPropertiesForm : public TZavoraPropertyPageForm
{
    Q_OBJECT

public:
    explicit TProductPropertiesForm(TZavoraData &book, QWidget *parent = nullptr);

    DBEdit *dbeName;
    DBImage *dbiPhoto;
    QPushButton *btnPaste;
};
