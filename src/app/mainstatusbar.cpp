/*
 * Builds four sunken label panels, the last one stretching over spare width, and reaches them by
 * 1-based number; a hint shows as the temporary message, hiding the panels until cleared.
 */
#include "mainstatusbar.h"

#include <QLabel>

MainStatusBar::MainStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sbrStatus"));
    for (const int width : {80, 150, 150, 50}) {
        auto *panel = new QLabel(this);
        panel->setMinimumWidth(width);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        m_panels.append(panel);
        addWidget(panel, width == 50 ? 1 : 0);
    }
}

QString MainStatusBar::panelText(int panel) const
{
    return m_panels.at(panel - 1)->text();
}

void MainStatusBar::setPanelText(int panel, const QString &text)
{
    m_panels.at(panel - 1)->setText(text);
}

void MainStatusBar::showHint(const QString &hint)
{
    // For "Open|Opens a book" the message is "Opens a book"; "Open|" leaves an empty long part and
    // clears the message.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString longPart = bar >= 0 ? hint.mid(bar + 1) : hint;
    if (longPart.isEmpty())
        clearMessage();
    else
        showMessage(longPart);
}

bool MainStatusBar::isShowingHint() const
{
    return !currentMessage().isEmpty();
}
