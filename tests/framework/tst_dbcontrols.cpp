#include "book/bookconnection.h"
#include "dbcontrols.h"
#include "book/guid.h"
#include "rowsource/rowsource.h"
#include "book/sqlexec.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The company record of a book and the area dictionary, as the options window uses them.
class TestDBControls : public QObject
{
    Q_OBJECT

    TempProgramFolder *m_folder = nullptr;
    QSqlDatabase m_book;
    RowSource *m_corporations = nullptr;
    RowSource *m_areas = nullptr;

private slots:
    void init()
    {
        m_folder = new TempProgramFolder;
        m_book = BookConnection::open(m_folder->makeBook(u"book"_s), u"book"_s);
        m_corporations = new RowSource(u"adsCorporations"_s);
        m_corporations->setDatabase(m_book);
        m_corporations->setSql(u"SELECT * FROM Corporations "_s);
        m_corporations->events().newRecord.add(
            [](RowSource &row) { row.setValue(u"CorporationID"_s, Guid::create().toString()); });
        m_areas = new RowSource(u"adsSAreas"_s);
        m_areas->setDatabase(m_book);
        m_areas->setTableName(u"SAreas"_s, u"Index"_s);
    }

    void cleanup()
    {
        delete m_corporations;
        delete m_areas;
        m_book = QSqlDatabase();
        BookConnection::close(u"book"_s);
        delete m_folder;
    }

    void typingIntoAnEmptyTableStartsTheRow()
    {
        m_corporations->open();
        DBEdit name(m_corporations, u"Name"_s);
        DBLookupComboBox area(m_corporations, u"AreaID"_s, m_areas, u"AreaID"_s, u"Description"_s);
        name.show();
        QVERIFY(m_corporations->isEmpty());
        QCOMPARE(name.maxLength(), 30);

        typeText(&name, u"华夏医药有限公司"_s);
        QCOMPARE(m_corporations->state(), RowSourceState::Insert);
        QCOMPARE(name.text(), u"华夏医药有限公司"_s);
        QVERIFY(area.count() > 2);
        area.setCurrentIndex(2);
        emit area.activated(2);
        m_corporations->post();

        QCOMPARE(selectValue(m_book, u"SELECT Name FROM Corporations"_s).toString(), u"华夏医药有限公司"_s);
        QCOMPARE(selectValue(m_book, u"SELECT AreaID FROM Corporations"_s), area.itemData(2));
    }

    void controlsFollowTheCurrentRow()
    {
        execSql(m_book, u"INSERT INTO Corporations (CorporationID, Name, AreaID) VALUES (?, '甲公司', 1), (?, '乙公司', 2)"_s,
                {Guid::create().toString(), Guid::create().toString()});
        m_corporations->open();
        DBEdit name(m_corporations, u"Name"_s);
        DBLookupComboBox area(m_corporations, u"AreaID"_s, m_areas, u"AreaID"_s, u"Description"_s);
        QCOMPARE(name.text(), u"甲公司"_s);
        QCOMPARE(area.currentData().toInt(), 1);
        m_corporations->next();
        QCOMPARE(name.text(), u"乙公司"_s);
        QCOMPARE(area.currentData().toInt(), 2);

        // Cancelling an edit shows the stored value again.
        name.show();
        typeText(&name, u"X"_s);
        QCOMPARE(m_corporations->state(), RowSourceState::Edit);
        m_corporations->cancel();
        QCOMPARE(name.text(), u"乙公司"_s);
        m_corporations->close();
        QCOMPARE(name.text(), QString());
        QVERIFY(name.isReadOnly());
    }

    // An edit made while its row source is closed, on a field declared without
    // a type, writes text as it is typed once the row source has opened.
    void anEditMadeBeforeOpeningWritesText()
    {
        m_corporations->addField(u"Name"_s, FieldType::Unknown);
        DBEdit name(m_corporations, u"Name"_s);
        m_corporations->open();
        m_corporations->append();
        name.show();
        typeText(&name, u"甲"_s);
        QCOMPARE(m_corporations->value(u"Name"_s).toString(), u"甲"_s);
    }
};

ZAVORA_TEST_MAIN(TestDBControls)
#include "tst_dbcontrols.moc"
