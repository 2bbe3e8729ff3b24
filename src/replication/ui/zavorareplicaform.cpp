/*
 * Creates an office database, a partial replica of the open book, for one department chosen in a
 * tree. TZavoraReplicaForm shows the departments; createClick passes the selected node's key and
 * text to CreateOfficeDatabase, which checks rights for that unit, proposes a file next to the
 * book, and asks the replication service for a partial replica limited by the book's stored
 * filters and the unit's department scope. The two free helpers build the proposed name and
 * complete the chosen one.
 */
#include "zavorareplicaform.h"

#include "replication.h"

#include "departmenttree.h"
#include "formhelpers.h"
#include "guarded.h"
#include "prompter.h"

#include "datamodule/copyrights.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Control characters and the characters Windows forbids in file names become underscores: unit
// "A:B" with book "/data/Book.zvr" gives "A_B - Book.zvr".
QString ProposedOfficeFileName(const QString &unitName, const QString &bookFileName)
{
    QString name = unitName + u" - "_s + QFileInfo(bookFileName).fileName();
    for (QChar &c : name)
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    return name;
}

// Adds the extension only when the name has none: "shop" with "zvr" becomes "shop.zvr", while
// "shop.db" and "my.shop" stay as they are; an empty name stays empty so a cancel is still seen.
QString WithBookExtension(const QString &file, const QString &ext)
{
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    return file + u'.' + ext;
}

bool CreateOfficeDatabase(QWidget *parent, const TZavoraData &data, const Guid &unit, const QString &unitName)
{
    // Checked for this unit before the file dialog opens, so a refusal comes before any file is
    // chosen.
    CopyRights::requireUnit(data.connection(), data.guarder(), unit);
    const QString book = data.BookFileName();
    const QString ext = data.BookFileExt();
    // Proposed in the book's own folder.
    const QString proposed = QFileInfo(book).absolutePath() + u'/' + ProposedOfficeFileName(unitName, book);
    const QString file = WithBookExtension(
        Prompter::instance().saveFileName(parent, u"创建办事处数据库"_s, proposed, u"Zavora files (*.%1)"_s.arg(ext)), ext);
    if (file.isEmpty())
        return false;
    Replication::ReplicaOptions options;
    options.description = unitName + u"的副本"_s;
    options.partial = true;
    // The filters and the department scope are read from the book file, the scope from this unit's
    // key, which is also recorded as the replica's own department.
    options.filters = Replication::storedFilters(book);
    options.departments = Replication::departmentScope(book, unit.toString());
    options.ownDepartment = unit.toString();
    options.replace = true; // the file dialog has asked
    // The wait cursor is restored before any error from createReplica is rethrown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Replication::createReplica(book, file, options);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

// Close is the default button and Create is not an auto-default, so Enter closes the dialog rather
// than creating a database.
TZavoraReplicaForm::TZavoraReplicaForm(const TZavoraData &book, const TZavoraGuarder &guarder, QWidget *parent)
    : TCustomSaleFormOf<QDialog>(parent)
    , m_data(book)
{
    setObjectName(u"ZavoraReplicaForm"_s);
    setWindowTitle(u"创建办事处数据库"_s);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(u"选择要创建数据库的办事处(&D):"_s, this);
    trvDepartments = new QTreeWidget(this);
    trvDepartments->setObjectName(u"trvDepartments"_s);
    trvDepartments->setHeaderHidden(true);
    trvDepartments->setRootIsDecorated(false);
    trvDepartments->setItemsExpandable(false);
    trvDepartments->setStyleSheet(u"QTreeView::branch { image: none; }"_s); // no expand buttons
    trvDepartments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible when the tree loses the focus.
    QPalette palette = trvDepartments->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    trvDepartments->setPalette(palette);
    label->setBuddy(trvDepartments);
    layout->addWidget(label);
    layout->addWidget(trvDepartments, 1);

    auto *buttons = new QDialogButtonBox(this);
    btnCreate = buttons->addButton(u"创建(&M)..."_s, QDialogButtonBox::ActionRole);
    btnClose = buttons->addButton(u"关闭"_s, QDialogButtonBox::RejectRole);
    btnClose->setDefault(true);
    btnCreate->setAutoDefault(false);
    layout->addWidget(buttons);
    resize(360, 400);

    BuildDepartmentTree(trvDepartments, book.connection(), guarder.DepartmentID);
    trvDepartments->expandAll();
    // The tree stays fully expanded.
    connect(trvDepartments, &QTreeWidget::itemCollapsed, trvDepartments, &QTreeWidget::expandItem);
    connect(btnCreate, &QPushButton::clicked, this, guarded([this] { createClick(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TZavoraReplicaForm::~TZavoraReplicaForm()
{
    // Runs while the tree still exists; the tree widget itself is destroyed afterwards with the
    // dialog's other children.
    ClearDepartmentTree(trvDepartments);
}

void TZavoraReplicaForm::createClick()
{
    QTreeWidgetItem *node = trvDepartments->currentItem();
    // Does nothing unless there is a current item that is also selected; a current item left over
    // after the selection is cleared does not count.
    if (!node || !node->isSelected())
        return;
    const QString name = node->text(0);
    // The success message appears only when the database was made; a cancelled file dialog returns
    // false silently, and errors leave createClick without a message here.
    if (CreateOfficeDatabase(this, m_data, departmentKey(node), name))
        Prompter::instance().information(this, windowTitle(), u"成功创建了"_s + name + u"的数据库。"_s);
}
