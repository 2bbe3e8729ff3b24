#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

// Edits of text held to the width of their column, so that the limit is met
// while typing, not when the row is saved. Characters are counted as the book
// counts them (SQLite's length(): one per character, also for a character
// outside the Basic Multilingual Plane, which Qt holds as two code units).
namespace TextLimit {

// The length of `text` as the book counts it.
qsizetype bookLength(const QString &text);
// `text` cut to `characters` characters as the book counts them.
QString cut(const QString &text, qsizetype characters);

// Holds `edit` to `characters` characters: what is typed or pasted beyond
// them is dropped, as a full edit drops it. 0 lifts the limit. A text set by
// code while the limit holds is cut as well: set a stored value before the
// limit to show it whole.
void apply(QLineEdit *edit, int characters);
// The same for a multi-line edit; returns whether its text had to be cut.
bool enforce(QPlainTextEdit *edit, int characters);

} // namespace TextLimit
