#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;

// Every command of the main window: created and registered here, in the
// order of the action list, each with its caption, category and tag.
// Actions that need an open book carry a negative tag (MarkBookActions).
class MainActions : public QObject
{
    Q_OBJECT

public:
    explicit MainActions(QObject *parent);

    // The action named `name` (atnFileOpen, actnReportsYearCollect, …); never null for a
    // name of the action table.
    QAction *action(const QString &name) const;
    // The actions in the order of the action list.
    const QList<QAction *> &all() const { return m_actions; }

    static QString category(const QAction *action);
    static int tag(const QAction *action);

    // Sets the sign bit of the tag of every action that needs an open book.
    void MarkBookActions();
    // The update rule: actions with a negative tag are enabled exactly while a
    // book is open; "自定义视图" only while, besides, a list window is active.
    void updateEnabled(bool bookOpen, bool listWindowActive);

private:
    QList<QAction *> m_actions;
    QHash<QString, QAction *> m_byName;
};
