#include "openbookform.h"

#include "book/bookfile.h"
#include "book/errors.h"
#include "formhelpers.h"
#include "book/programfolder.h"
#include "guarded.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <unistd.h>

namespace {

const QString bookSuffix = QStringLiteral(".zvr");

// Characters that would take a book out of the book folder or that file
// systems refuse in a name.
bool isSafeBookName(const QString &name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            return false;
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// Characters a user cannot see or that turn the direction of the text, so
// that a name would not read as it is spelt: control and format characters
// (zero-width spaces and joiners, direction marks, embeddings, overrides and
// isolates), line and paragraph separators, unassigned code points and lone surrogates.
bool hasInvisibleCharacters(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t code = name.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        switch (QChar::category(code)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The longest file name the book folder holds, in bytes.
qsizetype longestFileName()
{
    const long longest = ::pathconf(QFile::encodeName(ProgramFolder::bookFolder()).constData(), _PC_NAME_MAX);
    return longest > 0 ? longest : 255;
}

} // namespace

TZvrOpenBookForm::TZvrOpenBookForm(QWidget *parent)
    : TCustomSaleForm(parent)
    , rbCreateNew(new QRadioButton(QStringLiteral("新建账套(&N)"), this))
    , edtBookName(new QLineEdit(this))
    , rbOpenExists(new QRadioButton(QStringLiteral("打开现有(&O)"), this))
    , lbBooks(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("选择账套"));
    setObjectName(QStringLiteral("ZvrOpenBookForm"));

    auto *nameLabel = new QLabel(QStringLiteral("账套名称(&B):"), this);
    nameLabel->setBuddy(edtBookName);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);

    // The name and the list stand indented under their radio buttons.
    auto *layout = new QGridLayout(this);
    layout->addWidget(rbCreateNew, 0, 0, 1, 3);
    layout->addWidget(nameLabel, 1, 1);
    layout->addWidget(edtBookName, 1, 2);
    layout->addWidget(rbOpenExists, 2, 0, 1, 3);
    layout->addWidget(lbBooks, 3, 1, 1, 2);
    layout->addWidget(buttons, 4, 0, 1, 3);
    layout->setColumnMinimumWidth(0, 12);
    setFixedSize(360, 320);

    rbOpenExists->setChecked(true);
    edtBookName->installEventFilter(this);
    lbBooks->installEventFilter(this);
    connect(rbCreateNew, &QRadioButton::clicked, edtBookName, qOverload<>(&QWidget::setFocus));
    connect(rbOpenExists, &QRadioButton::clicked, lbBooks, qOverload<>(&QWidget::setFocus));
    connect(lbBooks, &QListWidget::itemDoubleClicked, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    fillBooks();
}

// The books of the book folder in name order, as Chinese readers sort (by
// pinyin; numbers by their value), since the directory keeps no order.
void TZvrOpenBookForm::fillBooks()
{
    const QDir folder(ProgramFolder::bookFolder());
    const QStringList files =
        folder.entryList({QStringLiteral("*") + bookSuffix}, QDir::Files | QDir::Hidden | QDir::System,
                         QDir::Unsorted);
    QStringList names;
    for (const QString &file : files)
        names << file.chopped(bookSuffix.size());
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), collator);
    lbBooks->addItems(names);
}

void TZvrOpenBookForm::checkBookName(const QString &name)
{
    if (name.isEmpty())
        throw ZavoraError(QStringLiteral("请输入新账套的名称。"));
    if (!isSafeBookName(name))
        throw ZavoraError(QStringLiteral("账套名称不能包含下列字符：/ \\ : * ? \" < > |"));
    if (hasInvisibleCharacters(name))
        throw ZavoraError(QStringLiteral("账套名称不能包含看不见的字符或改变文字方向的控制字符，请重新输入。"));
    // Room for the engine's side files ("-journal", "-wal") and a temporary name while it is made.
    const qsizetype longest = longestFileName() - bookSuffix.size() - NameReserve;
    if (QFile::encodeName(name).size() > longest)
        throw ZavoraError(QStringLiteral("账套名称太长，请不要超过 %1 个汉字（或 %2 个字母、数字）。")
                              .arg(longest / 3)
                              .arg(longest));
}

bool TZvrOpenBookForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == edtBookName)
            rbCreateNew->setChecked(true);
        else if (watched == lbBooks)
            rbOpenExists->setChecked(true);
    }
    return TCustomSaleForm::eventFilter(watched, event);
}

QString TZvrOpenBookForm::pathOfBook(const QString &name)
{
    return ProgramFolder::bookFolder() + QLatin1Char('/') + name + bookSuffix;
}

void TZvrOpenBookForm::checkNewBookName(const QString &name)
{
    checkBookName(name);
    if (QFileInfo::exists(pathOfBook(name)))
        throw ZavoraError(QStringLiteral("相同名称的账套已经存在"));
}

QString TZvrOpenBookForm::nameOfBook(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

bool TZvrOpenBookForm::createsNew() const
{
    return rbCreateNew->isChecked();
}

QString TZvrOpenBookForm::bookPath() const
{
    if (createsNew())
        return pathOfBook(edtBookName->text().trimmed());
    const QListWidgetItem *item = lbBooks->currentItem();
    return item ? pathOfBook(item->text()) : QString();
}

void TZvrOpenBookForm::accept()
{
    if (createsNew()) {
        const QString name = edtBookName->text().trimmed();
        checkNewBookName(name);
    } else if (!lbBooks->currentItem() || !lbBooks->currentItem()->isSelected()) {
        throw ZavoraError(lbBooks->count() == 0 ? QStringLiteral("还没有账套，请选择“新建账套”并输入名称。")
                                                : QStringLiteral("请在列表中选择要打开的账套。"));
    }
    TCustomSaleForm::accept();
}

bool SelectBook(QString &path, bool &isNew)
{
    TZvrOpenBookForm form;
    isNew = false;
    if (!ShowModalForm(&form))
        return false;
    path = form.bookPath();
    if (form.createsNew()) {
        // Written under a temporary name, with leftover -wal/-shm/-journal
        // files of the name removed, so nothing of an earlier book of that
        // name is replayed onto the new one.
        const QString model = ProgramFolder::modelBookPath();
        if (!QFileInfo::exists(model))
            throw ZavoraError(QStringLiteral("模板账套 %1 不存在，无法建立新账套。请重新安装程序。")
                                  .arg(QDir::toNativeSeparators(model)));
        BookFile::copyInto(model, path);
        isNew = true;
    }
    return true;
}
