#include "mainform.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>

TMainForm::TMainForm(QWidget *parent)
    : TCustomSaleFormOf<QMainWindow>(parent)
    , m_mdiArea(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("Tarsimo Zavora"));
    setCentralWidget(m_mdiArea);
    resize(1024, 700);

    QMenu *systemMenu = menuBar()->addMenu(QStringLiteral("系统(&F)"));
    systemMenu->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);

    // A child window's activation is its UpdateStatusBar moment, as a window's
    // own activation is for top-level windows.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *window) {
        if (window)
            if (auto *hooks = dynamic_cast<CustomSaleFormHooks *>(window->widget()))
                hooks->UpdateStatusBar();
    });
    ChildFormHost::setInstance(this);
}

TMainForm::~TMainForm()
{
    if (ChildFormHost::instance() == this)
        ChildFormHost::setInstance(nullptr);
}

void TMainForm::addChildForm(QWidget *form)
{
    QMdiSubWindow *window = m_mdiArea->addSubWindow(form);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    m_mdiArea->setActiveSubWindow(window);
}

QList<QWidget *> TMainForm::childForms() const
{
    QList<QWidget *> forms;
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->widget())
            forms.append((*it)->widget());
    return forms;
}

void TMainForm::activateChildForm(QWidget *form)
{
    auto *window = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    m_mdiArea->setActiveSubWindow(window);
}
