#pragma once

#include "customsaleform.h"

class QLineEdit;

// A small four-function calculator: one instance, brought forward when asked again.
class TCalculatorForm : public TCustomSaleFormOf<QWidget>
{
    Q_OBJECT

public:
    explicit TCalculatorForm(QWidget *parent = nullptr);

    // Shows the one calculator window, creating it on first use.
    static TCalculatorForm *showCalculator();

    QString display() const;
    // Presses a key of the calculator: digits, ".", "+", "-", "*", "/", "=", "C", "±", "←".
    void press(const QString &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyPending();
    void showValue(double value);

    QLineEdit *m_display;
    double m_accumulator = 0;
    QString m_pendingOperator;
    bool m_startNew = true;
};
