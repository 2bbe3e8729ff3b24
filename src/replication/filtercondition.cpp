/*
 * Checks a stored replica filter and rebuilds it as SQLite SQL text. tokenize splits the text into
 * typed tokens that always end in an End sentinel. Parser then walks those tokens by recursive
 * descent: each method consumes tokens by advancing m_at and returns the SQL it rebuilt, with
 * columns and tables resolved against the Catalogue and re-quoted. Any error throws
 * ReplicationError naming the filter's table, so a filter yields either complete SQL or nothing.
 * filterSql checks the table and the filter type before parsing.
 */
#include "filtercondition.h"

#include "catalogue.h"
#include "sqliteconnection.h"

#include <QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace Replication {

namespace {

// Word is a bare identifier or keyword, Name a bracketed or double-quoted identifier, Text a
// single-quoted string, Marker the departments placeholder, and End the sentinel that closes every
// token list.
enum class TokenKind { Word, Name, Text, Number, Guid, Marker, Symbol, End };

struct Token
{
    // A default-constructed Token is the End sentinel, which tokenize appends last.
    TokenKind kind = TokenKind::End;
    QString text;
};

// Scans left to right and picks each token by its first character; fail is expected to throw, so
// one bad character stops the whole parse. For example, Qty >= 10 AND Name = 'O''Neil' gives Word
// Qty, Symbol >=, Number 10, Word AND, Word Name, Symbol =, Text O'Neil, End.
QList<Token> tokenize(const QString &source, const std::function<void(const QString &)> &fail)
{
    // Matches {guid {8-4-4-4-12 hex digits}} with optional spaces; only the inner braced GUID is
    // kept, through capture 1.
    static const QRegularExpression guid(
        uR"(\{\s*guid\s*(\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\})\s*\})"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QString marker = u"<CurrentDepartments>"_s;
    QList<Token> tokens;
    int i = 0;
    const int n = int(source.size());
    while (i < n) {
        const QChar c = source.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            QString text;
            ++i;
            // A doubled quote inside the text is one literal quote; a single quote ends the text.
            for (;;) {
                if (i >= n)
                    fail(u"文字没有结束的引号。"_s);
                if (source.at(i) == u'\'') {
                    if (i + 1 < n && source.at(i + 1) == u'\'') {
                        text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += source.at(i++);
            }
            tokens << Token{ TokenKind::Text, text };
        } else if (c == u'"' || c == u'[') {
            // Names have no escape: the text runs to the first closing quote or bracket, so a name
            // cannot contain its own closing character.
            const QChar close = c == u'"' ? u'"' : u']';
            const int end = int(source.indexOf(close, i + 1));
            if (end < 0)
                fail(u"名称没有结束的引号。"_s);
            tokens << Token{ TokenKind::Name, source.mid(i + 1, end - i - 1) };
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && source.at(i + 1).isDigit())) {
            const int start = i;
            // Digits and dots are taken together, so 1.2.3 becomes one token; number() refuses it
            // later.
            while (i < n && (source.at(i).isDigit() || source.at(i) == u'.'))
                ++i;
            tokens << Token{ TokenKind::Number, source.mid(start, i - start) };
        } else if (c.isLetter() || c == u'_') {
            const int start = i;
            while (i < n && (source.at(i).isLetterOrNumber() || source.at(i) == u'_'))
                ++i;
            tokens << Token{ TokenKind::Word, source.mid(start, i - start) };
        } else if (source.mid(i, marker.size()).compare(marker, Qt::CaseInsensitive) == 0) {
            tokens << Token{ TokenKind::Marker, marker };
            i += int(marker.size());
        } else if (c == u'{') {
            const QRegularExpressionMatch match
                = guid.match(source, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                fail(u"“{”后应是 {guid {…}} 形式的编号。"_s);
            // Uppercased so the same GUID written in either case gives the same literal.
            tokens << Token{ TokenKind::Guid, match.captured(1).toUpper() };
            i += int(match.capturedLength());
        } else {
            // Two-character symbols come before their one-character prefixes, so <= is never split
            // into < and =.
            static const QStringList symbols = { u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"=="_s, u"="_s, u"<"_s,
                                                 u">"_s,  u"("_s,  u")"_s,  u","_s,  u"-"_s,  u"+"_s };
            bool found = false;
            for (const QString &symbol : symbols) {
                if (QStringView(source).mid(i, symbol.size()) == symbol) {
                    tokens << Token{ TokenKind::Symbol, symbol };
                    i += int(symbol.size());
                    found = true;
                    break;
                }
            }
            if (!found)
                fail(u"不能理解“%1”。"_s.arg(c));
        }
    }
    // The End sentinel: peek and next clamp to it, so reading past the end keeps returning End.
    tokens << Token{};
    return tokens;
}

// Rebuilds a string literal with every quote doubled; for example, O'Neil becomes 'O''Neil'.
QString literal(const QString &text)
{
    QString copy = text;
    return u'\'' + copy.replace(u'\'', u"''"_s) + u'\'';
}

// Recursive descent over the tokens; every method returns the SQL it rebuilt.
class Parser
{
public:
    // Tokenizes at once, so a lexical error throws from the constructor; the lambda routes it
    // through fail so the message carries the table name.
    Parser(const Catalogue &catalogue, const TableDef &table, const QString &source)
        : m_catalogue(catalogue)
        , m_table(table)
    {
        m_tokens = tokenize(source, [this](const QString &why) { fail(why); });
    }

    // Accepts the filter only when condition consumed every token; a leftover, such as the ) in a
    // = 1), fails.
    QString parse()
    {
        const QString sql = condition();
        if (peek().kind != TokenKind::End)
            fail(u"条件在“%1”之前已经结束。"_s.arg(peek().text));
        return sql;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        throw ReplicationError(u"表 %1 的复制筛选条件无效：%2"_s.arg(m_table.name, why));
    }
    // Clamped to the last index, which holds End, so lookahead beyond the list yields End.
    const Token &peek(int ahead = 0) const { return m_tokens.at(std::min<qsizetype>(m_at + ahead, m_tokens.size() - 1)); }
    // Advances even at the end, but the clamp keeps returning End.
    Token next() { return m_tokens.at(std::min<qsizetype>(m_at++, m_tokens.size() - 1)); }
    // Keywords match case-insensitively and only as Word tokens, so a bracketed [AND] is a name.
    bool isWord(const Token &token, const char *word) const
    {
        return token.kind == TokenKind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char *word)
    {
        if (!isWord(peek(), word))
            return false;
        ++m_at;
        return true;
    }
    bool acceptSymbol(const QString &symbol)
    {
        if (peek().kind != TokenKind::Symbol || peek().text != symbol)
            return false;
        ++m_at;
        return true;
    }
    void expectSymbol(const QString &symbol)
    {
        if (!acceptSymbol(symbol))
            fail(u"这里应是“%1”。"_s.arg(symbol));
    }
    // Counts nesting for condition, NOT, parenthesised operands and function calls; each caller
    // decrements after its inner parse, and more than 64 levels fails.
    void enter()
    {
        if (++m_depth > 64)
            fail(u"条件嵌套太深。"_s);
    }

    // OR binds loosest; several terms are joined and wrapped in parentheses, while a single term
    // is returned as it is.
    QString condition()
    {
        enter();
        QStringList terms{ term() };
        while (acceptWord("OR"))
            terms << term();
        --m_depth;
        return terms.size() == 1 ? terms.first() : u"(%1)"_s.arg(terms.join(u" OR "_s));
    }
    // AND binds tighter than OR because each OR term is a run of AND factors; A OR B AND C comes
    // out shaped as (A OR (B AND C)).
    QString term()
    {
        QStringList factors{ factor() };
        while (acceptWord("AND"))
            factors << factor();
        return factors.size() == 1 ? factors.first() : u"(%1)"_s.arg(factors.join(u" AND "_s));
    }
    QString factor()
    {
        if (acceptWord("NOT")) {
            enter();
            const QString inner = factor();
            --m_depth;
            return u"(NOT %1)"_s.arg(inner);
        }
        // A parenthesis opens a condition unless it holds an operand compared after it.
        if (peek().kind == TokenKind::Symbol && peek().text == u"(") {
            // mark and depth allow a full rewind if the parenthesis turns out to hold an operand.
            const int mark = m_at;
            const int depth = m_depth;
            ++m_at;
            // For (Qty) > 5, condition parses Qty as a predicate, finds ) where a comparison
            // belongs and throws; the catch rewinds and predicate reads (Qty) as an operand. For
            // (a = 1) AND b = 2 this path succeeds, because AND does not start a comparison.
            try {
                const QString inner = condition();
                expectSymbol(u")"_s);
                if (!startsComparison())
                    return u"(%1)"_s.arg(inner);
            } catch (const ReplicationError &) {
            }
            // m_depth is restored because a throw inside skips the inner decrements.
            m_at = mark;
            m_depth = depth;
        }
        return predicate();
    }
    // True when the token after a closing parenthesis continues a predicate: any symbol except )
    // or , or the words IS, IN, LIKE, BETWEEN, or NOT followed by IN, LIKE or BETWEEN.
    bool startsComparison() const
    {
        const Token &token = peek();
        if (token.kind == TokenKind::Symbol)
            return token.text != u")" && token.text != u",";
        return isWord(token, "IS") || isWord(token, "IN") || isWord(token, "LIKE") || isWord(token, "BETWEEN")
            || (isWord(token, "NOT") && (isWord(peek(1), "IN") || isWord(peek(1), "LIKE") || isWord(peek(1), "BETWEEN")));
    }
    // Reads the left operand, then picks the predicate form from the next word or symbol; a NOT
    // here can only precede IN, LIKE or BETWEEN.
    QString predicate()
    {
        const QString left = operand();
        if (acceptWord("IS")) {
            const bool negated = acceptWord("NOT");
            if (!acceptWord("NULL"))
                fail(u"IS 后只能是 NULL 或 NOT NULL。"_s);
            return u"%1 IS %2NULL"_s.arg(left, negated ? u"NOT "_s : QString());
        }
        const bool negated = acceptWord("NOT");
        const QString no = negated ? u"NOT "_s : QString();
        if (acceptWord("IN"))
            return u"%1 %2IN %3"_s.arg(left, no, list());
        if (acceptWord("LIKE"))
            return u"%1 %2LIKE %3"_s.arg(left, no, operand());
        if (acceptWord("BETWEEN")) {
            const QString low = operand();
            // The AND inside BETWEEN is consumed here, so the loop in term never sees it as a
            // conjunction.
            if (!acceptWord("AND"))
                fail(u"BETWEEN 后应是“… AND …”。"_s);
            return u"%1 %2BETWEEN %3 AND %4"_s.arg(left, no, low, operand());
        }
        if (negated)
            fail(u"NOT 后应是 IN、LIKE 或 BETWEEN。"_s);
        static const QStringList comparisons = { u"="_s, u"=="_s, u"<>"_s, u"!="_s, u"<"_s, u"<="_s, u">"_s, u">="_s };
        // The operator is written back exactly as given, so == and != reach SQLite unchanged.
        const Token op = peek();
        if (op.kind != TokenKind::Symbol || !comparisons.contains(op.text))
            fail(u"这里应是比较（=、<>、<、>、IS、IN、LIKE、BETWEEN）。"_s);
        ++m_at;
        return u"%1 %2 %3"_s.arg(left, op.text, operand());
    }
    // Three forms: the marker becomes a subquery over the :departments parameter, which json_each
    // reads as a JSON array; ( SELECT column FROM table ) is rebuilt against the catalogue;
    // anything else is a list of plain values.
    QString list()
    {
        if (peek().kind == TokenKind::Marker) {
            ++m_at;
            return u"(SELECT value FROM json_each(:departments))"_s;
        }
        expectSymbol(u"("_s);
        if (acceptWord("SELECT")) {
            const QString column = name();
            if (!acceptWord("FROM"))
                fail(u"SELECT 后应是“列 FROM 表”。"_s);
            const QString tableName = name();
            // Tries an exact lookup first, then a case-insensitive scan of the catalogue; if
            // several tables differ only by case, the last one found is used.
            const TableDef *master = m_catalogue.find(tableName);
            if (!master) {
                for (const TableDef &candidate : m_catalogue.tables())
                    if (candidate.name.compare(tableName, Qt::CaseInsensitive) == 0)
                        master = &candidate;
            }
            if (!master)
                fail(u"表 %1 不存在或不参与复制。"_s.arg(tableName));
            const QString masterColumn = columnOf(*master, column);
            expectSymbol(u")"_s);
            // Both names are written in the catalogue's own spelling, so no identifier text from
            // the filter reaches the output.
            return u"(SELECT %1 FROM %2)"_s.arg(quoted(masterColumn), quoted(master->name));
        }
        QStringList values{ value() };
        while (acceptSymbol(u","_s))
            values << value();
        expectSymbol(u")"_s);
        return u"(%1)"_s.arg(values.join(u", "_s));
    }
    // Consumes the token whatever it is, then fails unless it is a literal; columns and functions
    // are not values here.
    QString value()
    {
        const Token token = next();
        switch (token.kind) {
        case TokenKind::Text:
        case TokenKind::Guid:
            return literal(token.text);
        case TokenKind::Number:
            return number(token.text);
        case TokenKind::Symbol:
            // A sign must be followed directly by a number token; - 5 gives -5 and + 5 gives 5.
            if (token.text == u"-" || token.text == u"+") {
                const Token digits = next();
                if (digits.kind != TokenKind::Number)
                    fail(u"“%1”后应是数字。"_s.arg(token.text));
                return (token.text == u"-" ? u"-"_s : QString()) + number(digits.text);
            }
            break;
        case TokenKind::Word:
            if (isWord(token, "NULL"))
                return u"NULL"_s;
            // TRUE becomes 1 and FALSE becomes 0.
            if (isWord(token, "TRUE") || isWord(token, "FALSE"))
                return isWord(token, "TRUE") ? u"1"_s : u"0"_s;
            break;
        default:
            break;
        }
        fail(u"这里应是一个值（文字、数字或 NULL），而不是“%1”。"_s.arg(token.text));
    }
    // Returns the token's own text once it parses as a double and has at most one dot; 12, 0.5 and
    // .5 pass, and 1.2.3 fails.
    QString number(const QString &text) const
    {
        bool ok = false;
        static_cast<void>(text.toDouble(&ok));
        if (!ok || text.count(u'.') > 1)
            fail(u"“%1”不是数字。"_s.arg(text));
        return text;
    }
    // Checks in order: a parenthesised operand, a function call (a word followed by an opening
    // parenthesis), a column, and then a value; NULL, TRUE and FALSE fall through to value.
    QString operand()
    {
        const Token &token = peek();
        if (token.kind == TokenKind::Symbol && token.text == u"(") {
            ++m_at;
            enter();
            const QString inner = operand();
            --m_depth;
            expectSymbol(u")"_s);
            return u"(%1)"_s.arg(inner);
        }
        if (token.kind == TokenKind::Word && !isWord(token, "NULL") && peek(1).kind == TokenKind::Symbol
            && peek(1).text == u"(") {
            static const QStringList functions = { u"lower"_s, u"upper"_s, u"length"_s, u"trim"_s,
                                                   u"substr"_s, u"abs"_s,   u"ifnull"_s, u"coalesce"_s };
            // Allowed names match in any case and are written back in lowercase; at least one
            // argument is always read, so an empty call fails.
            const QString function = token.text.toLower();
            if (!functions.contains(function))
                fail(u"不能使用函数 %1（只能用 %2）。"_s.arg(token.text, functions.join(u"、"_s)));
            // Skips the function name and its opening parenthesis.
            m_at += 2;
            enter();
            QStringList arguments{ operand() };
            while (acceptSymbol(u","_s))
                arguments << operand();
            --m_depth;
            expectSymbol(u")"_s);
            return u"%1(%2)"_s.arg(function, arguments.join(u", "_s));
        }
        if (token.kind == TokenKind::Word && !isWord(token, "NULL") && !isWord(token, "TRUE") && !isWord(token, "FALSE")) {
            // Keywords are refused as columns, so a filter such as a = AND fails here instead of
            // reaching the catalogue.
            if (isKeyword(token))
                fail(u"这里应是列名或值，而不是“%1”。"_s.arg(token.text));
            return quoted(columnOf(m_table, next().text));
        }
        if (token.kind == TokenKind::Name)
            return quoted(columnOf(m_table, next().text));
        return value();
    }
    bool isKeyword(const Token &token) const
    {
        for (const char *word : { "AND", "OR", "NOT", "IN", "IS", "LIKE", "BETWEEN", "SELECT", "FROM", "WHERE", "WITH",
                                  "CASE", "EXISTS", "UNION" })
            if (isWord(token, word))
                return true;
        return false;
    }
    QString name()
    {
        const Token token = next();
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Name)
            fail(u"这里应是名称。"_s);
        return token.text;
    }
    // Returns the table's own spelling of the column, matched case-insensitively against
    // allColumns; no match fails.
    QString columnOf(const TableDef &table, const QString &column) const
    {
        for (const QString &candidate : table.allColumns())
            if (candidate.compare(column, Qt::CaseInsensitive) == 0)
                return candidate;
        fail(u"表 %1 没有列 %2。"_s.arg(table.name, column));
    }

    const Catalogue &m_catalogue;
    const TableDef &m_table;
    QList<Token> m_tokens;
    int m_at = 0;
    int m_depth = 0;
};

} // namespace

// Refuses a table that is missing from the catalogue, and any type other than 1 or 2, before
// parsing; the returned SQL may contain the :departments parameter for the caller to bind.
QString filterSql(const Catalogue &catalogue, const Filter &filter)
{
    const TableDef *table = catalogue.find(filter.table);
    if (!table)
        throw ReplicationError(u"复制筛选条件中的表 %1 不存在或不参与复制。"_s.arg(filter.table));
    if (filter.type != 1 && filter.type != 2)
        throw ReplicationError(u"表 %1 的复制筛选条件无效：类型只能是 1 或 2。"_s.arg(filter.table));
    return Parser(catalogue, *table, filter.text).parse();
}

} // namespace Replication
