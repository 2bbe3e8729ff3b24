#include "dateedit.h"

#include "book/datetext.h"
#include "book/errors.h"
#include "zavoraapplication.h"

#include <QKeyEvent>
#include <QLineEdit>

DateEdit::DateEdit(QWidget *parent)
    : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    // The date edit reads its text part by part as the cursor moves between
    // the parts and puts its value back over any other text; here the text
    // is read whole when the edit is left, and the part that the arrow keys
    // step is taken from the cursor (stepPartAtCursor).
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, nullptr, nullptr);
}

void DateEdit::stepPartAtCursor()
{
    // The shown text has its parts separated by non-digits.
    const QString text = lineEdit()->text();
    const int cursor = qMin(lineEdit()->cursorPosition(), int(text.size()));
    int part = 0;
    for (int i = 1; i < cursor; ++i)
        if (!text[i].isDigit() && text[i - 1].isDigit())
            ++part;
    setCurrentSectionIndex(qBound(0, part, sectionCount() - 1));
}

std::optional<QDateTime> DateEdit::typedValue() const
{
    const auto typed = DateText::fromTyped(lineEdit()->text());
    if (!typed)
        return std::nullopt;
    // A date edit keeps no time of day.
    const bool withTime = displayedSections() & QDateTimeEdit::TimeSections_Mask;
    return QDateTime(typed->date, withTime ? typed->time : QTime(0, 0));
}

bool DateEdit::isTextTyped() const
{
    return lineEdit()->text() != textFromDateTime(dateTime());
}

bool DateEdit::commitTyped()
{
    if (!isTextTyped())
        return true;
    const QString text = lineEdit()->text();
    if (text.trimmed().isEmpty()) {
        takeEmpty();
        return true;
    }
    if (const auto value = typedValue()) {
        takeTyped(*value);
        lineEdit()->setText(textFromDateTime(dateTime()));
        return true;
    }
    refuseTyped();
    lineEdit()->setText(textFromDateTime(dateTime()));
    ZavoraApplication::showError(ZavoraError(
        QStringLiteral("“%1”不是有效的日期。请按“年-月-日”输入，例如 2024-03-01，也可以带上时间，例如 2024-03-01 09:30。")
            .arg(text.trimmed())));
    return false;
}

void DateEdit::takeTyped(const QDateTime &value)
{
    setDateTime(value);
}

void DateEdit::takeEmpty()
{
    lineEdit()->setText(textFromDateTime(dateTime()));
}

// Any text of digits and the separators a date or a time is typed with may
// stand while typing; it is read when the edit is left.
QValidator::State DateEdit::validate(QString &input, int &) const
{
    for (const QChar c : input)
        if (!c.isDigit() && !c.isSpace() && c != u'-' && c != u'/' && c != u'.' && c != u':' && c != u'T')
            return QValidator::Invalid;
    const auto typed = DateText::fromTyped(input);
    return typed && input == textFromDateTime(QDateTime(typed->date, typed->time)) ? QValidator::Acceptable
                                                                                  : QValidator::Intermediate;
}

void DateEdit::fixup(QString &) const
{
}

QDateTime DateEdit::dateTimeFromText(const QString &text) const
{
    const auto typed = DateText::fromTyped(text);
    return typed ? QDateTime(typed->date, typed->time) : dateTime();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused text keeps the window from taking Enter as its OK.
        if (!commitTyped()) {
            event->accept();
            return;
        }
        QDateTimeEdit::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Stepping a part of the date needs a date to step.
        if (!commitTyped()) {
            event->accept();
            return;
        }
        stepPartAtCursor();
        QDateTimeEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (!event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // Typed as into a line edit: the date edit's own typing works part by
        // part in its display format and turns "2024/03/01" into another date.
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    commitTyped();
    QDateTimeEdit::focusOutEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}
