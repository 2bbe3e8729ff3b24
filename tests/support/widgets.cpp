/*
 * Finds and drives widgets by their visible text: button lookup ignores accelerator marks, clicks
 * fail the test on missing or disabled buttons, and typing sends one key event per character.
 */
#include "widgets.h"

#include <QTest>

namespace {
QString plain(QString text)
{
    // Removes every '&', so "&OK" and "OK" compare equal.
    return text.remove(QLatin1Char('&'));
}
} // namespace

QAbstractButton *findButton(QWidget *parent, const QString &text)
{
    // Searches all descendants and returns the first match in findChildren order.
    const QList<QAbstractButton *> buttons = parent->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons)
        if (plain(button->text()) == plain(text))
            return button;
    return nullptr;
}

void clickButton(QWidget *parent, const QString &text)
{
    QAbstractButton *button = findButton(parent, text);
    if (!button) {
        QTest::qFail(qPrintable(QStringLiteral("no button \"%1\"").arg(text)), __FILE__, __LINE__);
        return;
    }
    if (!button->isEnabled()) {
        QTest::qFail(qPrintable(QStringLiteral("button \"%1\" is disabled").arg(text)), __FILE__,
                     __LINE__);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
