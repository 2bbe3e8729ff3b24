#pragma once

#include "customsaleform.h"
#include "decimalnumber.h"

#include <optional>

class QLineEdit;

// A small four-function calculator: one instance, brought forward when asked
// again. It calculates in decimal with the digits it shows (DisplayDigits
// significant digits), so 0.1 + 0.2 is 0.3 and large products are exact; a
// result that needs more digits before the point shows "错误".
class TCalculatorForm : public TCustomSaleFormOf<QWidget>
{
    Q_OBJECT

public:
    static constexpr int DisplayDigits = 16;

    explicit TCalculatorForm(QWidget *parent = nullptr);

    // Shows the one calculator window, creating it on first use. It stays above
    // `owner` (the main window, or the modal window it was called from, so that
    // it can be used there) while it is open; when a modal owner closes it goes
    // back to the window below that one, or to `home`.
    static TCalculatorForm *showCalculator(QWidget *owner = nullptr, QWidget *home = nullptr);

    QString display() const;
    // Presses a key of the calculator: digits, ".", "+", "-", "*", "/", "=", "C", "±", "←".
    void press(const QString &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyPending();
    // Shows the value rounded to the display's digits and returns what is shown;
    // nullopt (or a value too large for the display) shows "错误" and returns zero.
    DecimalNumber showValue(const std::optional<DecimalNumber> &value);
    DecimalNumber displayed() const;

    QLineEdit *m_display;
    DecimalNumber m_accumulator;
    QString m_pendingOperator;
    bool m_startNew = true;
};
