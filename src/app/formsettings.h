#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// One value of the per-user settings of the main window, kept with QSettings
// (organisation "Tarsimo", application "Zavora") in the group "Forms".
template <class T>
class Setting
{
public:
    Setting(const char *key, T defaultValue = T())
        : m_key(key)
        , m_default(std::move(defaultValue))
    {
    }

    T value() const
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Forms"));
        return settings.value(QLatin1String(m_key), QVariant::fromValue(m_default)).template value<T>();
    }

    void setValue(const T &value) const
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Forms"));
        settings.setValue(QLatin1String(m_key), QVariant::fromValue(value));
    }

private:
    const char *m_key;
    T m_default;
};

namespace FormSettings {
// The login department of the last login, as a braced GUID text (written, never read back).
inline const Setting<QString> DepartmentID("DepartmentID");
// The last logged-in user, as a braced GUID text; restored at start.
inline const Setting<QString> UserID("UserID");
// The full path of the book most recently opened.
inline const Setting<QString> RecentlyFile("RecentlyFile");
// The recent books, newest first.
inline const Setting<QStringList> RecentFiles("RecentFiles");
// The main window's geometry and state.
inline const Setting<QByteArray> MainGeometry("MainGeometry");
inline const Setting<QByteArray> MainState("MainState");
} // namespace FormSettings
