#pragma once

#include "customsaleform.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

// "选择账套": create a new book under a name, or pick one of the books in the
// book folder.
class TZvrOpenBookForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TZvrOpenBookForm(QWidget *parent = nullptr);

    QRadioButton *rbCreateNew;
    QLineEdit *edtBookName;
    QRadioButton *rbOpenExists;
    QListWidget *lbBooks;

    // After OK: whether a new book is to be created, and its full path.
    bool createsNew() const;
    QString bookPath() const;

    // The book path of a name: the book folder + name + ".zvr".
    static QString pathOfBook(const QString &name);
    // A book's name: its file name without the extension.
    static QString nameOfBook(const QString &path);
    // Bytes of a file name kept free beyond "<name>.zvr", for the engine's
    // side files and a temporary name while a book is made.
    static constexpr qsizetype NameReserve = 32;
    // Throws ZavoraError with the message to show unless `name` (trimmed) can
    // name a new book: not empty, no character a file name cannot hold or that
    // would leave the book folder, none that cannot be seen or that turns the
    // direction of the text, and short enough for the file system.
    static void checkBookName(const QString &name);
    // checkBookName, and no book of that name exists yet.
    static void checkNewBookName(const QString &name);

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillBooks();
};

// Runs the book window. Returns false when cancelled; otherwise the path of
// the chosen book and, when a new book file was created from the model book,
// `isNew` set. Throws when the new book cannot be created.
bool SelectBook(QString &path, bool &isNew);
