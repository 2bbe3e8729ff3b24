// The visit list window on a book of many visits: how fast it opens and shows
// its count and total beside the framework's own grid list on the same rows,
// and how long a new visit takes from the dialog's OK to its row in the open
// list.
//
//   bench_activity [book file]
//
// The benchmark writes visits: give it a copy of a sample book
// (zavora-samplebook /tmp/bench1m.zvr --visits 1000000 --seed 1, then
// cp /tmp/bench1m.zvr /tmp/bench1m-copy.zvr). Default /tmp/bench1m-copy.zvr.
// Runs headless (offscreen) unless QT_QPA_PLATFORM is set.

#include "../data/benchsupport.h"
#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "dbcontrols.h"
#include "formhelpers.h"
#include "gridbrowseform.h"
#include "prompter.h"
#include "rowsourcemodel.h"
#include "visitforms.h"
#include "zavoraapplication.h"
#include "zvrdbgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>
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

// Answers every modal window by handing it to `onDialog`.
class BenchPrompter : public Prompter
{
public:
    std::function<int(QDialog *)> onDialog;
    QMessageBox::StandardButton message(QWidget *, Icon, const QString &, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::No;
    }
    std::optional<QString> text(QWidget *, const QString &, const QString &, const QString &,
                                QLineEdit::EchoMode, int) override
    {
        return std::nullopt;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return {}; }
    int exec(QDialog *dialog) override { return onDialog(dialog); }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZavoraApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp/bench1m-copy.zvr"_s;
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "no book %s: copy a sample book there first\n", qPrintable(path));
        return 1;
    }
    QTextStream out(stdout);
    out << "load average at start: " << loadAverage() << "\n";

    Panels panels;
    ChildFormHost::setInstance(&panels);
    TZavoraGuarder guarder;
    guarder.setLoginWindow([](const Guid &department) {
        return std::optional(TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
    });
    TZavoraData data(guarder);
    data.ConnectBook(path);
    RowSource &visits = data.adsVisits;
    // The lookup lists are the data module's and stay open between windows.
    visits.open();
    visits.close();

    // Opening: the first screen when show() returns; then every row read and
    // the count and total in the status bar.
    QList<double> frameworkFirst, frameworkTotal, visitFirst, visitTotal;
    QElapsedTimer timer;
    for (int round = 0; round < 3; ++round) {
        {
            panels.texts[3].clear();
            panels.texts[4].clear();
            timer.start();
            TZavoraGridBrowseForm list;
            list.setGridSource(&visits);
            list.setSelectedFields(findListView(u"visits"_s)->selectedFields);
            list.resize(1200, 700);
            list.show();
            QApplication::processEvents();
            frameworkFirst << timer.nsecsElapsed() / 1e6;
            while (visits.isReading())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            // What a status override of the framework's list does.
            const QString count = QString::number(visits.recordCount());
            const Money total = SumCurrencyField(visits, u"Expense"_s);
            panels.texts[3] = count;
            panels.texts[4] = total.toCurrencyString();
            frameworkTotal << timer.nsecsElapsed() / 1e6;
            list.hide();
        }
        visits.close();
        {
            panels.texts[3].clear();
            panels.texts[4].clear();
            timer.start();
            TVisitBrowseForm list(data);
            list.resize(1200, 700);
            list.show();
            list.activateWindow();
            QApplication::processEvents();
            visitFirst << timer.nsecsElapsed() / 1e6;
            while (visits.isReading() || panels.texts[4].isEmpty()) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                if (!visits.isReading() && panels.texts[4].isEmpty())
                    list.UpdateStatusBar(); // offscreen windows are not always activated
            }
            visitTotal << timer.nsecsElapsed() / 1e6;
            if (round == 2)
                out << "status bar: " << panels.texts[3] << "  " << panels.texts[4] << "\n";
            list.hide();
        }
        visits.close();
    }
    out << "framework grid list on adsVisits: first screen " << median(frameworkFirst) << " ms, all rows with count and total "
        << median(frameworkTotal) << " ms (median of 3)\n";
    out << "visit list window:                first screen " << median(visitFirst) << " ms, all rows with count and total "
        << median(visitTotal) << " ms (median of 3)\n";

    // A new visit from the open list: NewVisit until its dialog is up, then OK
    // until the row is in the grid and painted.
    TVisitBrowseForm list(data);
    list.resize(1200, 700);
    list.show();
    while (visits.isReading())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    BenchPrompter prompter;
    Prompter *previous = Prompter::install(&prompter);
    QList<double> dialogUp, saved;
    const long before = BenchSupport::residentKilobytes();
    for (int i = 0; i < 20; ++i) {
        const int rows = list.Grid()->model()->rowCount();
        timer.start();
        prompter.onDialog = [&](QDialog *dialog) {
            dialogUp << timer.nsecsElapsed() / 1e6;
            auto *form = static_cast<TVisitPropertiesForm *>(dialog);
            form->show();
            form->cedtExpense->setText(u"12.34"_s);
            form->cedtExpense->setModified(true);
            emit form->cedtExpense->editingFinished();
            timer.start();
            form->OKBtn->click();
            return form->result();
        };
        if (!NewVisit(data, &list)) {
            std::fprintf(stderr, "the new visit was not saved\n");
            return 1;
        }
        list.Grid()->viewport()->repaint();
        if (list.Grid()->model()->rowCount() != rows + 1) {
            std::fprintf(stderr, "the new visit is not in the list\n");
            return 1;
        }
        saved << timer.nsecsElapsed() / 1e6;
    }
    Prompter::install(previous);
    out << "new visit: NewVisit to dialog shown median " << median(dialogUp) << " ms (max "
        << *std::max_element(dialogUp.begin(), dialogUp.end()) << "); OK to the row in the open list, painted, median "
        << median(saved) << " ms (max " << *std::max_element(saved.begin(), saved.end()) << ") over "
        << saved.size() << " visits; " << visits.recordCount() << " rows listed; +"
        << (BenchSupport::residentKilobytes() - before) / 1024 << " MB\n";
    out << "load average at the end: " << loadAverage() << "\n";
    ChildFormHost::setInstance(nullptr);
    return 0;
}
