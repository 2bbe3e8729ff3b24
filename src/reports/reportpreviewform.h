#pragma once

#include "customsaleform.h"
#include "reportdocument.h"
#include "reportpagestore.h"

#include <QCache>
#include <QPixmap>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class ReportLayoutJob;

// The preview of a laid-out report: one page at a time, fit to the width, to
// the whole page or at its printed size; page buttons and keys (PgUp, PgDn,
// Home, End); the wheel turns the page over at its foot and back at its head; print through the
// system's print dialog; save as PDF, CSV, HTML or Excel. Opens maximised. Pages are painted when
// first shown and kept for the zoom they were painted at. Given a layout under way, it shows the
// first page as soon as that is laid out and, once that is painted, lays out the rest in short
// slices while it is open; a page not laid out yet is waited for (with a progress window and
// 取消), and printing and saving take the whole report. Pages laid out are kept packed (see
// ReportPageStore) and a few painted, so a report of any length takes little memory, all of it
// given back when the window goes.
class TReportPreviewForm : public TCustomSaleForm
{
    Q_OBJECT
public:
    enum class Zoom { FitWidth, FitPage, Actual };

    explicit TReportPreviewForm(ReportDocument document, QWidget *parent = nullptr);
    explicit TReportPreviewForm(std::unique_ptr<ReportLayoutJob> layout, QWidget *parent = nullptr);
    ~TReportPreviewForm() override;

    // The whole report, laid out to the end first and unpacked (for small reports and tests).
    ReportDocument document() const;
    // The pages laid out so far, packed.
    const ReportPageStore &store() const { return m_store; }
    // Pages painted and kept.
    int paintedPages() const { return int(m_pixmaps.size()); }
    // The pages that can be shown so far, and whether that is all of them.
    int laidOutPages() const;
    bool isLaidOut() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    Zoom zoom() const { return m_zoom; }
    void setZoom(Zoom zoom);
    // The resolution the current page is painted at.
    int pageDpi() const;
    // The pixmap shown for the current page, painted at the current zoom when first asked for.
    QPixmap currentPixmap() const;

    // "打印...": the print dialog (through the prompter), then the pages with a progress window.
    void printReport();
    // "保存...": a file name (through the prompter), then the file in the format of its extension.
    void saveReport();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The title and paper.
    const ReportDocument &header() const;
    // A page laid out.
    DisplayPage pageAt(int page) const;
    // Moves the pages the layout has completed into the store.
    void absorb();
    // One slice of the layout still to do.
    void layOutMore();
    // Lays out until `pages` pages are complete (or the end) with a progress window; false when
    // the user stopped the wait.
    bool layOutUntil(int pages);
    // The rest of the layout; false when the user stopped it.
    bool layOutAll();
    // After the page was painted: the layout goes on in slices from then on.
    void pagePainted();
    // PgDn, PgUp, Home, End; false for other keys.
    bool turnPage(int key);
    void showPage();
    void updateActions();

    ReportPageStore m_store;
    std::unique_ptr<ReportLayoutJob> m_layout;
    QTimer *m_layoutTimer = nullptr;
    // A layout not finished yet, or whose end the window has not caught up with.
    bool m_layoutPending = false;
    int m_page = 0;
    Zoom m_zoom = Zoom::FitWidth;
    // Pages painted lately, at m_pixmapDpi; painted when first asked for.
    mutable QCache<int, QPixmap> m_pixmaps { 4 };
    mutable int m_pixmapDpi = 0;
    bool m_shown = false;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_image = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
    QPushButton *m_fitWidth = nullptr;
    QPushButton *m_fitPage = nullptr;
    QPushButton *m_actual = nullptr;
};

// Shows the preview modally (through the prompter) and returns when it is closed.
void previewReport(const ReportDocument &document, QWidget *parent = nullptr);
void previewReport(std::unique_ptr<ReportLayoutJob> layout, QWidget *parent = nullptr);
// Prints after the system's print dialog (through the prompter), with a
// progress window; false when the user cancelled.
bool printReport(const ReportDocument &document, QWidget *parent = nullptr);
// The same, laying the report out page by page as it prints (one page held at a time).
bool printReport(std::unique_ptr<ReportLayoutJob> layout, QWidget *parent = nullptr);
// Asks for a file name (through the prompter) and saves the report there in
// the format of the chosen extension (PDF when none was given). Shows errors;
// returns the path written, empty when nothing was.
QString saveReportAs(const ReportDocument &document, QWidget *parent = nullptr);
