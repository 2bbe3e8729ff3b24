#pragma once

#include <QString>
#include <QStringList>

// Small readings of SQL text that row sources need. Strings, quoted names and
// comments are skipped, so a colon or a FROM inside them does not count.
namespace SqlText {

// Names of the ":Name" parameters in order of first appearance, without the colon.
QStringList parameterNames(const QString &sql);
// The first table or view after FROM outside parentheses (so not one of a
// subquery), unquoted; empty when there is none.
QString firstTableAfterFrom(const QString &sql);
// A name quoted for SQL text: "name", with inner quotes doubled.
QString quoteIdentifier(const QString &name);

} // namespace SqlText
