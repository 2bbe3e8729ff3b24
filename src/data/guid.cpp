/*
 * Creates, parses and prints the GUIDs the data layer uses, each wrapping a QUuid. Parsing accepts
 * the 36-character dashed form with or without braces and builds the 16 bytes directly; printing
 * always gives the braced upper-case form.
 */
#include "guid.h"


const Guid NewRecordGuid(QUuid(QStringLiteral("{78687E36-0BCD-4DEB-B1DC-6EFE65E3B1CD}")));

Guid Guid::create()
{
    return Guid(QUuid::createUuid());
}

std::optional<Guid> Guid::fromString(QStringView text)
{
    // Read by hand: a book holds a GUID in most cells, and this runs for each one.
    text = text.trimmed();
    // The braced form is 38 characters, so dropping the braces leaves the 36-character form that
    // the loop below expects.
    if (text.size() == 38) {
        if (text.front() != u'{' || text.back() != u'}')
            return std::nullopt;
        text = text.mid(1, 36);
    }
    if (text.size() != 36)
        return std::nullopt;
    quint8 bytes[16];
    int count = 0;
    int high = -1;
    // Dashes must sit at 8, 13, 18 and 23, and the remaining 32 hex digits pair into 16 bytes with
    // the high nibble first. For example, "7" then "8" gives 0x78.
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes[count++] = quint8(high << 4 | digit);
            high = -1;
        }
    }
    // The bytes are in text order, which is the big-endian RFC 4122 layout.
    return Guid(QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(bytes), 16)));
}

QString Guid::toString() const
{
    // QUuid prints lower-case hex, so toUpper gives the form that is written out.
    return m_uuid.toString(QUuid::WithBraces).toUpper();
}
