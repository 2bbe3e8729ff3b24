#pragma once

#include "formhelpers.h"

#include <QHash>

// A main window stand-in for the status texts of child windows: installed
// for its lifetime, it keeps what each panel was given. Child windows stay top-level.
class StatusHost : public ChildFormHost
{
public:
    StatusHost() { ChildFormHost::setInstance(this); }
    ~StatusHost() override { ChildFormHost::setInstance(nullptr); }

    void addChildForm(QWidget *form) override { form->show(); }
    QList<QWidget *> childForms() const override { return {}; }
    void activateChildForm(QWidget *form) override { form->show(); }
    void setStatusPanelText(int panel, const QString &text) override { panels[panel] = text; }

    QHash<int, QString> panels;
};
