/*
 * Checks that registering the program for autostart leaves exactly one entry, pointing at the
 * running executable, in the autostart folder under XDG_CONFIG_HOME. Registering twice must
 * rewrite that entry rather than add a second one. The variable is pointed at a temporary folder,
 * so the user's real configuration is never touched, and it is unset at the end.
 */
#include "autostart.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void writesOneEntryForTheProgram()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The path is read only after the variable is set, because it must fall inside the
        // temporary folder.
        const QString path = Autostart::entryPath();
        QVERIFY(path.startsWith(config.path() + u"/autostart/VORSK "_s));
        QVERIFY(!QFile::exists(path));
        QVERIFY(Autostart::registerProgram());
        QVERIFY(Autostart::registerProgram()); // once per start: rewritten, not added
        QFile entry(path);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains(u"Exec=\""_s + QCoreApplication::applicationFilePath() + u"\""_s));
        // Two registrations still leave a single file in the folder.
        QCOMPARE(QDir(config.path() + u"/autostart"_s).entryList(QDir::Files).size(), 1);
        qunsetenv("XDG_CONFIG_HOME");
    }
};

ZAVORA_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
