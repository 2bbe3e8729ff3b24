#include "book/guid.h"

#include <array>
#include <type_traits>


const Guid NewRecordGuid(QUuid(QStringLiteral("{78687E36-0BCD-4DEB-B1DC-6EFE65E3B1CD}")));

Guid Guid::create()
{
    return Guid(QUuid::createUuid());
}

namespace {

// Hex digit value of a character, -1 for anything else.
constexpr auto hexDigits = [] {
    std::array<qint8, 256> table{};
    table.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        table[c] = qint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = qint8(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = qint8(c - 'a' + 10);
    return table;
}();

template<typename Char>
int hexValue(Char c)
{
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    if constexpr (sizeof(Char) == 1)
        return hexDigits[code];
    else
        return code < 256 ? hexDigits[code] : -1;
}

// The 36 characters of the bare form at `text`; read by hand, as a book holds
// a GUID in most cells and this runs for each one.
template<typename Char>
std::optional<Guid> parseBare(const Char *text)
{
    static constexpr int digitAt[32] = {0,  2,  4,  6,  9,  11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34,
                                        1,  3,  5,  7,  10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    quint8 bytes[16];
    int bad = 0;
    for (int i = 0; i < 16; ++i) {
        const int h = hexValue(text[digitAt[i]]);
        const int l = hexValue(text[digitAt[i + 16]]);
        bad |= h | l; // negative when either is no digit
        bytes[i] = quint8(h << 4 | l);
    }
    if (bad < 0)
        return std::nullopt;
    return Guid(QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(bytes), 16)));
}

// The braced or bare form, already trimmed.
template<typename Char>
std::optional<Guid> parseTrimmed(const Char *text, qsizetype size)
{
    if (size == 38) {
        if (text[0] != '{' || text[37] != '}')
            return std::nullopt;
        return parseBare(text + 1);
    }
    if (size == 36)
        return parseBare(text);
    return std::nullopt;
}

} // namespace

std::optional<Guid> Guid::fromString(QStringView text)
{
    text = text.trimmed();
    return parseTrimmed(text.utf16(), text.size());
}

std::optional<Guid> Guid::fromUtf8(QByteArrayView text)
{
    // The two forms are ASCII; only text with blanks around it needs the full reading.
    if (text.size() == 36 || text.size() == 38) {
        if (const auto guid = parseTrimmed(text.data(), text.size()))
            return guid;
        if (text.front() > ' ' && text.back() > ' ')
            return std::nullopt;
    }
    return fromString(QString::fromUtf8(text));
}

QString Guid::toString() const
{
    return m_uuid.toString(QUuid::WithBraces).toUpper();
}
