/*
 * Checks the book's small value types against fixed examples. Money is an integer scaled to four
 * decimals, with its parsing, text forms and exact sums. Guid keeps one canonical text. DateText
 * writes and reads dates, and FieldValue::fromInput converts input per field type or refuses it
 * with a Chinese message. Each _data slot feeds its test slot one row at a time through QFETCH.
 * Money texts are parsed and written back, so every form must round-trip. Refusals are caught as
 * ZavoraError and compared by their whole message.
 */
#include "book/datetext.h"
#include "book/errors.h"
#include "rowsource/fieldvalue.h"
#include "book/guid.h"
#include "book/money.h"
#include "testmain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The small value types of the book: money must stay exact, GUIDs must come
// out in one text form whatever form they came in, dates must read back.
class TestValues : public QObject
{
    Q_OBJECT

private slots:
    // Columns: the text parsed, scaled() as amount times 10000, the four-decimal text and the
    // two-decimal display.
    void moneyText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display");
        QTest::newRow("whole") << u"12"_s << qint64(120000) << u"12.0000"_s << u"12.00"_s;
        // The smallest amount, scaled 1. Its display rounds to 0.00.
        QTest::newRow("four decimals") << u"0.0001"_s << qint64(1) << u"0.0001"_s << u"0.00"_s;
        // 2.345 is stored exactly, and only the display rounds, the 5 going up.
        QTest::newRow("display rounds half up") << u"2.345"_s << qint64(23450) << u"2.3450"_s << u"2.35"_s;
        // Rounding is symmetric about zero: -2.345 shows -2.35, not -2.34.
        QTest::newRow("negative rounds away from zero") << u"-2.345"_s << qint64(-23450) << u"-2.3450"_s << u"-2.35"_s;
        QTest::newRow("negative below one") << u"-0.5"_s << qint64(-5000) << u"-0.5000"_s << u"-0.50"_s;
        // A fifth decimal is rounded into the fourth when parsed, so 1.00005 becomes 10001.
        QTest::newRow("fifth decimal rounds") << u"1.00005"_s << qint64(10001) << u"1.0001"_s << u"1.00"_s;
        // The 19-digit scaled value is more than a double holds exactly, so the texts show whether
        // every digit survives.
        QTest::newRow("large") << u"123456789012345.6789"_s << qint64(1234567890123456789) << u"123456789012345.6789"_s << u"123456789012345.68"_s;
        QTest::newRow("leading point") << u".5"_s << qint64(5000) << u"0.5000"_s << u"0.50"_s;
    }
    void moneyText()
    {
        QFETCH(QString, input);
        QFETCH(qint64, scaled);
        QFETCH(QString, text);
        QFETCH(QString, display);
        const auto money = Money::fromString(input);
        QVERIFY(money);
        QCOMPARE(money->scaled(), scaled);
        QCOMPARE(money->toString(), text);
        QCOMPARE(money->toDisplayString(), display);
        // The four-decimal text parses back to an equal Money.
        QCOMPARE(Money::fromString(money->toString()), money);
    }

    void moneyCurrencyFormatHasNoSign_data()
    {
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<QString>("shown");
        // 1234567.89 is grouped in thousands with two decimals and no currency sign.
        QTest::newRow("grouped") << qint64(12345678900) << u"1,234,567.89"_s;
        // 0.005 rounds up to 0.01 in this form too.
        QTest::newRow("small") << qint64(50) << u"0.01"_s;
        QTest::newRow("negative") << qint64(-12345000) << u"-1,234.50"_s;
        QTest::newRow("zero") << qint64(0) << u"0.00"_s;
    }

    void moneyCurrencyFormatHasNoSign()
    {
        QFETCH(qint64, scaled);
        QFETCH(QString, shown);
        QCOMPARE(Money::fromScaled(scaled).toCurrencyString(), shown); // the tests run in the zh_CN locale
    }

    // Whatever a grid, an edit or a total shows reads back as the same amount.
    void moneyReadsBackWhatIsShown_data()
    {
        QTest::addColumn<qint64>("scaled");
        QTest::newRow("two thousand and five cents") << qint64(20000500);
        QTest::newRow("exactly a thousand") << qint64(10000000);
        QTest::newRow("below a thousand") << qint64(9995000);
        QTest::newRow("millions") << qint64(12345678900);
        QTest::newRow("negative thousands") << qint64(-12345000);
        QTest::newRow("zero") << qint64(0);
    }
    void moneyReadsBackWhatIsShown()
    {
        QFETCH(qint64, scaled);
        // For a negative amount, magnitude is the grouped text without its minus. It is used to
        // put the sign before or after a currency sign.
        const Money amount = Money::fromScaled(scaled);
        const QString grouped = amount.toCurrencyString();
        const QString magnitude = (-amount).toCurrencyString();
        // Blanks around, full- and half-width yuan signs, a sign before or after the currency
        // sign, and a no-break space as group separator. For -12345000 this gives '-￥1,234.50',
        // '￥-1,234.50' and '- ¥ 1,234.50'.
        const QStringList shown{
            grouped,
            amount.toDisplayString(),
            amount.toString(),
            u"  "_s + grouped + u" "_s,
            scaled < 0 ? u"-￥"_s + magnitude : u"￥"_s + grouped,
            scaled < 0 ? u"￥-"_s + magnitude : u"￥ "_s + grouped,
            scaled < 0 ? u"- ¥ "_s + magnitude : u"¥"_s + grouped,
            QString(grouped).replace(u',', QChar(0x00A0)),
        };
        for (const QString &text : shown) {
            const auto read = Money::fromString(text);
            QVERIFY2(read, qPrintable(text));
            QCOMPARE(*read, amount);
            // The field-input path must read every form as the same amount.
            QCOMPARE(FieldValue::fromInput(FieldType::Money, text, u"F"_s).value<Money>(), amount);
        }
    }

    void moneyRejectsMalformedText()
    {
        // Refused: bare signs, groups other than three digits after the first, a decimal comma,
        // doubled signs, inner blanks, and twenty digits, which exceed qint64 before any scaling.
        for (const QString &bad : {u""_s, u"-"_s, u"1.2.3"_s, u"1,5"_s, u"abc"_s, u"99999999999999999999"_s, u"￥"_s,
                                   u"1,23.00"_s, u"12,3456"_s, u",123"_s, u"1,234,5"_s, u"1.234,5"_s, u"￥￥1"_s,
                                   u"--1"_s, u"1 5"_s})
            QVERIFY2(!Money::fromString(bad), qPrintable(bad));
    }

    void moneySumsExactly()
    {
        // 0.1 added ten thousand times is exactly 1000, which doubles do not manage.
        Money total;
        double drifting = 0;
        for (int i = 0; i < 10000; ++i) {
            total += *Money::fromString(u"0.1"_s);
            drifting += 0.1;
        }
        QCOMPARE(total, *Money::fromString(u"1000"_s));
        // The double sum drifts off 1000, while the Money sum above does not.
        QVERIFY(drifting != 1000.0);
        // fromDouble rounds to four decimals, so 0.30000000000000004 becomes exactly 0.3.
        QCOMPARE(Money::fromDouble(0.1 + 0.2), *Money::fromString(u"0.3"_s));
    }

    void guidNormalised_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        // Every valid row must come out as this text: upper case, braced, 38 characters.
        const QString canonical = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"_s;
        QTest::newRow("canonical") << canonical << true;
        QTest::newRow("lower case") << canonical.toLower() << true;
        QTest::newRow("no braces") << canonical.mid(1, 36) << true;
        // Blanks around are trimmed.
        QTest::newRow("blanks around") << u"  "_s + canonical + u" "_s << true;
        // Braces must come as a pair.
        QTest::newRow("one brace") << canonical.left(37) << false;
        // 31 characters with a closing brace is too short.
        QTest::newRow("short") << canonical.left(30) + u"}"_s << false;
        QTest::newRow("not hex") << u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FZ}"_s << false;
        // Dashes must stand at the standard positions.
        QTest::newRow("dash out of place") << u"{0A1B2C3-D4E5F-6071-8293-A4B5C6D7E8F9}"_s << false;
        // U+0141 ends in the byte of "A".
        QTest::newRow("wide letter") << u"{0\u01411B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"_s << false;
        // U+FF10 is a full-width zero. Only ASCII hex digits count.
        QTest::newRow("full-width digit") << u"{\uFF10A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"_s << false;
    }
    void guidNormalised()
    {
        QFETCH(QString, input);
        QFETCH(bool, valid);
        // The same reading from text and from the engine's UTF-8.
        for (const auto &guid : {Guid::fromString(input), Guid::fromUtf8(input.toUtf8())}) {
            // Both readings must agree, so neither may read a wide character's low byte as a hex
            // digit.
            QCOMPARE(bool(guid), valid);
            if (valid)
                QCOMPARE(guid->toString(), u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"_s);
        }
    }

    void newGuidsAreCanonicalAndDistinct()
    {
        const Guid a = Guid::create();
        // 32 hex digits, four dashes and two braces.
        QCOMPARE(a.toString().size(), 38);
        QCOMPARE(a.toString(), a.toString().toUpper());
        QVERIFY(a != Guid::create());
        // A fixed value whose text must not change.
        QCOMPARE(NewRecordGuid.toString(), u"{78687E36-0BCD-4DEB-B1DC-6EFE65E3B1CD}"_s);
    }

    void datesReadBack()
    {
        const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58));
        QCOMPARE(DateText::fromDateTime(moment), u"2024-02-29 23:59:58"_s);
        QCOMPARE(DateText::toDateTime(DateText::fromDateTime(moment)), moment);
        // The T separator and milliseconds are accepted, and the milliseconds are dropped to match
        // the whole-second moment.
        QCOMPARE(DateText::toDateTime(u"2024-02-29T23:59:58.123"_s), moment);
        // A date alone reads as midnight.
        QCOMPARE(DateText::toDateTime(u"2024-02-29"_s), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        QCOMPARE(DateText::toDate(u"2024-02-29 10:00:00"_s), QDate(2024, 2, 29));
        // 29 February 2023 does not exist and gives an invalid date.
        QVERIFY(!DateText::toDate(u"2023-02-29"_s).isValid());
        QVERIFY(!DateText::toDateTime(u"2024-02-29 25:00:00"_s).isValid());
    }

    // Date texts are written by hand; they must read as Qt writes them.
    void dateTextsAsQtWritesThem_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("single digits") << QDate(2024, 1, 2) << QTime(3, 4, 5);
        QTest::newRow("midnight") << QDate(1999, 12, 31) << QTime(0, 0);
        QTest::newRow("last second") << QDate(9999, 12, 31) << QTime(23, 59, 59);
        QTest::newRow("first four-digit year") << QDate(1000, 1, 1) << QTime(12, 0);
        // Years outside four digits check the hand-written year field against what Qt writes.
        QTest::newRow("three-digit year") << QDate(999, 6, 7) << QTime(8, 9, 10);
        QTest::newRow("five-digit year") << QDate(10000, 1, 1) << QTime(1, 2, 3);
        QTest::newRow("invalid date") << QDate() << QTime(1, 2, 3);
    }
    void dateTextsAsQtWritesThem()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        const QDateTime moment(date, time);
        const QString expected = moment.toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // fromDate is compared with Qt's ISO form, and the two date-time writers with the format
        // above.
        QCOMPARE(DateText::fromDate(date), date.toString(Qt::ISODate));
        QCOMPARE(DateText::fromDateTime(moment), expected);
        QCOMPARE(DateText::fromDateAndTime(date, time), expected);
    }

    void inputConvertsOrRefuses_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        QTest::newRow("money from text") << int(FieldType::Money) << QVariant(u"12.5"_s) << QVariant::fromValue(Money::fromScaled(125000));
        QTest::newRow("money from letters") << int(FieldType::Money) << QVariant(u"x"_s) << QVariant();
        // Lower case without braces reads as NewRecordGuid.
        QTest::newRow("guid from lower text") << int(FieldType::Guid) << QVariant(u"78687e36-0bcd-4deb-b1dc-6efe65e3b1cd"_s) << QVariant::fromValue(NewRecordGuid);
        QTest::newRow("date from text") << int(FieldType::Date) << QVariant(u"2024-01-31"_s) << QVariant(QDate(2024, 1, 31));
        // Day-first with slashes is refused.
        QTest::newRow("date from nonsense") << int(FieldType::Date) << QVariant(u"31/01/2024"_s) << QVariant();
        QTest::newRow("yes from 是") << int(FieldType::Boolean) << QVariant(u"是"_s) << QVariant(true);
        // 70000 exceeds the Word range of 0 to 65535.
        QTest::newRow("word out of range") << int(FieldType::Word) << QVariant(70000) << QVariant();
        QTest::newRow("smallint negative") << int(FieldType::SmallInt) << QVariant(-5) << QVariant(-5);
        // A fraction is refused for an integer field, not truncated.
        QTest::newRow("integer from fraction") << int(FieldType::Integer) << QVariant(2.5) << QVariant();
    }
    void inputConvertsOrRefuses()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        // An invalid expected value marks input that must throw.
        if (!expected.isValid()) {
            QVERIFY_THROWS_EXCEPTION(ZavoraError, FieldValue::fromInput(FieldType(type), input, u"F"_s));
            return;
        }
        QCOMPARE(FieldValue::fromInput(FieldType(type), input, u"F"_s), expected);
    }

    // Every field type refuses what it cannot read in Chinese, naming the
    // field by its caption and saying what it takes.
    void refusalsNameTheCaption_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("message");
        // Adds one data row. Every message quotes the caption the test passes in.
        const auto row = [](FieldType type, const char *name, const QVariant &input, const QString &message) {
            QTest::newRow(name) << int(type) << input << message;
        };
        row(FieldType::Integer, "integer", u"abc"_s, u"“年西药采购量”应是整数，不能是“abc”。请重新输入。"_s);
        // 3000000000 exceeds 2147483647, so the message names the range.
        row(FieldType::Integer, "integer too large", u"3000000000"_s,
            u"“年西药采购量”应是 -2147483648 到 2147483647 之间的整数，不能是“3000000000”。请重新输入。"_s);
        // AutoNumber refuses a fraction with the same text as Integer.
        row(FieldType::AutoNumber, "auto-number", 1.5, u"“年西药采购量”应是整数，不能是“1.5”。请重新输入。"_s);
        row(FieldType::Word, "word", u"-1"_s, u"“年西药采购量”应是 0 到 65535 之间的整数，不能是“-1”。请重新输入。"_s);
        row(FieldType::SmallInt, "small integer", u"一"_s,
            u"“年西药采购量”应是-32768 到 32767 之间的整数，不能是“一”。请重新输入。"_s);
        // Chinese numerals are refused, and the message shows both accepted forms.
        row(FieldType::Money, "money", u"二千"_s,
            u"“年西药采购量”应是金额（如 1234.50 或 ￥1,234.50），不能是“二千”。请重新输入。"_s);
        row(FieldType::Float, "number", u"x"_s, u"“年西药采购量”应是数字，不能是“x”。请重新输入。"_s);
        // Well formed but not a real date, so it is refused like any bad date.
        row(FieldType::Date, "date", u"2023-02-29"_s,
            u"“年西药采购量”应是日期（如 2024-03-05），不能是“2023-02-29”。请重新输入。"_s);
        row(FieldType::DateTime, "date and time", u"明天"_s,
            u"“年西药采购量”应是日期和时间（如 2024-03-05 08:30），不能是“明天”。请重新输入。"_s);
        row(FieldType::Boolean, "yes or no", u"也许"_s, u"“年西药采购量”应是“是”或“否”，不能是“也许”。请重新输入。"_s);
        // '{1}' is no GUID, and the message calls the field the record's number.
        row(FieldType::Guid, "record key", u"{1}"_s, u"“年西药采购量”应是记录的编号，不能是“{1}”。请重新输入。"_s);
    }
    void refusalsNameTheCaption()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(QString, message);
        try {
            FieldValue::fromInput(FieldType(type), input, u"年西药采购量"_s);
            QFAIL("taken");
        } catch (const ZavoraError &error) {
            QCOMPARE(error.message(), message);
        }
    }
};

ZAVORA_TEST_MAIN(TestValues)
#include "tst_values.moc"
