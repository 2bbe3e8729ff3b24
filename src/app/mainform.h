#pragma once

#include "customsaleform.h"
#include "formhelpers.h"

#include <QMainWindow>

class QMdiArea;

// The multi-document main window from which every list window, property
// window, report and tool is reached.
class TMainForm : public TCustomSaleFormOf<QMainWindow>, public ChildFormHost
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    QMdiArea *mdiArea() const { return m_mdiArea; }

    // ChildFormHost
    void addChildForm(QWidget *form) override;
    QList<QWidget *> childForms() const override;
    void activateChildForm(QWidget *form) override;

private:
    QMdiArea *m_mdiArea;
};
