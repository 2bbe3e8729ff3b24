#pragma once

#include "reportdocument.h"

#include <QImage>
#include <QPageLayout>

#include <functional>

class QPainter;
class QPrinter;

// Paints a laid-out document. The painter's device gives the resolution; the
// painter's origin must be the paper's top left corner (full-page printing, no
// margins of the device's own).
namespace ReportRenderer {

// The paper of the document as a page layout without margins.
QPageLayout pageLayout(const ReportDocument &document);

void paintPage(QPainter &painter, const ReportDocument &document, int page);
// One page as a white image at `dpi` dots per inch.
QImage pageImage(const ReportDocument &document, int page, int dpi);
// Every page into a PDF file with the fonts embedded. The file is written
// under a temporary name and takes `path`'s place only when complete; throws
// ZavoraError with a Chinese message when it cannot be written.
void writePdf(const ReportDocument &document, const QString &path);
// Gives a printer the document's paper, full-page printing and the title as
// document name; before the print dialog, so the user may still change them.
void setUpPrinter(const ReportDocument &document, QPrinter &printer);
// The pages the printer asks for (its from and to page; all when none). `progress` hears each page
// before it prints (from 0) and stops the printing by returning false. Returns false when stopped.
bool print(const ReportDocument &document, QPrinter &printer,
           const std::function<bool(int page)> &progress = {});

} // namespace ReportRenderer
