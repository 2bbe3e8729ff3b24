#pragma once

#include "dateedit.h"

#include <QDate>
#include <QDialog>
#include <QSpinBox>

class QComboBox;
class QPushButton;

// The year field of the pickers: 1980 to 2099; a value outside is brought to
// the nearest bound, text that is no number reads as 1980.
class YearSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit YearSpinBox(QWidget *parent = nullptr);

    void fixup(QString &input) const override;

protected:
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
};

// The month (or year, or quarter) picker window.
class TMonthPickForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMonthPickForm(QWidget *parent = nullptr);

    YearSpinBox *seYear;
    QComboBox *cbMonths;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

// The date-range picker window "日期范围". OK reads the typed dates and
// keeps the window open, with a message, when they are no dates or the start
// is after the end.
class TDateRangePickForm : public QDialog
{
    Q_OBJECT

public:
    explicit TDateRangePickForm(QWidget *parent = nullptr);

    DateEdit *dtpStartDate;
    DateEdit *dtpEndDate;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void acceptRange();
};

// Period pickers for the report commands. Each returns true on OK and then
// writes its arguments; on Cancel it returns false and leaves them as they
// were. An empty caption takes the picker's own. A year of 0 means this year,
// a month or quarter of 0 this month or quarter.
bool PickMonth(quint16 &year, quint16 &month, const QString &caption = QString());
bool PickYear(quint16 &year, const QString &caption = QString());
bool PickQuarter(quint16 &year, quint16 &quarter, const QString &caption = QString());
bool PickDateRange(QDate &start, QDate &end, const QString &caption = QString());

// The day the pickers take as today; an invalid date (the default) means the
// real one. For tests of the "current month or quarter" rules.
void setPickerToday(const QDate &date);
