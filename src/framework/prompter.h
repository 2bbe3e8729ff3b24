#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>

#include <memory>
#include <optional>

class QDialog;
class QWidget;

// The application title "Zavora": the title of information, error and
// question boxes wherever the system names no other.
inline QString ApplicationTitle()
{
    return QStringLiteral("Zavora");
}

// Every modal interaction of the program goes through the one installed
// Prompter: message and question boxes, input boxes, file dialogs and modal
// windows. The real prompter shows Qt dialogs; tests install a scripted one
// that answers from a queue, so no test ever sits in a real modal loop.
class Prompter
{
public:
    enum class Icon { Information, Question, Warning, Critical };

    virtual ~Prompter() = default;

    // A message box; returns the button that closed it.
    virtual QMessageBox::StandardButton message(QWidget *parent, Icon icon, const QString &title,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // A one-line input box; nullopt when cancelled. With `maxLength` the edit
    // takes no more characters than that (as TextLimit counts them).
    virtual std::optional<QString> text(QWidget *parent, const QString &title, const QString &label,
                                        const QString &initial, QLineEdit::EchoMode echo = QLineEdit::Normal,
                                        int maxLength = 0) = 0;
    // File dialogs; an empty text when cancelled. The filter is in Qt's form ("账套 (*.zvr)").
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                 const QString &filter) = 0;
    virtual QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) = 0;
    // Runs a window modally and returns its result code (see ModalResult).
    virtual int exec(QDialog *dialog) = 0;

    // Conveniences over message().
    void information(QWidget *parent, const QString &title, const QString &text);
    void warning(QWidget *parent, const QString &title, const QString &text);
    void error(QWidget *parent, const QString &title, const QString &text);
    bool question(QWidget *parent, const QString &title, const QString &text);

    // The installed prompter; a real one until another is installed.
    static Prompter &instance();
    // Installs a prompter and returns the previous one; the caller owns both.
    // Passing nullptr returns to the real prompter.
    static Prompter *install(Prompter *prompter);
};

// The prompter of the running program: Qt's dialogs.
class DialogPrompter : public Prompter
{
public:
    // The file dialog every file question shows, set up but not run: Qt's own
    // dialog, never the platform's, with icons and type names taken from file
    // names alone. A dialog that reads a file to guess its type would open the
    // open book through a descriptor of its own, and closing that descriptor
    // drops every SQLite lock this process holds on the book.
    static std::unique_ptr<QFileDialog> fileDialog(QWidget *parent, const QString &caption, const QString &path,
                                                   const QString &filter, QFileDialog::AcceptMode accept,
                                                   QFileDialog::FileMode mode);
    // The same rule for Qt dialogs with file fields of their own (the print
    // dialog's output file): their folder lists take file names only, and their
    // browse button asks through saveFileName(). exec() applies it to every window.
    static void guardFileBrowsing(QWidget *dialog);

    QMessageBox::StandardButton message(QWidget *parent, Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> text(QWidget *parent, const QString &title, const QString &label,
                                const QString &initial, QLineEdit::EchoMode echo, int maxLength) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &path,
                         const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    int exec(QDialog *dialog) override;
};
