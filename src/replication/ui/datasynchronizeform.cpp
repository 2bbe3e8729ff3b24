/*
 * Lets the user pick another replica file and a direction, runs Replication::synchronize between
 * the open book's file and that file, reports the counts it returns, and lists the conflicts
 * recorded in the open book. The OK button goes to SynchronizeBook, which either closes the dialog
 * or, when conflicts were recorded, keeps it open and re-reads the list through refreshConflicts.
 * The grid that refreshConflicts fills is the only source conflictsHtml reads, so printing prints
 * what the grid shows. conflictColumns gives both the grid header and the printed header, so the
 * two always have the same columns in the same order.
 */
#include "datasynchronizeform.h"

#include "replication.h"

#include "formhelpers.h"
#include "guarded.h"
#include "prompter.h"

#include "datamodule/zavoradata.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The six titles also fix the grid's column count and the order in which refreshConflicts writes
// each row's cells; a new title needs a matching cell there.
const QStringList conflictColumns = { u"时间"_s, u"表"_s, u"记录"_s, u"字段"_s, u"保留的值"_s, u"被替换的值"_s };

// Gives the fourth column: a conflict on one field shows that field's name, and otherwise the kind
// picks a description. Any kind other than "key", "guest" or "update" falls to the last text, so
// an empty column with kind "update" gives "(修改与删除)" and with any unknown kind gives "(删除与修改)".
QString kindText(const Replication::Conflict &conflict)
{
    if (!conflict.column.isEmpty())
        return conflict.column;
    if (conflict.kind == u"key")
        return u"(编号相同的两条记录)"_s;
    if (conflict.kind == u"guest")
        return u"(办事处数据库送来了不属于它的记录)"_s;
    return conflict.kind == u"update" ? u"(修改与删除)"_s : u"(删除与修改)"_s;
}

} // namespace

// Both directions are the default mode. OK runs SynchronizeBook rather than accepting, so the
// dialog closes only after a sync that recorded no conflicts, while Cancel only rejects.
TDataSynchronizeForm::TDataSynchronizeForm(const TZavoraData &book, QWidget *parent)
    : TCustomSaleFormOf<QDialog>(parent)
    , m_data(book)
{
    setObjectName(u"DataSynchronizeForm"_s);
    setWindowTitle(u"资料更新"_s);
    auto *layout = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = new QLabel(u"目标文件:"_s, this);
    feFileName = new QLineEdit(u"C:\\Zavora\\Medicine.zvr"_s, this);
    feFileName->setObjectName(u"feFileName"_s);
    fileLabel->setBuddy(feFileName);
    btnBrowse = new QPushButton(u"..."_s, this);
    btnBrowse->setObjectName(u"btnBrowse"_s);
    btnBrowse->setAutoDefault(false);
    btnBrowse->setFixedWidth(32);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(feFileName, 1);
    fileRow->addWidget(btnBrowse);
    layout->addLayout(fileRow);

    auto *modes = new QGroupBox(u"更新方式"_s, this);
    auto *modeRow = new QGridLayout(modes);
    rbImport = new QRadioButton(u"导入(&I)"_s, modes);
    rbExport = new QRadioButton(u"导出(&E)"_s, modes);
    rbBoth = new QRadioButton(u"同步(&S)"_s, modes);
    rbImport->setToolTip(u"把目标文件中的修改取到当前账套"_s);
    rbExport->setToolTip(u"把当前账套中的修改送到目标文件"_s);
    rbBoth->setToolTip(u"双向交换修改"_s);
    modeRow->addWidget(rbImport, 0, 0);
    modeRow->addWidget(rbExport, 0, 1);
    modeRow->addWidget(rbBoth, 0, 2);
    rbBoth->setChecked(true);
    layout->addWidget(modes);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(u"lblStatus"_s);
    layout->addWidget(lblStatus);

    auto *conflictBox = new QGroupBox(u"冲突记录（同步时被替换的值）"_s, this);
    auto *conflictLayout = new QVBoxLayout(conflictBox);
    grdConflicts = new QTableWidget(0, int(conflictColumns.size()), conflictBox);
    grdConflicts->setObjectName(u"grdConflicts"_s);
    grdConflicts->setHorizontalHeaderLabels(conflictColumns);
    grdConflicts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdConflicts->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdConflicts->verticalHeader()->hide();
    grdConflicts->horizontalHeader()->setStretchLastSection(true);
    conflictLayout->addWidget(grdConflicts);
    btnPrintConflicts = new QPushButton(u"打印冲突(&P)..."_s, conflictBox);
    btnPrintConflicts->setAutoDefault(false);
    auto *printRow = new QHBoxLayout;
    printRow->addStretch();
    printRow->addWidget(btnPrintConflicts);
    conflictLayout->addLayout(printRow);
    layout->addWidget(conflictBox, 1);

    auto *buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(u"确定"_s, QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(u"取消"_s, QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    layout->addWidget(buttons);
    resize(640, 440);

    connect(btnBrowse, &QPushButton::clicked, this, guarded([this] { browse(); }));
    connect(btnPrintConflicts, &QPushButton::clicked, this, guarded([this] { printConflicts(); }));
    connect(btnOk, &QPushButton::clicked, this, guarded([this] { SynchronizeBook(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Filled before the dialog is shown, so conflicts from earlier syncs are listed before any new
    // one runs.
    refreshConflicts();
}

void TDataSynchronizeForm::browse()
{
    // Starts in the folder of whatever path the field holds, even one that does not exist, and
    // filters on the book's own extension.
    const QString file = Prompter::instance().openFileName(this, u"浏览"_s, QFileInfo(feFileName->text()).absolutePath(),
                                                           u"Zavora file (*.%1)"_s.arg(m_data.BookFileExt()));
    // A cancelled dialog returns an empty name, which leaves the field as it was.
    if (!file.isEmpty())
        feFileName->setText(file);
}

void TDataSynchronizeForm::SynchronizeBook()
{
    const QString target = feFileName->text().trimmed();
    // A path that is not an existing regular file (empty, missing or a folder) makes OK do
    // nothing, with no message and the dialog left open.
    if (!QFileInfo(target).isFile())
        return;
    // Import or export only when its button is checked; any other state falls through to both
    // directions.
    const Replication::SyncMode mode = rbImport->isChecked() ? Replication::SyncMode::Import
        : rbExport->isChecked()                              ? Replication::SyncMode::Export
                                                             : Replication::SyncMode::Both;
    lblStatus->setText(u"正在更新资料，请等待。"_s);
    // Paints the status text at once, because synchronize runs on this thread and the event loop
    // cannot paint until it returns.
    lblStatus->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Replication::SyncResult result;
    // On any exception the wait cursor and status text are undone first, then the exception is
    // rethrown unchanged.
    try {
        result = Replication::synchronize(m_data.BookFileName(), target, mode);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        lblStatus->clear();
        throw;
    }
    QApplication::restoreOverrideCursor();
    lblStatus->clear();
    QString text = u"资料更新成功完成。"_s;
    // For example rowsIn 12 and rowsOut 3 give "当前账套更新了 12 条记录，目标文件更新了 3 条记录"; the evicted and
    // refused lines are added only when their counts are above zero.
    text += u"\n当前账套更新了 %1 条记录，目标文件更新了 %2 条记录。"_s.arg(result.rowsIn).arg(result.rowsOut);
    if (result.evicted > 0)
        text += u"\n有 %1 条记录已不属于办事处数据库的范围，已从中移出（总公司的账套中仍保留）。"_s.arg(result.evicted);
    if (result.refused > 0)
        text += u"\n办事处数据库送来了不属于它的记录：%1 条未被采用，已记入完整账套的冲突列表。"_s.arg(result.refused);
    // With conflicts the dialog stays open and re-reads the list so the replaced values can be
    // seen at once; without them accept closes it.
    if (result.conflicts > 0) {
        text += u"\n记录了 %1 个冲突，被替换的值列在下方。"_s.arg(result.conflicts);
        ShowInfo(text);
        refreshConflicts();
        return;
    }
    ShowInfo(text);
    accept();
}

void TDataSynchronizeForm::refreshConflicts()
{
    // An empty book file name gives an empty list without asking the service, so the grid drops to
    // zero rows and printing is disabled.
    const QList<Replication::Conflict> list =
        m_data.BookFileName().isEmpty() ? QList<Replication::Conflict>() : Replication::conflicts(m_data.BookFileName());
    grdConflicts->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        const Replication::Conflict &conflict = list.at(row);
        const QStringList cells = { conflict.at.toString(u"yyyy-MM-dd HH:mm"_s), conflict.tableTitle, conflict.key,
                                    kindText(conflict), conflict.winner, conflict.loser };
        for (int column = 0; column < cells.size(); ++column)
            grdConflicts->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    grdConflicts->resizeColumnsToContents();
    // A record key is long and says little; the values matter more.
    grdConflicts->setColumnWidth(2, std::min(grdConflicts->columnWidth(2), 110));
    btnPrintConflicts->setEnabled(!list.isEmpty());
}

QString TDataSynchronizeForm::conflictsHtml() const
{
    // The book's file name and every cell are HTML-escaped, so text containing < or & prints as
    // written.
    QString html = u"<h3>同步冲突记录</h3><p>%1</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>"_s.arg(
        m_data.BookFileName().toHtmlEscaped());
    for (const QString &title : conflictColumns)
        html += u"<th>%1</th>"_s.arg(title);
    html += u"</tr>"_s;
    // Reads the grid, not the service, so it prints exactly what refreshConflicts last showed;
    // every cell has an item because refreshConflicts sets all six columns of each row.
    for (int row = 0; row < grdConflicts->rowCount(); ++row) {
        html += u"<tr>"_s;
        for (int column = 0; column < grdConflicts->columnCount(); ++column)
            html += u"<td>%1</td>"_s.arg(grdConflicts->item(row, column)->text().toHtmlEscaped());
        html += u"</tr>"_s;
    }
    return html + u"</table>"_s;
}

void TDataSynchronizeForm::printConflicts()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印冲突记录"_s);
    // Nothing is printed unless the print dialog is accepted.
    if (Prompter::instance().exec(&dialog) != QDialog::Accepted)
        return;
    QTextDocument document;
    document.setDefaultFont(QFont(u"WenQuanYi Micro Hei"_s, 9));
    document.setHtml(conflictsHtml());
    document.print(&printer);
}
