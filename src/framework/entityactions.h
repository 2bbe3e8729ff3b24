#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class TZavoraData;

// A command of the main window carried out by an entity folder (a list window,
// a report, an editor): the action's object name and what it runs. The main
// window connects every such action to its handler inside the application's
// error handler; `parent` is the main window.
struct EntityAction
{
    QString actionName;
    std::function<void(QWidget *parent, TZavoraData &data)> run;
};

using EntityActions = QList<EntityAction>;
