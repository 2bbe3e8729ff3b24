#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Settings kept inside a book, read and written like an ini file: named files,
// sections and keys with text values, in the tables IniFiles, IniSections and
// IniKeys. File, section and key names are matched without regard to letter
// case. Lists come in table order.
class TDBIniFile
{
public:
    TDBIniFile(const QSqlDatabase &db, const QString &fileName);
    virtual ~TDBIniFile() = default;

    const QString &fileName() const { return m_fileName; }

    // The value, or `defaultValue` when the file, section or key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Creates the file, section and key rows as needed.
    void WriteString(const QString &section, const QString &key, const QString &value);

    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &key, int value);
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &key, bool value);
    QDate ReadDate(const QString &section, const QString &key, const QDate &defaultValue) const;
    void WriteDate(const QString &section, const QString &key, const QDate &value);

    QStringList ReadSections() const;
    // The key names of a section.
    QStringList ReadSection(const QString &section) const;
    // One "key=value" line per key of a section.
    QStringList ReadSectionValues(const QString &section) const;
    // Deletes the section and its keys.
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    // Nothing is buffered: every write is in the book when it returns.
    void UpdateFile() {}

protected:
    const QSqlDatabase &database() const { return m_db; }
    // Drops this object's handle on the connection, so that it can be removed.
    void releaseDatabase() { m_db = QSqlDatabase(); }

private:
    struct Row
    {
        QString id;
        QString name;
        QString value;
    };
    // The rows of a table under one parent, in table order.
    QList<Row> children(const QString &table, const QString &parentColumn, const QString &parent) const;
    QString findId(const QString &table, const QString &parentColumn, const QString &parent,
                   const QString &name) const;
    QString fileId() const;
    // The key rows of a section, in table order; none when the file or section is missing.
    QList<Row> keysOf(const QString &section) const;
    QString sectionId(const QString &section) const;
    QString appendRow(const QString &table, const QString &parentColumn, const QString &parent,
                      const QString &name);

    QSqlDatabase m_db;
    QString m_fileName;
};

// The settings of the open book. Creating one makes sure the book's own
// department is set: file "System", section "Common", key "DepartmentID"
// gets the head office when it is empty or missing.
class TZavoraIniFile : public TDBIniFile
{
public:
    TZavoraIniFile(const QSqlDatabase &book, const QString &fileName);
};

// The settings of another book file, through a connection of its own that
// lives as long as this object.
class TZavoraDBIniFile : public TDBIniFile
{
public:
    TZavoraDBIniFile(const QString &bookPath, const QString &fileName);
    ~TZavoraDBIniFile() override;

private:
    QString m_connectionName;
};
