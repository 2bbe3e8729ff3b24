#include "guid.h"

#include <QRegularExpression>

const Guid NewRecordGuid(QUuid(QStringLiteral("{78687E36-0BCD-4DEB-B1DC-6EFE65E3B1CD}")));

Guid Guid::create()
{
    return Guid(QUuid::createUuid());
}

std::optional<Guid> Guid::fromString(QStringView text)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    text = text.trimmed();
    if (!form.match(text).hasMatch() || text.startsWith(u'{') != text.endsWith(u'}'))
        return std::nullopt;
    return Guid(QUuid::fromString(text));
}

QString Guid::toString() const
{
    return m_uuid.toString(QUuid::WithBraces).toUpper();
}
