#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// A record key: 128 bits, written as the 38-character braced upper-case text
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Text read from outside is
// normalised to that form on the way in.
class Guid
{
public:
    Guid() = default;
    explicit Guid(const QUuid &uuid)
        : m_uuid(uuid)
    {
    }

    // A fresh random key.
    static Guid create();
    // Accepts the braced or bare form in any letter case; anything else gives nothing.
    static std::optional<Guid> fromString(QStringView text);
    // The same from UTF-8 text, as the book's engine hands it over.
    static std::optional<Guid> fromUtf8(QByteArrayView text);

    QString toString() const;
    const QUuid &toUuid() const { return m_uuid; }

    bool operator==(const Guid &) const = default;
    bool operator<(const Guid &other) const { return m_uuid < other.m_uuid; }

private:
    QUuid m_uuid;
};

inline size_t qHash(const Guid &guid, size_t seed = 0)
{
    return qHash(guid.toUuid(), seed);
}

// The fixed key passed to an open operation to ask for a new record; never a record's key.
extern const Guid NewRecordGuid;

Q_DECLARE_METATYPE(Guid)
