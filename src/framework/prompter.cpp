#include "prompter.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QFileDialog>
#include <QInputDialog>

namespace {

Prompter *&installed()
{
    static Prompter *current = nullptr;
    return current;
}

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void Prompter::information(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, Icon::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Prompter::warning(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, Icon::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Prompter::error(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, Icon::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool Prompter::question(QWidget *parent, const QString &title, const QString &text)
{
    return message(parent, Icon::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes)
           == QMessageBox::Yes;
}

Prompter &Prompter::instance()
{
    static DialogPrompter dialogs;
    return installed() ? *installed() : dialogs;
}

Prompter *Prompter::install(Prompter *prompter)
{
    Prompter *previous = installed();
    installed() = prompter;
    return previous;
}

QMessageBox::StandardButton DialogPrompter::message(QWidget *parent, Icon icon, const QString &title,
                                                    const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(boxIcon(icon), title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // The text can be selected and copied (an address, an engine's detail).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A box sizes itself by its text; wide enough that the window manager
    // never cuts its title, beside the title bar's icon and buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(title) + 160;
        grid->addItem(new QSpacerItem(qMax(width, 240), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const int clicked = box.exec();
    return static_cast<QMessageBox::StandardButton>(clicked);
}

std::optional<QString> DialogPrompter::text(QWidget *parent, const QString &title,
                                            const QString &label, const QString &initial,
                                            QLineEdit::EchoMode echo)
{
    bool ok = false;
    const QString value = QInputDialog::getText(parent, title, label, echo, initial, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString DialogPrompter::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString DialogPrompter::saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                     const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString DialogPrompter::existingFolder(QWidget *parent, const QString &caption,
                                       const QString &folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

int DialogPrompter::exec(QDialog *dialog)
{
    return dialog->exec();
}
