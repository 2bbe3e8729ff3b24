#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder of its own for one test: a temporary folder with Data/ and
// a copy of the model book (when the build has made one). The program's paths
// point at it while it lives.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();

    QString path() const { return m_dir.path(); }
    // The path of the book called `name` in Data/.
    QString bookPath(const QString &name) const;
    // Copies the model book to Data/<name>.zvr and returns its path.
    QString makeBook(const QString &name) const;

private:
    QTemporaryDir m_dir;
};
