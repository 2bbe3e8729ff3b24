#pragma once

#include <QStatusBar>

class QLabel;

// The main window's status bar: four panels (the user, the book's own
// department, and two panels the active child window writes), or a single
// panel showing a hint while there is one.
class MainStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit MainStatusBar(QWidget *parent);

    // Panels are numbered 1 to 4.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);

    // Shows `hint`'s long part (after "|", or the whole hint) alone; an empty
    // long part returns to the four panels.
    void showHint(const QString &hint);
    bool isShowingHint() const;

private:
    QList<QLabel *> m_panels;
};
