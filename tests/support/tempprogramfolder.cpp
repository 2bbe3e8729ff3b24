/*
 * Gives each test its own program folder in a temporary directory. The constructor creates Data,
 * copies the model book when the build defines one, and points ProgramFolder and the per-user
 * settings paths there. The destructor resets the program path.
 */
#include "tempprogramfolder.h"

#include "book/programfolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

TempProgramFolder::TempProgramFolder()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("Data"));
#ifdef ZAVORA_MODEL_BOOK
    QFile::copy(QStringLiteral(ZAVORA_MODEL_BOOK), m_dir.filePath(QStringLiteral("model.zvr")));
#endif
    ProgramFolder::setPath(m_dir.path());
    // Per-user settings go to the temporary folder too, never to the tester's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_dir.filePath(QStringLiteral("settings")));
    // Both formats are redirected, so settings land in the temporary folder whichever one the code
    // opens.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       m_dir.filePath(QStringLiteral("settings")));
}

TempProgramFolder::~TempProgramFolder()
{
    // An empty path stops the program's paths from pointing at a folder that QTemporaryDir is
    // about to delete.
    ProgramFolder::setPath(QString());
}

QString TempProgramFolder::bookPath(const QString &name) const
{
    // For name "a" this gives <bookFolder>/a.zvr.
    return ProgramFolder::bookFolder() + QLatin1Char('/') + name + QStringLiteral(".zvr");
}

QString TempProgramFolder::makeBook(const QString &name) const
{
    const QString target = bookPath(name);
    // QFile::copy does not overwrite, so making the same name twice fails the test.
    if (!QFile::copy(ProgramFolder::modelBookPath(), target))
        QTest::qFail("cannot copy the model book", __FILE__, __LINE__);
    // The copy keeps the model book's modes, so owner read and write are set to let the test
    // change it.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}
