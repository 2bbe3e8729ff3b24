/*
 * Enforces column-width text limits on line and plain-text edits, counting characters so that a
 * pair of UTF-16 surrogates counts as one. bookLength() and cut() do the counting and cutting.
 * apply() fits a QLineEdit with a LengthValidator that trims input as it is typed. enforce() cuts
 * a QPlainTextEdit's text after the fact and puts the cursor back.
 */
#include "textlimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>

namespace TextLimit {

namespace {

// Drops the characters typed or pasted beyond the limit: those just before
// the cursor, where the edit put them.
class LengthValidator : public QValidator
{
public:
    LengthValidator(int characters, QObject *parent)
        : QValidator(parent)
        , m_characters(characters)
    {
    }

    // Trims characters just before the cursor until the text fits, stepping over a surrogate pair
    // as one character. For example, with a limit of 3, input "abcd" and position 4, the excess is
    // 1, so "d" is removed: the result is "abc" at position 3 and Acceptable. If the cursor
    // reaches 0 with excess left, the text stays too long and the result is Invalid.
    State validate(QString &input, int &position) const override
    {
        qsizetype excess = bookLength(input) - m_characters;
        while (excess > 0 && position > 0) {
            const int width = position > 1 && input.at(position - 1).isLowSurrogate()
                    && input.at(position - 2).isHighSurrogate()
                ? 2
                : 1;
            input.remove(position - width, width);
            position -= width;
            --excess;
        }
        return excess > 0 ? Invalid : Acceptable;
    }

    int characters() const { return m_characters; }

private:
    int m_characters;
};

} // namespace

// Starts from the code-unit count and subtracts one for each low surrogate that follows a high
// surrogate. For example, "a" plus an emoji is 3 units and gives 2.
qsizetype bookLength(const QString &text)
{
    qsizetype length = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
            --length;
    return length;
}

// Walks whole characters until `characters` have been counted and returns that many code units.
// For example, an emoji followed by "ab", cut to 2, takes 2 units and then 1, which gives left(3):
// the emoji and "a". A pair is never split.
QString cut(const QString &text, qsizetype characters)
{
    qsizetype units = 0;
    for (qsizetype counted = 0; units < text.size() && counted < characters; ++counted)
        units += units + 1 < text.size() && text.at(units).isHighSurrogate() && text.at(units + 1).isLowSurrogate() ? 2
                                                                                                                    : 1;
    return text.left(units);
}

void apply(QLineEdit *edit, int characters)
{
    // dynamic_cast gives null for a validator of another kind, so only a LengthValidator with the
    // same limit makes this call a no-op.
    const auto *old = dynamic_cast<const LengthValidator *>(edit->validator());
    if (old && old->characters() == characters)
        return;
    // A zero or negative limit installs no validator, which lifts the limit.
    edit->setValidator(characters > 0 ? new LengthValidator(characters, edit) : nullptr);
    // The old validator is deleted only after the edit has been switched away from it.
    delete old;
}

bool enforce(QPlainTextEdit *edit, int characters)
{
    const QString text = edit->toPlainText();
    if (characters <= 0 || bookLength(text) <= characters)
        return false;
    QTextCursor cursor = edit->textCursor();
    const int position = cursor.position();
    edit->setPlainText(cut(text, characters));
    cursor = edit->textCursor();
    // The old position is in code units and may lie past the end of the cut text, so it is clamped
    // to the new length.
    cursor.setPosition(std::min(position, int(edit->toPlainText().size())));
    edit->setTextCursor(cursor);
    return true;
}

} // namespace TextLimit
