/*
 * Book options dialog with two pages. One page holds company data, with editors bound to the
 * corporations row source. The other holds backup, which copies the open book to a file, and
 * restore, which turns a backup into a new book. EditBookOptions reopens the row source and shows
 * the dialog modally. accept posts a pending edit, and done cancels one for any other result.
 * Backup and restore are connected through guarded.
 */
#include "bookpropertiesform.h"

#include "book/bookconnection.h"
#include "book/bookfile.h"
#include "book/errors.h"
#include "book/sqlexec.h"
#include "datamodule/copyrights.h"
#include "dbcontrols.h"
#include "formhelpers.h"
#include "guarded.h"
#include "openbookform.h"
#include "prompter.h"
#include "rowsource/rowsource.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The same filter serves the save dialog for backups and the open dialog for restores.
const QString backupFilter = QStringLiteral("账簿备份 (*.zvr);;所有文件 (*)");

} // namespace

TZvrBookPropertiesForm::TZvrBookPropertiesForm(RowSource *corporations, RowSource *areas, const QString &bookPath,
                                               const TZavoraGuarder &login, QWidget *parent)
    : TCustomSaleForm(parent)
    , pages(new QTabWidget(this))
    , btnBackup(new QPushButton(QStringLiteral("立即备份(&B)..."), this))
    , btnRestore(new QPushButton(QStringLiteral("从备份恢复(&R)..."), this))
    , m_corporations(corporations)
    , m_bookPath(bookPath)
    , m_login(login)
{
    setWindowTitle(QStringLiteral("账套选项"));

    auto *company = new QWidget(pages);
    auto *form = new QFormLayout(company);
    form->addRow(QStringLiteral("名称:"), new DBEdit(corporations, QStringLiteral("Name"), company));
    form->addRow(QStringLiteral("地区:"), new DBLookupComboBox(corporations, QStringLiteral("AreaID"), areas,
                                                               QStringLiteral("AreaID"),
                                                               QStringLiteral("Description"), company));
    form->addRow(QStringLiteral("地址:"), new DBEdit(corporations, QStringLiteral("Address"), company));
    form->addRow(QStringLiteral("电话:"), new DBEdit(corporations, QStringLiteral("Telphone"), company));
    form->addRow(QStringLiteral("邮编:"), new DBEdit(corporations, QStringLiteral("Postalcode"), company));
    form->addRow(QStringLiteral("传真:"), new DBEdit(corporations, QStringLiteral("Fax"), company));
    pages->addTab(company, QStringLiteral("公司资料"));

    auto *backup = new QWidget(pages);
    auto *backupLayout = new QVBoxLayout(backup);
    auto *backupText = new QLabel(QStringLiteral("把当前账簿完整地复制到一个文件。备份时其他用户可以继续使用账簿。"), backup);
    backupText->setWordWrap(true);
    auto *restoreText =
        new QLabel(QStringLiteral("把一个备份文件恢复为新的账套；当前账簿和已有的账套都不会改变。"), backup);
    restoreText->setWordWrap(true);
    backupLayout->addWidget(backupText);
    backupLayout->addWidget(btnBackup, 0, Qt::AlignLeft);
    backupLayout->addSpacing(12);
    backupLayout->addWidget(restoreText);
    backupLayout->addWidget(btnRestore, 0, Qt::AlignLeft);
    backupLayout->addStretch();
    pages->addTab(backup, QStringLiteral("数据备份"));
    connect(btnBackup, &QPushButton::clicked, this, guarded([this] { backupNow(); }));
    connect(btnRestore, &QPushButton::clicked, this, guarded([this] { restoreBackup(); }));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // If post() throws, TCustomSaleForm::accept is never reached and the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    setFixedSize(420, 300);
}

void TZvrBookPropertiesForm::accept()
{
    // Only Edit and Insert have something to post. In Browse, OK just closes the dialog.
    const RowSourceState state = m_corporations->state();
    if (state == RowSourceState::Edit || state == RowSourceState::Insert)
        m_corporations->post();
    TCustomSaleForm::accept();
}

// Every way out but OK (取消, the close box, Esc) drops a pending edit.
void TZvrBookPropertiesForm::done(int result)
{
    // A closed source, or one already browsing, is left alone.
    if (result != ModalResult::Ok && m_corporations->isOpen()
        && m_corporations->state() != RowSourceState::Browse)
        m_corporations->cancel();
    TCustomSaleForm::done(result);
}

bool TZvrBookPropertiesForm::backupNow()
{
    // The rights check runs before the user is asked for a file.
    CopyRights::requireWholeBook(m_corporations->database(), m_login);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // For example, a book named 华东.zvr gets the suggestion 华东-备份-<yyyyMMdd>.zvr in the Documents
    // folder.
    const QString suggested = QDir(folder).filePath(QStringLiteral("%1-备份-%2.zvr")
                                                        .arg(QFileInfo(m_bookPath).completeBaseName(),
                                                             QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    const QString target = Prompter::instance().saveFileName(this, QStringLiteral("备份账簿"), suggested, backupFilter);
    if (target.isEmpty())
        return false;
    QProgressDialog progress(QStringLiteral("正在备份账簿..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("备份账簿"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Without a cancel button, a started backup runs to its end.
    progress.setCancelButton(nullptr);
    // The file dialog has asked before a file is replaced.
    BookFile::backup(m_bookPath, target, true, [&progress](int done, int total) {
        // This uses the same clamping as the spell rebuild: the range is at least 1, and the value
        // is at most the range.
        progress.setMaximum(qMax(total, 1));
        progress.setValue(qMin(done, qMax(total, 1)));
    });
    progress.close();
    ShowInfo(QStringLiteral("已将账簿备份到 %1。").arg(QDir::toNativeSeparators(target)));
    return true;
}

bool TZvrBookPropertiesForm::restoreBackup()
{
    const QString source = Prompter::instance().openFileName(
        this, QStringLiteral("选择备份文件"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), backupFilter);
    if (source.isEmpty())
        return false;
    const std::optional<QString> answer = Prompter::instance().text(
        this, QStringLiteral("从备份恢复"), QStringLiteral("新账套的名称："), QFileInfo(source).completeBaseName(),
        QLineEdit::Normal);
    // Cancel or a blank name ends quietly with false, before anything is copied.
    if (!answer || answer->trimmed().isEmpty())
        return false;
    const QString name = answer->trimmed();
    // The name is checked before any file is copied into the books' location.
    TZvrOpenBookForm::checkNewBookName(name);
    const QString target = TZvrOpenBookForm::pathOfBook(name);
    // From here on the target file exists, and any failure below deletes it.
    BookFile::copyInto(source, target);
    // The copy must open as a book and be sound; otherwise it goes again.
    const QString connection = QStringLiteral("ZavoraRestoreCheck");
    try {
        {
            // The QSqlDatabase lives in an inner scope, so it is released before close is called
            // on the connection name.
            const QSqlDatabase book = BookConnection::open(target, connection);
            // quick_check returns the single row "ok" for a sound file. Otherwise it returns a
            // description of the problems found, which goes into the message.
            const QString result = selectValue(book, QStringLiteral("PRAGMA quick_check")).toString();
            if (result != QLatin1String("ok"))
                throw ZavoraError(QStringLiteral("备份文件 %1 已损坏，不能恢复（%2）。请选择另一个备份。")
                                      .arg(QDir::toNativeSeparators(source), result));
        }
        BookConnection::close(connection);
    } catch (...) {
        BookConnection::close(connection);
        BookFile::discard(target);
        throw;
    }
    ShowInfo(QStringLiteral("已将备份恢复为账套“%1”。可以用“打开账套”打开它。").arg(name));
    return true;
}

bool EditBookOptions(RowSource *corporations, RowSource *areas, const QString &bookPath,
                     const TZavoraGuarder &login)
{
    // Closing and reopening re-reads the row source, so the form shows the company data as it is
    // stored now.
    corporations->close();
    corporations->open();
    TZvrBookPropertiesForm form(corporations, areas, bookPath, login);
    return ShowModalForm(&form);
}
