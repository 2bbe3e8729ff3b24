#pragma once

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>

// A small book for one test: a temporary SQLite file with foreign keys on,
// employees, visits (auto-number key), a visit view that accepts writes
// through INSTEAD OF triggers, and hospitals with their linkmans.
class TestBook
{
public:
    TestBook();
    ~TestBook();

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }
    QString path() const { return m_dir.filePath(QStringLiteral("test.zvr")); }
    // A second connection to the same file, as another program would have.
    QSqlDatabase otherConnection();
    // Runs one statement; throws when it fails.
    void exec(const QString &sql, const QVariantList &values = {}) const;
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;

    // Employees by name: 张三, 李四, 王五, 赵六, 阿明 (read in this order).
    static QString employeeId(const QString &name);
    static QString hospitalId(int n);

private:
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_other;
};
