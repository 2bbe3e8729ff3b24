/*
 * Tests TDictionaryContentForm, the dictionary editor. It has a grid of dictionaries (dbgTables)
 * and a grid of the chosen dictionary's entries (dbgContents), with add, edit, delete and move
 * buttons. Their changes stay in the window until 确定 writes them to the book, while 取消, Escape and
 * the close box discard them. init gives each test a new book in a temporary folder, connected as
 * the administrator. Helpers seed SVouchers, read entries back in Index order, snapshot every
 * dictionary, and script the TDictionaryEditForm edit box. The tests cover Index renumbering,
 * refused deletes of entries in use, expense items and their category, new keys and spell codes,
 * and OpenDictionaryEditor's result.
 */
#include "dictionaryform.h"
#include "rowsourcemodel.h"
#include "scriptedprompter.h"
#include "tempprogramfolder.h"
#include "testmain.h"
#include "widgets.h"
#include "zvrdbgrid.h"
#include "book/sqlexec.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "rowsource/rowsource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The texts a grid shows in its first column (or `column`), top to bottom.
QStringList shownTexts(const TZvrDBGrid *grid, int column = 0)
{
    // Reads the grid's model, so the texts include the window's pending changes that are not yet
    // in the book.
    QStringList texts;
    const QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Selects the row showing `text` in the grid's first column, as a click would.
void selectRow(TZvrDBGrid *grid, const QString &text)
{
    // Clicks the cell centre in the viewport so the grid's own mouse handling moves the current
    // row. A missing text fails with the list of shown texts.
    const QStringList texts = shownTexts(grid);
    const int row = int(texts.indexOf(text));
    QVERIFY2(row >= 0, qPrintable(u"no row \"%1\" in %2"_s.arg(text, texts.join(u','))));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    QCOMPARE(grid->currentIndex().row(), row);
}

// Everything the dictionaries hold, with the auto-number counters.
QString dictionaryDump(const QSqlDatabase &db)
{
    // Lists every table whose USysTables Type contains 'D', and adds sqlite_sequence, SQLite's
    // table of AUTOINCREMENT counters. Rows are dumped in rowid order with '|' after each value,
    // so any changed value, row or counter changes the dump.
    QString dump;
    QSqlQuery tables = execSql(db, u"SELECT Name FROM USysTables WHERE InStr(1, Type, 'D') > 0 ORDER BY Name"_s);
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    names << u"sqlite_sequence"_s;
    for (const QString &table : names) {
        QSqlQuery rows = execSql(db, u"SELECT * FROM \"%1\" ORDER BY rowid"_s.arg(table));
        dump += table + u":\n"_s;
        while (rows.next()) {
            for (int c = 0; c < rows.record().count(); ++c)
                dump += rows.value(c).toString() + u'|';
            dump += u'\n';
        }
    }
    return dump;
}

} // namespace

class TestDictionary : public QObject
{
    Q_OBJECT

    std::optional<TempProgramFolder> m_folder;
    // These are held in optionals so that init and cleanup build and destroy them for each test;
    // m_data is built from *m_guarder.
    std::optional<TZavoraGuarder> m_guarder;
    std::optional<TZavoraData> m_data;
    QString m_path;

    QSqlDatabase db() const { return m_data->connection(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        return selectValue(db(), sql, values);
    }
    // The entries of a table as "Description:Index" in Index order.
    QStringList stored(const QString &table) const
    {
        QStringList entries;
        // rowid breaks ties between entries of equal Index.
        QSqlQuery rows = execSql(db(), u"SELECT Description, \"Index\" FROM \"%1\" ORDER BY \"Index\", rowid"_s.arg(table));
        while (rows.next())
            entries << rows.value(0).toString() + u':' + rows.value(1).toString();
        return entries;
    }
    // Makes SVouchers ("凭证") hold exactly these entries, Index 0…n−1.
    void setVouchers(const QStringList &entries)
    {
        // Writes straight to the book before any window opens; for example, {A, B} is stored as
        // A:0 and B:1.
        execSql(db(), u"DELETE FROM SVouchers"_s);
        for (int i = 0; i < entries.size(); ++i)
            execSql(db(), u"INSERT INTO SVouchers (Description, \"Index\") VALUES (?, ?)"_s, {entries.at(i), i});
    }
    std::unique_ptr<TDictionaryContentForm> openWindow(const QString &caption)
    {
        // The form is shown so the grids are laid out and clicks land on cells. An empty caption
        // leaves the first dictionary selected.
        auto form = std::make_unique<TDictionaryContentForm>(*m_data);
        form->show();
        if (!caption.isEmpty())
            selectRow(form->dbgTables, caption);
        return form;
    }
    // Answers the edit box: types `text` (replacing what is there), chooses
    // `category` when given, and closes with 确定.
    static void expectEdit(ScriptedPrompter &prompts, const QString &text, const QString &title = {},
                           const QString &category = {})
    {
        // Captures by value because the lambda runs later, when the edit box opens. selectAll and
        // clear remove the prefilled text before typing.
        prompts.expectDialog<TDictionaryEditForm>([=](TDictionaryEditForm *form) {
            if (!title.isEmpty())
                QCOMPARE(form->windowTitle(), title);
            form->edtDescription->selectAll();
            form->edtDescription->clear();
            typeText(form->edtDescription, text);
            if (!category.isEmpty())
                form->dblcbTypes->setCurrentIndex(form->dblcbTypes->findText(category));
            clickButton(form, u"确定"_s);
        });
    }

private slots:
    void init()
    {
        // Folder, book, guarder with its login answer, data, then connect; each test starts from a
        // new book.
        m_folder.emplace();
        m_path = m_folder->makeBook(u"test"_s);
        m_guarder.emplace();
        // The lambda accepts the department asked for and logs in as the administrator, so no
        // login dialog is shown.
        m_guarder->setLoginWindow([](const Guid &department) {
            return std::optional(
                TZavoraGuarder::LoginChoice{department, TZavoraGuarder::AdministratorID, u"管理员"_s, {}});
        });
        m_data.emplace(*m_guarder);
        m_data->ConnectBook(m_path);
    }
    void cleanup()
    {
        // Released in reverse order of construction: the data, which uses the guarder, goes first
        // and the folder holding the book goes last.
        m_data.reset();
        m_guarder.reset();
        m_folder.reset();
    }

    void listsTheDictionariesAndTheirEntries()
    {
        // An empty caption keeps the dictionary selected when the window opens.
        auto form = openWindow({});
        QCOMPARE(form->windowTitle(), u"字典内容"_s);
        const QStringList captions = shownTexts(form->dbgTables);
        // There is one caption per USysTables row whose Type contains D, shown in a single column.
        QCOMPARE(captions.size(), scalar(u"SELECT count(*) FROM USysTables WHERE Type LIKE '%D%'"_s).toInt());
        QCOMPARE(form->dbgTables->model()->columnCount(), 1);
        // The first dictionary is selected and its entries shown in Index order.
        QCOMPARE(form->tableName(), u"SSex"_s);
        // SSex is the first dictionary, and its entries appear in Index order.
        QCOMPARE(shownTexts(form->dbgContents), QStringList({u"男"_s, u"女"_s}));
        QVERIFY(form->bbtMoveUp->isEnabled());

        // A dictionary without Index: stored order, no moving.
        selectRow(form->dbgTables, u"推广角色"_s);
        QCOMPARE(form->tableName(), u"SPloyRoles"_s);
        QCOMPARE(shownTexts(form->dbgContents).size(),
                 scalar(u"SELECT count(*) FROM SPloyRoles"_s).toInt());
        QVERIFY(!form->bbtMoveUp->isEnabled());
        QVERIFY(!form->bbtMoveDown->isEnabled());
        // Expense items show their wording and their category's.
        selectRow(form->dbgTables, u"开支项目"_s);
        QCOMPARE(form->dbgContents->model()->columnCount(), 2);
        QCOMPARE(form->dbgContents->model()->headerData(1, Qt::Horizontal).toString(), u"分类"_s);
        QCOMPARE(shownTexts(form->dbgContents, 1).first(), u"交通费用"_s);
    }

    // Moving A down and deleting C leaves B, A, numbered 0 and 1 in that order.
    void deleteRenumbersInShownOrder()
    {
        setVouchers({u"A"_s, u"B"_s, u"C"_s});
        auto form = openWindow(u"凭证"_s);
        selectRow(form->dbgContents, u"A"_s);
        // The selection follows A to row 1.
        QTest::mouseClick(form->bbtMoveDown, Qt::LeftButton);
        QCOMPARE(shownTexts(form->dbgContents), QStringList({u"B"_s, u"A"_s, u"C"_s}));
        QCOMPARE(form->dbgContents->currentIndex().row(), 1);
        selectRow(form->dbgContents, u"C"_s);
        clickButton(form.get(), u"删除(&D)"_s);
        QCOMPARE(shownTexts(form->dbgContents), QStringList({u"B"_s, u"A"_s}));
        // Nothing reached the book yet.
        QCOMPARE(stored(u"SVouchers"_s), QStringList({u"A:0"_s, u"B:1"_s, u"C:2"_s}));
        clickButton(form.get(), u"确定"_s);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        // Indexes are rewritten 0, 1 … in the shown order after the delete.
        QCOMPARE(stored(u"SVouchers"_s), QStringList({u"B:0"_s, u"A:1"_s}));
    }

    // The delete is tried with the pending new entry written and undone
    // again: 确定 writes that entry once, numbered after the renumbering.
    void deleteAfterAnAddWritesTheAddOnce()
    {
        setVouchers({u"A"_s, u"B"_s});
        auto form = openWindow(u"凭证"_s);
        ScriptedPrompter prompts;
        // C is added but not yet written; deleting A then leaves B selected at row 0.
        expectEdit(prompts, u"C"_s);
        clickButton(form.get(), u"添加(&A)..."_s);
        selectRow(form->dbgContents, u"A"_s);
        clickButton(form.get(), u"删除(&D)"_s);
        QCOMPARE(shownTexts(form->dbgContents), QStringList({u"B"_s, u"C"_s}));
        QCOMPARE(form->dbgContents->currentIndex().row(), 0);
        clickButton(form.get(), u"确定"_s);
        // C is written once, numbered after B, with no trace of the tried delete.
        QCOMPARE(stored(u"SVouchers"_s), QStringList({u"B:0"_s, u"C:1"_s}));
    }

    void movesAtTheEndsChangeNothing()
    {
        setVouchers({u"A"_s, u"B"_s});
        auto form = openWindow(u"凭证"_s);
        selectRow(form->dbgContents, u"A"_s);
        // Moving the first entry up and the last entry down are no-ops; B stays selected, so the
        // delete removes B.
        QTest::mouseClick(form->bbtMoveUp, Qt::LeftButton);
        selectRow(form->dbgContents, u"B"_s);
        QTest::mouseClick(form->bbtMoveDown, Qt::LeftButton);
        QCOMPARE(shownTexts(form->dbgContents), QStringList({u"A"_s, u"B"_s}));
        // Deleting the last entry keeps the others' order.
        clickButton(form.get(), u"删除(&D)"_s);
        clickButton(form.get(), u"确定"_s);
        QCOMPARE(stored(u"SVouchers"_s), QStringList({u"A:0"_s}));
    }

    // Entries with equal Index are ordered by a move all the same.
    void moveOrdersEntriesOfEqualIndex()
    {
        // Every voucher gets Index 0, so only the move can set an order.
        execSql(db(), u"UPDATE SVouchers SET \"Index\" = 0"_s);
        auto form = openWindow(u"凭证"_s);
        const QStringList before = shownTexts(form->dbgContents);
        selectRow(form->dbgContents, before.at(0));
        QTest::mouseClick(form->bbtMoveDown, Qt::LeftButton);
        QStringList expected = before;
        expected.swapItemsAt(0, 1);
        QCOMPARE(shownTexts(form->dbgContents), expected);
        clickButton(form.get(), u"确定"_s);
        QStringList inBook;
        for (const QString &entry : stored(u"SVouchers"_s))
            inBook << entry.section(u':', 0, 0);
        // The written Indexes keep the order the move produced.
        QCOMPARE(inBook, expected);
    }

    void addPutsTheEntryLast_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("added");
        QTest::newRow("after 0…n−1") << QStringList{u"A"_s, u"B"_s} << u"C:2"_s;
        // In an empty dictionary the added entry is stored with Index -1, while after A:0 and B:1
        // it gets 2.
        QTest::newRow("first of an empty dictionary") << QStringList{} << u"C:-1"_s;
    }
    void addPutsTheEntryLast()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, added);
        setVouchers(entries);
        auto form = openWindow(u"凭证"_s);
        ScriptedPrompter prompts;
        // The typed text has surrounding spaces; the grid and the book get the trimmed C.
        expectEdit(prompts, u"  C "_s, u"添加凭证项目内容"_s);
        clickButton(form.get(), u"添加(&A)..."_s);
        QCOMPARE(shownTexts(form->dbgContents).last(), u"C"_s);
        clickButton(form.get(), u"确定"_s);
        const QStringList expected =
            entries.isEmpty() ? QStringList{added} : QStringList{u"A:0"_s, u"B:1"_s, added};
        QCOMPARE(stored(u"SVouchers"_s), expected);
    }

    void editRenamesAndIgnoresAnEmptyDictionary()
    {
        setVouchers({u"A"_s});
        auto form = openWindow(u"凭证"_s);
        ScriptedPrompter prompts;
        // The edit box opens with the current text fully selected and no category box for
        // vouchers.
        prompts.expectDialog<TDictionaryEditForm>([](TDictionaryEditForm *edit) {
            QCOMPARE(edit->windowTitle(), u"修改凭证项目内容"_s);
            QCOMPARE(edit->edtDescription->text(), u"A"_s);
            QCOMPARE(edit->edtDescription->selectedText(), u"A"_s);
            QVERIFY(!edit->dblcbTypes->isVisible());
            edit->edtDescription->setText(u"甲"_s);
            clickButton(edit, u"确定"_s);
        });
        clickButton(form.get(), u"修改(&E)..."_s);
        QCOMPARE(shownTexts(form->dbgContents), QStringList({u"甲"_s}));
        clickButton(form.get(), u"删除(&D)"_s);
        QVERIFY(shownTexts(form->dbgContents).isEmpty());
        // No edit box, no new entry.
        clickButton(form.get(), u"修改(&E)..."_s);
        clickButton(form.get(), u"删除(&D)"_s);
        QVERIFY(shownTexts(form->dbgContents).isEmpty());
        clickButton(form.get(), u"确定"_s);
        QVERIFY(stored(u"SVouchers"_s).isEmpty());
    }

    // 取消, Escape and the close box leave the book as it was.
    void discardingLeavesTheBookAsItWas_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << u"cancel"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("close box") << u"close"_s;
    }
    void discardingLeavesTheBookAsItWas()
    {
        QFETCH(QString, how);
        // The snapshot includes the AUTOINCREMENT counters, so discarded adds must not advance
        // them either.
        const QString before = dictionaryDump(db());
        auto form = openWindow(u"凭证"_s);
        ScriptedPrompter prompts;
        expectEdit(prompts, u"新凭证"_s);
        // Changes span three dictionaries: an add, a move and a delete in 凭证, a rename in 地区, and
        // an add in 籍贯.
        clickButton(form.get(), u"添加(&A)..."_s);
        QTest::mouseClick(form->bbtMoveUp, Qt::LeftButton);
        selectRow(form->dbgContents, u"发票"_s);
        clickButton(form.get(), u"删除(&D)"_s);
        selectRow(form->dbgTables, u"地区"_s);
        expectEdit(prompts, u"改名"_s);
        clickButton(form.get(), u"修改(&E)..."_s);
        selectRow(form->dbgTables, u"籍贯"_s);
        expectEdit(prompts, u"新籍贯"_s);
        clickButton(form.get(), u"添加(&A)..."_s);
        if (how == u"cancel"_s)
            clickButton(form.get(), u"取消"_s);
        else if (how == u"escape"_s)
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else
            form->close();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        // The window is destroyed before the book is compared.
        form.reset();
        QCOMPARE(dictionaryDump(db()), before);
    }

    // The window holds no lock: another program saves while it is open with changes.
    void anotherProgramSavesWhileTheWindowIsOpen()
    {
        auto form = openWindow(u"凭证"_s);
        ScriptedPrompter prompts;
        expectEdit(prompts, u"新凭证"_s);
        clickButton(form.get(), u"添加(&A)..."_s);
        {
            // A zero busy timeout makes this write fail at once if the window held a lock on the
            // book.
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            other.setDatabaseName(m_path);
            other.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
            QVERIFY(other.open());
            QSqlQuery write(other);
            QVERIFY2(write.exec(u"INSERT INTO SAreas (Description, \"Index\") VALUES ('别处', 99)"_s),
                     qPrintable(write.lastError().text()));
        }
        // The connection is removed only after the block has released its handles.
        QSqlDatabase::removeDatabase(u"other"_s);
        clickButton(form.get(), u"确定"_s);
        // The new entry is numbered after the entries already in the book.
        QCOMPARE(stored(u"SVouchers"_s).last(), u"新凭证:4"_s);
        QCOMPARE(scalar(u"SELECT count(*) FROM SAreas WHERE Description = '别处'"_s).toInt(), 1);
    }

    // An entry in use is refused when it is deleted, and stays.
    void deleteOfAnEntryInUseIsRefusedAtOnce()
    {
        const QVariant area = scalar(u"SELECT AreaID FROM SAreas ORDER BY \"Index\" LIMIT 1"_s);
        const QString name = scalar(u"SELECT Description FROM SAreas WHERE AreaID = ?"_s, {area}).toString();
        // A business corporation now refers to the first area, so that area is in use.
        execSql(db(), u"INSERT INTO BusinessCorps (BusinessCorpID, Name, AreaID) VALUES "
                      "('{11111111-2222-3333-4444-555555555555}', '医药公司', ?)"_s,
                {area});
        auto form = openWindow(u"地区"_s);
        const int count = int(shownTexts(form->dbgContents).size());
        selectRow(form->dbgContents, name);
        ScriptedPrompter prompts;
        prompts.expectError(u"由于在 商业公司 中包含了相关记录，不能删除该记录。"_s);
        clickButton(form.get(), u"删除(&D)"_s);
        QCOMPARE(shownTexts(form->dbgContents).size(), count);
        // The refused entry stays the current row.
        QCOMPARE(form->contents()->value(u"Description"_s).toString(), name);
        clickButton(form.get(), u"确定"_s);
        QCOMPARE(scalar(u"SELECT count(*) FROM SAreas WHERE AreaID = ?"_s, {area}).toInt(), 1);
    }

    // The check sees the window's own pending changes: a category whose items
    // were all moved elsewhere in the window may go.
    void deleteCheckSeesPendingChanges()
    {
        execSql(db(), u"INSERT INTO SExpenseTypes (Description, \"Index\") VALUES ('杂项', 20)"_s);
        const QVariant type = scalar(u"SELECT ExpenseTypeID FROM SExpenseTypes WHERE Description = '杂项'"_s);
        // The item 零星 is the only user of the new category 杂项.
        execSql(db(), u"INSERT INTO SExpenses (Description, ExpenseTypeID, \"Index\") VALUES ('零星', ?, 50)"_s, {type});
        auto form = openWindow(u"开支项目"_s);
        selectRow(form->dbgContents, u"零星"_s);
        ScriptedPrompter prompts;
        // Moves 零星 to 交通费用 inside the window only; the book still links it to 杂项.
        expectEdit(prompts, u"零星"_s, {}, u"交通费用"_s);
        clickButton(form.get(), u"修改(&E)..."_s);
        QCOMPARE(form->contents()->value(u"TypeDescription"_s).toString(), u"交通费用"_s);
        selectRow(form->dbgTables, u"开支类别"_s);
        selectRow(form->dbgContents, u"杂项"_s);
        // The delete succeeds because the check counts the pending move.
        clickButton(form.get(), u"删除(&D)"_s);
        QVERIFY(!shownTexts(form->dbgContents).contains(u"杂项"_s));
        clickButton(form.get(), u"确定"_s);
        QCOMPARE(scalar(u"SELECT count(*) FROM SExpenseTypes WHERE ExpenseTypeID = ?"_s, {type}).toInt(), 0);
        // 零星 is stored under 交通费用's ID, 3.
        QCOMPARE(scalar(u"SELECT ExpenseTypeID FROM SExpenses WHERE Description = '零星'"_s).toInt(), 3);
    }

    void fixedExpenseTypesCannotBeDeleted()
    {
        auto form = openWindow(u"开支类别"_s);
        ScriptedPrompter prompts;
        // These two categories are refused by name, before any check of use.
        for (const QString &type : {u"活动费用"_s, u"推广费用"_s}) {
            selectRow(form->dbgContents, type);
            prompts.expectError(u"不能删除"_s);
            clickButton(form.get(), u"删除(&D)"_s);
            QVERIFY(shownTexts(form->dbgContents).contains(type));
        }
        // Another category may go.
        selectRow(form->dbgContents, u"通讯费用"_s);
        // This category passes the name check but is refused because expense items use it.
        prompts.expectError(u"由于在 开支项目 中包含了相关记录"_s);
        clickButton(form.get(), u"删除(&D)"_s);
    }

    void expenseItemsKeepTheirCategory()
    {
        auto form = openWindow(u"开支项目"_s);
        ScriptedPrompter prompts;
        // The category box is shown for expense items, starts with nothing chosen, and offers the
        // book's categories.
        prompts.expectDialog<TDictionaryEditForm>([](TDictionaryEditForm *edit) {
            QVERIFY(edit->dblcbTypes->isVisible());
            QCOMPARE(edit->dblcbTypes->currentIndex(), -1);
            QVERIFY(edit->dblcbTypes->findText(u"交通费用"_s) >= 0);
            edit->edtDescription->setText(u"无分类"_s);
            clickButton(edit, u"确定"_s);
        });
        clickButton(form.get(), u"添加(&A)..."_s);
        expectEdit(prompts, u"有分类"_s, {}, u"通讯费用"_s);
        clickButton(form.get(), u"添加(&A)..."_s);
        // The second column shows the chosen category right away.
        QCOMPARE(shownTexts(form->dbgContents, 1).last(), u"通讯费用"_s);
        // A renamed category shows at once beside its items.
        selectRow(form->dbgTables, u"开支类别"_s);
        selectRow(form->dbgContents, u"通讯费用"_s);
        expectEdit(prompts, u"通讯费"_s);
        clickButton(form.get(), u"修改(&E)..."_s);
        selectRow(form->dbgTables, u"开支项目"_s);
        // The renamed category shows beside its item before anything is written.
        QCOMPARE(shownTexts(form->dbgContents, 1).last(), u"通讯费"_s);
        clickButton(form.get(), u"确定"_s);
        // With no category chosen, ExpenseTypeID is stored as NULL; 通讯费用 has ID 4.
        QVERIFY(scalar(u"SELECT ExpenseTypeID FROM SExpenses WHERE Description = '无分类'"_s).isNull());
        QCOMPARE(scalar(u"SELECT ExpenseTypeID FROM SExpenses WHERE Description = '有分类'"_s).toInt(), 4);
        QCOMPARE(scalar(u"SELECT Description FROM SExpenseTypes WHERE ExpenseTypeID = 4"_s).toString(), u"通讯费"_s);
    }

    // Clinical departments get the spell code their lookups search by; a GUID-keyed dictionary a new key.
    void newEntriesGetSpellAndKey()
    {
        auto form = openWindow(u"科室"_s);
        ScriptedPrompter prompts;
        expectEdit(prompts, u"内科"_s);
        clickButton(form.get(), u"添加(&A)..."_s);
        selectRow(form->dbgTables, u"籍贯"_s);
        expectEdit(prompts, u"江苏"_s);
        clickButton(form.get(), u"添加(&A)..."_s);
        clickButton(form.get(), u"确定"_s);
        QCOMPARE(scalar(u"SELECT Spell FROM SHspDepartments WHERE Description = '内科' ORDER BY rowid DESC"_s).toString(),
                 u"NK"_s);
        // A GUID in braces as text is 38 characters: 32 hex digits, 4 hyphens and 2 braces.
        QCOMPARE(scalar(u"SELECT length(NativePlaceID) FROM SNativePlaces WHERE Description = '江苏'"_s).toInt(), 38);
    }

    void openDictionaryEditorReportsOk()
    {
        ScriptedPrompter prompts;
        // Returns true when the window closes with 确定 and false when it closes with 取消.
        prompts.expectDialog<TDictionaryContentForm>([](TDictionaryContentForm *form) { clickButton(form, u"确定"_s); });
        QVERIFY(OpenDictionaryEditor(*m_data));
        prompts.expectDialog<TDictionaryContentForm>([](TDictionaryContentForm *form) { clickButton(form, u"取消"_s); });
        QVERIFY(!OpenDictionaryEditor(*m_data));
        // The shared list is closed again with the window.
        QVERIFY(!m_data->adsDictionaryTables.isOpen());
    }
};

ZAVORA_TEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
