#pragma once

#include "rowsource/rowsource.h"
#include "gridbrowseform.h"
#include "propertyform.h"

#include "book/guid.h"

class TZavoraData;

// The training list "培训" over adsTrains.
class TTrainsBrowseForm : public TZavoraGridBrowseForm
{
    Q_OBJECT

public:
    explicit TTrainsBrowseForm(TZavoraData &data, QWidget *parent = nullptr);

    // "共有培训 %d 条" in the status bar.
    void UpdateStatusBar() override;

protected:
    void addRecord() override;
    void editRecord() override;

private:
    TZavoraData &m_data;
};

// "培训": one training of adsTrains: name, period, holding unit, remark.
class TTrainPropForm : public TZavoraPropertyForm
{
    Q_OBJECT

public:
    explicit TTrainPropForm(TZavoraData &data, QWidget *parent = nullptr);
};

// A new training (the book's own unit holds it until another is chosen), or
// an existing one; a key no training has does nothing. True on "确定".
bool NewTrain(TZavoraData &data);
bool EditTrain(TZavoraData &data, const Guid &trainKey);
