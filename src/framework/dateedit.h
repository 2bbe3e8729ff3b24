#pragma once

#include <QDateTimeEdit>

#include <optional>

// A date or date-time edit with a drop-down calendar that takes a date as a
// person types it: the text it shows, an ISO date, "-", "/" or "." between
// year, month and day, with or without a time (DateText::fromTyped). The
// typed text is read when the edit is left, on Enter, or by commitTyped();
// a text that is no date is refused with a Chinese message and the edit
// shows its value again.
class DateEdit : public QDateTimeEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    // Reads what was typed into the value. False, after the message, when the
    // text is no date (the edit then shows its value again).
    bool commitTyped();
    // The moment the text typed so far gives, or nothing when it gives none.
    std::optional<QDateTime> typedValue() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Tab leaves the edit, as in every other field of a form, rather than
    // moving between the parts of the date.
    bool focusNextPrevChild(bool next) override;

    // Takes a typed moment as the value (an edit bound to a field writes it even
    // when it equals the value shown).
    virtual void takeTyped(const QDateTime &value);
    // The text was emptied; by default the edit shows its value again.
    virtual void takeEmpty();
    // The typed text was refused (before the message); by default nothing more.
    virtual void refuseTyped() {}
    // True when the text differs from what the value shows.
    bool isTextTyped() const;

private:
    // Makes the part of the date under the cursor the one the arrow keys step.
    void stepPartAtCursor();
};
