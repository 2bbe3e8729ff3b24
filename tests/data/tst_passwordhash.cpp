/*
 * Checks PasswordHash against a table of stored and typed passwords, asserting that the hash never
 * contains the plain text, fits MaxHashLength and verifies only an exact match. It also checks
 * that each hash is salted, that text which is not a hash never verifies, and that a password
 * longer than MaxPasswordLength throws ZavoraError.
 */
#include "book/errors.h"
#include "book/passwordhash.h"
#include "testmain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verifiesOnlyTheSamePassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << u"Secret1"_s << u"Secret1"_s << true;
        QTest::newRow("case differs") << u"Secret1"_s << u"secret1"_s << false;
        // An empty password still yields a real hash that verifies against an empty entry, unlike
        // the empty hash refused below.
        QTest::newRow("empty, empty typed") << QString() << QString() << true;
        QTest::newRow("empty, text typed") << QString() << u"x"_s << false;
        QTest::newRow("chinese") << u"密码'; --"_s << u"密码'; --"_s << true;
        QTest::newRow("prefix") << u"abcdef"_s << u"abc"_s << false;
    }

    void verifiesOnlyTheSamePassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        const QString hash = PasswordHash::make(stored);
        // Skipped for an empty password, since every string contains the empty one.
        if (!stored.isEmpty())
            QVERIFY(!hash.contains(stored));
        QVERIFY(hash.size() <= PasswordHash::MaxHashLength);
        QCOMPARE(PasswordHash::verify(hash, typed), matches);
    }

    void saltsEveryHash()
    {
        // Two hashes of one password differ, so each make call draws a fresh salt.
        QVERIFY(PasswordHash::make(u"same"_s) != PasswordHash::make(u"same"_s));
    }

    void refusesWhatIsNotAHash()
    {
        // A password stored as typed must never log anybody in.
        QVERIFY(!PasswordHash::verify(u"secret"_s, u"secret"_s));
        QVERIFY(!PasswordHash::verify(QString(), QString()));
    }

    void limitsThePasswordLength()
    {
        // Exactly MaxPasswordLength characters is accepted, and one more throws.
        PasswordHash::make(QString(PasswordHash::MaxPasswordLength, u'x'));
        QVERIFY_THROWS_EXCEPTION(ZavoraError,
                                 PasswordHash::make(QString(PasswordHash::MaxPasswordLength + 1, u'x')));
    }
};

ZAVORA_TEST_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
