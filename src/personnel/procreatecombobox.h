#pragma once

#include "dbcontrols.h"

#include <QComboBox>

class TZavoraData;

// The "生育状况:" list of the employee window: the procreation list, which
// above ten entries starts with "<查找...>". That entry is no key of the
// dictionary: choosing it runs the lookup dialog over the whole dictionary
// and stores the entry picked there, or leaves the field as it was when the
// dialog is cancelled.
class ProcreateComboBox : public QComboBox
{
    Q_OBJECT

public:
    ProcreateComboBox(TZavoraData &data, QWidget *parent = nullptr);

    // Re-reads the entries of the list (opened when closed).
    void fillItems();

private:
    void refresh();
    void chosen(int index);

    TZavoraData &m_data;
    FieldLink m_link;
    QVariant m_findKey;
};
