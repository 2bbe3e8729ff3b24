/*
 * Drives the sales and business-corp list windows and property dialogs through their widgets,
 * checking both what they show and what they store. init builds a fresh book in a temporary folder
 * before each test and logs in as administrator through a scripted login window. It fills the book
 * with two products, a hospital, two business corps, two product sales and one business sale, then
 * installs StatusHost as the child-form host so the status texts the lists write can be read. Each
 * test queues its dialog handlers on a ScriptedPrompter before the action that opens them, then
 * checks rows with SQL. cleanup removes the host and destroys data, guarder and folder in the
 * reverse of their construction.
 */
#include "businesscorpforms.h"
#include "dbcontrols.h"
#include "formhelpers.h"
#include "salesforms.h"
#include "scriptedprompter.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"
#include "book/guid.h"
#include "book/money.h"
#include "book/sqlexec.h"
#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"

#include <QAction>
#include <QDate>
#include <QTabWidget>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Fixed keys, so tests can name the fixture rows in SQL and in calls such as EditProductSale.
const QString corpA = u"{A0000000-0000-0000-0000-000000000001}"_s;
const QString corpB = u"{A0000000-0000-0000-0000-000000000002}"_s;
const QString hospital = u"{B0000000-0000-0000-0000-000000000001}"_s;
const QString productSale = u"{C0000000-0000-0000-0000-000000000001}"_s;
const QString businessSale = u"{D0000000-0000-0000-0000-000000000001}"_s;

// Records the status texts list windows write.
class StatusHost : public ChildFormHost
{
public:
    // List windows are shown on their own. No child list is kept, and activation does nothing.
    void addChildForm(QWidget *form) override { form->show(); }
    QList<QWidget *> childForms() const override { return {}; }
    void activateChildForm(QWidget *) override {}
    // Keeps the last text written to each panel index, so a later write replaces an earlier one.
    void setStatusPanelText(int panel, const QString &text) override { panels[panel] = text; }
    QHash<int, QString> panels;
};

QStringList headers(const TZvrDBGrid *grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Types into a one-line edit and leaves it, as a user does.
void enter(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    typeText(edit, text);
    // editingFinished is emitted by hand because typing alone does not leave the field. Any code
    // that acts only on leaving the field would otherwise never see the value.
    emit edit->editingFinished();
}

void choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    // activated is emitted explicitly, since setCurrentIndex emits currentIndexChanged but not the
    // user-only activated signal.
    emit combo->activated(index);
}

} // namespace

class TestSales : public QObject
{
    Q_OBJECT

    std::optional<TempProgramFolder> m_folder;
    std::optional<TZavoraGuarder> m_guarder;
    std::optional<TZavoraData> m_data;
    StatusHost m_host;
    int m_productId = 0;

    QSqlDatabase db() const { return m_data->connection(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        return selectValue(db(), sql, values);
    }

private slots:
    void init()
    {
        m_folder.emplace();
        const QString path = m_folder->makeBook(u"test"_s);
        m_guarder.emplace();
        // Answers every login request at once with the administrator, for whatever department is
        // asked, so no window appears.
        m_guarder->setLoginWindow([](const Guid &department) {
            return std::optional(
                TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
        });
        m_data.emplace(*m_guarder);
        m_data->ConnectBook(path);
        const QString department = m_guarder->DepartmentID.toString();
        execSql(db(), u"INSERT INTO Products (Name, Spell) VALUES ('阿莫西林', 'AMXL')"_s);
        // The product's key is looked up instead of assumed, because the inserted row's key is
        // chosen by the database.
        m_productId = scalar(u"SELECT ProductID FROM Products WHERE Name = '阿莫西林'"_s).toInt();
        execSql(db(), u"INSERT INTO Products (Name, Spell) VALUES ('头孢', 'TB')"_s);
        execSql(db(), u"INSERT INTO Hospitals (HospitalID, Name, Spell, DepartmentID) VALUES (?, '人民医院', 'RMYY', ?)"_s,
                {hospital, department});
        execSql(db(), u"INSERT INTO BusinessCorps (BusinessCorpID, Code, Name, Spell) VALUES (?, 'B1', '华东医药', 'HDYY'), "
                      "(?, 'B2', '国药控股', 'GYKG')"_s,
                {corpA, corpB});
        // Sums are in ten-thousandths: 10002500 is 1000.25 and 2342500 is 234.25. Together they
        // make the 1234.50 total that listWindows expects.
        execSql(db(), u"INSERT INTO ProductSales (ProductSaleID, DepartmentID, BusinessCorpID, Date, HospitalID, ProductID, "
                      "Quantity, Sum) VALUES (?, ?, ?, '2024-03-05 00:00:00', ?, ?, 10, 10002500), "
                      "('{C0000000-0000-0000-0000-000000000002}', ?, ?, '2024-04-01 00:00:00', ?, ?, 2, 2342500)"_s,
                {productSale, department, corpA, hospital, m_productId, department, corpB, hospital, m_productId});
        // 12345000 is 1234.50, the business-sales total that listWindows expects.
        execSql(db(), u"INSERT INTO BusinessSales (BusinessSaleID, DepartmentID, Date, BusinessCorpID, ProductID, Quantity, "
                      "Sum) VALUES (?, ?, '2024-02-01 00:00:00', ?, ?, 100, 12345000)"_s,
                {businessSale, department, corpA, m_productId});
        // Installed last, after the book is ready, so list windows created in the tests write
        // their status texts into m_host.
        ChildFormHost::setInstance(&m_host);
    }
    void cleanup()
    {
        ChildFormHost::setInstance(nullptr);
        m_host.panels.clear();
        // Data is destroyed before the guarder it was built with, and the folder holding the book
        // file goes last.
        m_data.reset();
        m_guarder.reset();
        m_folder.reset();
    }

    // Captions, default views (the same the export takes, in its order) and status texts.
    void listWindows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("total");
        // The business-corps row expects empty count and total panels. The stale texts placed
        // there in listWindows must therefore be cleared.
        QTest::newRow("product sales") << u"product-sales"_s << u"实际销售"_s
                                       << QStringList{u"产品"_s, u"日期"_s, u"医院"_s, u"数量"_s, u"金额"_s, u"商业公司"_s}
                                       << u"共有实际销售记录 2 条"_s << u"合计：1234.50"_s;
        QTest::newRow("business sales") << u"business-sales"_s << u"商业销售"_s
                                        << QStringList{u"产品"_s, u"日期"_s, u"商业公司"_s, u"数量"_s, u"金额"_s}
                                        << u"共有商业销售记录 1 条"_s << u"合计：1234.50"_s;
        QTest::newRow("business corps") << u"business-corps"_s << u"商业公司"_s
                                        << QStringList{u"编码"_s, u"名称"_s, u"地区"_s, u"地址"_s, u"邮政编码"_s,
                                                       u"传真"_s, u"电话"_s, u"备注"_s}
                                        << QString() << QString();
    }
    void listWindows()
    {
        QFETCH(QString, list);
        QFETCH(QString, caption);
        QFETCH(QStringList, columns);
        QFETCH(QString, count);
        QFETCH(QString, total);
        std::unique_ptr<TZavoraGridBrowseForm> form;
        if (list == u"product-sales"_s)
            form = std::make_unique<TProductSalesBrowseForm>(*m_data);
        else if (list == u"business-sales"_s)
            form = std::make_unique<TBusinessSalesBrowseForm>(*m_data);
        else
            form = std::make_unique<TBusinessCorpsBrowseForm>(*m_data);
        form->show();
        // Fetches every row so the loop below sees them all, not just a first batch.
        form->DataSource()->fetchAll();
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(headers(form->Grid()), columns);
        // The window reads from the same source the list-view registry gives for this list, which
        // is the one the export uses.
        QCOMPARE(form->DataSource()->name(), findListView(list)->sourceName);
        // Dates without a time show no "00:00:00"; amounts show grouped ("1,000.25") and read back.
        QAbstractItemModel *model = form->Grid()->model();
        const int dates = columns.indexOf(u"日期"_s);
        const int sums = columns.indexOf(u"金额"_s);
        // The loop is skipped when the list has no 日期 column, as for business corps.
        for (int row = 0; row < model->rowCount() && dates >= 0; ++row) {
            QCOMPARE(model->index(row, dates).data().toString().size(), 10);
            const QString sum = model->index(row, sums).data().toString();
            const Money value = model->index(row, sums).data(Qt::EditRole).value<Money>();
            // Each amount must display exactly as Money formats it and parse back to the same
            // scaled value. For example, "1,000.25" reads back as 10002500.
            QCOMPARE(sum, value.toCurrencyString());
            QCOMPARE(Money::fromString(sum)->scaled(), value.scaled());
        }
        // Stale texts are written first, so the test proves UpdateStatusBar overwrites both panels
        // rather than leaving them.
        m_host.panels = {{3, u"另一列表"_s}, {4, u"合计：1.00"_s}};
        form->UpdateStatusBar();
        QCOMPARE(m_host.panels.value(3), count);
        QCOMPARE(m_host.panels.value(4), total);
    }

    // A new product sale: today, the login's department; stored on 确定, not on 取消.
    void newProductSale_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("确定") << true;
        QTest::newRow("取消") << false;
    }
    void newProductSale()
    {
        QFETCH(bool, confirm);
        TProductSalesBrowseForm list(*m_data);
        list.show();
        ScriptedPrompter prompts;
        prompts.expectDialog<TProductSalePropertiesForm>([&](TProductSalePropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"实际销售"_s);
            QCOMPARE(form->PageControl->tabText(0), u"常规"_s);
            QCOMPARE(form->dbeDate->date(), QDate::currentDate());
            choose(form->dblcbProduct->comboBox(), u"头孢"_s);
            choose(form->dblcbHospital->comboBox(), u"人民医院"_s);
            choose(form->dblcbBusinessCorp, u"国药控股"_s);
            enter(form->dbeQuantity, u"5"_s);
            enter(form->dbeSum, u"99.5"_s);
            clickButton(form, confirm ? u"确定"_s : u"取消"_s);
        });
        list.action(u"atnEditAdd"_s)->trigger();
        // Quantity 5 identifies the new row, since the fixture sales have quantities 10 and 2.
        const QVariant stored = scalar(u"SELECT Sum FROM ProductSales WHERE Quantity = 5"_s);
        if (!confirm) {
            QVERIFY(!stored.isValid());
            QCOMPARE(list.DataSource()->recordCount(), 2);
            return;
        }
        // 99.5 is stored in ten-thousandths as 995000.
        QCOMPARE(stored.toLongLong(), 995000);
        QCOMPARE(scalar(u"SELECT DepartmentID FROM ProductSales WHERE Quantity = 5"_s).toString(),
                 m_guarder->DepartmentID.toString());
        QCOMPARE(scalar(u"SELECT substr(Date, 1, 10) FROM ProductSales WHERE Quantity = 5"_s).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(scalar(u"SELECT BusinessCorpID FROM ProductSales WHERE Quantity = 5"_s).toString(), corpB);
        // The list shows it and counts it.
        QCOMPARE(list.DataSource()->recordCount(), 3);
        QCOMPARE(m_host.panels.value(3), u"共有实际销售记录 3 条"_s);
        // The status total adds the new sale to the fixtures: 1234.50 + 99.50 = 1334.00.
        QCOMPARE(m_host.panels.value(4), u"合计：1334.00"_s);
    }

    void editProductSale()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TProductSalePropertiesForm>([](TProductSalePropertiesForm *form) {
            QCOMPARE(form->dbeQuantity->text(), u"10"_s);
            // The dialog opens on the stored sale: quantity 10 and corp A, 华东医药.
            QCOMPARE(form->dblcbBusinessCorp->currentText(), u"华东医药"_s);
            enter(form->dbeQuantity, u"11"_s);
            clickButton(form, u"确定"_s);
        });
        QVERIFY(EditProductSale(*m_data, productSale));
        QCOMPARE(scalar(u"SELECT Quantity FROM ProductSales WHERE ProductSaleID = ?"_s, {productSale}).toInt(), 11);
        // A key no sale has opens nothing.
        QVERIFY(!EditProductSale(*m_data, Guid::create().toString()));
        QVERIFY(!EditBusinessSale(*m_data, Guid::create()));
    }

    void businessSaleClosedByTheCloseBoxIsNotStored()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<TBusinessSalePropertiesForm>([](TBusinessSalePropertiesForm *form) {
            QCOMPARE(form->windowTitle(), u"商业销售"_s);
            QCOMPARE(form->btnPickProduct->objectName(), u"btnPickProduct"_s);
            enter(form->dbeQuantity, u"7"_s);
            // Closing by the close box acts as a cancel. Neither the table nor the row source
            // gains a row, and the source is back in Browse.
            form->close();
        });
        QVERIFY(!NewBusinessSale(*m_data));
        QCOMPARE(scalar(u"SELECT count(*) FROM BusinessSales"_s).toInt(), 1);
        QCOMPARE(m_data->adsBusinessSales.recordCount(), 1);
        QCOMPARE(m_data->adsBusinessSales.state(), RowSourceState::Browse);
    }

    void editBusinessSaleThroughTheList()
    {
        TBusinessSalesBrowseForm list(*m_data);
        list.show();
        list.DataSource()->fetchAll();
        // Row 0 is the only business sale in the fixture.
        list.Grid()->selectRow(0);
        ScriptedPrompter prompts;
        prompts.expectDialog<TBusinessSalePropertiesForm>([](TBusinessSalePropertiesForm *form) {
            QCOMPARE(form->dbeQuantity->text(), u"100"_s);
            choose(form->dblcbBusinessCorp, u"国药控股"_s);
            enter(form->dbeSum, u"-10"_s);
            clickButton(form, u"确定"_s);
        });
        list.action(u"atnEditEdit"_s)->trigger();
        QCOMPARE(scalar(u"SELECT BusinessCorpID FROM BusinessSales"_s).toString(), corpB);
        // −10 is stored in ten-thousandths as −100000. The status total shows it at once.
        QCOMPARE(scalar(u"SELECT Sum FROM BusinessSales"_s).toLongLong(), -100000);
        QCOMPARE(m_host.panels.value(4), u"合计：-10.00"_s);
    }

    void businessCorpDialog()
    {
        ScriptedPrompter prompts;
        // Closing by the close box after typing a name stores nothing.
        prompts.expectDialog<TBusinessCorpPropForm>([](TBusinessCorpPropForm *form) {
            QCOMPARE(form->windowTitle(), u"商业公司"_s);
            QCOMPARE(form->PageControl->count(), 2);
            QCOMPARE(form->PageControl->tabText(1), u"其他"_s);
            enter(form->dbeName, u"不存"_s);
            form->close();
        });
        QVERIFY(!NewBusinessCorp(*m_data));
        // Only the two fixture corps remain.
        QCOMPARE(scalar(u"SELECT count(*) FROM BusinessCorps"_s).toInt(), 2);

        prompts.expectDialog<TBusinessCorpPropForm>([](TBusinessCorpPropForm *form) {
            enter(form->dbeCode, u"B3"_s);
            enter(form->dbeName, u"九州通"_s);
            // Any area will do, so the first item is chosen. The check below only asks that an
            // AreaID was stored.
            choose(form->dblcbArea, form->dblcbArea->itemText(0));
            clickButton(form, u"确定"_s);
        });
        QVERIFY(NewBusinessCorp(*m_data));
        QVERIFY(scalar(u"SELECT AreaID FROM BusinessCorps WHERE Name = '九州通'"_s).isValid());
        // The creating user is recorded as the logged-in administrator.
        QCOMPARE(scalar(u"SELECT Creation_UserID FROM BusinessCorps WHERE Name = '九州通'"_s).toString(),
                 TZavoraGuarder::AdministratorID.toString());

        // It is offered at once in the sales windows.
        prompts.expectDialog<TBusinessSalePropertiesForm>([](TBusinessSalePropertiesForm *form) {
            // The new corp is offered in the sales dialog's list as soon as it is stored.
            QVERIFY(form->dblcbBusinessCorp->findText(u"九州通"_s) >= 0);
            clickButton(form, u"取消"_s);
        });
        QVERIFY(!NewBusinessSale(*m_data));

        // Editing through the list; a key no corp has opens nothing.
        TBusinessCorpsBrowseForm list(*m_data);
        list.show();
        list.DataSource()->fetchAll();
        // Locating B1 and selecting its grid row makes the edit action open 华东医药.
        QVERIFY(list.DataSource()->locate(u"Code"_s, u"B1"_s));
        list.Grid()->selectRow(list.DataSource()->currentRow());
        prompts.expectDialog<TBusinessCorpPropForm>([](TBusinessCorpPropForm *form) {
            QCOMPARE(form->dbeName->text(), u"华东医药"_s);
            enter(form->dbeTelphone, u"021-1234"_s);
            clickButton(form, u"确定"_s);
        });
        list.action(u"atnEditEdit"_s)->trigger();
        QCOMPARE(scalar(u"SELECT Telphone FROM BusinessCorps WHERE Code = 'B1'"_s).toString(), u"021-1234"_s);
        // A fresh random key matches no corp, so the call returns false and opens nothing.
        QVERIFY(!EditBusinessCorp(*m_data, Guid::create()));
    }
};

ZAVORA_TEST_MAIN(TestSales)
#include "tst_sales.moc"
