#pragma once

#include "customsaleform.h"
#include "prompter.h"

#include <QList>
#include <QString>

#include <functional>

class QHBoxLayout;
class QMetaObject;
class QPushButton;
class QToolBar;
class QVBoxLayout;
class QWidget;

// Where list windows live: the main window's MDI area registers itself here;
// without a host (before the main window exists, in some tests) a list window
// is a top-level window of its own.
class ChildFormHost
{
public:
    virtual ~ChildFormHost() = default;
    // Adopts a new child window and shows it.
    virtual void addChildForm(QWidget *form) = 0;
    // The open child windows, the topmost first.
    virtual QList<QWidget *> childForms() const = 0;
    // Restores a minimised child, shows it and makes it the active one.
    virtual void activateChildForm(QWidget *form) = 0;
    // Writes a panel (1 to 4) of the host's status bar; the child windows write panels 3 and 4.
    virtual void setStatusPanelText(int, const QString &) {}

    static ChildFormHost *instance();
    static void setInstance(ChildFormHost *host);
};

// Looks through the open windows, in screen order (the topmost first), for the
// first one of the given class (and, when a caption is given, with exactly that
// caption). Creates one with `create` when there is none. A minimised window is
// restored. The window is shown, brought forward and returned.
QWidget *showChildForm(const QMetaObject &formClass, const QString &caption,
                       const std::function<QWidget *()> &create);

template <class Form>
Form *ShowChildForm(const QString &caption = QString())
{
    return static_cast<Form *>(showChildForm(Form::staticMetaObject, caption, [] { return new Form; }));
}

// The frame every list window is built in: deleted when closed, a child of the MDI
// area (not a window of its own), a tool bar on top (text under 16-pixel icons) and
// below it the client layout for the window's own widgets.
struct ChildFormFrame
{
    QToolBar *toolBar;
    QVBoxLayout *clientLayout;
};
ChildFormFrame buildChildFormFrame(QWidget *form);

// The 确定/取消 row at the foot of a dialog, to the right: 确定 is the default
// button and 取消 never takes Enter. The names are the buttons' object names, by
// which the dialog's code and tests look them up. The caller connects the buttons.
struct OkCancelRow
{
    QPushButton *ok;
    QPushButton *cancel;
    QHBoxLayout *layout;
};
OkCancelRow okCancelRow(QWidget *dialog, const QString &okName = QStringLiteral("OKBtn"),
                        const QString &cancelName = QStringLiteral("CancelBtn"));

// Runs a modal window through the prompter; true when it closed with OK or Yes.
bool ShowModalForm(QDialog *form);

template <class Form>
bool ShowModalForm()
{
    Form form;
    return ShowModalForm(&form);
}

// An information box captioned with the application title "Zavora".
void ShowInfo(const QString &text);

// A Yes/No question box; true on Yes. The system's caption is "确认".
bool Confirm(const QString &text, const QString &caption = QStringLiteral("确认"));
