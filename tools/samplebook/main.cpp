// zavora-samplebook: makes an account book full of realistic sample data.
//
//   zavora-samplebook OUTPUT.zvr [--scale N | --visits N] [--seed S] [--years A-B] ...
//
// The book is a copy of the model book (by default model.zvr beside this
// program), filled and renamed into place only when complete.

#include "book/bookfile.h"
#include "book/errors.h"
#include "samplebookgenerator.h"
#include "samplebookoptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void print(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

void make(const SampleBookOptions &options)
{
    const QString model = options.modelBook.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(u"model.zvr"_s)
        : options.modelBook;
    if (!QFileInfo::exists(model))
        throw ZavoraError(u"The model book %1 does not exist."_s.arg(model));
    const QFileInfo output(options.output);
    if (output.exists() && !options.force)
        throw ZavoraError(u"%1 exists already; give --force to replace it."_s.arg(options.output));
    QDir().mkpath(output.absolutePath());

    // Filled under a temporary name and moved into place with the -wal, -shm
    // and -journal of the output name removed, so that nothing left by an
    // earlier book of that name is replayed onto the new one.
    const BookFile::Temporary partial(options.output);
    if (!QFile::copy(model, partial.path()))
        throw ZavoraError(u"Cannot copy the model book to %1."_s.arg(partial.path()));
    QFile(partial.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                         | QFile::ReadOther);
    {
        SampleBookGenerator generator(options, [](const QString &line) { print(stdout, line); });
        generator.fill(partial.path());
    }
    BookFile::moveIntoPlace(partial.path(), options.output, true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const SampleBookOptions options = SampleBookOptions::parse(app.arguments().mid(1));
        if (options.ifMissing && QFileInfo::exists(options.output)) {
            print(stdout, u"%1 exists; left as it is."_s.arg(options.output));
            return 0;
        }
        QElapsedTimer clock;
        clock.start();
        make(options);
        print(stdout,
              u"%1: %2 visits, %3 MB in %4 s"_s.arg(options.output)
                  .arg(options.visits)
                  .arg(double(QFileInfo(options.output).size()) / 1e6, 0, 'f', 1)
                  .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
        return 0;
    } catch (const std::exception &error) {
        print(stderr, u"zavora-samplebook: "_s + errorMessage(error));
        return 1;
    }
}
