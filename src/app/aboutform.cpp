/*
 * Builds the about box and the custom-development box, and opens the home page or a new mail to
 * the addresses kept in QSettings. Both addresses have built-in defaults. Before a link goes to
 * QDesktopServices, openLink asks xdg-mime whether any program is registered for its scheme. When
 * none is registered or opening fails, the caller shows the address in an information box so it
 * can be copied. The about box reads total and available memory from /proc/meminfo.
 */
#include "aboutform.h"

#include "prompter.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

QString homePageAddress()
{
    // A new QSettings is read on each call, so a changed Links/HomePage value takes effect at the
    // next use.
    return QSettings().value(QStringLiteral("Links/HomePage"), QStringLiteral("https://www.tarsimo.com/"))
        .toString();
}

QString feedbackAddress()
{
    return QSettings()
        .value(QStringLiteral("Links/Feedback"), QStringLiteral("support@tarsimo.com"))
        .toString();
}

namespace {

// Whether the desktop names a program for links of `scheme`. Without the
// desktop's own tool there is no telling, and opening the link decides.
bool desktopHandles(const QString &scheme)
{
    // A set BROWSER variable counts as a handler for http and https links, without asking
    // xdg-mime.
    if (scheme.startsWith(QLatin1String("http")) && !qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // With no xdg-mime on the path the answer is yes, and openUrl decides.
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    // A query that runs past three seconds or crashes is treated as yes. A slow desktop therefore
    // still gets the link instead of the message.
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit)
        return true;
    // xdg-mime prints the default handler for x-scheme-handler/<scheme>. Empty output means no
    // program is registered.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool openLink(const QUrl &url)
{
    // The && short-circuits, so openUrl is not tried when no handler is found. A false from either
    // step makes the caller show the address.
    return desktopHandles(url.scheme()) && QDesktopServices::openUrl(url);
}

} // namespace

void OpenHomePage(QWidget *parent)
{
    const QString address = homePageAddress();
    if (!openLink(QUrl(address)))
        Prompter::instance().information(
            parent, ApplicationTitle(),
            QStringLiteral("没有找到可以打开网页的浏览器。请复制下面的网址，在浏览器中打开：\n\n%1").arg(address));
}

void WriteMailToMaker(QWidget *parent, const QString &subject)
{
    const QString address = feedbackAddress();
    QUrl mail(QStringLiteral("mailto:") + address);
    QUrlQuery query;
    // The subject travels as the query item "subject" of the mailto URL, so QUrl does its
    // encoding.
    query.addQueryItem(QStringLiteral("subject"), subject);
    mail.setQuery(query);
    if (!openLink(mail))
        Prompter::instance().information(
            parent, ApplicationTitle(),
            QStringLiteral("没有找到可以写邮件的程序。请复制下面的地址，给我们写信（主题：%2）：\n\n%1")
                .arg(address, subject));
}

TAboutForm::MemoryStatus TAboutForm::memoryStatus()
{
    MemoryStatus status;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // An unreadable file returns both fields as zero.
    if (!meminfo.open(QIODevice::ReadOnly))
        return status;
    qint64 available = -1;
    const QList<QByteArray> lines = meminfo.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // simplified() collapses the padding, so a line such as "MemTotal:   16384000 kB" splits
        // into the name, the number and the unit.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts.at(0) == "MemTotal:")
            status.totalKilobytes = parts.at(1).toLongLong();
        else if (parts.at(0) == "MemAvailable:")
            available = parts.at(1).toLongLong();
    }
    // The load is the share that is not available. With 16,000,000 kB total and 4,000,000 kB
    // available: 100 - 400,000,000 / 16,000,000 = 100 - 25 = 75. Without a MemAvailable line, it
    // stays 0.
    if (status.totalKilobytes > 0 && available >= 0)
        status.loadPercent = int(100 - available * 100 / status.totalKilobytes);
    return status;
}

TAboutForm::TAboutForm(QWidget *parent)
    : TCustomSaleForm(parent)
{
    setWindowTitle(QStringLiteral("关于 Zavora"));
    const MemoryStatus memory = memoryStatus();

    auto *title = new QLabel(QStringLiteral("<b>Tarsimo Zavora</b>"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    title->setFont(big);

    auto *facts = new QFormLayout;
    facts->addRow(new QLabel(QStringLiteral("版本 1.0"), this));
    facts->addRow(QStringLiteral("Windows 可用的物理内存:"),
                  new QLabel(QLocale().toString(memory.totalKilobytes) + QStringLiteral(" KB"), this));
    facts->addRow(QStringLiteral("已使用的内存:"),
                  new QLabel(QString::asprintf("%d %%", memory.loadPercent), this));

    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(homePageAddress()), this);
    // The label does not open the href itself. A click runs OpenHomePage, which falls back to a
    // message box.
    connect(link, &QLabel::linkActivated, this, [this] { OpenHomePage(this); });

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(facts);
    layout->addWidget(link);
    layout->addWidget(buttons);
    // The box is fixed at its size hint, but at least 360 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

TZvrProductCustomizeForm::TZvrProductCustomizeForm(QWidget *parent)
    : TCustomSaleForm(parent)
{
    setWindowTitle(QStringLiteral("定制软件"));
    auto *text = new QLabel(
        QStringLiteral("Tarsimo 为医药销售企业提供软件定制服务：\n\n"
                       "  · 按贵公司的管理流程调整录入窗口与报表；\n"
                       "  · 与财务、进销存等系统交换数据；\n"
                       "  · 为各办事处部署、培训与维护。\n\n"
                       "如需定制，请点击“联系定制”给我们写信。"),
        this);
    text->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    // An ActionRole button does not close the dialog. Clicking it only starts the mail, and the
    // box stays open until 取消 or the close box.
    QPushButton *contact = buttons->addButton(QStringLiteral("联系定制(&C)"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(contact, &QPushButton::clicked, this,
            [this] { WriteMailToMaker(this, QStringLiteral("Zavora 定制软件")); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    setFixedWidth(380);
}
