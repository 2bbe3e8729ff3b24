// The linkman file: how its lists fill their columns, what it prints for the
// current linkman (and nothing of another), and its PDF read back as text.

#include "customerbook.h"
#include "linkmanreport.h"
#include "reportrenderer.h"
#include "testmain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList numbered(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QString::number(i);
    return items;
}

QList<int> sizes(const QList<QStringList> &columns)
{
    QList<int> result;
    for (const QStringList &column : columns)
        result << int(column.size());
    return result;
}

// Every text the document prints, page by page.
QString printedText(const ReportDocument &document)
{
    QStringList texts;
    for (const DisplayPage &page : document.pages)
        for (const DisplayItem &item : page.items)
            if (item.kind == DisplayItem::Kind::Text)
                texts << item.text();
    return texts.join(u'|');
}

} // namespace

class TestLinkmanReport : public QObject
{
    Q_OBJECT

    std::optional<CustomerBook> m_book;

    ReportDocument fileOf(const QString &linkman)
    {
        TZavoraData &data = m_book->data();
        data.adsLinkmans.open();
        if (!data.adsLinkmans.locate(u"LinkmanID"_s, linkman))
            qFatal("no linkman");
        TLinkmanReport report(data, u"管理员"_s);
        return report.prepare(QDate(2026, 12, 13));
    }

private slots:
    void init() { m_book.emplace(); }
    void cleanup() { m_book.reset(); }

    // Hobbies: 4 in the first column, 8 in the second, the rest in the third,
    // which keeps every hobby once reached.
    void hobbiesFillThreeColumns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none") << 0 << QList<int>{0, 0, 0};
        QTest::newRow("3") << 3 << QList<int>{3, 0, 0};
        QTest::newRow("5") << 5 << QList<int>{4, 1, 0};
        QTest::newRow("12") << 12 << QList<int>{4, 8, 0};
        QTest::newRow("13") << 13 << QList<int>{4, 8, 1};
        QTest::newRow("17 stays in the third") << 17 << QList<int>{4, 8, 5};
        QTest::newRow("30") << 30 << QList<int>{4, 8, 18};
    }
    void hobbiesFillThreeColumns()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        const QList<QStringList> columns = TLinkmanReport::hobbyColumns(numbered(count));
        QCOMPARE(sizes(columns), expected);
        QCOMPARE(columns.value(0) + columns.value(1) + columns.value(2), numbered(count));
    }

    void publicationsFillTwoColumns()
    {
        QCOMPARE(sizes(TLinkmanReport::publicationColumns(numbered(5))), (QList<int>{4, 1}));
        QCOMPARE(sizes(TLinkmanReport::publicationColumns(numbered(2))), (QList<int>{2, 0}));
    }

    // The file of 张三: his fields and lists, the children joined by ", ";
    // nothing of 李四, even when the lists were last pointed at him.
    void theFilePrintsTheCurrentLinkmanOnly_data()
    {
        QTest::addColumn<bool>("listsOnAnother");
        QTest::newRow("lists closed") << false;
        QTest::newRow("lists left on another linkman") << true;
    }
    void theFilePrintsTheCurrentLinkmanOnly()
    {
        QFETCH(bool, listsOnAnother);
        TZavoraData &data = m_book->data();
        if (listsOnAnother) {
            data.adsLinkmanLikes.setParameter(u"LinkmanID"_s, CustomerBook::lisi);
            data.adsLinkmanLikes.open();
        }
        const ReportDocument document = fileOf(CustomerBook::zhangsan);
        QCOMPARE(document.pageCount(), 1);
        const QString printed = printedText(document);
        for (const QString &expected : {u"联系人档案表"_s, u"张三"_s, u"人民医院"_s, u"内科"_s, u"王一, 王二"_s,
                                        u"读书"_s, u"唱歌"_s, u"中华医学杂志"_s, u"医学会"_s, u"理事"_s,
                                        u"制表人：管理员"_s})
            QVERIFY2(printed.contains(expected), qPrintable(expected));
        QVERIFY(!printed.contains(u"钓鱼"_s));
        QVERIFY(!printed.contains(u"李四"_s));
        QVERIFY(!printed.contains(u", 王一"_s));
        QVERIFY(!printed.contains(u"王二,"_s));
        // The lists the report opened are closed again; one that was open stays so.
        QCOMPARE(data.adsLinkmanFamily.isOpen(), false);
        QCOMPARE(data.adsLinkmanLikes.isOpen(), listsOnAnother);
    }

    // The PDF gives its Chinese back as text.
    void thePdfReadsBackAsText()
    {
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"linkman.pdf"_s);
        ReportRenderer::writePdf(fileOf(CustomerBook::zhangsan), pdf);
        QProcess process;
        process.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString &expected : {u"联系人档案表"_s, u"张三"_s, u"王一, 王二"_s, u"中华医学杂志"_s, u"详"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" not in "_s + text));
    }
};

ZAVORA_TEST_MAIN(TestLinkmanReport)
#include "tst_linkmanreport.moc"
