/*
 * Implements the one calculator window: a read-only display above a grid of keys, driven by a
 * small state machine made of an accumulator, a pending operator and a start-new flag. Button
 * clicks and keyboard keys both go to press, which either edits the display text or, on an
 * operator or "=", combines the displayed value with the accumulator through applyPending and
 * showValue. showCalculator keeps the single instance in a static guarded pointer and makes it a
 * tool window of whichever owner asks, handing it back when a modal owner finishes. All arithmetic
 * uses DecimalNumber, and each result is rounded to fit the display.
 */
#include "calculatorform.h"

#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>


namespace {

// Counts only the digits, so the sign and the point do not use up the DisplayDigits limit; for
// example, "-12.5" counts as 3.
int digitCount(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }));
}

} // namespace

TCalculatorForm::TCalculatorForm(QWidget *parent)
    : TCustomSaleFormOf<QWidget>(parent)
    , m_display(new QLineEdit(QStringLiteral("0"), this))
{
    setWindowTitle(QStringLiteral("计算器"));
    setWindowFlag(Qt::Window);
    // Closing the window deletes it, and the static QPointer in showCalculator then reads null, so
    // the next request builds a fresh calculator.
    setAttribute(Qt::WA_DeleteOnClose);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setFocusPolicy(Qt::NoFocus);
    QFont big = m_display->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_display->setFont(big);
    // Room for every digit, the sign and the point.
    m_display->setMinimumWidth(m_display->fontMetrics().horizontalAdvance(QString(DisplayDigits + 3, u'8')));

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
        // There are 19 keys laid out four per row from row 1 on; the last key, "=" (index 18),
        // lands on row 5, column 2, and spans two columns to fill the row.
        const int row = 1 + i / 4;
        const int column = i % 4;
        layout->addWidget(button, row, column, 1, keys.at(i) == QLatin1String("=") ? 2 : 1);
        // Each button keeps its own label by value, so a click passes exactly that key text to
        // press.
        connect(button, &QPushButton::clicked, this, [this, key = keys.at(i)] { press(key); });
    }
    // The window is fixed at the size the layout asks for, because the display and keys do not
    // need to stretch.
    setFixedSize(sizeHint());
}

TCalculatorForm *TCalculatorForm::showCalculator(QWidget *owner, QWidget *home)
{
    // The pointer turns null once the window has been deleted, whether by closing it or by an
    // owner taking it down, and that null is what makes the calculator get recreated.
    static QPointer<TCalculatorForm> calculator;
    if (!calculator)
        calculator = new TCalculatorForm;
    // A tool window of its owner stays above it; a modal owner would block a
    // window that is not its own. When the modal one ends, the calculator goes
    // back to the window below it, or home.
    if (owner && calculator->parentWidget() != owner) {
        // Qt hides a widget when its parent changes, so the position of a visible calculator is
        // saved first and restored afterwards; the show() further down makes it visible again.
        const QPoint place = calculator->pos();
        const bool placed = calculator->isVisible();
        calculator->setParent(owner, Qt::Tool);
        if (placed)
            calculator->move(place);
        if (auto *dialog = qobject_cast<QDialog *>(owner)) {
            // The window to return to is the top-level window of the dialog's parent; a dialog
            // with no parent falls back to `home`.
            QWidget *below = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            QPointer<QWidget> back = below ? below : home;
            // The handler reads the static pointer rather than a captured one, so it sees a
            // calculator that was closed or already moved elsewhere and then does nothing.
            QObject::connect(dialog, &QDialog::finished, calculator, [back, home] {
                if (!calculator || calculator->parentWidget() == back)
                    return;
                if (calculator->isVisible()) {
                    // A visible calculator is shown again over `back`, which also raises it; a
                    // hidden one is only reparented, so it does not pop up by itself.
                    showCalculator(back, home);
                } else {
                    calculator->setParent(back, Qt::Tool);
                }
            });
        }
    }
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

DecimalNumber TCalculatorForm::displayed() const
{
    // Text that does not parse, such as "错误", counts as zero.
    return DecimalNumber::fromString(m_display->text()).value_or(DecimalNumber());
}

// Example: 9999999999999999.5 has 16 integer digits, so it is rounded to 0 places, becomes
// 10000000000000000 with 17 digits, and the check below shows "错误".
DecimalNumber TCalculatorForm::showValue(const std::optional<DecimalNumber> &value)
{
    // Rounding may carry into one more digit before the point (9.99… to 10).
    const std::optional<DecimalNumber> shown =
        value && value->integerDigits() <= DisplayDigits
            ? std::optional(value->rounded(DisplayDigits - value->integerDigits()))
            : std::nullopt;
    if (!shown || shown->integerDigits() > DisplayDigits) {
        m_display->setText(QStringLiteral("错误"));
        return DecimalNumber();
    }
    m_display->setText(shown->toString());
    return *shown;
}

void TCalculatorForm::applyPending()
{
    // With no pending operator, the result is just the displayed operand, so the first operator
    // loads the display into the accumulator; dividing by zero gives nullopt, shows "错误" and
    // resets the accumulator to zero.
    const DecimalNumber operand = displayed();
    std::optional<DecimalNumber> result = operand;
    if (m_pendingOperator == QLatin1String("+"))
        result = m_accumulator + operand;
    else if (m_pendingOperator == QLatin1String("-"))
        result = m_accumulator - operand;
    else if (m_pendingOperator == QLatin1String("*"))
        result = m_accumulator * operand;
    else if (m_pendingOperator == QLatin1String("/"))
        result = m_accumulator.dividedBy(operand);
    m_accumulator = showValue(result);
}

void TCalculatorForm::press(const QString &key)
{
    const QString text = m_display->text();
    if (key.size() == 1 && key.at(0).isDigit()) {
        // A digit pressed after an operator or "=", or over "0" or "错误", starts a new number;
        // otherwise it is appended only while fewer than DisplayDigits digits are shown.
        if (m_startNew || text == QLatin1String("0") || text == QLatin1String("错误"))
            m_display->setText(key);
        else if (digitCount(text) < DisplayDigits)
            m_display->setText(text + key);
        m_startNew = false;
    } else if (key == QLatin1String(".")) {
        // A point pressed right after an operator starts "0."; otherwise it is added only once and
        // only while there is room for another digit.
        if (m_startNew) {
            m_display->setText(QStringLiteral("0."));
            m_startNew = false;
        } else if (!text.contains(QLatin1Char('.')) && digitCount(text) < DisplayDigits) {
            m_display->setText(text + key);
        }
    } else if (key == QLatin1String("C")) {
        m_accumulator = DecimalNumber();
        m_pendingOperator.clear();
        m_display->setText(QStringLiteral("0"));
        m_startNew = true;
    } else if (key == u"←") {
        // Backspace edits only a number that is being typed, never a result; chopping "-5" leaves
        // "-", which becomes "0".
        if (!m_startNew) {
            const QString rest = text.chopped(1);
            m_display->setText(rest.isEmpty() || rest == QLatin1String("-") ? QStringLiteral("0") : rest);
        }
    } else if (key == u"±") {
        // While typing, the sign is flipped on the text itself; "0", a shown result, or text that
        // does not parse is negated as a value instead, and zero stays "0" because a DecimalNumber
        // zero is never negative.
        if (text != QLatin1String("0") && !m_startNew && DecimalNumber::fromString(text))
            m_display->setText(text.startsWith(u'-') ? text.mid(1) : u'-' + text); // keeps "5." as typed
        else
            showValue(displayed().negated());
    } else if (key == QLatin1String("=")) {
        // Pressing "=" again with no operator pending only shows the displayed value once more.
        applyPending();
        m_pendingOperator.clear();
        m_startNew = true;
    } else if (QStringLiteral("+-*/").contains(key)) {
        // An operator pressed right after another one only replaces it, so "5 + *" means 5 * the
        // next number; after "=" the pending operator is empty, so "2 + 3 = * 4 =" loads 5 and
        // gives 20.
        if (!m_startNew || m_pendingOperator.isEmpty())
            applyPending();
        m_pendingOperator = key;
        m_startNew = true;
    }
}

void TCalculatorForm::keyPressEvent(QKeyEvent *event)
{
    // Enter, Backspace, and Escape or Delete map to "=", "←" and "C"; typed characters from the
    // calculator's set go straight to press; every other key goes to the base class.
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
