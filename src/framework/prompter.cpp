/*
 * Routes every modal question of the program through one replaceable prompter and provides the
 * dialog-based one. A static slot holds the installed prompter, and instance() falls back to a
 * built-in DialogPrompter when that slot is empty. The convenience calls all funnel into the
 * virtual message(). File questions share one set-up path: a dialog that first lists an empty
 * private folder, gets a provider that judges files by their names, and only then moves to the
 * requested folder. Dialogs with their own file fields are patched by guardFileBrowsing before
 * they run.
 */
#include "prompter.h"

#include "textlimit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMimeDatabase>
#include <QTemporaryDir>

namespace {

// A function-local static is created on first use, so it exists whatever order other files'
// statics start in. Returning a reference lets install() write the slot and instance() read it.
Prompter *&installed()
{
    static Prompter *current = nullptr;
    return current;
}

// Every enumerator returns from the switch, so the trailing NoIcon only serves a value outside the
// four named ones.
QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Icons and type names of a file dialog from the file's name only. Qt's own
// providers ask the MIME database about each file, which reads the content of
// any file whose name it does not know (a book's .zvr among them).
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    // A folder gets the drive or folder icon. A file gets the theme icon of the MIME type matched
    // by its extension alone, then that type's generic icon, then the plain file icon when the
    // theme has neither.
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return icon(info.isRoot() ? Drive : Folder);
        const QMimeType type = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        QIcon shown = QIcon::fromTheme(type.iconName());
        if (shown.isNull())
            shown = QIcon::fromTheme(type.genericIconName());
        return shown.isNull() ? icon(File) : shown;
    }

    // Folders and the book suffix get fixed names, with the suffix compared case-insensitively.
    // Any other file shows the comment of the type matched by its extension.
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        if (info.suffix().compare(QLatin1String("zvr"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Zavora 账套");
        return m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    // One database object per provider, reused by every icon and type query.
    QMimeDatabase m_mimes;
};

// One provider is shared by every file dialog and every guarded model; being a function-local
// static, it lives until program exit.
NameOnlyIconProvider &nameOnlyIcons()
{
    static NameOnlyIconProvider provider;
    return provider;
}

// A rejected dialog and an accepted one with no selection both give an empty string, which callers
// pass on as cancelled.
QString chosenFile(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void Prompter::information(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, Icon::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Prompter::warning(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, Icon::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Prompter::error(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, Icon::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

// Yes is the default button, so Enter answers true; any other closing button gives false.
bool Prompter::question(QWidget *parent, const QString &title, const QString &text)
{
    return message(parent, Icon::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes)
           == QMessageBox::Yes;
}

// The real prompter is made on the first call even while another is installed, so install(nullptr)
// always has it to fall back to.
Prompter &Prompter::instance()
{
    static DialogPrompter dialogs;
    return installed() ? *installed() : dialogs;
}

// Only the slot is swapped; nothing is deleted, and a test keeps the returned pointer to put it
// back.
Prompter *Prompter::install(Prompter *prompter)
{
    Prompter *previous = installed();
    installed() = prompter;
    return previous;
}

QMessageBox::StandardButton DialogPrompter::message(QWidget *parent, Icon icon, const QString &title,
                                                    const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(boxIcon(icon), title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // The text can be selected and copied (an address, an engine's detail).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A box sizes itself by its text; wide enough that the window manager
    // never cuts its title, beside the title bar's icon and buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        // Example: a bold title 100 pixels wide gives 260, above the 240 floor; a 50-pixel title
        // gives 210, so the floor of 240 wins.
        const int width = QFontMetrics(titleFont).horizontalAdvance(title) + 160;
        // The spacer fills a new last row across every column, so it widens the box without adding
        // height.
        grid->addItem(new QSpacerItem(qMax(width, 240), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // For a box built from standard buttons, exec() returns the clicked button's value as an int,
    // hence the cast.
    const int clicked = box.exec();
    return static_cast<QMessageBox::StandardButton>(clicked);
}

std::optional<QString> DialogPrompter::text(QWidget *parent, const QString &title,
                                            const QString &label, const QString &initial,
                                            QLineEdit::EchoMode echo, int maxLength)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(echo);
    // With maxLength 0 or below, the text's own size is passed as the limit. Otherwise the initial
    // value is cut by the same count the edit is held to below.
    dialog.setTextValue(TextLimit::cut(initial, maxLength > 0 ? maxLength : initial.size()));
    // The line edit is the dialog's own child, found by type; when none is found, typing is not
    // limited.
    if (auto *edit = dialog.findChild<QLineEdit *>())
        TextLimit::apply(edit, maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::unique_ptr<QFileDialog> DialogPrompter::fileDialog(QWidget *parent, const QString &caption,
                                                        const QString &path, const QString &filter,
                                                        QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    // The dialog starts listing the folder it is made with before a provider can
    // be set; an empty folder of the program's own leaves it nothing to read.
    static const QTemporaryDir emptyFolder;
    auto dialog = std::make_unique<QFileDialog>(parent, caption, emptyFolder.path(), filter);
    // A platform dialog brings its own providers (some read every file), so Qt's
    // own dialog is used, with the provider set before it lists a folder.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons
                       | (mode == QFileDialog::Directory ? QFileDialog::ShowDirsOnly : QFileDialog::Options()));
    // Set before setDirectory below, so the first listing of a real folder already uses the
    // name-only provider.
    dialog->setIconProvider(&nameOnlyIcons());
    dialog->setAcceptMode(accept);
    dialog->setFileMode(mode);
    const QFileInfo info(path);
    // An empty path or a folder becomes the starting directory. A file path starts in its folder
    // with the file's name preselected.
    if (path.isEmpty() || info.isDir()) {
        dialog->setDirectory(path);
    } else {
        dialog->setDirectory(info.absolutePath());
        dialog->selectFile(info.fileName());
    }
    // Returned unrun. In the three callers below, the temporary unique_ptr frees the dialog at the
    // end of the full expression, after chosenFile has read its selection.
    return dialog;
}

QString DialogPrompter::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &filter)
{
    // ExistingFile accepts only a file that already exists.
    return chosenFile(*fileDialog(parent, caption, folder, filter, QFileDialog::AcceptOpen,
                                  QFileDialog::ExistingFile));
}

QString DialogPrompter::saveFileName(QWidget *parent, const QString &caption, const QString &path,
                                     const QString &filter)
{
    // AnyFile in save mode also allows a name that does not exist yet.
    return chosenFile(*fileDialog(parent, caption, path, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile));
}

QString DialogPrompter::existingFolder(QWidget *parent, const QString &caption,
                                       const QString &folder)
{
    // No filter is set. The chosen folder comes back as the first selected file.
    return chosenFile(*fileDialog(parent, caption, folder, QString(), QFileDialog::AcceptOpen,
                                  QFileDialog::Directory));
}

void DialogPrompter::guardFileBrowsing(QWidget *dialog)
{
    // Every file-system model inside the dialog gets the name-only provider, so its folder lists
    // are judged by names.
    const QList<QFileSystemModel *> models = dialog->findChildren<QFileSystemModel *>();
    for (QFileSystemModel *model : models)
        model->setIconProvider(&nameOnlyIcons());
    // The print dialog's "..." beside its output file name.
    auto *browse = dialog->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    // Both children are looked up by object name. A dialog lacking either still has its models
    // guarded, but keeps its own browse behaviour.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!browse || !field)
        return;
    // Every existing connection of the button's clicked signal is dropped, so a click runs only
    // the handler connected next.
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    // The field is the context object, so the connection ends with it. Asking through
    // Prompter::instance() lets an installed prompter answer in tests.
    QObject::connect(browse, &QAbstractButton::clicked, field, [dialog, field] {
        const QString chosen =
            Prompter::instance().saveFileName(dialog, QStringLiteral("打印到文件"), field->text(), QString());
        // An empty result means cancelled and leaves the field unchanged; a chosen path is written
        // with the platform's separators.
        if (!chosen.isEmpty())
            field->setText(QDir::toNativeSeparators(chosen));
    });
}

int DialogPrompter::exec(QDialog *dialog)
{
    // Guarding comes first, so the lists and the browse button are set up before the modal loop
    // starts.
    guardFileBrowsing(dialog);
    return dialog->exec();
}
