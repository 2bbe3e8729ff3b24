/*
 * Checks that the scripted prompter answers the prompts queued on it, in order, through the shared
 * Prompter and the Confirm and ShowInfo helpers, and hands each mismatch to a failure handler.
 * Every test builds its ScriptedPrompter in a scope, queues expectations, then makes the calls
 * that consume them. The prompter keeps a log of each prompt as "kind: title: message".
 */
#include "formhelpers.h"
#include "scriptedprompter.h"
#include "testmain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The scripted prompter is what every window test stands on: it must answer in
// order and must never let an unexpected prompt pass unnoticed.
class TestPrompter : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrder()
    {
        ScriptedPrompter prompts;
        // The expected text need only be part of the question: this one matches the longer
        // question asked first below.
        prompts.expectQuestion(u"是否继续"_s, true);
        prompts.expectQuestion(u"是否继续"_s, false);
        prompts.expectText(u"新用户"_s);
        // std::nullopt is the answer for a text prompt that is cancelled, as the second text()
        // call shows.
        prompts.expectText(std::nullopt);
        prompts.expectFileName(u"/tmp/a.zvr"_s);
        prompts.expectInformation(u"重建完成"_s);

        QVERIFY(Confirm(u"这个动作的执行需要较长的一段时间，是否继续？"_s));
        QVERIFY(!Confirm(u"是否继续？"_s));
        QCOMPARE(Prompter::instance().text(nullptr, u"t"_s, u"l"_s, QString()), u"新用户"_s);
        QCOMPARE(Prompter::instance().text(nullptr, u"t"_s, u"l"_s, QString()), std::nullopt);
        QCOMPARE(Prompter::instance().openFileName(nullptr, u"打开"_s, QString(), QString()),
                 u"/tmp/a.zvr"_s);
        ShowInfo(u"重建完成"_s);

        QVERIFY(prompts.isDone());
        // One log entry for each of the six answered prompts; a question is logged under the title
        // 确认 and information under Zavora.
        QCOMPARE(prompts.log().size(), 6);
        QCOMPARE(prompts.log().at(0), u"question: 确认: 这个动作的执行需要较长的一段时间，是否继续？"_s);
        QCOMPARE(prompts.log().at(5), u"information: Zavora: 重建完成"_s);
    }

    void reportsMismatches_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::newRow("nothing expected") << 0;
        QTest::newRow("other text") << 1;
        QTest::newRow("other kind") << 2;
        QTest::newRow("left over") << 3;
    }

    void reportsMismatches()
    {
        QFETCH(int, scenario);
        QStringList failures;
        // Starts true, so the No checked below must come from the prompter; case 3 asks nothing
        // and sets it by hand.
        bool answer = true;
        {
            // Scoped so that its end runs before the count, which is where the left-over
            // expectation of case 3 is reported.
            ScriptedPrompter prompts;
            prompts.setFailureHandler([&failures](const QString &why) { failures << why; });
            switch (scenario) {
            case 0:
                answer = Confirm(u"确实要删除当前选择的记录吗？"_s);
                break;
            case 1:
                prompts.expectQuestion(u"是否继续"_s, true);
                answer = Confirm(u"确实要删除当前选择的记录吗？"_s);
                break;
            case 2:
                prompts.expectText(u"x"_s);
                answer = Confirm(u"确实要删除当前选择的记录吗？"_s);
                // Consuming the text expectation means the scope ends with nothing queued, so only
                // the one mismatch is counted.
                Prompter::instance().text(nullptr, {}, {}, {}); // the mismatch kept it queued
                break;
            case 3:
                prompts.expectInformation(u"重建完成"_s);
                answer = false;
                break;
            }
        }
        QVERIFY(!answer); // an unexpected question is answered No
        QCOMPARE(failures.size(), 1);
    }

    void dialogHandlerDrivesTheWindow()
    {
        ScriptedPrompter prompts;
        // The handler runs while exec shows the dialog; accept() closes it, so exec returns
        // Accepted.
        prompts.expectDialog<QDialog>([](QDialog *dialog) {
            QVERIFY(dialog->isVisible());
            dialog->accept();
        });
        QDialog dialog;
        QCOMPARE(Prompter::instance().exec(&dialog), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }
};

ZAVORA_TEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
