// The product list, the product window and its open operations, on a small
// book: captions, saving and cancelling, the picture pasted from the clipboard.

#include "customerbook.h"
#include "customersactions.h"
#include "dbcontrols.h"
#include "productpropertiesform.h"
#include "products.h"
#include "productsbrowseform.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProducts : public QObject
{
    Q_OBJECT

    std::optional<CustomerBook> m_book;

private slots:
    void init() { m_book.emplace(); }
    void cleanup() { m_book.reset(); }

    // A new product opens as "产品 - " with "使用中" ticked; the name edit
    // retitles the window; OK stores it with its spell code and the list
    // window (on the same rows) shows it at once.
    void newProductSavesAndShowsInTheList()
    {
        TZavoraData &data = m_book->data();
        TProductsBrowseForm list(data);
        list.show();
        const int before = list.Grid()->model()->rowCount();
        ScriptedPrompter prompts;
        prompts.expectDialog<TProductPropertiesForm>([](TProductPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"产品 - "_s);
            QVERIFY(form->findChild<QCheckBox *>(u"dbcActive"_s)->isChecked());
            typeText(form->dbeName, u"头孢克肟"_s);
            QCOMPARE(form->windowTitle(), u"产品 - 头孢克肟"_s);
            clickButton(form, u"确定"_s);
        });
        list.action(u"atnEditAdd"_s)->trigger();
        QCOMPARE(list.Grid()->model()->rowCount(), before + 1);
        QCOMPARE(m_book->value(u"SELECT Spell || '/' || Active FROM Products WHERE Name = '头孢克肟'"_s).toString(),
                 u"TBKW/1"_s);
    }

    // Cancel, Escape and the close box leave no new row and restore an edit.
    void leavingWithoutOkChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << u"cancel"_s;
        QTest::newRow("Esc") << u"escape"_s;
        QTest::newRow("close box") << u"close"_s;
    }
    void leavingWithoutOkChangesNothing()
    {
        QFETCH(QString, how);
        TZavoraData &data = m_book->data();
        const auto leave = [how](TProductPropertiesForm *form) {
            typeText(form->dbeName, u"改"_s);
            if (how == u"cancel"_s)
                clickButton(form, u"取消"_s);
            else if (how == u"escape"_s)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                form->close();
        };
        ScriptedPrompter prompts;
        prompts.expectDialog<TProductPropertiesForm>(leave);
        QVERIFY(!NewProduct(data));
        prompts.expectDialog<TProductPropertiesForm>(leave);
        QVERIFY(!EditProduct(data, CustomerBook::amoxicillin));
        QCOMPARE(data.adsProducts.recordCount(), 2);
        QCOMPARE(data.adsProducts.value(u"Name"_s).toString(), u"阿莫西林"_s);
        QCOMPARE(m_book->column(u"SELECT Name FROM Products ORDER BY ProductID"_s), (QStringList{u"阿莫西林"_s, u"旧药"_s}));
    }

    // "粘贴(&P)" puts the clipboard's picture into the photo; with no picture
    // there it says so and leaves the photo alone.
    void pastePutsTheClipboardPictureIntoThePhoto()
    {
        TZavoraData &data = m_book->data();
        QGuiApplication::clipboard()->clear();
        ScriptedPrompter prompts;
        prompts.expectDialog<TProductPropertiesForm>([&prompts](TProductPropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"产品 - 旧药"_s);
            prompts.expectError(u"剪贴板中没有图片"_s);
            clickButton(form, u"粘贴(&P)"_s);
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(picture);
            clickButton(form, u"粘贴(&P)"_s);
            QVERIFY(!form->dbiPhoto->pixmap().isNull());
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditProduct(data, CustomerBook::oldDrug));
        QImage stored;
        QVERIFY(stored.loadFromData(m_book->value(u"SELECT Photo FROM Products WHERE ProductID = 2"_s).toByteArray()));
        QCOMPARE(stored.size(), QSize(40, 20));
        QCOMPARE(stored.pixelColor(5, 5), QColor(Qt::red));
    }

    void editingAnUnknownProductFails()
    {
        QVERIFY_THROWS_EXCEPTION(ZavoraError, EditProduct(m_book->data(), 999));
    }

    // The default view of the list window is the exported one; a product no
    // longer in use stays in the list.
    void theListShowsTheDefaultViewWithInactiveProducts()
    {
        TZavoraData &data = m_book->data();
        TProductsBrowseForm list(data);
        list.show();
        QStringList titles;
        for (int c = 0; c < list.Grid()->model()->columnCount(); ++c)
            titles << list.Grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{u"产品代码"_s, u"名称"_s, u"剂型"_s, u"剂量"_s, u"包装"_s, u"单价"_s, u"使用中"_s,
                                      u"创建者"_s, u"创建时间"_s, u"修改者"_s, u"修改时间"_s}));
        QCOMPARE(list.Grid()->model()->rowCount(), 2);
    }
};

ZAVORA_TEST_MAIN(TestProducts)
#include "tst_products.moc"
