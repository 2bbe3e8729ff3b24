/*
 * Turns the arguments after the program name into SampleBookOptions, starting from the struct's
 * defaults and overwriting one field per option met. parse walks the arguments once, left to
 * right. Every bad argument becomes a ZavoraError holding the reason followed by usage(). The
 * checks that need the whole command line (an output named, --scale against --visits, --force
 * against --if-missing) run only after the loop.
 */
#include "samplebookoptions.h"

#include "book/errors.h"
#include "book/passwordhash.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Marked noreturn so that positive and the value lambda can refuse without a return after it. The
// blank line separates the reason from the usage text.
[[noreturn]] void refuse(const QString &reason)
{
    throw ZavoraError(reason + u"\n\n"_s + SampleBookOptions::usage());
}

// Accepts only text that toLongLong reads in full as a number in 1..maximum; "0", "-3", "2.5" and
// "abc" are all refused.
qint64 positive(const QString &option, const QString &text, qint64 maximum)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > maximum)
        refuse(u"%1 needs a whole number from 1 to %2, not \"%3\"."_s.arg(option).arg(maximum).arg(
            text));
    return value;
}

} // namespace

QString SampleBookOptions::usage()
{
    return u"usage: zavora-samplebook OUTPUT.zvr [--scale N | --visits N] [--seed S]\n"
           u"                        [--years FIRST-LAST] [--model MODEL.zvr] [--password TEXT]\n"
           u"                        [--force | --if-missing]\n"
           u"  --scale N      about N x 100 visits and everything around them (default 1)\n"
           u"  --visits N     exactly N visits\n"
           u"  --seed S       the same arguments and seed always make the same book (default 1)\n"
           u"  --years A-B    activity dates lie in these whole years (default 2022-2026)\n"
           u"  --model PATH   the model book to copy (default: model.zvr beside the program)\n"
           u"  --password T   the password of every sample user (default \"zavora\"); the\n"
           u"                 administrator keeps the empty password\n"
           u"  --force        replace OUTPUT when it exists\n"
           u"  --if-missing   do nothing, successfully, when OUTPUT exists"_s;
}

SampleBookOptions SampleBookOptions::parse(const QStringList &arguments)
{
    SampleBookOptions options;
    // A repeated option just overwrites its field. These flags only catch --scale and --visits
    // given together, in either order.
    bool scaleGiven = false;
    bool visitsGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Consumes the next argument by advancing i, so the loop never reads it again as an option
        // or as the output; a value beginning with '-' is taken as it is.
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                refuse(u"%1 needs a value."_s.arg(argument));
            return arguments[++i];
        };
        if (argument == u"--scale") {
            // 100'000 steps times VisitsPerScale caps this at 10'000'000 visits, the same ceiling
            // as --visits; --scale 3 gives 300 visits.
            options.visits = positive(argument, value(), 100'000) * VisitsPerScale;
            scaleGiven = true;
        } else if (argument == u"--visits") {
            options.visits = positive(argument, value(), 10'000'000);
            visitsGiven = true;
        } else if (argument == u"--seed") {
            const QString text = value();
            bool ok = false;
            options.seed = text.toULongLong(&ok);
            if (!ok)
                refuse(u"--seed needs a whole number, not \"%1\"."_s.arg(text));
        } else if (argument == u"--years") {
            const QString text = value();
            // Only two four-digit groups joined by one hyphen match, so "22-26" and "2022" are
            // refused before the range check.
            static const QRegularExpression pattern(u"^(\\d{4})-(\\d{4})$"_s);
            const QRegularExpressionMatch match = pattern.match(text);
            if (!match.hasMatch())
                refuse(u"--years needs two years as FIRST-LAST, not \"%1\"."_s.arg(text));
            options.firstYear = match.captured(1).toInt();
            options.lastYear = match.captured(2).toInt();
            if (options.firstYear < 1990 || options.lastYear > 2099
                || options.firstYear > options.lastYear)
                refuse(u"--years needs 1990 <= FIRST <= LAST <= 2099, not \"%1\"."_s.arg(text));
        } else if (argument == u"--model") {
            options.modelBook = value();
        } else if (argument == u"--password") {
            options.password = value();
            if (options.password.size() > PasswordHash::MaxPasswordLength)
                refuse(u"--password allows at most %1 characters."_s.arg(
                    PasswordHash::MaxPasswordLength));
        } else if (argument == u"--force") {
            options.force = true;
        } else if (argument == u"--if-missing") {
            options.ifMissing = true;
        } else if (argument.startsWith(u'-')) {
            refuse(u"Unknown option %1."_s.arg(argument));
        } else if (options.output.isEmpty()) {
            options.output = argument;
        } else {
            refuse(u"Only one output book, please (\"%1\" is the second)."_s.arg(argument));
        }
    }
    if (options.output.isEmpty())
        refuse(u"Name the book to make."_s);
    if (scaleGiven && visitsGiven)
        refuse(u"Give --scale or --visits, not both."_s);
    if (options.force && options.ifMissing)
        refuse(u"Give --force or --if-missing, not both."_s);
    return options;
}
