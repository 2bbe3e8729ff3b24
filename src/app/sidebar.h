#pragma once

#include <QDockWidget>

class MainActions;
class QToolBox;

// The side bar of shortcuts: groups of items, each item bound to an action and
// following its caption, enabled and visible state.
class SideBar : public QDockWidget
{
    Q_OBJECT

public:
    SideBar(const MainActions &actions, QWidget *parent);

    QToolBox *groups() const { return m_groups; }

private:
    QToolBox *m_groups;
};
