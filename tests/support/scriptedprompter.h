#pragma once

#include "prompter.h"

#include <QDialog>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>

// A prompter for tests. It is installed for its lifetime and answers every
// prompt from a queue of expectations, in order. A prompt that was not
// expected, or that differs from the next expectation, fails the running test
// and gets a neutral answer (No, Cancel, an empty text). The destructor fails
// the test when expectations are left over.
//
//   ScriptedPrompter prompts;
//   prompts.expectQuestion(u"确实要删除当前选择的记录吗？"_s, true);
//   prompts.expectDialog<TUserEditForm>([](TUserEditForm *form) { ...; clickButton(form, "确定"); });
class ScriptedPrompter : public Prompter
{
public:
    using DialogHandler = std::function<void(QDialog *)>;

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // A message box of the given icon whose text contains `text`; answered with `answer`.
    void expectMessage(Icon icon, const QString &text,
                       QMessageBox::StandardButton answer = QMessageBox::Ok);
    void expectInformation(const QString &text) { expectMessage(Icon::Information, text); }
    void expectError(const QString &text) { expectMessage(Icon::Critical, text); }
    void expectQuestion(const QString &text, bool yes)
    {
        expectMessage(Icon::Question, text, yes ? QMessageBox::Yes : QMessageBox::No);
    }
    // An input box; nullopt answers Cancel.
    void expectText(std::optional<QString> answer);
    // A file or folder dialog; an empty path answers Cancel.
    void expectFileName(const QString &path);
    // A modal window of class Form (or derived). The window is shown
    // (non-modally) and handed to `handler`, which drives it and closes it,
    // for instance by clicking its OK button; its result is then returned.
    template <class Form>
    void expectDialog(std::function<void(Form *)> handler)
    {
        expectDialog(Form::staticMetaObject,
                     [handler](QDialog *dialog) { handler(static_cast<Form *>(dialog)); });
    }
    void expectDialog(const QMetaObject &formClass, DialogHandler handler);

    // Replaces how a mismatch is reported (by default: the running test fails).
    void setFailureHandler(std::function<void(const QString &)> handler) { m_fail = std::move(handler); }

    // Every prompt seen so far, as "kind: title: text" lines.
    const QStringList &log() const { return m_log; }
    // True when every expectation has been used.
    bool isDone() const { return m_queue.isEmpty(); }

    QMessageBox::StandardButton message(QWidget *parent, Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    // The answer as the input box would take it: cut to `maxLength`, which the log records.
    std::optional<QString> text(QWidget *parent, const QString &title, const QString &label,
                                const QString &initial, QLineEdit::EchoMode echo, int maxLength) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &path,
                         const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    int exec(QDialog *dialog) override;

private:
    enum class Kind { Message, Text, FileName, Dialog };
    struct Expectation
    {
        Kind kind = Kind::Message;
        Icon icon = Icon::Information;
        QString text;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        std::optional<QString> answer;
        const QMetaObject *formClass = nullptr;
        DialogHandler handler;
    };

    // Takes the next expectation if it is of `kind`; otherwise fails the test.
    std::optional<Expectation> take(Kind kind, const QString &description);
    QString fileName(const QString &description);

    void fail(const QString &why) const;

    QList<Expectation> m_queue;
    std::function<void(const QString &)> m_fail;
    QStringList m_log;
    Prompter *m_previous;
};
