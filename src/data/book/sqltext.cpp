/*
 * Reads SQL text with a single scanner: scan walks the characters, jumps over quoted strings,
 * quoted names and line and block comments, tracks the depth of parentheses, and hands every other
 * position to a callback that may stop the walk. parameterNames and firstTableAfterFrom are two
 * such callbacks with a little work after the walk. quoteIdentifier does not scan.
 */
#include "book/sqltext.h"

namespace SqlText {

namespace {

// Letters, digits and underscore make up a name, so ':Id_2' reads as 'Id_2'.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Calls visit(position, depth) for each character outside strings, quoted names
// and comments; returns early when visit returns false.
template<typename Visit>
void scan(const QString &sql, Visit visit)
{
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // An opening quote jumps to the next matching close. A doubled quote inside a string just
        // opens again on the next pass, and an unclosed one ends the whole scan.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            i = sql.indexOf(close, i + 1);
            if (i < 0)
                return;
            continue;
        }
        // A line comment runs to its newline, which the loop's ++i then steps over without
        // visiting.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            i = sql.indexOf(u'\n', i);
            if (i < 0)
                return;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i = sql.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0)
                return;
            // indexOf points at the '*', one step lands on the '/', and the loop's ++i moves past
            // it.
            ++i;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (!visit(i, depth))
            return;
    }
}

} // namespace

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    scan(sql, [&](qsizetype i, int) {
        if (sql[i] != u':' || i + 1 >= sql.size() || !(sql[i + 1].isLetter() || sql[i + 1] == u'_'))
            return true;
        // A colon after a word character or after another colon starts no parameter, so 'x:y' and
        // 'a::int' give nothing.
        if (i > 0 && (isWordChar(sql[i - 1]) || sql[i - 1] == u':'))
            return true;
        qsizetype end = i + 1;
        while (end < sql.size() && isWordChar(sql[end]))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        // Duplicates are compared without case, so ':Id … :id' gives only 'Id'.
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
        return true;
    });
    return names;
}

QString firstTableAfterFrom(const QString &sql)
{
    qsizetype fromEnd = -1;
    scan(sql, [&](qsizetype i, int depth) {
        // Only a FROM at depth 0 that is a whole word counts. In 'SELECT (SELECT 1 FROM t) FROM u'
        // the inner FROM is at depth 1, so the result is 'u'.
        if (depth != 0 || (i > 0 && isWordChar(sql[i - 1])))
            return true;
        if (sql.mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) != 0)
            return true;
        if (i + 4 < sql.size() && isWordChar(sql[i + 4]))
            return true;
        fromEnd = i + 4;
        // Returning false stops the scan at the first match.
        return false;
    });
    if (fromEnd < 0)
        return {};
    qsizetype i = fromEnd;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    if (i >= sql.size())
        return {};
    const QChar open = sql[i];
    if (open == u'"' || open == u'`' || open == u'[') {
        const QChar close = open == u'[' ? QChar(u']') : open;
        const qsizetype end = sql.indexOf(close, i + 1);
        // A quoted name without its closing quote gives an empty result.
        return end < 0 ? QString() : sql.mid(i + 1, end - i - 1);
    }
    qsizetype end = i;
    while (end < sql.size() && isWordChar(sql[end]))
        ++end;
    // Otherwise the run of word characters is the name. A subquery '(' after FROM gives an empty
    // string.
    return sql.mid(i, end - i);
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Inner quotes are doubled: a"b becomes "a""b".
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace SqlText
