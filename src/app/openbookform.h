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
    // Throws ZavoraError when `name` (trimmed, not empty) cannot name a new
    // book: characters a file name cannot hold, or a book of that name exists.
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
