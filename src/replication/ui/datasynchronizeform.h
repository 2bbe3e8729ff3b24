#pragma once

#include "customsaleform.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TZavoraData;

// "资料更新": synchronises the open book with another replica file. 导入 brings the
// target's changes into the open book, 导出 sends the book's changes to the target,
// 同步 does both. Below, the conflicts recorded in the open book (the values that
// lost), which can be printed.
class TDataSynchronizeForm : public TCustomSaleFormOf<QDialog>
{
    Q_OBJECT
public:
    explicit TDataSynchronizeForm(const TZavoraData &book, QWidget *parent = nullptr);

    QLineEdit *feFileName = nullptr;
    QPushButton *btnBrowse = nullptr;
    QRadioButton *rbImport = nullptr;
    QRadioButton *rbExport = nullptr;
    QRadioButton *rbBoth = nullptr;
    QLabel *lblStatus = nullptr;
    QTableWidget *grdConflicts = nullptr;
    QPushButton *btnPrintConflicts = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // The "确定" handler.
    void SynchronizeBook();
    // Re-reads the conflict list of the open book.
    void refreshConflicts();
    // The conflict list as a printable HTML table.
    QString conflictsHtml() const;

private:
    void browse();
    void printConflicts();

    const TZavoraData &m_data;
};
