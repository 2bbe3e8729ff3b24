#pragma once

#include "customsaleform.h"

class QTabWidget;
class RowSource;
class TZavoraGuarder;

class QPushButton;

// "账套选项": the company record of the open book (page "公司资料").
// "确定" saves a pending edit or new row; every other way out cancels it.
// Page "数据备份": back the open book `bookPath` up to a chosen file now (when
// the login `login` may copy the whole book), or restore a backup into a new
// book of the book folder.
class TZvrBookPropertiesForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    TZvrBookPropertiesForm(RowSource *corporations, RowSource *areas, const QString &bookPath,
                           const TZavoraGuarder &login, QWidget *parent = nullptr);

    QTabWidget *pages;
    QPushButton *btnBackup;
    QPushButton *btnRestore;

    void accept() override;
    void done(int result) override;

    // Asks for a file and copies the open book into it (consistent while
    // others write). False when cancelled.
    bool backupNow();
    // Asks for a backup file and a new book name and makes the book from the
    // backup. False when cancelled; throws when the file is no book.
    bool restoreBackup();

private:
    RowSource *m_corporations;
    QString m_bookPath;
    const TZavoraGuarder &m_login;
};

// Re-reads the company record and runs the options window on it; true on OK.
bool EditBookOptions(RowSource *corporations, RowSource *areas, const QString &bookPath,
                     const TZavoraGuarder &login);
