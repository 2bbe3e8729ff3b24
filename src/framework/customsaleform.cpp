/*
 * Helpers the window template calls: one gives a window the system's general font, the other
 * centres a window on its screen's available area.
 */
#include "customsaleform.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

void CustomSaleFormHooks::applySystemFont(QWidget *window)
{
    window->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void CustomSaleFormHooks::centreOnScreen(QWidget *window)
{
    // A window already moved explicitly keeps its place.
    if (window->testAttribute(Qt::WA_Moved))
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}
