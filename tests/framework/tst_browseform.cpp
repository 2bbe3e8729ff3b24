/*
 * Tests for the grid list window and its parts: the row-source model, header sorting, auto-fit
 * columns, selection and the window's actions (refresh, add, edit, delete, custom view, filter,
 * print). Each test function gets a new HospitalBook from init, which is dropped in cleanup, and
 * works on its hospitals row source. Most tests wrap that source in HospitalBrowseForm, whose add
 * and edit overrides count calls and record names instead of opening windows. ScriptedPrompter
 * answers delete questions, errors and dialogs in the order they are expected. StatusHost
 * registers itself as the ChildFormHost while it exists, so status panel texts can be read back.
 */
#include "browseform.h"
#include "book/errors.h"
#include "book/guid.h"
#include "book/sqlexec.h"
#include "rowsource/recordref.h"
#include "customviewdialog.h"
#include "filterdialog.h"
#include "formhelpers.h"
#include "gridbrowseform.h"
#include "hospitalbook.h"
#include "rowsourcemodel.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A list window as the entity windows make one, counting its new/edit requests.
class HospitalBrowseForm : public TZavoraGridBrowseForm
{
public:
    // Sets the grid's row source and a default view of five fields, named by field name and
    // separated by semicolons with spaces allowed.
    explicit HospitalBrowseForm(RowSource &source)
    {
        setWindowTitle(u"医院"_s);
        setGridSource(&source);
        setSelectedFields(u"Code; Name; Postalcode; StockMoney; BedNum"_s);
    }
    // These count addRecord and editRecord calls, which the tests read instead of looking for
    // opened windows.
    int added = 0;
    int edited = 0;
    // What a new record's window does on OK; nothing by default.
    std::function<void(RowSource &)> save;
    // The name of the record edit opened last.
    QString editedName;
    // Writes the record count into the %d text and a total of StockMoney; statusTextsFollowTheList
    // reads them back from panels 3 and 4, for example "共有医院 5 家" and "合计：11,236.00".
    void UpdateStatusBar() override { showCountAndTotal(u"共有医院 %d 家"_s, u"StockMoney"_s); }

protected:
    // Counts the request and runs save, if set, on the current data source. It then calls
    // updateActions so edit and delete follow the new current row;
    // aSavedNewRecordIsTheHighlightedRow checks that both are enabled afterwards.
    void addRecord() override
    {
        ++added;
        if (save)
            save(*DataSource());
        updateActions();
    }
    // Keeps the Name of the source's current row when edit is asked for, which shows which row the
    // window made current.
    void editRecord() override
    {
        ++edited;
        editedName = DataSource()->value(u"Name"_s).toString();
    }
};

// The main window's part: status panels and the list of child windows.
class StatusHost : public ChildFormHost
{
public:
    // Registers as the single host while it exists; the destructor sets the instance back to
    // nullptr so a destroyed host is never reached.
    StatusHost() { ChildFormHost::setInstance(this); }
    ~StatusHost() override { ChildFormHost::setInstance(nullptr); }
    void addChildForm(QWidget *form) override { forms.append(form); }
    QList<QWidget *> childForms() const override { return forms; }
    void activateChildForm(QWidget *) override {}
    // Keeps the last text for each panel index; a panel never written reads back as an empty
    // QString through QMap::value.
    void setStatusPanelText(int panel, const QString &text) override { panels[panel] = text; }
    QList<QWidget *> forms;
    QMap<int, QString> panels;
};

// Reads the display text of one column for every row of the grid's model, top to bottom, so tests
// can compare row order.
QStringList columnTexts(const TZvrDBGrid &grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts.append(grid.model()->index(row, column).data().toString());
    return texts;
}

QStringList headerTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts.append(model.headerData(c, Qt::Horizontal).toString());
    return texts;
}

// Replaces the selection with whole rows through the selection model; select() leaves the grid's
// current index where it was.
void selectRows(TZvrDBGrid &grid, const QList<int> &rows)
{
    grid.clearSelection();
    for (int row : rows)
        grid.selectionModel()->select(grid.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TestBrowseForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<HospitalBook> m_book;

private slots:
    // A fresh book for each test function, so edits and deletions never carry over from one test
    // to the next.
    void init() { m_book = std::make_unique<HospitalBook>(); }
    void cleanup() { m_book.reset(); }

    // The model follows every change of its row source and stays consistent.
    void modelFollowsTheRowSource()
    {
        RowSource &h = m_book->hospitals();
        RowSourceModel model;
        // The tester checks the model's structure and signals after every change and fails the
        // test on any inconsistency.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSource(&h);
        // Until the source is opened, the model shows no rows.
        QCOMPARE(model.rowCount(), 0);
        h.open();
        QCOMPARE(model.rowCount(), 5);
        // Nine fields give nine columns; the header shows a field's display label, and column 2 is
        // Name.
        QCOMPARE(model.columnCount(), 9);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"名称"_s);
        QCOMPARE(model.index(0, 2).data().toString(), u"北京医院"_s);
        // Column 4's value is shown with two decimals and aligned right, while the name column is
        // aligned left.
        QCOMPARE(model.index(0, 4).data().toString(), u"1234.50"_s);
        QVERIFY(model.index(0, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        QVERIFY(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);

        // Hiding HospitalID removes its column and shifts the rest left by one, so Code is column
        // 0 and Name column 1, as the edit check below relies on.
        h.field(u"HospitalID"_s).setVisible(false);
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"代码"_s);

        // Posting an edit must emit dataChanged so views repaint the changed row.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        h.setCurrentRow(1);
        h.edit();
        h.setValue(u"Name"_s, u"朝阳医院二部"_s);
        h.post();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(model.index(1, 1).data().toString(), u"朝阳医院二部"_s);

        // Posting an appended record adds a model row (5 to 6), and deleteRecord brings the count
        // back to 5.
        h.append();
        h.setValue(u"HospitalID"_s, HospitalBook::hospitalId(u"新医院"_s));
        h.setValue(u"Code"_s, u"H06"_s);
        h.post();
        QCOMPARE(model.rowCount(), 6);
        h.deleteRecord();
        QCOMPARE(model.rowCount(), 5);

        // Sorting and the record filter reorder and narrow the rows in place: with the filter on,
        // only the two hospitals with more than 600 beds remain, and closing empties the model.
        h.setSort(u"StockMoney DESC"_s);
        QCOMPARE(model.index(0, 1).data().toString(), u"中山医院"_s);
        h.setRecordFilter([](const RecordRef &r) { return r.value(u"BedNum"_s).toInt() > 600; });
        h.setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        h.close();
        QCOMPARE(model.rowCount(), 0);
    }

    // A new order (sort, filter) keeps persistent indexes, and so a grid's
    // selection, on the same records.
    void aNewOrderKeepsPersistentIndexes()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        RowSourceModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSource(&h);
        // Both indexes are taken before any reordering; each must follow its record rather than
        // its row number.
        const QPersistentModelIndex xiehe = model.index(3, 2);
        const QPersistentModelIndex beijing = model.index(0, 2);
        QCOMPARE(xiehe.data().toString(), u"协和医院"_s);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        h.setSort(u"Code DESC"_s);
        // The new order arrives without a model reset, so persistent indexes are moved rather than
        // invalidated: under Code descending, 协和医院 goes from row 3 to row 1.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(xiehe.row(), 1);
        QCOMPARE(xiehe.data().toString(), u"协和医院"_s);
        h.setRecordFilter([](const RecordRef &r) { return r.value(u"BedNum"_s).toInt() > 600; });
        h.setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(xiehe.data().toString(), u"协和医院"_s);
        // 北京医院 is filtered out, so its persistent index becomes invalid rather than pointing at
        // another record.
        QVERIFY(!beijing.isValid());
    }

    void titleClicksSortAndMark()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        TZvrDBGrid grid;
        grid.setRowSource(&h);
        grid.resize(600, 300);
        grid.show();
        QHeaderView *titles = grid.horizontalHeader();
        const int beds = grid.rowSourceModel()->columnOf(u"BedNum"_s);
        // Clicks 5 pixels inside a section's left edge, at half the header's height, to hit that
        // column's title.
        const auto click = [&](int column) {
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(column) + 5, titles->height() / 2));
        };
        selectRows(grid, {3}); // 协和医院, 1200 beds
        click(beds);
        QCOMPARE(h.sort(), u"BedNum"_s);
        QCOMPARE(grid.selectedRowPositions(), QList<int>{4}); // the selection stays on the record
        // Ascending by BedNum puts the empty value first, then 0, 500, 900 and 1200, so the
        // selected 协和医院 moves from row 3 to row 4.
        QCOMPARE(columnTexts(grid, beds), (QStringList{u""_s, u"0"_s, u"500"_s, u"900"_s, u"1200"_s}));
        QVERIFY(titles->isSortIndicatorShown());
        QCOMPARE(titles->sortIndicatorSection(), beds);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
        // Each further click on the same title switches direction: descending, then ascending
        // again.
        click(beds);
        QCOMPARE(h.sort(), u"BedNum DESC"_s);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);
        click(beds);
        QCOMPARE(h.sort(), u"BedNum"_s);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);

        // GUID and memo columns do not sort.
        click(grid.rowSourceModel()->columnOf(u"HospitalID"_s));
        click(grid.rowSourceModel()->columnOf(u"Remark"_s));
        // The sort stays as it was after clicks on the GUID and memo titles.
        QCOMPARE(h.sort(), u"BedNum"_s);
        // Re-reading returns to the unsorted order and clears the mark.
        h.refresh();
        QVERIFY(!titles->isSortIndicatorShown());
    }

    // A row being appended or cancelled is not posted by the grid shifting its
    // current row while the row source adds or removes it.
    void cancellingANewRowUnderAGridPostsNothing()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        TZvrDBGrid grid;
        grid.setRowSource(&h);
        grid.resize(600, 300);
        grid.show();
        // The grid highlights row 0 while the source's current row is moved to 4, so the grid has
        // to follow the source as the new row appears and goes away.
        selectRows(grid, {0});
        h.setCurrentRow(4);
        h.insert();
        QCOMPARE(h.state(), RowSourceState::Insert);
        h.cancel();
        QCOMPARE(h.state(), RowSourceState::Browse);
        // The database and the source both still hold 5 records, so the cancelled row was never
        // posted.
        QCOMPARE(m_book->hospitalCount(), 5);
        QCOMPARE(h.recordCount(), 5);
        QCOMPARE(grid.currentIndex().row(), h.currentRow());
    }

    void autoFitSharesTheWidth_data()
    {
        // Expected widths for a 400-pixel viewport: 400/4 gives 100 each, while 400/3 gives 133
        // with the leftover pixel added to the last column (133+133+134).
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("four columns") << 4 << QList<int>{100, 100, 100, 100};
        QTest::newRow("three columns") << 3 << QList<int>{133, 133, 134};
    }

    void autoFitSharesTheWidth()
    {
        QFETCH(int, columns);
        QFETCH(QList<int>, widths);
        RowSource &h = m_book->hospitals();
        // Hides every field from index columns onward, leaving exactly that many visible.
        for (int i = columns; i < h.fields().count(); ++i)
            h.fields().at(i).setVisible(false);
        h.open();
        TZvrDBGrid grid;
        grid.setRowSource(&h);
        // With no frame and no vertical scroll bar, the viewport is exactly the 400 pixels the
        // expected widths are based on.
        grid.setFrameShape(QFrame::NoFrame);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setAutoFit(true);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.viewport()->width(), 400);
        QList<int> actual;
        for (int c = 0; c < columns; ++c)
            actual.append(grid.columnWidth(c));
        QCOMPARE(actual, widths);
        // Auto-fit columns fill the width exactly, so the horizontal scroll bar stays off.
        QCOMPARE(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // The default view decides the columns; opening and closing apply it again,
    // while the order chosen in the column dialog stays.
    void selectedFieldsDecideTheColumns()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.show();
        QVERIFY(h.isOpen());
        QCOMPARE(headerTexts(*form.Grid()->model()), (QStringList{u"代码"_s, u"名称"_s, u"邮编"_s, u"进货金额"_s, u"床位数"_s}));

        // Moves BedNum first and hides Postalcode directly on the source. Setting the same view
        // again must neither reset the model nor show the hidden field.
        h.fields().move(&h.field(u"BedNum"_s), 0);
        h.field(u"Postalcode"_s).setVisible(false);
        QSignalSpy resets(form.Grid()->model(), &QAbstractItemModel::modelReset);
        form.setSelectedFields(form.SelectedFields());
        QCOMPARE(resets.count(), 0);
        QVERIFY(!h.field(u"Postalcode"_s).isVisible());

        // Refresh applies the view again, so Postalcode is back, while BedNum keeps the first
        // place it was moved to.
        form.action(u"atnDataRefresh"_s)->trigger();
        QCOMPARE(headerTexts(*form.Grid()->model()), (QStringList{u"床位数"_s, u"代码"_s, u"名称"_s, u"邮编"_s, u"进货金额"_s}));

        // A view that names a field the source lacks (Beds) throws the framework's error.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, form.setSelectedFields(u"Name;Beds"_s));
    }

    void refreshReturnsToTheRecord()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.show();
        // With row 3 current, a refresh leaves both the source and the grid on 协和医院 at row 3.
        h.setCurrentRow(3);
        form.action(u"atnDataRefresh"_s)->trigger();
        QCOMPARE(h.value(u"Name"_s).toString(), u"协和医院"_s);
        QCOMPARE(form.Grid()->currentIndex().row(), 3);

        // After row H04 is deleted from the table and the list is refreshed, four records remain
        // and the current row falls back to 0.
        execSql(m_book->db(), u"DELETE FROM Hospitals WHERE Code = 'H04'"_s);
        form.action(u"atnDataRefresh"_s)->trigger();
        QCOMPARE(h.currentRow(), 0);
        QCOMPARE(h.recordCount(), 4);

        TZavoraGridBrowseForm empty;
        empty.action(u"atnDataRefresh"_s)->trigger(); // no row source: only the status hook runs
    }

    // 刷新 of a long list reads it again while its rows stay on the screen; the
    // new rows come in one go and the grid stays where it was, on the same record.
    void refreshKeepsTheRecordAndTheScrollPosition()
    {
        // Adds 3000 hospitals through a recursive SQL counter, each with a generated GUID, code
        // and name, so the list scrolls and is read in the background.
        execSql(m_book->db(), u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                              u"INSERT INTO Hospitals (HospitalID, Code, Name) SELECT "
                              u"printf('{%08X-0000-0000-0000-000000000000}', i), printf('X%05d', i), "
                              u"printf('医院%d', i) FROM n"_s);
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.resize(800, 400);
        form.show();
        // Waits until the source is open and has finished reading before any row is used.
        QTRY_VERIFY(h.isOpen() && !h.isReading());
        TZvrDBGrid *grid = form.Grid();
        h.setCurrentRow(2000);
        grid->scrollTo(grid->model()->index(2000, 0), QAbstractItemView::PositionAtCenter);
        const int scroll = grid->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        // The record's name identifies it again after re-reading.
        const QString name = h.value(u"Name"_s).toString();

        // Adds one more hospital to the table; after re-reading, the current record has moved from
        // row 2000 to row 2001, and the scroll position must not change.
        execSql(m_book->db(), u"INSERT INTO Hospitals (HospitalID, Code, Name) VALUES (?, 'A0001', '新医院')"_s,
                {HospitalBook::hospitalId(u"新医院"_s)});
        form.action(u"atnDataRefresh"_s)->trigger();
        // Re-reading is still going on right after the trigger returns.
        QVERIFY(h.isRereading());
        QCOMPARE(grid->model()->rowCount(), 3005); // the rows read before, until the new ones are in
        QTRY_VERIFY(!h.isRereading());
        QCOMPARE(grid->model()->rowCount(), 3006);
        QCOMPARE(h.value(u"Name"_s).toString(), name);
        QCOMPARE(h.currentRow(), 2001);
        QCOMPARE(grid->currentIndex().row(), 2001);
        QCOMPARE(grid->verticalScrollBar()->value(), scroll);
    }

    void editAndDeleteNeedASelectedRow()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.show();
        QAction *edit = form.action(u"atnEditEdit"_s);
        QAction *remove = form.action(u"atnEditDelete"_s);
        // Add is enabled with nothing selected, while edit and delete wait for a selected row and
        // turn off again when the selection is cleared.
        QVERIFY(form.action(u"atnEditAdd"_s)->isEnabled());
        QVERIFY(!edit->isEnabled());
        QVERIFY(!remove->isEnabled());
        selectRows(*form.Grid(), {1});
        QVERIFY(edit->isEnabled());
        QVERIFY(remove->isEnabled());
        form.Grid()->clearSelection();
        QVERIFY(!edit->isEnabled());
        // The shortcut and the menu text, with its & accelerator, are checked as the window sets
        // them.
        QCOMPARE(form.action(u"atnEditAdd"_s)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(form.action(u"atnDataRefresh"_s)->text(), u"刷新(&R)"_s);
    }

    // After a new record is saved it is the one current and highlighted row,
    // scrolled into view, whichever row was highlighted before (or none): edit
    // opens it and delete deletes it.
    void aSavedNewRecordIsTheHighlightedRow_data()
    {
        QTest::addColumn<int>("highlighted"); // -1: none
        QTest::newRow("another row highlighted") << 1;
        QTest::newRow("nothing highlighted") << -1;
    }
    void aSavedNewRecordIsTheHighlightedRow()
    {
        QFETCH(int, highlighted);
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        // save acts as the new-record window's OK: it appends and posts a hospital with a fresh
        // GUID.
        form.save = [](RowSource &source) {
            source.append();
            source.setValue(u"HospitalID"_s, Guid::create().toString());
            source.setValue(u"Code"_s, u"H00"_s);
            source.setValue(u"Name"_s, u"新医院"_s);
            source.post();
        };
        // A window only 120 pixels high fits few rows, so after scrolling to the top the check
        // that the new row is in view is meaningful.
        form.resize(700, 120);
        form.show();
        TZvrDBGrid *grid = form.Grid();
        // For the first data row, a real mouse click on row 1's second column highlights it before
        // adding.
        if (highlighted >= 0) {
            const QRect row = grid->visualRect(grid->model()->index(highlighted, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
            QCOMPARE(grid->selectedRowPositions(), QList<int>{highlighted});
        }
        grid->scrollToTop();

        form.action(u"atnEditAdd"_s)->trigger();
        QCOMPARE(m_book->hospitalCount(), 6);
        QCOMPARE(h.value(u"Name"_s).toString(), u"新医院"_s);
        QCOMPARE(grid->selectedRowPositions(), QList<int>{h.currentRow()});
        QCOMPARE(grid->currentIndex().row(), h.currentRow());
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()).center()));
        QVERIFY(form.action(u"atnEditEdit"_s)->isEnabled());
        QVERIFY(form.action(u"atnEditDelete"_s)->isEnabled());

        form.action(u"atnEditEdit"_s)->trigger();
        QCOMPARE(form.editedName, u"新医院"_s);
        // Delete asks its question first; answering yes removes the new record from the database.
        ScriptedPrompter prompts;
        prompts.expectQuestion(u"确实要删除当前选择的记录吗？"_s, true);
        form.action(u"atnEditDelete"_s)->trigger();
        QCOMPARE(m_book->hospitalCount(), 5);
        QCOMPARE(selectValue(m_book->db(), u"SELECT count(*) FROM Hospitals WHERE Name = '新医院'"_s).toInt(), 0);
    }

    // Edit acts on a highlighted row even when a Ctrl-click left the current
    // row without its highlight.
    void editOpensAHighlightedRow()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.resize(700, 400);
        form.show();
        TZvrDBGrid *grid = form.Grid();
        const auto click = [grid](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                              grid->visualRect(grid->model()->index(row, 1)).center());
        };
        // Clicking row 3 and then Ctrl-clicking row 1 makes row 1 current with both rows
        // highlighted.
        click(3, {});
        click(1, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowPositions(), (QList<int>{1, 3}));
        // A second Ctrl-click takes the highlight from the current row (as a
        // selection change: two clicks in a row would make a double-click).
        grid->selectionModel()->select(grid->model()->index(1, 0),
                                       QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QCOMPARE(grid->selectedRowPositions(), QList<int>{3});
        QCOMPARE(h.currentRow(), 1);
        // Edit acts on the highlighted row 3 rather than the current row 1, and makes row 3
        // current.
        form.action(u"atnEditEdit"_s)->trigger();
        QCOMPARE(form.edited, 1);
        QCOMPARE(form.editedName, h.displayTextAt(3, h.field(u"Name"_s)));
        QCOMPARE(h.currentRow(), 3);
    }

    void doubleClicksEditOrAdd()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.resize(700, 400);
        form.show();
        TZvrDBGrid *grid = form.Grid();
        const QRect second = grid->visualRect(grid->model()->index(1, 1));
        // A click and a double-click on row 1 edit it. A double-click 5 pixels above the
        // viewport's bottom, below the rows, adds a record. A double-click on a header title does
        // neither, so the sum stays at 2.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(form.edited, 1);
        QCOMPARE(h.currentRow(), 1);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, grid->viewport()->height() - 5));
        QCOMPARE(form.added, 1);
        QHeaderView *titles = grid->horizontalHeader();
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, QPoint(10, titles->height() / 2));
        QCOMPARE(form.added + form.edited, 2);
    }

    void deleteRemovesTheSelectedRows()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.show();
        selectRows(*form.Grid(), {0, 3, 4});
        ScriptedPrompter prompts;
        // Answering no leaves all five records and the selection of rows 0, 3 and 4 as they were.
        prompts.expectQuestion(u"确实要删除当前选择的记录吗？"_s, false);
        form.action(u"atnEditDelete"_s)->trigger();
        QCOMPARE(m_book->hospitalCount(), 5);
        QCOMPARE(form.Grid()->selectedRowPositions(), (QList<int>{0, 3, 4}));

        prompts.expectQuestion(u"确实要删除当前选择的记录吗？"_s, true);
        form.action(u"atnEditDelete"_s)->trigger();
        // Answering yes deletes all three rows, leaving two, clearing the selection and turning
        // delete off.
        QCOMPARE(m_book->hospitalCount(), 2);
        QCOMPARE(columnTexts(*form.Grid(), 1), (QStringList{u"朝阳医院"_s, u"人民医院"_s}));
        QVERIFY(!form.Grid()->hasSelection());
        QVERIFY(!form.action(u"atnEditDelete"_s)->isEnabled());
    }

    // One refused row among three: nothing is deleted, the list is as before
    // and the message names the table that refers to the row.
    void aRefusedRowDeletesNothing()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.show();
        // With Code descending, rows 0, 2 and 3 are the hospitals named in the comment below.
        h.setSort(u"Code DESC"_s);
        const QStringList before = columnTexts(*form.Grid(), 1);
        selectRows(*form.Grid(), {0, 2, 3}); // 中山, 人民 (referred to), 朝阳
        ScriptedPrompter prompts;
        prompts.expectQuestion(u"确实要删除当前选择的记录吗？"_s, true);
        // The referred-to row makes the whole delete fail: the error names the referring table,
        // both the database and the source still hold 5 records, and the grid's order is
        // unchanged.
        prompts.expectError(u"由于在 联系人 中包含了相关记录，不能删除该记录。"_s);
        form.action(u"atnEditDelete"_s)->trigger();
        QCOMPARE(m_book->hospitalCount(), 5);
        QCOMPARE(columnTexts(*form.Grid(), 1), before);
        QCOMPARE(h.recordCount(), 5);
    }

    void customViewChoosesAndOrdersColumns()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.show();
        ScriptedPrompter prompts;
        prompts.expectDialog<TFieldsPickForm>([](TFieldsPickForm *pick) {
            FieldsCheckList *list = pick->clbFieldList;
            QCOMPARE(list->count(), 5); // only the default view's fields
            // Moving the first item up or the last item down changes nothing, and moveItem(4, -1)
            // returns false.
            list->setCurrentRow(0);
            clickButton(pick, u"上移"_s);
            QCOMPARE(list->item(0)->text(), u"代码"_s);
            list->setCurrentRow(4);
            clickButton(pick, u"下移"_s);
            QCOMPARE(list->item(4)->text(), u"床位数"_s);
            QVERIFY(!list->moveItem(4, -1));
            clickButton(pick, u"上移"_s); // 床位数 above 进货金额
            // Unchecking 代码 drops that column, leaving four columns with 床位数 before 进货金额.
            list->item(0)->setCheckState(Qt::Unchecked);
            clickButton(pick, u"确定"_s);
        });
        form.action(u"atnDataCustomView"_s)->trigger();
        QCOMPARE(headerTexts(*form.Grid()->model()), (QStringList{u"名称"_s, u"邮编"_s, u"床位数"_s, u"进货金额"_s}));

        // Selecting all and then cancelling leaves the view as it was, still four columns.
        prompts.expectDialog<TFieldsPickForm>([](TFieldsPickForm *pick) {
            clickButton(pick, u"全选"_s);
            clickButton(pick, u"取消"_s);
        });
        form.action(u"atnDataCustomView"_s)->trigger();
        QCOMPARE(form.Grid()->model()->columnCount(), 4);

        // A custom view dialog with nothing bound to it throws on Execute.
        TDBCustomViewDialog unbound;
        QVERIFY_THROWS_EXCEPTION(ZavoraError, unbound.Execute());
    }

    // Refresh and filtering write the count and total; the last list window to close clears them.
    void statusTextsFollowTheList()
    {
        StatusHost host;
        RowSource &h = m_book->hospitals();
        // Both windows are created on the heap so they can be deleted explicitly, and host.forms
        // tracks which windows are open.
        auto *form = new HospitalBrowseForm(h);
        auto *other = new TZavoraGridBrowseForm;
        host.forms = {form, other};
        form->show();
        // Refresh writes the record count into panel 3 and the StockMoney total into panel 4.
        form->action(u"atnDataRefresh"_s)->trigger();
        QCOMPARE(host.panels.value(3), u"共有医院 5 家"_s);
        QCOMPARE(host.panels.value(4), u"合计：11,236.00"_s);
        ScriptedPrompter prompts;
        prompts.expectDialog<TFilterForm>([](TFilterForm *filter) {
            // Adds field 4, condition 2 and value 600 as one condition; the panels then show two
            // hospitals with a total of 9,999.50.
            filter->cbFields->setCurrentIndex(4);
            filter->cbConditions->setCurrentIndex(2);
            filter->edtValue->setText(u"600"_s);
            clickButton(filter, u"添加至列表(A)"_s);
            clickButton(filter, u"确定"_s);
        });
        form->action(u"atnDataFilter"_s)->trigger();
        QCOMPARE(host.panels.value(3), u"共有医院 2 家"_s);
        QCOMPARE(host.panels.value(4), u"合计：9,999.50"_s);
        // Deleting the other window first and updating host.forms leaves form as the last list
        // window, so deleting it clears both panels.
        delete other;
        host.forms = {form};
        delete form;
        QCOMPARE(host.panels.value(3), QString());
        QCOMPARE(host.panels.value(4), QString());
    }

    void printActionsCallTheHook()
    {
        RowSource &h = m_book->hospitals();
        HospitalBrowseForm form(h);
        form.show();
        QStringList calls;
        // The hook receives the grid, the window title as caption, the preview flag and the window
        // as parent. It is reset to empty afterwards, since it captures this test's local form.
        setGridPrintHook([&calls, &form](QTableView *grid, const QString &caption, bool preview, QWidget *parent) {
            QCOMPARE(grid, form.Grid());
            QCOMPARE(parent, &form);
            calls.append(caption + (preview ? u" preview"_s : u" print"_s));
        });
        form.action(u"atnFilePrintPrevew"_s)->trigger();
        form.action(u"atnFilePrint"_s)->trigger();
        setGridPrintHook({});
        QCOMPARE(calls, (QStringList{u"医院 preview"_s, u"医院 print"_s}));
    }

    // Dragging moves an item, but never onto the first item nor onto itself.
    void dropsInTheFieldList()
    {
        TFieldsPickForm pick;
        for (const QString &text : {u"甲"_s, u"乙"_s, u"丙"_s})
            pick.clbFieldList->addItem(text);
        pick.resize(300, 300);
        pick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        FieldsCheckList *list = pick.clbFieldList;
        const auto at = [list](int row) { return list->visualItemRect(list->item(row)).center(); };
        // With item 2 current, a drop is refused on item 0, on item 2 itself and below the last
        // item, and accepted on item 1. moveItem(2, 1) then puts 丙 at 1 and keeps it current.
        list->setCurrentRow(2);
        QVERIFY(!list->acceptsDrop(at(0)));
        QVERIFY(!list->acceptsDrop(at(2)));
        QVERIFY(!list->acceptsDrop(QPoint(5, list->viewport()->height() - 2)));
        QVERIFY(list->acceptsDrop(at(1)));
        QVERIFY(list->moveItem(2, 1));
        QCOMPARE(list->item(1)->text(), u"丙"_s);
        QCOMPARE(list->currentRow(), 1);
    }
};

ZAVORA_TEST_MAIN(TestBrowseForm)
#include "tst_browseform.moc"
