#pragma once

#include "samplebookoptions.h"

#include <QString>

#include <functional>

struct SampleBookContext;

// Fills a copy of the model book with sample data: the organisation, users,
// employees, products, distributors, hospitals with their contacts, and the
// activity of the chosen years (see SampleActivityWriter). Everything is drawn
// from one seeded random source, so the same options make the same rows.
class SampleBookGenerator
{
public:
    // Receives a line of progress after each part.
    using Log = std::function<void(const QString &line)>;

    SampleBookGenerator(const SampleBookOptions &options, Log log = {});

    // Fills the book at `path`, a fresh copy of the model book, and leaves it
    // in WAL mode and analysed. Throws ZavoraError (DatabaseError for the
    // engine's refusals); the file is then unusable and should be deleted.
    void fill(const QString &path);

    // The part of `fill` before the activity: the organisation, users,
    // employees, products, distributors and hospitals with their contacts and
    // each representative's territory, written into `book` (whose connection
    // has a transaction open) and kept in it for the activity to draw from.
    static void writeOrganisation(SampleBookContext &book, const SampleBookOptions &options);

private:
    SampleBookOptions m_options;
    Log m_log;
};
