#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What a sample book is made from: the command line of zavora-samplebook.
struct SampleBookOptions
{
    // Visits per step of --scale.
    static constexpr qint64 VisitsPerScale = 100;
    // The password every sample user but the administrator gets.
    static constexpr const char *DefaultPassword = "zavora";

    QString output;
    QString modelBook; // empty: model.zvr beside the program
    qint64 visits = VisitsPerScale;
    std::uint64_t seed = 1;
    int firstYear = 2022;
    int lastYear = 2026;
    bool force = false; // replace an existing output
    bool ifMissing = false; // leave an existing output alone and succeed
    QString password = QString::fromLatin1(DefaultPassword);

    // Reads the arguments after the program name. Throws ZavoraError with the
    // reason and the usage when they are wrong.
    static SampleBookOptions parse(const QStringList &arguments);
    static QString usage();
};
