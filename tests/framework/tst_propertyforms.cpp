/*
 * Tests data-bound property windows, the lookup dialog, the month, quarter and date-range pickers
 * and single bound controls against a fresh HospitalBook that init creates for each test. Modal
 * windows are driven by ScriptedPrompter dialog handlers, which type into the controls and click
 * buttons while the window is open. Results are checked afterwards through the row source's state
 * and values or by querying the database directly. cleanup drops the book and clears the fixed day
 * set for the pickers.
 */
#include "book/errors.h"
#include "book/guid.h"
#include "book/sqlexec.h"
#include "dbcontrols.h"
#include "hospitalbook.h"
#include "lookupdialog.h"
#include "periodpickers.h"
#include "propertyform.h"
#include "rowsource/memoryrowsource.h"
#include "rowsourcemodel.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A hospital property window: the name and the number of beds.
class HospitalPropertyForm : public TZavoraPropertyForm
{
    Q_OBJECT

public:
    // The two edits are bound to the given source's Name and BedNum fields and placed in the
    // form's client area, so they show and write that source's current row.
    explicit HospitalPropertyForm(RowSource &source)
    {
        setWindowTitle(u"医院"_s);
        setDataSource(&source);
        name = new DBEdit(&source, u"Name"_s, clientArea());
        beds = new DBEdit(&source, u"BedNum"_s, clientArea());
    }
    DBEdit *name;
    DBEdit *beds;
};

} // namespace

class TestPropertyForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<HospitalBook> m_book;

private slots:
    void init() { m_book = std::make_unique<HospitalBook>(); }
    void cleanup()
    {
        m_book.reset();
        // An invalid date clears the fixed day that pickersPreselectAndReturn sets, so it does not
        // carry into the next test.
        setPickerToday(QDate());
    }

    // OK posts; the close box, Cancel and Escape discard; a failed post keeps the input.
    void okPostsEverythingElseCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::newRow("OK") << u"ok"_s << true;
        QTest::newRow("Cancel") << u"cancel"_s << false;
        QTest::newRow("Escape") << u"escape"_s << false;
        QTest::newRow("close box") << u"close"_s << false;
    }

    // typeText adds to the existing text, so OK stores 协和医院 + 二部 = 协和医院二部 on row H04. Every other
    // way out leaves the stored name unchanged. In all four cases the source ends in Browse.
    void okPostsEverythingElseCancels()
    {
        QFETCH(QString, how);
        QFETCH(bool, kept);
        RowSource &h = m_book->hospitals();
        h.open();
        ScriptedPrompter prompts;
        prompts.expectDialog<HospitalPropertyForm>([how](HospitalPropertyForm *form) {
            typeText(form->name, u"二部"_s);
            if (how == u"ok"_s)
                clickButton(form, u"确定"_s);
            else if (how == u"cancel"_s)
                clickButton(form, u"取消"_s);
            else if (how == u"escape"_s)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                form->close();
        });
        // openEdit finds the row whose HospitalID equals the given key and runs the window the
        // factory builds; its result is compared with the expected posted state.
        const bool ok = RecordForms::openEdit(h, u"HospitalID"_s, {HospitalBook::hospitalId(u"协和医院"_s)},
                                              [&h] { return std::make_unique<HospitalPropertyForm>(h); });
        QCOMPARE(ok, kept);
        QCOMPARE(h.state(), RowSourceState::Browse);
        QCOMPARE(selectValue(m_book->db(), u"SELECT Name FROM Hospitals WHERE Code = 'H04'"_s).toString(),
                 kept ? u"协和医院二部"_s : u"协和医院"_s);
    }

    void aFailedPostKeepsTheWindowOpen()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        // The check throws for names over six characters: 北京医院第一分院 is eight, so the first OK
        // fails, and 北京分院, four characters, posts.
        h.events().beforePost.add([](RowSource &s) {
            if (s.value(u"Name"_s).toString().size() > 6)
                throw ZavoraError(u"名称太长。"_s);
        });
        ScriptedPrompter prompts;
        prompts.expectDialog<HospitalPropertyForm>([&prompts](HospitalPropertyForm *form) {
            typeText(form->name, u"第一分院"_s);
            // Queued just before the click that raises it; the scripted prompter treats any prompt
            // it was not told to expect as a failure.
            prompts.expectError(u"名称太长。"_s);
            clickButton(form, u"确定"_s);
            // A refused post leaves the window open with the typed text, and selecting all lets
            // the next typing replace it.
            QVERIFY(form->isVisible());
            QCOMPARE(form->name->text(), u"北京医院第一分院"_s);
            form->name->selectAll();
            typeText(form->name, u"北京分院"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(RecordForms::openEdit(h, u"Code"_s, {u"H01"_s},
                                      [&h] { return std::make_unique<HospitalPropertyForm>(h); }));
        QCOMPARE(selectValue(m_book->db(), u"SELECT Name FROM Hospitals WHERE Code = 'H01'"_s).toString(),
                 u"北京分院"_s);
    }

    // NewRecordGuid appends (with the initial values); an unknown key is abandoned silently.
    void openRecordNewOrExisting()
    {
        // NewRecordGuid makes openRecord append a row and run initialise before the window opens,
        // so the form shows 新医院 in Insert state. Posting raises the count from 5 to 6.
        RowSource &h = m_book->hospitals();
        const auto create = [&h] { return std::make_unique<HospitalPropertyForm>(h); };
        const auto initialise = [](RowSource &s) {
            s.setValue(u"HospitalID"_s, HospitalBook::hospitalId(u"新医院"_s));
            s.setValue(u"Code"_s, u"H09"_s);
            s.setValue(u"Name"_s, u"新医院"_s);
        };
        ScriptedPrompter prompts;
        prompts.expectDialog<HospitalPropertyForm>([](HospitalPropertyForm *form) {
            QCOMPARE(form->name->text(), u"新医院"_s);
            QCOMPARE(form->DataSet()->state(), RowSourceState::Insert);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(RecordForms::openRecord(h, u"HospitalID"_s, NewRecordGuid, create, initialise));
        QCOMPARE(m_book->hospitalCount(), 6);
        // A random key matches no row, so openRecord returns false; no dialog is queued, so a
        // window opening here would be reported as a failure.
        QVERIFY(!RecordForms::openRecord(h, u"HospitalID"_s, Guid::create(), create));
        // Nothing changed: OK closes with OK and posts nothing.
        prompts.expectDialog<HospitalPropertyForm>([](HospitalPropertyForm *form) { clickButton(form, u"确定"_s); });
        // The key given as a Guid finds 北京医院, and OK with no changes still returns true while
        // posting nothing. The source is left on that row, code H01.
        QVERIFY(RecordForms::openRecord(h, u"HospitalID"_s, *Guid::fromString(HospitalBook::hospitalId(u"北京医院"_s)),
                                        create));
        QCOMPARE(h.value(u"Code"_s).toString(), u"H01"_s);
    }

    // The plain convention: OK posts the entity row source, Cancel cancels it.
    void plainConventionButtons()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        // A plain QDialog wired through connectPropertyButtons; the edit gets an object name so
        // the handler can find it with findChild.
        const auto makeDialog = [&h] {
            auto dialog = std::make_unique<QDialog>();
            auto *name = new DBEdit(&h, u"Name"_s, dialog.get());
            name->setObjectName(u"name"_s);
            auto *ok = new QPushButton(u"确定"_s, dialog.get());
            auto *cancel = new QPushButton(u"取消"_s, dialog.get());
            connectPropertyButtons(dialog.get(), ok, cancel, &h);
            return dialog;
        };
        // Cancel runs first and confirm second; the final name 朝阳医院甲 carries a single 甲, which
        // shows the cancelled edit was discarded.
        for (const bool confirm : {false, true}) {
            ScriptedPrompter prompts;
            // Given a meta-object rather than a template type, so a plain QDialog can be matched.
            prompts.expectDialog(QDialog::staticMetaObject, [confirm](QDialog *dialog) {
                typeText(dialog->findChild<DBEdit *>(u"name"_s), u"甲"_s);
                clickButton(dialog, confirm ? u"确定"_s : u"取消"_s);
            });
            QCOMPARE(RecordForms::openEdit(h, u"Code"_s, {u"H02"_s}, makeDialog), confirm);
        }
        QCOMPARE(selectValue(m_book->db(), u"SELECT Name FROM Hospitals WHERE Code = 'H02'"_s).toString(),
                 u"朝阳医院甲"_s);
    }

    void pictureLoadsAndClears()
    {
        // An in-memory source with a single binary field, with one appended row to hold the
        // picture.
        MemoryRowSource products(u"rmdProducts"_s);
        products.addField(u"Photo"_s, FieldType::Binary);
        products.open();
        products.append();
        DBImage photo(&products, u"Photo"_s);
        QTemporaryDir dir;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(dir.filePath(u"red.png"_s)));
        photo.loadFromFile(dir.filePath(u"red.png"_s));
        QVERIFY(!products.value(u"Photo"_s).toByteArray().isEmpty());
        QVERIFY(!photo.pixmap().isNull());
        QFile text(dir.filePath(u"note.png"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // A file with a .png name but no image data throws, and the bytes loaded earlier stay in
        // the field.
        QVERIFY_THROWS_EXCEPTION(ZavoraError, photo.loadFromFile(text.fileName()));
        QVERIFY(!products.value(u"Photo"_s).toByteArray().isEmpty());
        // Clearing sets the field to null and empties the shown pixmap.
        photo.clearPicture();
        QVERIFY(products.isNull(u"Photo"_s));
        QVERIFY(photo.pixmap().isNull());
    }

    void aNumberEditRefusesLetters()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        DBEdit beds(&h, u"BedNum"_s);
        beds.show();
        // A number field's edit is right-aligned.
        QVERIFY(beds.alignment() & Qt::AlignRight);
        ScriptedPrompter prompts;
        // The message names the field's label and the typed text; after it, the edit shows the
        // stored 500 again.
        prompts.expectError(u"“床位数”应是整数，不能是“五百”"_s);
        beds.selectAll();
        typeText(&beds, u"五百"_s);
        // Emitted directly so the edit's check runs without focus having to leave it.
        emit beds.editingFinished();
        QCOMPARE(beds.text(), u"500"_s);
        beds.selectAll();
        typeText(&beds, u"650"_s);
        emit beds.editingFinished();
        // The accepted number is written to the row source's value, which the test reads without
        // posting.
        QCOMPARE(h.value(u"BedNum"_s).toInt(), 650);
    }

    void dateEditAndCheckBoxWriteTheirFields()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        DBDateEdit created(&h, u"Creation_DateTime"_s);
        DBCheckBox deleted(&h, u"Deleted"_s, u"已删除"_s);
        QVERIFY(created.calendarPopup());
        // The first row holds 2024-03-05 08:30. The second row has no date, so the edit is blank,
        // and Deleted is unset.
        QCOMPARE(created.dateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
        h.next();
        QVERIFY(created.isBlank());
        QVERIFY(!deleted.isChecked());
        created.setDate(QDate(2025, 1, 2));
        deleted.click();
        h.post();
        // A date set without a time is stored at midnight, and the clicked box as 1, giving
        // 2025-01-02 00:00:00/1 for H02.
        QCOMPARE(selectValue(m_book->db(), u"SELECT Creation_DateTime || '/' || Deleted FROM Hospitals WHERE Code = 'H02'"_s)
                     .toString(),
                 u"2025-01-02 00:00:00/1"_s);
    }

    // The lookup browses its own cursor: the shared row source stays where it was.
    void lookupFindsBySpellWithoutMovingTheSource()
    {
        RowSource &h = m_book->hospitals();
        h.open();
        // The lookup starts on the source's current row 1, yet after choosing row 2 the source is
        // still on row 1.
        h.setCurrentRow(1);
        TDBLookupDialog lookup;
        lookup.setDataSource(&h);
        lookup.setDisplayFields(u"Name;Spell"_s);
        lookup.setKeyFields(u"HospitalID"_s);
        ScriptedPrompter prompts;
        prompts.expectDialog<TLookupForm>([](TLookupForm *form) {
            // The search starts on the 拼音码 field, and the choice moves as the search text grows.
            QCOMPARE(form->cbFields->currentText(), u"拼音码"_s);
            QCOMPARE(form->chosenRow(), 1);
            typeText(form->edtValue, u"xh"_s); // Latin letters without regard to case
            QCOMPARE(form->chosenRow(), 3);
            // The text is now xhq, which no row matches, so the choice stays on row 3.
            typeText(form->edtValue, u"q"_s); // no match: stays
            QCOMPARE(form->chosenRow(), 3);
            QTest::keyClick(form->edtValue, Qt::Key_Down);
            QCOMPARE(form->chosenRow(), 4);
            // PageUp goes to the first row, 0.
            QTest::keyClick(form->edtValue, Qt::Key_PageUp);
            QCOMPARE(form->chosenRow(), 0);
            form->edtValue->clear();
            // Index 0 switches the search to the name field, where 人民 finds row 2.
            form->cbFields->setCurrentIndex(0);
            typeText(form->edtValue, u"人民"_s);
            QCOMPARE(form->chosenRow(), 2);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(lookup.Execute());
        QCOMPARE(lookup.KeyValue().value<Guid>().toString(), HospitalBook::hospitalId(u"人民医院"_s));
        QCOMPARE(h.currentRow(), 1);

        prompts.expectDialog<TLookupForm>([](TLookupForm *form) { clickButton(form, u"取消"_s); });
        QVERIFY(!lookup.Execute());
        // A cancelled lookup returns false and leaves the key from the last accepted choice.
        QCOMPARE(lookup.KeyValue().value<Guid>().toString(), HospitalBook::hospitalId(u"人民医院"_s));
    }

    void lookupShowsOnlyDisplayFieldsAndNeedsARow()
    {
        RowSource &l = m_book->linkmans();
        l.open();
        // The rows are deleted after open, so the grid still shows the loaded linkmen until it is
        // requeried.
        execSql(m_book->db(), u"DELETE FROM Linkmans"_s);
        TDBLookupDialog lookup;
        lookup.setDataSource(&l);
        lookup.setDisplayFields(u"Name;Spell"_s);
        lookup.setKeyFields(u"LinkmanID"_s);
        ScriptedPrompter prompts;
        prompts.expectDialog<TLookupForm>([](TLookupForm *form) {
            RowSourceModel *model = form->dbg->rowSourceModel();
            QCOMPARE(form->dbg->isColumnHidden(model->columnOf(u"LinkmanID"_s)), true);
            // Spell is a search field that is not shown, so the model has no column for it; the
            // combo box still lists both display fields.
            QCOMPARE(model->columnOf(u"Spell"_s), -1); // hidden field: searched, not shown
            QCOMPARE(form->cbFields->count(), 2);
            typeText(form->edtValue, u"zs"_s);
            QCOMPARE(form->chosenRow(), 0);
            // Requerying the lookup's own cursor leaves it empty, so OK has no row to take and the
            // window stays open until Cancel.
            form->dbg->rowSource()->requery(); // now empty
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!lookup.Execute());
    }

    // The "..." button writes the picked key into the bound row.
    void pickButtonWritesTheKey()
    {
        RowSource &l = m_book->linkmans();
        RowSource &h = m_book->hospitals();
        l.open();
        h.open();
        // Binds the linkmen row's HospitalID to the hospitals' HospitalID, shows Name and searches
        // Name and Spell. The first linkman's hospital shows as 人民医院.
        DBLookupEdit hospital(&l, u"HospitalID"_s, &h, u"HospitalID"_s, u"Name"_s, u"Name;Spell"_s);
        QCOMPARE(hospital.comboBox()->currentText(), u"人民医院"_s);
        ScriptedPrompter prompts;
        prompts.expectDialog<TLookupForm>([](TLookupForm *form) {
            typeText(form->edtValue, u"zsyy"_s);
            clickButton(form, u"确定"_s);
        });
        hospital.pickButton()->click();
        // Picking writes the key, which puts the linkmen source into Edit; the hospitals source is
        // on row 0 afterwards.
        QCOMPARE(l.state(), RowSourceState::Edit);
        QCOMPARE(hospital.comboBox()->currentText(), u"中山医院"_s);
        QCOMPARE(h.currentRow(), 0);
    }

    void pickersPreselectAndReturn_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("quarter");
        QTest::newRow("August") << QDate(2025, 8, 14) << u"三季度"_s;
        QTest::newRow("December") << QDate(2025, 12, 31) << u"四季度"_s;
        QTest::newRow("January") << QDate(2026, 1, 1) << u"一季度"_s;
    }

    void pickersPreselectAndReturn()
    {
        QFETCH(QDate, today);
        QFETCH(QString, quarter);
        setPickerToday(today);
        ScriptedPrompter prompts;
        quint16 year = 0;
        quint16 q = 0;
        // [&] lets the handler read today and quarter and leaves year and q for the checks after
        // PickQuarter.
        prompts.expectDialog<TMonthPickForm>([&](TMonthPickForm *form) {
            QCOMPARE(form->windowTitle(), u"季度选择"_s);
            QCOMPARE(form->seYear->value(), today.year());
            QCOMPARE(form->cbMonths->currentText(), quarter);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(PickQuarter(year, q));
        QCOMPARE(int(year), today.year());
        // The quarter is (month + 2) / 3: August gives 10 / 3 = 3, December 14 / 3 = 4, January 3
        // / 3 = 1.
        QCOMPARE(int(q), (today.month() + 2) / 3);

        quint16 month = 0;
        year = 0;
        prompts.expectDialog<TMonthPickForm>([&](TMonthPickForm *form) {
            // The month picker opens on today's month (index month - 1), with all twelve months
            // listed.
            QCOMPARE(form->cbMonths->currentIndex(), today.month() - 1);
            QCOMPARE(form->cbMonths->count(), 12);
            form->seYear->setValue(2011);
            clickButton(form, u"取消"_s);
        });
        // Cancel returns false, and the year changed to 2011 in the dialog is not written back, so
        // year and month stay 0.
        QVERIFY(!PickMonth(year, month, u"选择月份"_s));
        QCOMPARE(int(year), 0);
        QCOMPARE(int(month), 0);
    }

    void yearFieldKeepsToItsRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("year");
        QTest::newRow("too early") << u"1900"_s << 1980;
        QTest::newRow("too late") << u"2500"_s << 2099;
        QTest::newRow("no number") << u"abc"_s << 1980;
        QTest::newRow("in range") << u"2024"_s << 2024;
    }

    void yearFieldKeepsToItsRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, year);
        YearSpinBox box;
        QString text = typed;
        // fixup clamps the text to 1980..2099, and text with no number becomes 1980.
        box.fixup(text);
        QCOMPARE(text.toInt(), year);
        box.setValue(typed.toInt());
        // setValue clamps the same way; "abc".toInt() is 0, which gives 1980.
        QCOMPARE(box.value(), qBound(1980, typed.toInt(), 2099));
    }

    // The range picker takes what it shows and ISO dates as typed; a start
    // after the end or a date that does not exist keeps it open with a message.
    void dateRangeTakesTypedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("start"); // invalid: refused
        QTest::newRow("as shown") << u"2024-03-01"_s << QDate(2024, 3, 1);
        QTest::newRow("slashes, two digits") << u"2024/03/01"_s << QDate(2024, 3, 1);
        QTest::newRow("ISO") << u"2024-03-01"_s << QDate(2024, 3, 1);
        QTest::newRow("ISO, short parts") << u"2024-3-9"_s << QDate(2024, 3, 9);
        QTest::newRow("no such day") << u"2024/02/30"_s << QDate();
    }
    void dateRangeTakesTypedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, start);
        // begin fills the start date; end is never edited, so it must come back as it went in.
        QDate begin(2024, 1, 1);
        QDate end(2024, 12, 31);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDateRangePickForm>([&](TDateRangePickForm *form) {
            QCOMPARE(form->windowTitle(), u"日期范围"_s);
            QCOMPARE(form->dtpStartDate->date(), QDate(2024, 1, 1));
            form->dtpStartDate->setFocus();
            form->dtpStartDate->selectAll();
            typeText(form->dtpStartDate, typed);
            // An impossible date shows an error with the typed text, keeps the window open with
            // the old start date, and Cancel makes PickDateRange return false with begin
            // unchanged.
            if (!start.isValid()) {
                prompts.expectError(u"“%1”不是有效的日期"_s.arg(typed));
                form->OKBtn->click();
                QVERIFY(form->isVisible());
                QCOMPARE(form->dtpStartDate->date(), QDate(2024, 1, 1));
                form->CancelBtn->click();
                return;
            }
            form->OKBtn->click();
        });
        QCOMPARE(PickDateRange(begin, end), start.isValid());
        QCOMPARE(begin, start.isValid() ? start : QDate(2024, 1, 1));
        QCOMPARE(end, QDate(2024, 12, 31));
    }

    void dateRangeRefusesAStartAfterTheEnd()
    {
        QDate start(2024, 1, 1);
        QDate end(2024, 1, 31);
        ScriptedPrompter prompts;
        prompts.expectDialog<TDateRangePickForm>([&prompts](TDateRangePickForm *form) {
            // An end of 2023-12-01 before the 2024-01-01 start is refused with a message and the
            // window stays open; a later end is then accepted, and the start is returned
            // unchanged.
            form->dtpEndDate->setDate(QDate(2023, 12, 1));
            prompts.expectError(u"开始日期晚于结束日期。请重新选择日期范围。"_s);
            clickButton(form, u"确定"_s);
            QVERIFY(form->isVisible());
            form->dtpEndDate->setDate(QDate(2024, 2, 1));
            clickButton(form, u"确定"_s);
        });
        QVERIFY(PickDateRange(start, end));
        QCOMPARE(start, QDate(2024, 1, 1));
        QCOMPARE(end, QDate(2024, 2, 1));
    }
};

ZAVORA_TEST_MAIN(TestPropertyForms)
#include "tst_propertyforms.moc"
