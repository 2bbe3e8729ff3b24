#pragma once

#include "customsaleform.h"

#include <QString>
#include <QVariant>

#include <memory>

class DictionaryChanges;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RowSource;
class TFooterDBGrid;
class TZavoraData;

// The edit box of one dictionary entry: its wording and, for expense items,
// the category ("分类(&T):", hidden otherwise).
class TDictionaryEditForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TDictionaryEditForm(QWidget *parent = nullptr);

    QLabel *lbDescription;
    QLineEdit *edtDescription;
    QLabel *lbTypes;
    QComboBox *dblcbTypes;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // Shows the category list with the keyed rows of `categories` (by
    // Description, key ExpenseTypeID), `current` chosen (none when null).
    void showCategories(const RowSource &categories, const QVariant &current);
    // The chosen category's ExpenseTypeID; null when none is chosen.
    QVariant category() const;
};

// "字典内容": the book's dictionaries (USysTables rows whose Type holds "D")
// beside the entries of the one selected, with add, edit, delete and move.
// Every change stays pending in the window (DictionaryChanges) until 确定
// writes all of them in one short transaction; 取消, Escape and the close box
// discard them, so the book is never locked while the window is open.
class TDictionaryContentForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TDictionaryContentForm(TZavoraData &book, QWidget *parent = nullptr);
    ~TDictionaryContentForm() override;

    TFooterDBGrid *dbgTables;
    TFooterDBGrid *dbgContents;
    QPushButton *btnAdd;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QToolButton *bbtMoveUp;
    QToolButton *bbtMoveDown;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // Shows the entries of the dictionary selected in dbgTables.
    void LoadDictionaryContents();
    // The entries shown (null before a dictionary is selected).
    RowSource *contents() const { return m_contents; }
    // The selected dictionary's table name and caption.
    QString tableName() const;
    QString caption() const;

    // OK: writes the pending changes; a failure keeps the window and the changes.
    void accept() override;

private:
    void addEntry();
    void editEntry();
    void deleteEntry();
    void moveEntry(int delta);
    void updateButtons();
    // Selects the current entry in the grid, so that it shows which one the buttons act on.
    void showCurrentEntry();
    // Runs the edit box for add (true) or edit; the box is left for the caller to read.
    bool runEditForm(TDictionaryEditForm &form, bool adding);

    TZavoraData &m_data;
    std::unique_ptr<DictionaryChanges> m_changes;
    RowSource *m_contents = nullptr;
    QString m_loadedTable;
    int m_scrollCallback = 0;
};

// Runs the dictionary window; true when it closed with 确定 (the changes are then in the book).
bool OpenDictionaryEditor(TZavoraData &data, QWidget *parent = nullptr);
