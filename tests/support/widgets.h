#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

// Helpers to find windows and controls the way a user sees them.

// The button under `parent` whose text, without its "&" accelerator marks, is `text`.
QAbstractButton *findButton(QWidget *parent, const QString &text);
// Clicks that button with the mouse; fails the test when there is none or it is disabled.
void clickButton(QWidget *parent, const QString &text);

// Types `text` into the focused-or-given widget key by key; unlike QTest::keyClicks
// it takes any character, Chinese included.
void typeText(QWidget *widget, const QString &text);

// The first visible top-level window of class Form, or nullptr.
template <class Form>
Form *findWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (auto *form = qobject_cast<Form *>(window); form && form->isVisible())
            return form;
    return nullptr;
}
