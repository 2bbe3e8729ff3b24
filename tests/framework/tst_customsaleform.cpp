/*
 * Tests for the base window class: its font at creation, the show and activation hooks, centring
 * on screen, ShowChildForm keeping one child window per class and caption, and the result of
 * ShowModalForm. CountingForm counts the two hooks. AnswerForm offers OK, Yes and Cancel, with an
 * OK that can throw. MdiHost is a main window that registers itself as the ChildFormHost and maps
 * the host calls onto a QMdiArea. Modal windows are driven by ScriptedPrompter expectations set
 * before the call that opens them.
 */
#include "customsaleform.h"
#include "book/errors.h"
#include "formhelpers.h"
#include "guarded.h"
#include "scriptedprompter.h"
#include "testmain.h"
#include "widgets.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A list window stand-in that counts its hooks.
class CountingForm : public TCustomSaleForm
{
    Q_OBJECT
public:
    CountingForm()
    {
        // Designed with a fixed font; the base replaces it.
        setFont(QFont(u"Courier"_s, 31));
    }
    void UpdateOnShow() override { ++shows; }
    void UpdateStatusBar() override { ++activations; }
    int shows = 0;
    int activations = 0;
};

class OtherForm : public TCustomSaleForm
{
    Q_OBJECT
};

// A modal window with OK, Yes and Cancel, and an OK that may refuse.
class AnswerForm : public TCustomSaleForm
{
    Q_OBJECT
public:
    AnswerForm()
    {
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Yes
                                             | QDialogButtonBox::Cancel);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(buttons);
        // guarded wraps the OK handler, so a thrown error goes to the error prompt and the window
        // stays open, as errorInAWindowIsShownAndTheWindowStaysOpen checks.
        connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, guarded([this] {
            if (refuse)
                throw ZavoraError(u"请选择用户"_s);
            accept();
        }));
        connect(buttons->button(QDialogButtonBox::Yes), &QPushButton::clicked, this,
                [this] { done(ModalResult::Yes); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    bool refuse = false;
};

// An MDI host like the main window's.
class MdiHost : public QMainWindow, public ChildFormHost
{
public:
    MdiHost()
    {
        setCentralWidget(&area);
        ChildFormHost::setInstance(this);
    }
    ~MdiHost() override { ChildFormHost::setInstance(nullptr); }
    QMdiArea *mdiArea() { return &area; }

    void addChildForm(QWidget *form) override
    {
        QMdiSubWindow *window = area.addSubWindow(form);
        window->show();
        area.setActiveSubWindow(window);
    }
    QList<QWidget *> childForms() const override
    {
        QList<QWidget *> forms;
        const auto windows = area.subWindowList(QMdiArea::StackingOrder);
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            forms.append((*it)->widget());
        return forms;
    }
    void activateChildForm(QWidget *form) override
    {
        // Each child sits in a QMdiSubWindow; a minimized one is restored before it is made
        // active.
        auto *window = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        if (window->isMinimized())
            window->showNormal();
        area.setActiveSubWindow(window);
    }

private:
    QMdiArea area;
};

class TestCustomSaleForm : public QObject
{
    Q_OBJECT

private slots:
    void takesTheSystemFontAtCreation()
    {
        CountingForm form;
        // The font check comes after polishing, which is when the base's font replaces the
        // constructor's.
        form.ensurePolished();
        QCOMPARE(form.font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        QVERIFY(form.font().pointSize() != 31);
    }

    void hooksRunOnShowAndActivation()
    {
        CountingForm form;
        form.show();
        // UpdateOnShow runs on every show, so hiding and showing again makes 2; a WindowActivate
        // event calls UpdateStatusBar once.
        QCOMPARE(form.shows, 1);
        form.hide();
        form.show();
        QCOMPARE(form.shows, 2);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activate);
        QCOMPARE(form.activations, 1);
    }

    void topLevelWindowIsCentred()
    {
        AnswerForm form;
        form.resize(300, 200);
        form.show();
        const QRect screen = form.screen()->availableGeometry();
        // A tolerance of 1 pixel allows for rounding when halving odd sizes.
        QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1);
    }

    void showChildFormKeepsOneWindowPerClass()
    {
        MdiHost main;
        main.show();
        auto *first = ShowChildForm<CountingForm>();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);

        auto *frame = qobject_cast<QMdiSubWindow *>(first->parentWidget());
        QVERIFY(frame);
        // The first window is minimized. OtherForm then adds a second window, and asking for
        // CountingForm again returns the same object, restored and made active.
        frame->showMinimized();
        QVERIFY(frame->isMinimized());

        ShowChildForm<OtherForm>();
        QCOMPARE(ShowChildForm<CountingForm>(), first);
        QVERIFY(!frame->isMinimized());
        QCOMPARE(main.mdiArea()->activeSubWindow(), frame);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
    }

    void showChildFormDistinguishesCaptions()
    {
        MdiHost main;
        main.show();
        // Windows of one class with different captions are separate; the caption becomes the
        // window title and finds the same window again.
        auto *a = ShowChildForm<CountingForm>(u"甲"_s);
        auto *b = ShowChildForm<CountingForm>(u"乙"_s);
        QVERIFY(a != b);
        QCOMPARE(a->windowTitle(), u"甲"_s);
        QCOMPARE(ShowChildForm<CountingForm>(u"甲"_s), a);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
    }

    void showModalFormIsTrueForOkAndYes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::newRow("OK") << u"OK"_s << true;
        QTest::newRow("Yes") << u"Yes"_s << true;
        QTest::newRow("Cancel") << u"Cancel"_s << false;
    }

    void showModalFormIsTrueForOkAndYes()
    {
        QFETCH(QString, button);
        QFETCH(bool, result);
        const QHash<QString, QDialogButtonBox::StandardButton> buttons{
            {u"OK"_s, QDialogButtonBox::Ok},
            {u"Yes"_s, QDialogButtonBox::Yes},
            {u"Cancel"_s, QDialogButtonBox::Cancel}};
        ScriptedPrompter prompts;
        // The prompter answers the modal window by clicking the chosen button: OK and Yes give
        // true, Cancel false.
        prompts.expectDialog<AnswerForm>([&](AnswerForm *form) {
            auto *box = form->findChild<QDialogButtonBox *>();
            QTest::mouseClick(box->button(buttons.value(button)), Qt::LeftButton);
        });
        QCOMPARE(ShowModalForm<AnswerForm>(), result);
    }

    void errorInAWindowIsShownAndTheWindowStaysOpen()
    {
        ScriptedPrompter prompts;
        prompts.expectDialog<AnswerForm>([&](AnswerForm *form) {
            // The first OK is refused, so the error is expected and the window stays visible; the
            // second OK accepts, so ShowModalForm returns true.
            form->refuse = true;
            prompts.expectError(u"请选择用户"_s);
            auto *box = form->findChild<QDialogButtonBox *>();
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QVERIFY(form->isVisible());
            form->refuse = false;
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(ShowModalForm<AnswerForm>());
    }
};

ZAVORA_TEST_MAIN(TestCustomSaleForm)
#include "tst_customsaleform.moc"
