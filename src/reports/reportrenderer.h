#pragma once

#include "reportdocument.h"

#include <QImage>
#include <QPageLayout>

#include <functional>

class QPainter;
class QPrinter;
class ReportLayoutJob;
class ReportPageStore;

// Paints a laid-out document. The painter's device gives the resolution; the
// painter's origin must be the paper's top left corner (full-page printing, no
// margins of the device's own).
namespace ReportRenderer {

// The paper of the document as a page layout without margins.
QPageLayout pageLayout(const ReportDocument &document);

void paintPage(QPainter &painter, const ReportDocument &document, int page);
void paintPage(QPainter &painter, const DisplayPage &page);
// One page as a white image at `dpi` dots per inch (the paper's size from `document`).
QImage pageImage(const ReportDocument &document, int page, int dpi);
QImage pageImage(const ReportDocument &document, const DisplayPage &page, int dpi);

// The pages of an output one after the other: each call gives the next page,
// false when there are no more. Output goes page by page and holds one page.
using PageFeed = std::function<bool(DisplayPage &page)>;
PageFeed pagesOf(const ReportDocument &document);
PageFeed pagesOf(const ReportPageStore &store);
// Lays the report out as its pages are written, each page dropped once
// written (a report that prints its page count is laid out whole first).
PageFeed pagesOf(ReportLayoutJob &layout);

// Every page into a PDF file with the fonts embedded. The file is written
// under a temporary name and takes `path`'s place only when complete; throws
// ZavoraError with a Chinese message when it cannot be written.
void writePdf(const ReportDocument &document, const QString &path);
// The same from a feed (`document` gives the title and the paper). `progress`
// hears each page before it is written (from 0) and stops the writing by
// returning false: nothing is left at `path` then. Returns false when stopped.
bool writePdf(const ReportDocument &document, const PageFeed &pages, const QString &path,
              const std::function<bool(int page)> &progress = {});
// Gives a printer the document's paper, full-page printing and the title as
// document name; before the print dialog, so the user may still change them.
void setUpPrinter(const ReportDocument &document, QPrinter &printer);
// The pages the printer asks for (its from and to page; all when none). `progress` hears each page
// before it prints (from 0) and stops the printing by returning false. Returns false when stopped.
bool print(const ReportDocument &document, QPrinter &printer,
           const std::function<bool(int page)> &progress = {});
bool print(const PageFeed &pages, QPrinter &printer,
           const std::function<bool(int page)> &progress = {});

// Texts shaped for painting so far, kept for the next time they are painted.
int shapedTexts();

} // namespace ReportRenderer
