/*
 * Turns the engine's error text into a Chinese sentence for the user, and carries that sentence in
 * the exception types. describeEngineError tries a fixed list of patterns in order; the first
 * match picks the sentence. The pattern's captures fill the sentence's numbered places, with
 * column names passed through an optional caption lookup, and the engine's own text follows on a
 * detail line. DatabaseError::fromEngine calls it without a caption lookup and keeps the raw text
 * beside the sentence. errorMessage gets the text back out of any caught exception.
 */
#include "book/errors.h"

#include <QRegularExpression>
#include <QSqlError>

using namespace Qt::StringLiterals;

// The message is passed to std::runtime_error as UTF-8 for what(), and is also kept as a QString,
// which is what message() returns.
ZavoraError::ZavoraError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

DatabaseError::DatabaseError(const QString &message, const QString &engineText)
    : ZavoraError(message)
    , m_engineText(engineText)
{
}

DatabaseError DatabaseError::fromEngine(const QString &engineText)
{
    return DatabaseError(describeEngineError(engineText), engineText);
}

DatabaseError DatabaseError::fromEngine(const QSqlError &error)
{
    // databaseText is the driver's own report; text() is used only when databaseText is empty.
    return fromEngine(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

namespace {

// Only the first matching entry counts, so a specific pattern must come before a broader one, as
// the length CHECK entry comes before the bare CHECK entry.
struct EngineMessage
{
    const char *pattern; // matched against the engine's text, without regard to case
    // %1, %2: the pattern's captures; a capture naming a column ("Table.Column"
    // or "Column") is given as the column's caption.
    const char16_t *sentence;
};

// The engine's messages a user can meet, most specific first.
const EngineMessage engineMessages[] = {
    { "database (?:table |schema )?is locked|database is busy",
      u"账簿正被其他程序占用（另一用户正在保存数据），等待超时。请稍候再试。" },
    { "attempt to write a readonly database|readonly database",
      u"账簿是只读的（账簿文件或所在文件夹不可写），不能保存修改。请把账簿复制到可写的文件夹，"
      u"或请管理员开放写权限后重新打开。" },
    { "database disk image is malformed",
      u"账簿文件已损坏，无法读取。请从备份恢复账簿（账套选项 › 数据备份），"
      u"或用 zavora-admin check 查看损坏情况。" },
    { "file is not a database|file is encrypted",
      u"文件不是账簿或已严重损坏，无法打开。请检查所选的文件，或从备份恢复账簿。" },
    { "unable to open database file|cannot open",
      u"无法打开账簿文件：文件不存在、已被移走，或所在文件夹不可访问。请检查账簿的位置和访问权限。" },
    { "disk I/O error",
      u"读写账簿文件时出错（磁盘或网络故障）。请检查磁盘和网络连接后重试。" },
    { "database or disk is full",
      u"磁盘已满，无法保存。请腾出磁盘空间后重试。" },
    { "no such (?:table|view): *([^ ]+)",
      u"账簿中缺少表“%1”：账簿不完整，或由不兼容的程序修改过。请从备份恢复账簿，或联系管理员。" },
    { "no such column: *([^ ]+)",
      u"账簿中缺少字段“%1”：账簿不完整，或由不兼容的程序修改过。请从备份恢复账簿，或联系管理员。" },
    { "UNIQUE constraint failed: *([^ ,]+)",
      u"已有“%1”相同的记录，“%1”不能重复。请修改后再保存。" },
    { "NOT NULL constraint failed: *([^ ,]+)",
      u"“%1”必须填写，不能为空。请填写后再保存。" },
    { "CHECK constraint failed: *length\\( *\"?([A-Za-z_][A-Za-z0-9_]*)\"? *\\) *<= *([0-9]+)",
      u"“%1”最多只能有 %2 个字，输入的内容太长。请删减后再保存。" },
    { "CHECK constraint failed",
      u"输入的内容超出了允许的长度或范围，不能保存。请修改后再保存。" },
    { "FOREIGN KEY constraint failed",
      u"该记录引用的记录已不存在，或仍有其他记录引用它，不能保存。请刷新后重试。" },
    { "interrupted", u"操作已被中断，未保存任何修改。" },
};

} // namespace

QString describeEngineError(const QString &engineText, const ColumnCaption &caption)
{
    QString sentence = u"账簿操作失败。请重试；问题仍在时，请用 zavora-admin check 检查账簿，或联系管理员。"_s;
    for (const EngineMessage &entry : engineMessages) {
        const QRegularExpression pattern(QString::fromUtf8(entry.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(engineText);
        if (!match.hasMatch())
            continue;
        sentence = QString::fromUtf16(entry.sentence);
        for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
            QString captured = match.captured(i);
            // A capture that starts with a digit, such as the 50 of "length(Name) <= 50", goes in
            // as it stands; any other capture is taken as a column. For "NOT NULL constraint
            // failed: Goods.Name" the capture is "Goods.Name", the part after the last dot is
            // "Name", and the caption for Name replaces %1, or "Name" itself when there is no
            // lookup or it returns empty.
            const bool isColumn = !captured.isEmpty() && !captured.front().isDigit();
            if (isColumn) {
                const QString column = captured.mid(captured.lastIndexOf(u'.') + 1);
                const QString shown = caption ? caption(column) : QString();
                captured = shown.isEmpty() ? column : shown;
            }
            sentence.replace(u'%' + QString::number(i), captured);
        }
        break;
    }
    const QString detail = engineText.trimmed();
    // The detail line is left off when the engine text is blank.
    return detail.isEmpty() ? sentence : sentence + u"\n详细信息："_s + detail;
}

QString errorMessage(const std::exception &error)
{
    if (const auto *zavoraError = dynamic_cast<const ZavoraError *>(&error))
        return zavoraError->message();
    return QString::fromUtf8(error.what());
}
