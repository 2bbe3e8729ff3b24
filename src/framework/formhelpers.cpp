/*
 * Keeps the one registered child-window host in a function-local static, finds or creates list
 * windows and brings them forward, builds the shared list-window frame and the OK/Cancel row, and
 * routes modal windows and message boxes through the prompter. showChildForm searches openForms
 * (the host's children first, then visible or minimised top-level windows), so a window already
 * open is reused. Only a newly created window, when a host exists, is handed to addChildForm,
 * which shows it itself.
 */
#include "formhelpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

ChildFormHost *&currentHost()
{
    // The static sits inside a function, so it exists before its first use. setInstance writes
    // through the returned reference and instance reads it; it stays null until a host registers.
    static ChildFormHost *host = nullptr;
    return host;
}

// The open windows in screen order: the host's children, then the top-level
// windows as the window system stacks them (topmost last in Qt's list).
QList<QWidget *> openForms()
{
    QList<QWidget *> forms;
    if (ChildFormHost *host = currentHost())
        forms = host->childForms();
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    // Walks Qt's list backwards so the topmost window comes first; hidden windows are skipped
    // unless they are minimised.
    for (auto it = topLevels.crbegin(); it != topLevels.crend(); ++it) {
        if ((*it)->isVisible() || (*it)->isMinimized())
            forms.append(*it);
    }
    return forms;
}

} // namespace

ChildFormHost *ChildFormHost::instance()
{
    return currentHost();
}

void ChildFormHost::setInstance(ChildFormHost *host)
{
    currentHost() = host;
}

QWidget *showChildForm(const QMetaObject &formClass, const QString &caption,
                       const std::function<QWidget *()> &create)
{
    QWidget *form = nullptr;
    const QList<QWidget *> forms = openForms();
    for (QWidget *candidate : forms) {
        // A null caption matches any title; an empty but non-null caption matches only an empty
        // title.
        if (formClass.cast(candidate) && (caption.isNull() || candidate->windowTitle() == caption)) {
            form = candidate;
            break;
        }
    }

    ChildFormHost *host = currentHost();
    if (!form) {
        form = create();
        // New windows delete themselves when closed, so a later call finds none and creates a
        // fresh one.
        form->setAttribute(Qt::WA_DeleteOnClose);
        if (!caption.isNull())
            form->setWindowTitle(caption);
        // With a host, addChildForm shows the new window, so the activation below is not needed.
        if (host) {
            host->addChildForm(form);
            return form;
        }
    }

    // A found child of the host is activated by the host. A top-level window, or any window when
    // there is no host, is restored, shown, raised and given focus.
    if (host && !form->isWindow()) {
        host->activateChildForm(form);
    } else {
        if (form->isMinimized())
            form->showNormal();
        form->show();
        form->raise();
        form->activateWindow();
    }
    return form;
}

ChildFormFrame buildChildFormFrame(QWidget *form)
{
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Qt::Widget clears the window flags, so the form can sit inside the MDI area instead of being
    // a window of its own.
    form->setWindowFlags(Qt::Widget);
    auto *toolBar = new QToolBar(form);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(16, 16));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    auto *client = new QVBoxLayout;
    client->setContentsMargins(0, 0, 0, 0);
    // A stretch of 1 gives the client layout all the height left below the tool bar.
    layout->addLayout(client, 1);
    return { toolBar, client };
}

bool ShowModalForm(QDialog *form)
{
    const int result = Prompter::instance().exec(form);
    return result == ModalResult::Ok || result == ModalResult::Yes;
}

void ShowInfo(const QString &text)
{
    Prompter::instance().information(QApplication::activeWindow(), ApplicationTitle(), text);
}

bool Confirm(const QString &text, const QString &caption)
{
    return Prompter::instance().question(QApplication::activeWindow(), caption, text);
}

OkCancelRow okCancelRow(QWidget *dialog, const QString &okName, const QString &cancelName)
{
    auto *ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName(okName);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(cancelName);
    cancel->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return { ok, cancel, row };
}
