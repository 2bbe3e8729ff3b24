/*
 * Tests TDBFilterDialog over the hospitals row source of a HospitalBook fixture. A condition is a
 * string "join;field;operator;value": join 0 is "and" and 1 is "or" (shown as "或"), field indexes
 * the selected field list, and operator indexes the operators offered for text. setConditions
 * either sets a record filter on the row source or, in build-only mode, only produces SQL text in
 * FilterText with quoted, escaped values. Execute runs the TFilterForm window, which the tests
 * drive through ScriptedPrompter callbacks. init builds a fresh book and attaches the filter;
 * cleanup destroys the filter before the book whose row source it uses.
 */
#include "book/errors.h"
#include "book/sqlexec.h"
#include "filterdialog.h"
#include "hospitalbook.h"
#include "rowsource/recordref.h"
#include "testmain.h"
#include "widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Positions in the test's field list.
const QString fieldList = u"Code; Name; Postalcode; StockMoney; BedNum; Creation_DateTime; HospitalID; Remark"_s;

// Lists the Name display text of the rows the row source currently shows, in row order, so a
// filter's result can be compared as a list.
QStringList names(RowSource &h)
{
    QStringList list;
    for (int row = 0; row < h.recordCount(); ++row)
        list.append(h.displayTextAt(row, h.field(u"Name"_s)));
    return list;
}

} // namespace

class TestFilterDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<HospitalBook> m_book;
    // Reset in cleanup before m_book, since it is attached to the book's hospitals row source.
    std::unique_ptr<TDBFilterDialog> m_filter;

private slots:
    void init()
    {
        m_book = std::make_unique<HospitalBook>();
        m_book->hospitals().open();
        m_filter = std::make_unique<TDBFilterDialog>();
        m_filter->setDataSource(&m_book->hospitals());
        // With this list, Code is 0, Name 1, Postalcode 2, StockMoney 3, BedNum 4,
        // Creation_DateTime 5, HospitalID 6 and Remark 7.
        m_filter->setSelectedFields(fieldList);
    }
    void cleanup()
    {
        m_filter.reset();
        m_book.reset();
    }

    void recordFilter_data()
    {
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QStringList>("passing");
        const QStringList all{u"北京医院"_s, u"朝阳医院"_s, u"人民医院"_s, u"协和医院"_s, u"中山医院"_s};
        // And, field 0 (Code), operator 0 (equal), value H03.
        QTest::newRow("equal text") << QStringList{u"0;0;0;H03"_s} << QStringList{u"人民医院"_s};
        QTest::newRow("begins with") << QStringList{u"0;1;6;北京"_s} << QStringList{u"北京医院"_s};
        // "京" lies inside 北京医院 but does not begin it.
        QTest::newRow("begins, not inside") << QStringList{u"0;1;6;京"_s} << QStringList{};
        QTest::newRow("contains") << QStringList{u"0;1;10;京"_s} << QStringList{u"北京医院"_s};
        QTest::newRow("ends with") << QStringList{u"0;2;8;30"_s} << QStringList{u"协和医院"_s};
        QTest::newRow("not contains") << QStringList{u"0;1;11;医院"_s} << QStringList{};
        // 1000 is compared as an amount, not as the stored integer, which is ten thousand times
        // larger.
        QTest::newRow("money greater") << QStringList{u"0;3;2;1000"_s} << QStringList{u"北京医院"_s, u"中山医院"_s};
        QTest::newRow("integer at most") << QStringList{u"0;4;5;900"_s} << QStringList{u"北京医院"_s, u"人民医院"_s, u"中山医院"_s};
        // An empty cell matches neither 0 nor a date.
        QTest::newRow("empty is not zero") << QStringList{u"0;4;0;0"_s} << QStringList{u"人民医院"_s};
        QTest::newRow("empty is no date") << QStringList{u"0;5;4;2030-01-01"_s}
                                          << QStringList{u"北京医院"_s, u"人民医院"_s, u"协和医院"_s, u"中山医院"_s};
        // Operator 3 is "at least", so a date against a date-time field counts from 2024-01-01
        // 00:00:00.
        QTest::newRow("date-time from a date") << QStringList{u"0;5;3;2024-01-01"_s}
                                               << QStringList{u"北京医院"_s, u"协和医院"_s};
        // A AND B OR C with A false: fails without looking at C.
        QTest::newRow("and stops on a failure") << QStringList{u"0;1;0;无此医院"_s, u"0;4;2;0"_s, u"1;0;0;H01"_s}
                                                << QStringList{};
        // A OR B AND C with A true: passes without looking at C (朝阳医院 fails C).
        QTest::newRow("or stops on a pass") << QStringList{u"0;0;0;H01"_s, u"1;0;0;H02"_s, u"0;4;2;100000"_s}
                                            << QStringList{u"北京医院"_s};
        // No conditions leave the row source unfiltered, so all five hospitals pass.
        QTest::newRow("no conditions") << QStringList{} << all;
    }

    void recordFilter()
    {
        QFETCH(QStringList, conditions);
        QFETCH(QStringList, passing);
        RowSource &h = m_book->hospitals();
        m_filter->setConditions(conditions);
        // Filtering is on only when there is at least one condition.
        QCOMPARE(h.isFiltered(), !conditions.isEmpty());
        QCOMPARE(names(h), passing);
    }

    // The window: operators and value editors by type, adding, editing, OK and Cancel.
    void theWindowBuildsConditions()
    {
        RowSource &h = m_book->hospitals();
        ScriptedPrompter prompts;
        prompts.expectDialog<TFilterForm>([](TFilterForm *form) {
            QCOMPARE(form->windowTitle(), u"筛选"_s);
            // Eight fields from the list and twelve operators for a text field; a number field
            // offers six.
            QCOMPARE(form->cbFields->count(), 8);
            QCOMPARE(form->cbConditions->count(), 12);
            form->cbFields->setCurrentIndex(4); // 床位数: a number
            QCOMPARE(form->cbConditions->count(), 6);
            QCOMPARE(form->nbValue->currentWidget(), form->edtValue);
            form->cbConditions->setCurrentIndex(2); // 大于
            form->edtValue->setText(u"600"_s);
            clickButton(form, u"添加至列表(A)"_s);
            form->cbFields->setCurrentIndex(5); // 创建时间: the date picker
            QCOMPARE(form->nbValue->currentWidget(), form->dtpDate);
            // HospitalID, field 6, offers no operator, and adding it leaves the list unchanged at
            // one entry.
            form->cbFields->setCurrentIndex(6); // a GUID offers nothing
            QCOMPARE(form->cbConditions->count(), 0);
            QVERIFY(!form->cbConditions->isEnabled());
            clickButton(form, u"添加至列表(A)"_s);
            QCOMPARE(form->lbFilter->count(), 1);
            form->cbFields->setCurrentIndex(1);
            form->rbOr->setChecked(true);
            form->cbConditions->setCurrentIndex(10); // 包含
            form->edtValue->setText(u"人民"_s);
            clickButton(form, u"添加至列表(A)"_s);
            // Each list line is the field's label, the operator word and the value, with "或" in
            // front of an "or" condition.
            QCOMPARE(form->lbFilter->item(0)->text(), u"床位数 大于 600 。"_s);
            QCOMPARE(form->lbFilter->item(1)->text(), u"或 名称 包含 人民 。"_s);
            // A double-click puts a condition back into the editors.
            form->editCondition(0);
            QCOMPARE(form->cbFields->currentIndex(), 4);
            QCOMPARE(form->cbConditions->currentText(), u"大于"_s);
            QCOMPARE(form->edtValue->text(), u"600"_s);
            QVERIFY(form->rbAnd->isChecked());
            clickButton(form, u"确定"_s);
        });
        // OK makes Execute return true and store the listed conditions in string form, which
        // filter the row source at once.
        QVERIFY(m_filter->Execute());
        QCOMPARE(m_filter->Conditions(), (QStringList{u"0;4;2;600"_s, u"1;1;10;人民"_s}));
        QCOMPARE(names(h), (QStringList{u"人民医院"_s, u"协和医院"_s, u"中山医院"_s}));

        // Cancel keeps the conditions; "新筛选条件" and OK switch filtering off.
        prompts.expectDialog<TFilterForm>([](TFilterForm *form) {
            QCOMPARE(form->lbFilter->count(), 2);
            // "新筛选条件" cleared the list, but Cancel leaves the two stored conditions and their
            // three rows.
            clickButton(form, u"新筛选条件(W)"_s);
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!m_filter->Execute());
        QCOMPARE(h.recordCount(), 3);
        prompts.expectDialog<TFilterForm>([](TFilterForm *form) {
            clickButton(form, u"新筛选条件(W)"_s);
            // Clearing and then OK stores no conditions, so filtering is switched off and all five
            // rows show.
            clickButton(form, u"确定"_s);
        });
        QVERIFY(m_filter->Execute());
        QVERIFY(!h.isFiltered());
        QCOMPARE(h.recordCount(), 5);
    }

    void aYesNoFieldOffersTwoOperators()
    {
        RowSource &h = m_book->hospitals();
        // Deleted becomes field 1 in this list.
        m_filter->setSelectedFields(u"Name;Deleted"_s);
        execSql(m_book->db(), u"UPDATE Hospitals SET Deleted = 1 WHERE Code = 'H02'"_s);
        h.refresh();
        ScriptedPrompter prompts;
        prompts.expectDialog<TFilterForm>([](TFilterForm *form) {
            form->cbFields->setCurrentIndex(1);
            QCOMPARE(form->cbConditions->count(), 2);
            QCOMPARE(form->nbValue->currentWidget(), form->cbBoolean);
            // Entry 0 of the yes/no box matches Deleted = 1, as the single hospital passing shows.
            form->cbBoolean->setCurrentIndex(0);
            clickButton(form, u"添加至列表(A)"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(m_filter->Execute());
        QCOMPARE(names(h), QStringList{u"朝阳医院"_s});
    }

    // A value that does not fit its field is refused when it is added.
    void badValuesAreRefused_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters for an integer") << 4 << u"abc"_s << u"“abc”不是整数，请输入一个整数。"_s;
        // The text fails the integer check like any other non-number, so it never reaches a
        // statement.
        QTest::newRow("injection for an integer") << 4 << u"1) OR (1=1"_s << u"不是整数"_s;
        QTest::newRow("letters for money") << 3 << u"十元"_s << u"“十元”不是金额"_s;
    }

    void badValuesAreRefused()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ScriptedPrompter prompts;
        prompts.expectDialog<TFilterForm>([&](TFilterForm *form) {
            // The warning is expected inside the callback, before the click that raises it.
            prompts.expectMessage(Prompter::Icon::Warning, message);
            form->cbFields->setCurrentIndex(field);
            form->edtValue->setText(value);
            clickButton(form, u"添加至列表(A)"_s);
            QCOMPARE(form->lbFilter->count(), 0);
            clickButton(form, u"取消"_s);
        });
        m_filter->Execute();
        // setConditions refuses the same value by throwing ZavoraError, and the row source stays
        // unfiltered.
        QVERIFY_THROWS_EXCEPTION(ZavoraError,
                                 m_filter->setConditions({QStringLiteral("0;%1;0;%2").arg(field).arg(value)}));
        QVERIFY(!m_book->hospitals().isFiltered());
    }

    // The text-only mode: values never change the statement.
    void filterText_data()
    {
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << QStringList{u"0;7;0;O'Brien"_s} << u"Remark = 'O''Brien'"_s
                               << QStringList{u"协和医院"_s};
        QTest::newRow("percent and underscore literally")
            << QStringList{u"0;7;6;50%_"_s} << u"Remark LIKE '50\\%\\_%' ESCAPE '\\'"_s << QStringList{u"人民医院"_s};
        QTest::newRow("a percent alone matches only itself")
            << QStringList{u"0;7;10;%"_s} << u"Remark LIKE '%\\%%' ESCAPE '\\'"_s << QStringList{u"人民医院"_s};
        QTest::newRow("injection stays a value")
            << QStringList{u"0;1;0;1') OR ('1'='1"_s} << u"Name = '1'') OR (''1''=''1'"_s << QStringList{};
        QTest::newRow("not ends with, or number")
            << QStringList{u"0;1;9;医院"_s, u"1;4;3;1000"_s} << u"NOT Name LIKE '%医院' ESCAPE '\\' OR BedNum >= 1000"_s
            << QStringList{u"协和医院"_s};
        QTest::newRow("date as ISO text") << QStringList{u"0;5;2;2024-01-01"_s}
                                          << u"Creation_DateTime > '2024-01-01 00:00:00'"_s
                                          << QStringList{u"北京医院"_s};
        // 1234.5 is written as the stored integer 12345000, ten thousand times the amount.
        QTest::newRow("money as stored") << QStringList{u"0;3;0;1234.5"_s} << u"StockMoney = 12345000"_s
                                         << QStringList{u"北京医院"_s};
    }

    void filterText()
    {
        QFETCH(QStringList, conditions);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        m_filter->setOnlyBuildFilter(true);
        m_filter->setConditions(conditions);
        // Build-only mode produces text but leaves the row source unfiltered.
        QVERIFY(!m_book->hospitals().isFiltered());
        QCOMPARE(m_filter->FilterText(), text);
        // Running the text as a WHERE clause shows it is valid SQL and matches the expected rows.
        QSqlQuery query = execSql(m_book->db(), u"SELECT Name FROM Hospitals WHERE "_s + m_filter->FilterText()
                                                    + u" ORDER BY Code"_s);
        QStringList names;
        while (query.next())
            names.append(query.value(0).toString());
        QCOMPARE(names, found);
    }

    void aYesNoConditionReadsOneOrZero()
    {
        m_filter->setOnlyBuildFilter(true);
        m_filter->setSelectedFields(u"Name; Code; Postalcode; BedNum; Deleted"_s);
        // "是" becomes 1.
        m_filter->setConditions({u"0;4;0;是"_s});
        QCOMPARE(m_filter->FilterText(), u"Deleted = 1"_s);
    }

    // Detaching gives the row source its own record filter back.
    void detachingRestoresTheFormerFilter()
    {
        RowSource &h = m_book->hospitals();
        // Detached first, so the record filter set next belongs to the row source and is not
        // replaced by the dialog's.
        m_filter->setDataSource(nullptr);
        h.setRecordFilter([](const RecordRef &r) { return r.value(u"Code"_s).toString() != u"H01"_s; });
        h.setFiltered(true);
        m_filter->setDataSource(&h);
        m_filter->setConditions({u"0;1;10;中"_s});
        // Both filters apply: 中山医院 contains "中", and H01 is already kept out by the row source's
        // own filter.
        QCOMPARE(names(h), QStringList{u"中山医院"_s});
        m_filter->setConditions({u"0;1;10;京"_s});
        // 北京医院 is the only name containing "京", but it is H01, which the former filter excludes.
        QCOMPARE(names(h), QStringList{});
        // Destroying the filter gives back the former filter: four rows, all but H01.
        m_filter.reset();
        QVERIFY(h.isFiltered());
        QCOMPARE(h.recordCount(), 4);
    }
};

ZAVORA_TEST_MAIN(TestFilterDialog)
#include "tst_filterdialog.moc"
