/*
 * Builds a throwaway customer book for the tests. A fresh book is made in a temporary program
 * folder and seeded with hospitals, products, linkmans and their details over a separate
 * connection. Only after that is it connected through the data module, under a login window that
 * answers by itself. The value, column and count helpers query the data module's own connection,
 * so they see what the windows saved. giveFocus and chooseEntry drive widgets the way a user
 * would, so the slots tied to focus and activation run.
 */
#include "customerbook.h"

#include "book/bookconnection.h"
#include "booktesthelpers.h"
#include "book/errors.h"
#include "book/guid.h"
#include "book/passwordhash.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlError>
#include <QTest>
#include <QWidget>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

const QString CustomerBook::renmin = u"{00000000-0000-0000-0000-000000000101}"_s;
const QString CustomerBook::xiehe = u"{00000000-0000-0000-0000-000000000102}"_s;
const QString CustomerBook::zhangsan = u"{00000000-0000-0000-0000-000000000201}"_s;
const QString CustomerBook::lisi = u"{00000000-0000-0000-0000-000000000202}"_s;
const int CustomerBook::amoxicillin = 1;
const int CustomerBook::oldDrug = 2;

using BookTest::run;

namespace {

const QString admin = u"{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}"_s;
const QString headOffice = u"{56876C91-041F-11D4-8DC9-FB823E97A00A}"_s;

// Looks up a dictionary entry's key by its Description. The table and key names are pasted into
// the statement, while the text is bound. With no match it returns 0, and the seeding below would
// then insert 0 as a reference.
int dictionaryKey(const QSqlDatabase &db, const QString &table, const QString &key, const QString &text)
{
    QSqlQuery query = run(db, u"SELECT %1 FROM %2 WHERE Description = ?"_s.arg(key, table), {text});
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

CustomerBook::CustomerBook(const QStringList &prepare)
{
    // The folder comes first because the book is made inside it.
    m_folder.emplace();
    const QString path = m_folder->makeBook(u"customers"_s);
    {
        // Seeding uses its own named connection, scoped to this block so the handle is gone before
        // that connection is closed.
        QSqlDatabase db = BookConnection::open(path, u"prepare"_s);
        const QString h = u"INSERT INTO Hospitals (HospitalID, Code, Name, Spell, DepartmentID) VALUES (?, ?, ?, ?, ?)"_s;
        run(db, h, {renmin, u"H01"_s, u"人民医院"_s, u"RMYY"_s, headOffice});
        run(db, h, {xiehe, u"H02"_s, u"协和医院"_s, u"XHYY"_s, headOffice});
        const QString p = u"INSERT INTO Products (ProductID, Code, Name, Spell, Active) VALUES (?, ?, ?, ?, ?)"_s;
        run(db, p, {amoxicillin, u"P01"_s, u"阿莫西林"_s, u"AMXL"_s, 1});
        run(db, p, {oldDrug, u"P02"_s, u"旧药"_s, u"JY"_s, 0});
        // Department and hobby keys are looked up by description, so the seed relies on the model
        // book's dictionaries already holding these entries.
        const auto department = [&](const QString &text) {
            return dictionaryKey(db, u"SHspDepartments"_s, u"DepartmentID"_s, text);
        };
        const QString s = u"INSERT INTO HspSpecialDepartments (HospitalID, HspSpecialDepartmenttID) VALUES (?, ?)"_s;
        run(db, s, {renmin, department(u"内科"_s)});
        run(db, s, {renmin, department(u"外科"_s)});
        run(db, u"INSERT INTO HospitalProducts (HospitalID, ProductID) VALUES (?, ?)"_s, {renmin, amoxicillin});
        run(db, u"INSERT INTO HspCompetitiveProducts (HospitalID, Product, CompCorp) VALUES (?, '竞品甲', '对手公司')"_s,
            {renmin});
        const QString l = u"INSERT INTO Linkmans (LinkmanID, Name, Spell, HospitalID, DepartmentID, HspDepartmentID) "
                          "VALUES (?, ?, ?, ?, ?, ?)"_s;
        run(db, l, {zhangsan, u"张三"_s, u"ZS"_s, renmin, headOffice, department(u"内科"_s)});
        run(db, l, {lisi, u"李四"_s, u"LS"_s, renmin, headOffice, department(u"外科"_s)});
        const auto like = [&](const QString &text) { return dictionaryKey(db, u"SLikes"_s, u"LikeID"_s, text); };
        const QString lk = u"INSERT INTO LinkmanLikes (LinkmanID, LikeID) VALUES (?, ?)"_s;
        run(db, lk, {zhangsan, like(u"读书"_s)});
        run(db, lk, {zhangsan, like(u"唱歌"_s)});
        run(db, lk, {lisi, like(u"钓鱼"_s)});
        const QString f = u"INSERT INTO LinkmanFamily (LinkmanID, Family) VALUES (?, ?)"_s;
        run(db, f, {zhangsan, u"王一"_s});
        run(db, f, {zhangsan, u"王二"_s});
        run(db, u"INSERT INTO LmReadPublications (LinkmanID, Publication) VALUES (?, '中华医学杂志')"_s, {zhangsan});
        run(db, u"INSERT INTO LinkmanJoinAcademies (LinkmanID, Academy, Business) VALUES (?, '医学会', '理事')"_s,
            {zhangsan});
        run(db, u"UPDATE ScrUsers SET Password = ? WHERE UserID = ?"_s, {PasswordHash::make(QString()), admin});
        // These run after the seed, so they can clear or change seeded rows before the data module
        // reads the book.
        for (const QString &statement : prepare)
            run(db, statement);
    }
    BookConnection::close(u"prepare"_s);

    m_guarder.emplace();
    // It ignores the department asked about and always answers with the head office and the
    // administrator.
    m_guarder->setLoginWindow([](const Guid &) {
        return std::optional(
            TZavoraGuarder::LoginChoice{*Guid::fromString(headOffice), *Guid::fromString(admin), u"管理员"_s, {}});
    });
    // The data module is built on the guarder, so the guarder must outlive it.
    m_data.emplace(*m_guarder);
    m_data->ConnectBook(path);
}

CustomerBook::~CustomerBook()
{
    // Torn down in reverse order of construction: the data module before the guarder it was built
    // on, and the folder holding the book last.
    m_data.reset();
    m_guarder.reset();
    m_folder.reset();
}

QVariant CustomerBook::value(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = run(db(), sql, values);
    return query.next() ? query.value(0) : QVariant();
}

QStringList CustomerBook::column(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = run(db(), sql, values);
    QStringList result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}

int CustomerBook::count(const QString &table) const
{
    // count(*) always yields one row; the table name is pasted unquoted.
    return value(u"SELECT count(*) FROM "_s + table).toInt();
}

void giveFocus(QWidget *widget)
{
    // Focus only lands in an active window, so the window is activated and waited for first. A
    // failing QVERIFY returns from here and fails the running test.
    QWidget *window = widget->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    widget->setFocus(Qt::MouseFocusReason);
    QVERIFY(widget->hasFocus());
}

void chooseEntry(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(u"no entry "_s + text));
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so it is
    // emitted by hand for the slots connected to it.
    emit combo->activated(index);
}
