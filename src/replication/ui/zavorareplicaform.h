#pragma once

#include "customsaleform.h"

#include "book/guid.h"

class QPushButton;
class QTreeWidget;
class TZavoraData;
class TZavoraGuarder;

// Proposes the name of an office database: "<unit> - <book file name>", with the
// characters file systems refuse replaced by "_".
QString ProposedOfficeFileName(const QString &unitName, const QString &bookFileName);

// `file` with ".<ext>" appended when it has no extension (a name typed without one).
QString WithBookExtension(const QString &file, const QString &ext);

// Makes the office database of unit `unit` (named `unitName`) from the open book: asks
// for the file, then creates a partial replica with the book's stored filters for the
// unit and every unit below it, its own department set to the unit. False when the user
// cancelled the file dialog; errors propagate. The open book's login scope is untouched.
bool CreateOfficeDatabase(QWidget *parent, const TZavoraData &data, const Guid &unit, const QString &unitName);

// "创建办事处数据库": the units under the login department, fully expanded; "创建(&M)..."
// makes the database of the selected one and leaves the window open for more.
class TZavoraReplicaForm : public TCustomSaleFormOf<QDialog>
{
    Q_OBJECT
public:
    TZavoraReplicaForm(const TZavoraData &book, const TZavoraGuarder &guarder, QWidget *parent = nullptr);
    ~TZavoraReplicaForm() override;

    QTreeWidget *trvDepartments = nullptr;
    QPushButton *btnCreate = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void createClick();

    const TZavoraData &m_data;
};
