#pragma once

#include "reportdefinition.h"
#include "reportdocument.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

// Measures text on the one reference device every report is laid out on: an
// image whose pixel is one unit (a hundredth of a millimetre, 2540 dpi). Lines
// are broken here once; renderers only place them, so the preview, the PDF and
// the printer show the same lines.
class TextMeasurer
{
public:
    TextMeasurer();

    // The font on the reference device (point sizes resolve to units).
    QFont font(const ReportFont &font) const;
    // The text broken to fit `width`, at explicit line breaks and where it
    // overflows (between words, or between any two characters of Chinese).
    // Results are kept: reports print the same names on many rows.
    QStringList breakLines(const QString &text, const ReportFont &font, int width) const;
    // The distance from one line to the next.
    int lineHeight(const ReportFont &font) const;
    double textWidth(const QString &text, const ReportFont &font) const;

    // The font to paint with on a device of `dpi` under a painter scaled so
    // that one unit is dpi / 2540 device pixels.
    static QFont fontForDevice(const ReportFont &font, double dpi);

private:
    struct Measured
    {
        QFont font;
        int lineHeight = 0;
    };
    const Measured &measured(const ReportFont &font) const;

    QStringList measureLines(const QString &text, const QFont &font, int width) const;

    QImage m_device;
    mutable QHash<QString, Measured> m_fonts;
    // Broken texts by font, width and text.
    mutable QHash<QString, QStringList> m_broken;
    struct Prefix
    {
        ReportFont font;
        int width = 0;
        QString text;
    };
    mutable QList<Prefix> m_prefixes;
};

// The layout pass, a piece at a time, so that the first pages can be shown
// while the rest is still laid out. It reads the definition's sources as it
// goes: the definition and its sources must outlive it. Pages laid out are
// final, except the page count in "{PAGES}" (the pages so far until done).
class ReportLayoutJob
{
public:
    explicit ReportLayoutJob(ReportDefinition &definition,
                             const QDate &printDate = QDate::currentDate());
    ~ReportLayoutJob();
    ReportLayoutJob(const ReportLayoutJob &) = delete;
    ReportLayoutJob &operator=(const ReportLayoutJob &) = delete;

    // Runs once, when the layout is done or the job is destroyed (e.g. to close
    // the sources the report opened).
    void setWhenDone(std::function<void()> whenDone);

    // Lays out until `pages` pages are complete or the report is done.
    void layOutPages(int pages);
    // Lays out for about `msecs` milliseconds (at least one band).
    void layOutFor(int msecs);
    void finish();

    bool isFinished() const;
    // Whether a page laid out so far prints the page count (final only when done).
    bool countsPages() const;
    // The pages no band will be added to: all but the last until done.
    int completePages() const;
    // The logical rows are kept for the exports (the default); output that
    // only prints pages leaves them out. Set before laying out.
    void setKeepRows(bool keep);
    // For output that goes page by page: moves the complete pages out (page
    // numbers go on after them; a page count in "{PAGES}" is final only for
    // pages taken once the layout is done), and the logical rows so far.
    QList<DisplayPage> takeCompletePages();
    QList<LogicalRow> takeRows();
    // The pages taken out: document() holds the pages after them.
    int pagesTaken() const;
    // The pages so far not taken out (the last may still be filling).
    const ReportDocument &document() const;
    // The whole report, laid out to the end.
    ReportDocument takeDocument();

private:
    void done();

    struct State;
    std::unique_ptr<State> m_state;
};

// The layout pass: walks the definition's sections and their sources once and
// places every band on pages (new column or page when a band does not fit,
// headers repeated, group sums restarted), then fills in page numbers.
// Sources are read here and nowhere else; renderers work from the document.
namespace ReportLayout {

// `printDate` replaces "{DATE}" (in the system's short date format).
ReportDocument run(ReportDefinition &definition, const QDate &printDate = QDate::currentDate());

} // namespace ReportLayout
