/*
 * Base of the personnel MDI windows: the constructor builds the tool bar and client layout once,
 * and subclasses then add actions. These actions are kept by object name for later lookup, and
 * each action's work runs through guarded. Maximising happens on the first show that finds an MDI
 * sub-window as parent.
 */
#include "personnelchildform.h"

#include "formhelpers.h"
#include "guarded.h"
#include "zavoraicons.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TPersonnelChildForm::TPersonnelChildForm(QWidget *parent)
    : TCustomSaleForm(parent)
{
    const ChildFormFrame frame = buildChildFormFrame(this);
    m_toolBar = frame.toolBar;
    m_clientLayout = frame.clientLayout;
}

QAction *TPersonnelChildForm::action(const QString &name) const
{
    return m_actions.value(name);
}

QAction *TPersonnelChildForm::addToolAction(const char *name, const QString &caption, const QString &hint,
                                            const QString &icon, std::function<void()> run)
{
    auto *action = new QAction(zavoraIcon(icon), caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setIconText(hint);
    // Added to the window as well, so the action's shortcut works from the window and not only
    // from the tool bar.
    QWidget::addAction(action);
    m_toolBar->addAction(action);
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action)))
        button->setMinimumSize(55, 35);
    connect(action, &QAction::triggered, this, guarded([run = std::move(run)] { run(); }));
    m_actions.insert(action->objectName(), action);
    return action;
}

void TPersonnelChildForm::addSeparator()
{
    m_toolBar->addSeparator();
}

void TPersonnelChildForm::UpdateOnShow()
{
    // m_maximised makes this happen once, so a window the user restored is not maximised again on
    // a later show.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && !m_maximised) {
        m_maximised = true;
        frame->showMaximized();
    }
}
