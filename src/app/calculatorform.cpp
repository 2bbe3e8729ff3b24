#include "calculatorform.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

#include <cmath>

TCalculatorForm::TCalculatorForm(QWidget *parent)
    : TCustomSaleFormOf<QWidget>(parent)
    , m_display(new QLineEdit(QStringLiteral("0"), this))
{
    setWindowTitle(QStringLiteral("计算器"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setFocusPolicy(Qt::NoFocus);
    QFont big = m_display->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_display->setFont(big);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_display, 0, 0, 1, 4);
    const QStringList keys{QStringLiteral("C"), QStringLiteral("←"), QStringLiteral("±"), QStringLiteral("/"),
                           QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("*"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("-"),
                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("+"),
                           QStringLiteral("0"), QStringLiteral("."), QStringLiteral("=")};
    for (int i = 0; i < keys.size(); ++i) {
        auto *button = new QPushButton(keys.at(i), this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(48, 36);
        const int row = 1 + i / 4;
        const int column = i % 4;
        layout->addWidget(button, row, column, 1, keys.at(i) == QLatin1String("=") ? 2 : 1);
        connect(button, &QPushButton::clicked, this, [this, key = keys.at(i)] { press(key); });
    }
    setFixedSize(sizeHint());
}

TCalculatorForm *TCalculatorForm::showCalculator()
{
    static QPointer<TCalculatorForm> calculator;
    if (!calculator)
        calculator = new TCalculatorForm;
    if (calculator->isMinimized())
        calculator->showNormal();
    calculator->show();
    calculator->raise();
    calculator->activateWindow();
    return calculator;
}

QString TCalculatorForm::display() const
{
    return m_display->text();
}

void TCalculatorForm::showValue(double value)
{
    if (!std::isfinite(value)) {
        m_display->setText(QStringLiteral("错误"));
        return;
    }
    m_display->setText(QString::number(value, 'g', 15));
}

void TCalculatorForm::applyPending()
{
    const double operand = m_display->text().toDouble();
    if (m_pendingOperator == QLatin1String("+"))
        m_accumulator += operand;
    else if (m_pendingOperator == QLatin1String("-"))
        m_accumulator -= operand;
    else if (m_pendingOperator == QLatin1String("*"))
        m_accumulator *= operand;
    else if (m_pendingOperator == QLatin1String("/"))
        m_accumulator = operand == 0 ? std::nan("") : m_accumulator / operand;
    else
        m_accumulator = operand;
    showValue(m_accumulator);
}

void TCalculatorForm::press(const QString &key)
{
    const QString text = m_display->text();
    if (key.size() == 1 && key.at(0).isDigit()) {
        m_display->setText(m_startNew || text == QLatin1String("0") ? key : text + key);
        m_startNew = false;
    } else if (key == QLatin1String(".")) {
        if (m_startNew) {
            m_display->setText(QStringLiteral("0."));
            m_startNew = false;
        } else if (!text.contains(QLatin1Char('.'))) {
            m_display->setText(text + key);
        }
    } else if (key == QLatin1String("C")) {
        m_accumulator = 0;
        m_pendingOperator.clear();
        m_display->setText(QStringLiteral("0"));
        m_startNew = true;
    } else if (key == QLatin1String("←")) {
        if (!m_startNew)
            m_display->setText(text.size() > 1 ? text.chopped(1) : QStringLiteral("0"));
    } else if (key == QLatin1String("±")) {
        showValue(-text.toDouble());
    } else if (key == QLatin1String("=")) {
        applyPending();
        m_pendingOperator.clear();
        m_startNew = true;
    } else if (QStringLiteral("+-*/").contains(key)) {
        if (!m_startNew || m_pendingOperator.isEmpty())
            applyPending();
        m_pendingOperator = key;
        m_startNew = true;
    }
}

void TCalculatorForm::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        press(QStringLiteral("="));
    else if (event->key() == Qt::Key_Backspace)
        press(QStringLiteral("←"));
    else if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete)
        press(QStringLiteral("C"));
    else if (text.size() == 1 && QStringLiteral("0123456789.+-*/=").contains(text))
        press(text);
    else
        TCustomSaleFormOf<QWidget>::keyPressEvent(event);
}
