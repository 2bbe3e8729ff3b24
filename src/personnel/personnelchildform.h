#pragma once

#include "customsaleform.h"

#include <QHash>

#include <functional>

class QAction;
class QToolBar;
class QVBoxLayout;

// The frame of the personnel folder's own MDI windows (the tree window and
// the personnel window): a tool bar of captioned buttons over the window's
// controls, maximised in the main window's MDI area when first shown, freed
// when closed.
class TPersonnelChildForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TPersonnelChildForm(QWidget *parent = nullptr);

    // The action named `name` ("actnRefresh", …); nullptr when there is none.
    QAction *action(const QString &name) const;
    QToolBar *toolBar() const { return m_toolBar; }

    void UpdateOnShow() override;

protected:
    // Adds an action and its tool button; its work runs inside the error handler.
    QAction *addToolAction(const char *name, const QString &caption, const QString &hint, const QString &icon,
                           std::function<void()> run);
    void addSeparator();
    // The layout under the tool bar.
    QVBoxLayout *clientLayout() const { return m_clientLayout; }

private:
    QToolBar *m_toolBar;
    QVBoxLayout *m_clientLayout;
    QHash<QString, QAction *> m_actions;
    bool m_maximised = false;
};
