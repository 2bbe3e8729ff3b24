/*
 * Provides the year, month, quarter and date-range pickers. The month, year and quarter pickers
 * all reuse TMonthPickForm: the year picker hides the combo and the quarter picker refills it with
 * four items. Each Pick function fills the form from its arguments (0 standing for the current
 * year, month or quarter, taken from today()), runs it modally through the prompter and copies the
 * values back only when the form is accepted. today() returns the date set by setPickerToday when
 * that date is valid, and the system date otherwise.
 */
#include "periodpickers.h"

#include "book/errors.h"
#include "dateedit.h"
#include "book/datetext.h"
#include "formhelpers.h"
#include "prompter.h"
#include "zavoraapplication.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int FirstYear = 1980;
constexpr int LastYear = 2099;

void addButtons(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel, QBoxLayout *into)
{
    const OkCancelRow buttons = okCancelRow(dialog);
    ok = buttons.ok;
    cancel = buttons.cancel;
    into->addLayout(buttons.layout);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QDate &fixedToday()
{
    // A default QDate is invalid, so today() uses the real date until setPickerToday stores a
    // valid one; storing an invalid date switches back to the real date.
    static QDate date;
    return date;
}

QDate today()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

int startYear(quint16 year)
{
    // Only 0 means this year. Any other value passes through unchanged, and the spin box's
    // setValue then brings it into 1980..2099.
    return year == 0 ? today().year() : year;
}

} // namespace

YearSpinBox::YearSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    setRange(FirstYear, LastYear);
    // 2000 is only the initial value; each Pick function sets its own.
    setValue(2000);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int YearSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // Out-of-range numbers are clamped: "1975" reads as 1980 and "2150" reads as 2099. Text that
    // is not a number reads as 1980.
    return ok ? qBound(FirstYear, year, LastYear) : FirstYear;
}

// Any digits may be typed; the value is brought into range when the field is left.
QValidator::State YearSpinBox::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return QValidator::Intermediate;
    bool ok = false;
    const int year = input.trimmed().toInt(&ok);
    if (!ok)
        return QValidator::Intermediate;
    // Numbers outside the range, or partial entries such as "19", stay Intermediate rather than
    // Invalid, so typing can go on.
    return year >= FirstYear && year <= LastYear ? QValidator::Acceptable : QValidator::Intermediate;
}

void YearSpinBox::fixup(QString &input) const
{
    // Rewrites the text as the clamped value; for example, "abc" becomes "1980".
    input = QString::number(valueFromText(input));
}

TMonthPickForm::TMonthPickForm(QWidget *parent)
    : QDialog(parent)
{
    seYear = new YearSpinBox(this);
    seYear->setObjectName(QStringLiteral("seYear"));
    cbMonths = new QComboBox(this);
    cbMonths->setObjectName(QStringLiteral("cbMonths"));
    cbMonths->setMaxVisibleItems(12);
    const QLocale locale;
    // Month names follow the default locale's short form. Combo index 0 is January, so the index
    // is the month minus 1.
    for (int month = 1; month <= 12; ++month)
        cbMonths->addItem(locale.monthName(month, QLocale::ShortFormat));
    auto *fields = new QHBoxLayout;
    fields->addWidget(seYear);
    fields->addWidget(cbMonths);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    addButtons(this, OKBtn, CancelBtn, layout);
    resize(235, 115);
}

TDateRangePickForm::TDateRangePickForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("日期范围"));
    const auto picker = [this](const char *name) {
        auto *edit = new DateEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(DateText::dateFormat());
        return edit;
    };
    dtpStartDate = picker("dtpStartDate");
    dtpEndDate = picker("dtpEndDate");
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("开始日期:"), this), 0, 0);
    grid->addWidget(dtpStartDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("结束日期:"), this), 1, 0);
    grid->addWidget(dtpEndDate, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    const OkCancelRow buttons = okCancelRow(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    layout->addLayout(buttons.layout);
    connect(OKBtn, &QPushButton::clicked, this, &TDateRangePickForm::acceptRange);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(308, 142);
}

void TDateRangePickForm::acceptRange()
{
    // When either typed date cannot be committed, the window stays open.
    if (!dtpStartDate->commitTyped() || !dtpEndDate->commitTyped())
        return;
    // Equal dates pass; only a start after the end is refused, and focus then returns to the start
    // date.
    if (dtpStartDate->date() > dtpEndDate->date()) {
        ZavoraApplication::showError(ZavoraError(QStringLiteral("开始日期晚于结束日期。请重新选择日期范围。")));
        dtpStartDate->setFocus();
        return;
    }
    accept();
}

bool PickMonth(quint16 &year, quint16 &month, const QString &caption)
{
    TMonthPickForm form;
    form.setWindowTitle(caption.isEmpty() ? QStringLiteral("月份选择") : caption);
    form.seYear->setValue(startYear(year));
    // A given month is clamped to 1..12 and then shifted to a combo index, so month 14 selects
    // December.
    form.cbMonths->setCurrentIndex((month == 0 ? today().month() : qBound(1, int(month), 12)) - 1);
    if (Prompter::instance().exec(&form) != QDialog::Accepted)
        return false;
    // The quint16 casts keep the value, since the spin box holds 1980..2099.
    year = quint16(form.seYear->value());
    month = quint16(form.cbMonths->currentIndex() + 1);
    return true;
}

bool PickYear(quint16 &year, const QString &caption)
{
    TMonthPickForm form;
    form.setWindowTitle(caption.isEmpty() ? QStringLiteral("年份选择") : caption);
    form.cbMonths->hide();
    form.seYear->setMinimumWidth(form.seYear->sizeHint().width() * 2);
    form.seYear->setValue(startYear(year));
    if (Prompter::instance().exec(&form) != QDialog::Accepted)
        return false;
    year = quint16(form.seYear->value());
    return true;
}

bool PickQuarter(quint16 &year, quint16 &quarter, const QString &caption)
{
    TMonthPickForm form;
    form.setWindowTitle(caption.isEmpty() ? QStringLiteral("季度选择") : caption);
    form.cbMonths->clear();
    form.cbMonths->addItems(QStringLiteral("一季度,二季度,三季度,四季度").split(u','));
    form.seYear->setValue(startYear(year));
    // Derives the quarter from the month: month 5 gives 7/3 = 2, and month 12 gives 14/3 = 4.
    const int current = (today().month() + 2) / 3;
    // Quarter 0 takes the current quarter; any other value is clamped to 1..4.
    form.cbMonths->setCurrentIndex((quarter == 0 ? current : qBound(1, int(quarter), 4)) - 1);
    if (Prompter::instance().exec(&form) != QDialog::Accepted)
        return false;
    year = quint16(form.seYear->value());
    quarter = quint16(form.cbMonths->currentIndex() + 1);
    return true;
}

bool PickDateRange(QDate &start, QDate &end, const QString &caption)
{
    TDateRangePickForm form;
    // An empty caption keeps the constructor's title "日期范围".
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    form.dtpStartDate->setDate(start);
    form.dtpEndDate->setDate(end);
    if (Prompter::instance().exec(&form) != QDialog::Accepted)
        return false;
    // These are written only after acceptRange has accepted the form, so the returned start is
    // never after the returned end.
    start = form.dtpStartDate->date();
    end = form.dtpEndDate->date();
    return true;
}

void setPickerToday(const QDate &date)
{
    // The stored date applies to every later picker call until it is set again.
    fixedToday() = date;
}
