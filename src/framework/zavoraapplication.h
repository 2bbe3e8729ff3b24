#pragma once

#include <QApplication>

#include <exception>

// The application object of the program and of the window tests. It loads
// Qt's Chinese texts and is the one application-wide error handler: errors of
// slots connected through guarded() are shown here, and notify() catches any
// exception that still leaves an event handler.
class ZavoraApplication : public QApplication
{
    Q_OBJECT

public:
    ZavoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error in the standard error box, titled with the application title.
    static void showError(const std::exception &error);
};
