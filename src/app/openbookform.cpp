#include "openbookform.h"

#include "book/bookfile.h"
#include "book/errors.h"
#include "formhelpers.h"
#include "book/programfolder.h"
#include "guarded.h"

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

// The books of the book folder, in the order the directory lists them.
void TZvrOpenBookForm::fillBooks()
{
    const QDir folder(ProgramFolder::bookFolder());
    const QStringList files =
        folder.entryList({QStringLiteral("*") + bookSuffix}, QDir::Files | QDir::Hidden | QDir::System,
                         QDir::Unsorted);
    for (const QString &file : files)
        lbBooks->addItem(file.chopped(bookSuffix.size()));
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
    if (!isSafeBookName(name))
        throw ZavoraError(QStringLiteral("账套名称不能包含下列字符：/ \\ : * ? \" < > |"));
    if (QFileInfo::exists(pathOfBook(name)))
        throw ZavoraError(QStringLiteral("相同名称的账套已经存在"));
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
        if (name.isEmpty())
            return;
        checkNewBookName(name);
    } else if (!lbBooks->currentItem() || !lbBooks->currentItem()->isSelected()) {
        return;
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
