/*
 * A modal preview window showing one report page at a time, either from a finished ReportDocument
 * or from a ReportLayoutJob that goes on laying out in timer slices once the first page has been
 * painted. absorb moves complete pages and rows from the job into a ReportPageStore; a report that
 * prints its page count leaves its pages in the job until the end, and pageAt reads them there.
 * PageView asks for the page image when it paints, and the images are cached per page at one dpi,
 * cleared when the dpi changes or the final page count is known. Turning to a page not laid out
 * yet, printing and saving first lay out as far as needed under a progress dialog. The free
 * functions print or save from a document or a job through the same two helpers.
 */
#include "reportpreviewform.h"

#include "reportexport.h"
#include "reportlayout.h"
#include "reportrenderer.h"

#include "book/errors.h"
#include "prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Space around the page in the scroll area, in pixels.
constexpr int PageMargin = 12;
// The layout goes on in slices this long (ms), between which the window stays responsive.
constexpr int LayoutSlice = 20;

// The page in the scroll area, with room around it. Its image is asked for
// when it paints, so a page is rendered once, at the size the window has
// settled on when it is shown, however often the window is resized before.
class PageView : public QWidget
{
public:
    // `page` gives the image to paint; `painted` runs after each paint.
    PageView(std::function<QPixmap()> page, std::function<void()> painted)
        : m_page(std::move(page))
        , m_painted(std::move(painted))
    {
    }

protected:
    // The image is fetched at paint time, so choosing a page or resizing only sizes the widget and
    // rendering happens once, when it is actually painted.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(PageMargin, PageMargin, m_page());
        m_painted();
    }

private:
    std::function<QPixmap()> m_page;
    std::function<void()> m_painted;
};

// Output from the preview: the pages laid out, then printed or saved with a progress window.
QString saveReportFrom(const ReportDocument &header, int pageCount,
                       const ReportRenderer::PageFeed &pages,
                       const std::function<ReportDocument()> &rows, QWidget *parent);
bool printReportFrom(const ReportDocument &header, int pageCount,
                     const ReportRenderer::PageFeed &pages, QWidget *parent);
} // namespace

// The delegated constructor builds the widgets around an empty document; the job's title and paper
// are set afterwards, once its first page is laid out synchronously so there is something to show
// at once.
TReportPreviewForm::TReportPreviewForm(std::unique_ptr<ReportLayoutJob> layout, QWidget *parent)
    : TReportPreviewForm(ReportDocument(), parent)
{
    m_layout = std::move(layout);
    m_layout->layOutPages(1);
    m_store.setDocument(m_layout->document());
    absorb();
    setWindowTitle(header().title.isEmpty() ? u"打印预览"_s
                                            : u"打印预览 - %1"_s.arg(header().title));
    // An interval of 0 runs layOutMore each time the event loop is idle, one LayoutSlice at a
    // time.
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &TReportPreviewForm::layOutMore);
    // The rest is laid out once the first page is on the screen (see pagePainted).
    m_layoutPending = true;
    showPage();
}

TReportPreviewForm::~TReportPreviewForm() = default;

const ReportDocument &TReportPreviewForm::header() const
{
    return m_store.header();
}

// Pages below the store's count, and every page when there is no job, come from the store, out of
// range giving an empty page. Otherwise the index counts past the pages taken: with 3 taken, page
// 5 is the job document's third page (held 2).
DisplayPage TReportPreviewForm::pageAt(int page) const
{
    if (page < m_store.pageCount() || !m_layout)
        return m_store.page(page);
    // A report that prints its page count keeps its pages in the layout until the end.
    const int held = page - m_layout->pagesTaken();
    const ReportDocument &pages = m_layout->document();
    return held >= 0 && held < pages.pageCount() ? pages.pages[held] : DisplayPage();
}

// Finishes the rest of the layout synchronously, without progress, and absorbs it before decoding
// everything; absorb changes the store, hence the const_cast.
ReportDocument TReportPreviewForm::document() const
{
    if (!isLaidOut()) {
        m_layout->finish();
        const_cast<TReportPreviewForm *>(this)->absorb();
    }
    return m_store.document();
}

// With a job, its complete pages, taken ones included; the last page still filling is not counted.
int TReportPreviewForm::laidOutPages() const
{
    return m_layout ? m_layout->completePages() : m_store.pageCount();
}

bool TReportPreviewForm::isLaidOut() const
{
    return !m_layout || m_layout->isFinished();
}

// While the page count is printed and not final, nothing is taken, because packed pages would keep
// the count as it stood; pageAt reads them from the job instead.
void TReportPreviewForm::absorb()
{
    if (!m_layout || (m_layout->countsPages() && !m_layout->isFinished()))
        return;
    for (const DisplayPage &page : m_layout->takeCompletePages())
        m_store.appendPage(page);
    m_store.appendRows(m_layout->takeRows());
}

// A ZavoraError stops the timer, shows the message and closes the window. Once the layout is done,
// cached images that showed a page count are dropped so the final count is painted.
void TReportPreviewForm::layOutMore()
{
    try {
        m_layout->layOutFor(LayoutSlice);
        absorb();
    } catch (const ZavoraError &error) {
        m_layoutTimer->stop();
        m_layoutPending = false;
        Prompter::instance().error(this, windowTitle(), error.message());
        reject();
        return;
    }
    if (m_layout->isFinished()) {
        m_layoutTimer->stop();
        m_layoutPending = false;
        // Pages painted so far showed the page count as it then stood.
        if (m_layout->countsPages())
            m_pixmaps.clear();
        showPage();
    } else {
        updateActions();
    }
}

// Lays out until `pages` pages are complete, under a busy dialog that shows only after 500 ms;
// processEvents keeps it responsive and lets it be cancelled. Returns whether the pages are there
// or the layout is done, so a cancel short of them gives false.
bool TReportPreviewForm::layOutUntil(int pages)
{
    if (isLaidOut() || laidOutPages() >= pages)
        return true;
    QProgressDialog progress(u"正在排版“%1”…"_s.arg(header().title), u"取消"_s, 0, 0, this);
    progress.setWindowTitle(u"打印预览"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        while (!isLaidOut() && laidOutPages() < pages) {
            // A page at a time up to the page asked for; the end in slices.
            if (pages < std::numeric_limits<int>::max())
                m_layout->layOutPages(laidOutPages() + 1);
            else
                m_layout->layOutFor(LayoutSlice * 5);
            absorb();
            progress.setLabelText(
                u"正在排版“%1”，已排版 %2 页…"_s.arg(header().title).arg(laidOutPages()));
            progress.setValue(0);
            QApplication::processEvents();
            if (progress.wasCanceled())
                break;
        }
    } catch (const ZavoraError &error) {
        Prompter::instance().error(this, windowTitle(), error.message());
        return false;
    }
    // When this loop finished the layout while the timer was still pending, layOutMore runs once
    // to stop it, drop stale images and show the page.
    if (m_layoutPending && isLaidOut())
        layOutMore();
    updateActions();
    return laidOutPages() >= pages || isLaidOut();
}

bool TReportPreviewForm::layOutAll()
{
    return layOutUntil(std::numeric_limits<int>::max());
}

// Runs after every paint; the timer starts only while layout is pending, so the first page is on
// screen before any slice runs.
void TReportPreviewForm::pagePainted()
{
    // Not before: a slice of layout run first would keep the first page from the screen.
    if (m_layoutPending && !m_layoutTimer->isActive())
        m_layoutTimer->start();
}

// All pages and rows are packed into the store at once, and the by-value argument is emptied so
// only the packed copy remains.
TReportPreviewForm::TReportPreviewForm(ReportDocument document, QWidget *parent)
    : TCustomSaleForm(parent)
{
    m_store.setDocument(document);
    for (const DisplayPage &page : std::as_const(document.pages))
        m_store.appendPage(page);
    m_store.appendRows(document.rows);
    document = ReportDocument();
    setWindowTitle(header().title.isEmpty() ? u"打印预览"_s
                                            : u"打印预览 - %1"_s.arg(header().title));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The size it returns to from maximised.
    resize(1000, 750);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        bar->addWidget(b);
        return b;
    };
    m_fitWidth = button(u"适合宽度"_s, u"页面宽度充满窗口"_s);
    m_fitPage = button(u"整页"_s, u"整页显示"_s);
    m_actual = button(u"100%"_s, u"实际大小"_s);
    for (QPushButton *b : { m_fitWidth, m_fitPage, m_actual })
        b->setCheckable(true);
    bar->addSpacing(16);
    m_first = button(u"首页"_s, u"第一页 (Home)"_s);
    m_prior = button(u"上一页"_s, u"上一页 (PgUp)"_s);
    m_pageLabel = new QLabel(this);
    // Wide enough for the count while it grows, so the buttons beside it stay put.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(u"第 8888 页，已排版 8888 页…"_s) + 8);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    m_next = button(u"下一页"_s, u"下一页 (PgDn)"_s);
    m_last = button(u"末页"_s, u"最后一页 (End)"_s);
    bar->addStretch();
    QPushButton *print = button(u"打印(&P)..."_s, u"打印报表"_s);
    QPushButton *save = button(u"保存(&S)..."_s, u"保存为 PDF、CSV、HTML 或 Excel 文件"_s);
    QPushButton *close = button(u"关闭(&C)"_s, u"关闭预览"_s);
    layout->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    // The view pulls the current image through currentPixmap and reports each paint to
    // pagePainted.
    m_image = new PageView([this] { return currentPixmap(); }, [this] { pagePainted(); });
    m_scroll->setWidget(m_image);
    // Not resizable: the view keeps the size showPage gives it, so a page larger than the window
    // scrolls.
    m_scroll->setWidgetResizable(false);
    // The viewport filter catches wheel events that turn pages at the page's foot and head.
    m_scroll->viewport()->installEventFilter(this);
    // The page keys turn pages, also while the page area has the focus.
    m_scroll->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    connect(m_fitWidth, &QPushButton::clicked, this, [this] { setZoom(Zoom::FitWidth); });
    connect(m_fitPage, &QPushButton::clicked, this, [this] { setZoom(Zoom::FitPage); });
    connect(m_actual, &QPushButton::clicked, this, [this] { setZoom(Zoom::Actual); });
    connect(m_first, &QPushButton::clicked, this, [this] { setCurrentPage(0); });
    connect(m_prior, &QPushButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    // int max stands for the last page: setCurrentPage lays out to the end and clamps it.
    connect(m_last, &QPushButton::clicked, this,
            [this] { setCurrentPage(std::numeric_limits<int>::max()); });
    connect(print, &QPushButton::clicked, this, &TReportPreviewForm::printReport);
    connect(save, &QPushButton::clicked, this, &TReportPreviewForm::saveReport);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    m_scroll->setFocus();
    showPage();
}

// int max is passed unchanged, since adding 1 would overflow. The clamp keeps the page within what
// exists: with 10 pages laid out and the layout done, asking for 15 gives index 9, as does a
// cancelled wait. An unchanged page returns without repainting; a new one starts at its top.
void TReportPreviewForm::setCurrentPage(int page)
{
    // A page not laid out yet is waited for.
    if (page >= laidOutPages() && !isLaidOut())
        layOutUntil(page < std::numeric_limits<int>::max() ? page + 1 : page);
    page = std::clamp(page, 0, std::max(0, laidOutPages() - 1));
    if (page == m_page)
        return;
    m_page = page;
    showPage();
    m_scroll->verticalScrollBar()->setValue(0);
}

void TReportPreviewForm::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    showPage();
}

// The dpi that fits the page in the chosen way; page sizes are in hundredths of a millimetre, 2540
// per inch. An A4 width of 21000 is 8.27 in, so a 1000 px viewport less 24 px of margin and a 17
// px scroll bar gives about 959 / 8.27, or 116 dpi. Without a paper size, 96; otherwise clamped to
// 20 to 600.
int TReportPreviewForm::pageDpi() const
{
    if (header().pageWidth <= 0 || header().pageHeight <= 0)
        return 96;
    const double widthInches = header().pageWidth / 2540.0;
    const double heightInches = header().pageHeight / 2540.0;
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PageMargin, 2 * PageMargin);
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    double dpi = 96;
    switch (m_zoom) {
    case Zoom::FitWidth:
        // Leave room for the vertical scroll bar the taller page will need.
        dpi = (room.width() - scrollBar) / widthInches;
        break;
    case Zoom::FitPage:
        dpi = std::min(room.width() / widthInches, room.height() / heightInches);
        break;
    case Zoom::Actual:
        dpi = screen() ? screen()->logicalDotsPerInch() : 96;
        break;
    }
    return std::clamp(int(dpi), 20, 600);
}

// Called while painting, so the cache is mutable; images are kept by page index at one dpi, and a
// changed dpi, from zoom or resize, drops them all. No pages laid out gives a null image.
QPixmap TReportPreviewForm::currentPixmap() const
{
    const int dpi = pageDpi();
    if (dpi != m_pixmapDpi) {
        m_pixmaps.clear();
        m_pixmapDpi = dpi;
    }
    if (laidOutPages() <= 0)
        return QPixmap();
    if (const QPixmap *kept = m_pixmaps.object(m_page))
        return *kept;
    auto *painted
        = new QPixmap(QPixmap::fromImage(ReportRenderer::pageImage(header(), pageAt(m_page), dpi)));
    // Copied before the insert, because the cache owns the image afterwards and may delete it.
    const QPixmap shown = *painted;
    m_pixmaps.insert(m_page, painted);
    return shown;
}

void TReportPreviewForm::showPage()
{
    // The page itself is painted when the window next paints (see PageView).
    const int dpi = pageDpi();
    // The page at the current dpi: 21000 units at 116 dpi is about 959 px wide, plus the margins
    // on both sides; with no pages only the margins remain.
    const QSize page = laidOutPages() > 0 ? QSize(qRound(header().pageWidth * dpi / 2540.0),
                                                  qRound(header().pageHeight * dpi / 2540.0))
                                          : QSize();
    m_image->resize(page + QSize(2 * PageMargin, 2 * PageMargin));
    m_image->update();
    updateActions();
}

void TReportPreviewForm::updateActions()
{
    const int count = laidOutPages();
    // While the layout goes on, the pages so far; the count once it is known.
    m_pageLabel->setText(isLaidOut()
                             ? u"第 %1 页，共 %2 页"_s.arg(count ? m_page + 1 : 0).arg(count)
                             : u"第 %1 页，已排版 %2 页…"_s.arg(m_page + 1).arg(count));
    // Next and last stay enabled while the layout goes on, even on the last page laid out, since
    // pressing them waits for more.
    const bool more = m_page + 1 < count || !isLaidOut();
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(more);
    m_last->setEnabled(more);
    m_fitWidth->setChecked(m_zoom == Zoom::FitWidth);
    m_fitPage->setChecked(m_zoom == Zoom::FitPage);
    m_actual->setChecked(m_zoom == Zoom::Actual);
}

// Shared by keyPressEvent and by the scroll area's filter, which otherwise would scroll with these
// keys rather than turn pages.
bool TReportPreviewForm::turnPage(int key)
{
    switch (key) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return true;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return true;
    case Qt::Key_Home:
        setCurrentPage(0);
        return true;
    case Qt::Key_End:
        setCurrentPage(std::numeric_limits<int>::max());
        return true;
    default:
        return false;
    }
}

void TReportPreviewForm::keyPressEvent(QKeyEvent *event)
{
    if (!turnPage(event->key()))
        TCustomSaleForm::keyPressEvent(event);
}

void TReportPreviewForm::showEvent(QShowEvent *event)
{
    TCustomSaleForm::showEvent(event);
    // Maximised when it opens; placing the window on its first show would undo a state set earlier.
    if (!m_shown) {
        m_shown = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

bool TReportPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::KeyPress
        && turnPage(static_cast<QKeyEvent *>(event)->key()))
        return true;
    // The wheel turns the page over at its foot and back at its head.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        const int delta = wheel->angleDelta().y();
        // Downward at the foot, with pages left or still to come, turns to the next page, which
        // starts at its top; the event is consumed so the area does not scroll as well.
        if (delta < 0 && bar->value() >= bar->maximum() && (m_page + 1 < laidOutPages() || !isLaidOut())) {
            setCurrentPage(m_page + 1);
            return true;
        }
        if (delta > 0 && bar->value() <= bar->minimum() && m_page > 0) {
            setCurrentPage(m_page - 1);
            // Set after setCurrentPage, which scrolls to the top, so going back lands at the foot
            // of the previous page.
            bar->setValue(bar->maximum());
            return true;
        }
    }
    return TCustomSaleForm::eventFilter(watched, event);
}

void TReportPreviewForm::resizeEvent(QResizeEvent *event)
{
    TCustomSaleForm::resizeEvent(event);
    // At 100% the dpi does not depend on the window, so the page keeps its size.
    if (m_zoom != Zoom::Actual)
        showPage();
}

void TReportPreviewForm::printReport()
{
    // Printing needs every page; a cancelled or failed layout prints nothing.
    if (!layOutAll())
        return;
    printReportFrom(header(), m_store.pageCount(), ReportRenderer::pagesOf(m_store), this);
}

void TReportPreviewForm::saveReport()
{
    if (!layOutAll())
        return;
    // The rows are decoded only when asked for, which only the non-PDF formats do.
    saveReportFrom(
        header(), m_store.pageCount(), ReportRenderer::pagesOf(m_store),
        [this] { return m_store.rowsDocument(); }, this);
}

void previewReport(const ReportDocument &document, QWidget *parent)
{
    TReportPreviewForm form(document, parent);
    Prompter::instance().exec(&form);
}

void previewReport(std::unique_ptr<ReportLayoutJob> layout, QWidget *parent)
{
    TReportPreviewForm form(std::move(layout), parent);
    Prompter::instance().exec(&form);
}

bool printReport(const ReportDocument &document, QWidget *parent)
{
    return printReportFrom(document, document.pageCount(), ReportRenderer::pagesOf(document),
                           parent);
}

// Prints from the job without a preview: rows are not kept and only the first page is laid out
// before the dialog. The count is known only when one page finished the report; otherwise it goes
// as 0.
bool printReport(std::unique_ptr<ReportLayoutJob> layout, QWidget *parent)
{
    layout->setKeepRows(false);
    layout->layOutPages(1);
    // The page count while the rest is not laid out: as many as the dialog takes.
    const int pages = layout->isFinished() ? layout->completePages() : 0;
    return printReportFrom(layout->document(), pages, ReportRenderer::pagesOf(*layout), parent);
}

QString saveReportAs(const ReportDocument &document, QWidget *parent)
{
    // The lambda refers to `document`, which outlives this call.
    return saveReportFrom(
        document, document.pageCount(), ReportRenderer::pagesOf(document),
        [&document] { return document; }, parent);
}

namespace {
bool printReportFrom(const ReportDocument &header, int pageCount,
                     const ReportRenderer::PageFeed &pages, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportRenderer::setUpPrinter(header, printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(u"打印"_s);
    // An unknown count lets the dialog accept any page up to 99999.
    dialog.setMinMax(1, pageCount > 0 ? pageCount : 99999);
    if (Prompter::instance().exec(&dialog) != QDialog::Accepted)
        return false;

    // Pages not counted yet show as pages so far, the bar going to and fro.
    QProgressDialog progress(u"正在打印“%1”…"_s.arg(header.title), u"取消"_s, 0, pageCount, parent);
    progress.setWindowTitle(u"打印"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        // Called per page; returning false stops printing when the user cancels.
        const bool done = ReportRenderer::print(pages, printer, [&](int page) {
            if (pageCount > 0)
                progress.setValue(page);
            else
                progress.setLabelText(u"正在打印“%1”，第 %2 页…"_s.arg(header.title).arg(page + 1));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        progress.setValue(progress.maximum());
        return done;
    } catch (const ZavoraError &error) {
        Prompter::instance().error(parent, u"打印"_s, error.message());
        return false;
    }
}

// Offers a file named after the title in the documents folder, picks the format from the suffix,
// writes non-PDF formats from the decoded rows under a wait cursor, and writes a PDF page by page
// with a cancellable progress dialog. Returns the path written, or an empty string when cancelled,
// refused or failed.
QString saveReportFrom(const ReportDocument &header, int pageCount,
                       const ReportRenderer::PageFeed &pages,
                       const std::function<ReportDocument()> &rows, QWidget *parent)
{
    const ReportDocument &document = header;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = document.title.isEmpty() ? u"报表"_s : document.title;
    // Characters not allowed in file names become underscores: a title "A/B" gives "A_B.pdf".
    for (QChar c : u"/\\:*?\"<>|"_s)
        name.replace(c, QLatin1Char('_'));
    QString path = Prompter::instance().saveFileName(
        parent, u"保存报表"_s, QDir(folder).filePath(name + u".pdf"_s), ReportExport::fileFilter());
    if (path.isEmpty())
        return QString();
    // A name typed without a suffix is saved as PDF.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".pdf"_s;
    const auto format = ReportExport::formatFor(path);
    if (!format) {
        Prompter::instance().warning(
            parent, u"保存报表"_s,
            u"不能保存为“%1”：请选择 PDF、CSV、HTML 或 Excel（.xlsx）文件。"_s.arg(
                QFileInfo(path).suffix()));
        return QString();
    }
    try {
        if (*format != ReportExport::Format::Pdf) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Restores the cursor when this block ends, whether by return or by an exception from
            // write.
            struct Restore
            {
                ~Restore() { QApplication::restoreOverrideCursor(); }
            } restore;
            ReportExport::write(rows(), path, *format);
            return path;
        }
        // The pages are written one at a time; stopped, the file is not made.
        QProgressDialog progress(u"正在保存“%1”…"_s.arg(QFileInfo(path).fileName()), u"取消"_s, 0,
                                 pageCount, parent);
        progress.setWindowTitle(u"保存报表"_s);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        const bool done = ReportRenderer::writePdf(header, pages, path, [&](int page) {
            progress.setValue(page);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        progress.setValue(pageCount);
        // A cancelled PDF returns an empty path.
        return done ? path : QString();
    } catch (const ZavoraError &error) {
        Prompter::instance().error(parent, u"保存报表"_s, error.message());
        return QString();
    }
}
} // namespace
