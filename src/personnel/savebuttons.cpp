/*
 * Connects a dialog's OK and Cancel buttons, with the save step run before OK accepts.
 */
#include "savebuttons.h"

#include "zavoraapplication.h"

#include <QDialog>
#include <QPushButton>

void connectSaveButtons(QDialog *dialog, QPushButton *ok, QPushButton *cancel, std::function<void()> save)
{
    // OK answers the Enter key; Cancel never takes that role, even when it has the focus.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, save = std::move(save)] {
        try {
            save();
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
            return;
        }
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
