/*
 * Implements the test prompter that answers each prompt from a first-in, first-out queue of
 * expectations. The expect methods append entries, and every prompt override builds a description,
 * logs it and pulls the front entry through take, which checks only the kind. The override then
 * checks the details, and on any mismatch it reports through fail and returns a neutral answer.
 * The constructor and destructor install this object and then reinstate the previous prompter.
 */
#include "scriptedprompter.h"

#include "textlimit.h"

#include <QTest>

namespace {

// Icon as written in the log and in failure messages; Critical appears as "error", and a value
// outside the switch as "message".
const char *iconName(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return "information";
    case Prompter::Icon::Question:
        return "question";
    case Prompter::Icon::Warning:
        return "warning";
    case Prompter::Icon::Critical:
        return "error";
    }
    return "message";
}

} // namespace

ScriptedPrompter::ScriptedPrompter()
    : m_previous(Prompter::install(this))
{
}

ScriptedPrompter::~ScriptedPrompter()
{
    // The previous prompter goes back before leftovers are reported, so prompts raised while
    // failing do not reach this queue.
    Prompter::install(m_previous);
    if (!m_queue.isEmpty())
        fail(QStringLiteral("%1 expected prompt(s) never came; the next was \"%2\"")
                 .arg(m_queue.size())
                 .arg(m_queue.first().text));
}

void ScriptedPrompter::expectMessage(Icon icon, const QString &text,
                                     QMessageBox::StandardButton answer)
{
    Expectation e;
    e.kind = Kind::Message;
    e.icon = icon;
    e.text = text;
    e.button = answer;
    m_queue.append(e);
}

void ScriptedPrompter::expectText(std::optional<QString> answer)
{
    Expectation e;
    e.kind = Kind::Text;
    e.answer = std::move(answer);
    m_queue.append(e);
}

void ScriptedPrompter::expectFileName(const QString &path)
{
    Expectation e;
    e.kind = Kind::FileName;
    e.answer = path;
    m_queue.append(e);
}

void ScriptedPrompter::expectDialog(const QMetaObject &formClass, DialogHandler handler)
{
    Expectation e;
    e.kind = Kind::Dialog;
    e.formClass = &formClass;
    // For a dialog the text holds the class name, so failure messages can name what was expected.
    e.text = QString::fromLatin1(formClass.className());
    e.handler = std::move(handler);
    m_queue.append(e);
}

void ScriptedPrompter::fail(const QString &why) const
{
    // A handler set by setFailureHandler replaces the test failure entirely.
    if (m_fail)
        m_fail(why);
    else
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
}

std::optional<ScriptedPrompter::Expectation> ScriptedPrompter::take(Kind kind,
                                                                    const QString &description)
{
    // Every prompt is logged, even one that then fails.
    m_log.append(description);
    if (m_queue.isEmpty()) {
        fail(QStringLiteral("unexpected prompt: ") + description);
        return std::nullopt;
    }
    // On a kind mismatch the front expectation stays queued, so the destructor reports it as
    // unused too.
    if (m_queue.first().kind != kind) {
        fail(QStringLiteral("unexpected prompt: %1 (expected \"%2\")")
                 .arg(description, m_queue.first().text));
        return std::nullopt;
    }
    return m_queue.takeFirst();
}

QMessageBox::StandardButton ScriptedPrompter::message(QWidget *, Icon icon, const QString &title,
                                                      const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton)
{
    const QString description = QStringLiteral("%1: %2: %3")
                                    .arg(QString::fromLatin1(iconName(icon)), title, text);
    // Picks the answer least likely to change anything: Yes|No gives No, Ok|Cancel gives Cancel,
    // and Ok alone gives Ok.
    const QMessageBox::StandardButton neutral =
        buttons.testFlag(QMessageBox::No) ? QMessageBox::No
        : buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                : QMessageBox::Ok;
    const auto expected = take(Kind::Message, description);
    if (!expected)
        return neutral;
    // The text is matched as a substring and the title is not checked, so an expected "删除" matches
    // any text containing it.
    if (expected->icon != icon || !text.contains(expected->text)) {
        fail(QStringLiteral("prompt %1 differs from the expected %2: %3")
                 .arg(description, QString::fromLatin1(iconName(expected->icon)), expected->text));
        return neutral;
    }
    // The scripted answer must be a button this box offers; otherwise the code would receive a
    // button it cannot show.
    if (!buttons.testFlag(expected->button)) {
        fail(QStringLiteral("prompt %1 has no button to give the expected answer").arg(description));
        return neutral;
    }
    return expected->button;
}

std::optional<QString> ScriptedPrompter::text(QWidget *, const QString &title, const QString &label,
                                              const QString &, QLineEdit::EchoMode, int maxLength)
{
    QString description = QStringLiteral("input: %1: %2").arg(title, label);
    if (maxLength > 0)
        description += QStringLiteral(" (at most %1)").arg(maxLength);
    const auto expected = take(Kind::Text, description);
    if (!expected || !expected->answer)
        return std::nullopt;
    // With maxLength 5, an answer of "abcdefg" is returned as the input box would take it, cut by
    // TextLimit::cut; a limit of 0 or less passes it whole.
    return maxLength > 0 ? TextLimit::cut(*expected->answer, maxLength) : *expected->answer;
}

QString ScriptedPrompter::fileName(const QString &description)
{
    const auto expected = take(Kind::FileName, description);
    // An empty string stands for Cancel, both when the script says so and when the prompt did not
    // match.
    return expected ? expected->answer.value_or(QString()) : QString();
}

QString ScriptedPrompter::openFileName(QWidget *, const QString &caption, const QString &,
                                       const QString &)
{
    return fileName(QStringLiteral("open file: ") + caption);
}

QString ScriptedPrompter::saveFileName(QWidget *, const QString &caption, const QString &path,
                                       const QString &)
{
    return fileName(QStringLiteral("save file: ") + caption + QStringLiteral(": ") + path);
}

QString ScriptedPrompter::existingFolder(QWidget *, const QString &caption, const QString &)
{
    return fileName(QStringLiteral("folder: ") + caption);
}

int ScriptedPrompter::exec(QDialog *dialog)
{
    const QString description =
        QStringLiteral("dialog: %1: %2")
            .arg(QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle());
    const auto expected = take(Kind::Dialog, description);
    if (!expected)
        return QDialog::Rejected;
    // cast succeeds for the expected class or any class derived from it.
    if (!expected->formClass->cast(dialog)) {
        fail(QStringLiteral("%1 is not the expected %2").arg(description, expected->text));
        return QDialog::Rejected;
    }
    // Preset to Rejected, so a handler that only hides the dialog yields Rejected.
    dialog->setResult(QDialog::Rejected);
    // Shown without a nested event loop, so the handler can drive it directly and then return.
    dialog->show();
    expected->handler(dialog);
    if (dialog->isVisible()) {
        fail(QStringLiteral("the handler left %1 open").arg(description));
        // Rejecting closes the leftover window and leaves Rejected as the result.
        dialog->reject();
    }
    return dialog->result();
}
