// The visit list window at a million visits, driven as a user would: open,
// 刷新, a sort by a title click, a filter, locate, 字典内容's reload of the
// lists and closing. For each action it prints the longest turn of the event
// loop (the longest time the program could not answer input; target 200 ms)
// and the memory before and after; for the opening also when the count and
// total reached the status bar.
//
//   bench_listwindow [book file]
//
// Only reads the book (default /tmp/bench1m.zvr, made by
// zavora-samplebook /tmp/bench1m.zvr --visits 1000000 --seed 1).
// Runs headless (offscreen) unless QT_QPA_PLATFORM is set.

#include "../data/benchsupport.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "formhelpers.h"
#include "rowsource/recordref.h"
#include "rowsourcemodel.h"
#include "visitforms.h"
#include "zavoraapplication.h"
#include "zvrdbgrid.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using BenchSupport::loadAverage;

namespace {

// Keeps the status texts as the main window's status bar would.
class Panels : public ChildFormHost
{
public:
    void addChildForm(QWidget *form) override { form->show(); }
    QList<QWidget *> childForms() const override { return {}; }
    void activateChildForm(QWidget *form) override { form->show(); }
    void setStatusPanelText(int panel, const QString &text) override { texts[panel] = text; }
    QString texts[5];
};

// The longest stretch the event loop spent away: a precise timer ticks every
// millisecond, and a late tick was held up by whatever ran before it.
class TurnWatch
{
public:
    TurnWatch()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed() / 1e6 - 1);
            m_sinceTick.start();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceTick.start();
        m_tick.start();
    }
    // Runs `action` as one turn, then the event loop until `settled`.
    double run(const std::function<void()> &action, const std::function<bool()> &settled)
    {
        start();
        QElapsedTimer clock;
        clock.start();
        action();
        double longest = clock.nsecsElapsed() / 1e6;
        m_sinceTick.start();
        while (!settled())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        m_tick.stop();
        return std::max(longest, m_longest);
    }

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZavoraApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp/bench1m.zvr"_s;
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "no book %s: make one with zavora-samplebook first\n",
                     qPrintable(path));
        return 1;
    }
    QTextStream out(stdout);
    out << "load average at start: " << loadAverage() << "\n";

    // The shell's bare read and its count and sum, for scale.
    QElapsedTimer timer;
    for (const QString &sql :
         { u"SELECT * FROM Visits"_s, u"SELECT count(*), sum(Expense) FROM Visits"_s }) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        timer.start();
        shell.start(u"sqlite3"_s, { u"-batch"_s, u"-readonly"_s, path, sql });
        shell.waitForFinished(600000);
        out << "sqlite3 shell, " << sql << ": " << timer.elapsed() << " ms\n";
    }

    Panels panels;
    ChildFormHost::setInstance(&panels);
    TZavoraGuarder guarder;
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice {
            department, TZavoraGuarder::AdministratorID, u"管理员"_s, {} });
    });
    TZavoraData data(guarder);
    data.ConnectBook(path);
    RowSource &visits = data.adsVisits;
    TurnWatch watch;
    const auto report = [&](const char *action, double longest, long before) {
        out << QString::asprintf("%-34s longest turn %7.1f ms   memory %5ld → %5ld MB\n", action,
                                 longest, before / 1024, BenchSupport::residentKilobytes() / 1024);
        out.flush();
    };
    const auto readingDone = [&] { return !visits.isReading() && !visits.isRereading(); };

    long before = BenchSupport::residentKilobytes();
    auto *list = new TVisitBrowseForm(data);
    list->resize(1200, 700);
    double countShown = -1;
    timer.start();
    const double opening = watch.run(
        [&] {
            list->show();
            list->activateWindow();
            list->UpdateStatusBar(); // offscreen windows are not always activated
        },
        [&] {
            if (countShown < 0 && !panels.texts[3].isEmpty())
                countShown = timer.nsecsElapsed() / 1e6;
            if (visits.isReading() || panels.texts[4].isEmpty())
                return false;
            return true;
        });
    const double allRead = timer.nsecsElapsed() / 1e6;
    report("open (every row read)", opening, before);
    out << "  count and total in the status bar after " << countShown << " ms (" << panels.texts[3]
        << "  " << panels.texts[4] << "); every row read after " << allRead << " ms\n";
    const QString shownCount = panels.texts[3];
    const QString shownTotal = panels.texts[4];

    TZvrDBGrid *grid = list->Grid();
    const QList<Field *> columns = grid->rowSourceModel()->columnFields();
    const auto columnOf = [&](const QString &name) {
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c]->name() == name)
                return c;
        return 0;
    };
    visits.setCurrentRow(654321);

    before = BenchSupport::residentKilobytes();
    report("刷新 (F2)",
           watch.run([&] { list->action(u"atnDataRefresh"_s)->trigger(); }, readingDone), before);
    out << "  back on row " << visits.currentRow() << "; status " << panels.texts[3] << "  "
        << panels.texts[4]
        << (panels.texts[3] == shownCount && panels.texts[4] == shownTotal ? " (as at the open)"
                                                                           : " (CHANGED)")
        << "\n";

    for (const QString &name : { u"Date"_s, u"Employee"_s, u"Expense"_s, u"Remark"_s }) {
        before = BenchSupport::residentKilobytes();
        const QByteArray label = ("sort by a click on " + name).toUtf8();
        report(label.constData(),
               watch.run([&] { grid->sortByColumn(columnOf(name)); }, readingDone), before);
    }

    before = BenchSupport::residentKilobytes();
    const Field &expense = visits.field(u"Expense"_s);
    report("filter Expense > 50",
           watch.run(
               [&] {
                   visits.setRecordFilter([&](const RecordRef &row) {
                       return row.value(expense).value<Money>() > Money::fromScaled(500000);
                   });
                   visits.setFiltered(true);
                   list->UpdateStatusBar();
               },
               readingDone),
           before);
    out << "  " << visits.recordCount() << " rows pass; status " << panels.texts[3] << "  "
        << panels.texts[4] << "\n";
    visits.setFiltered(false);

    const QVariant lastKey = visits.valueAt(visits.recordCount() - 1, visits.field(u"VisitID"_s));
    before = BenchSupport::residentKilobytes();
    report("locate the last visit by key",
           watch.run([&] { visits.locate(u"VisitID"_s, lastKey); }, readingDone), before);

    before = BenchSupport::residentKilobytes();
    report("字典内容 › 确定 (lists reread)", watch.run([&] { data.ReopenDataSets(); }, readingDone),
           before);

    // Sorting while the list is still being read: the order waits for the last row.
    visits.close();
    before = BenchSupport::residentKilobytes();
    report("reopen, sort at once by Date",
           watch.run(
               [&] {
                   visits.open(RowSource::ReadMode::InChunks);
                   grid->sortByColumn(columnOf(u"Date"_s));
               },
               readingDone),
           before);

    before = BenchSupport::residentKilobytes();
    report("close the window", watch.run([&] { delete list; }, [] { return true; }), before);
    visits.close();
    QApplication::processEvents();
    out << "after closing the list: " << BenchSupport::residentKilobytes() / 1024 << " MB\n";
    out << "load average at end: " << loadAverage() << "\n";
    ChildFormHost::setInstance(nullptr);
    return 0;
}
