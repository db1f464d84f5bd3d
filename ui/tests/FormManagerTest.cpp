/*
 * Follows registered forms through their life under the manager: names, starting and redirecting,
 * notices, closing, modal results, automatic start, the main window, frames, form actions and
 * ownership. Much of this work goes through posted events, so a test acts first, then turns the
 * event loop with Idle, Settle or WaitFor and checks afterwards. Looks returned by AddForm are
 * used across several forms, while the forms themselves come and go and are held in a QPointer
 * where their end is expected. What is stored is read back through the fixture.
 */
#include "ui/tests/FormFixture.h"

#include "testsupport/Caught.h"
#include "ui/controls/FormAction.h"
#include "ui/controls/FormUtils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTimer>
#include <QWindow>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// A form with two panes side by side, whose divider the looks keep.
class TPanesForm : public QWidget
{
public:
    // The manager creates the form from its class and hands in the owner, so a constructor taking
    // an owner is all it needs.
    explicit TPanesForm(QWidget *owner) : QWidget(owner)
    {
        auto *splitter = new QSplitter(this);
        // The test finds the splitter by this name.
        splitter->setObjectName(QStringLiteral("Splitter"));
        splitter->addWidget(new QWidget(splitter));
        splitter->addWidget(new QWidget(splitter));
        (new QHBoxLayout(this))->addWidget(splitter);
        // Wide enough for the divider to move 80 pixels without squeezing a pane to nothing.
        resize(600, 400);
    }
};

class FormManagerTest : public FormFixture
{
protected:
    TFormLook &AddTool(bool autoStart = true)
    {
        return Manager->AddForm(QStringLiteral("Tool"), TFormManager::FormClassOf<QWidget>(), autoStart);
    }
    // Runs the idle pass that posts the start notices, and delivers them.
    static void Idle()
    {
        // Two passes are needed: what the first one posts may still be waiting when it returns,
        // and the second delivers it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(FormManagerTest, ANameTakenInAnotherLetterCaseIsRefused)
{
    TFormLook &options =
        Manager->AddForm(QStringLiteral("Options"), TFormManager::FormClassOf<QWidget>(), false);
    // The second registration uses another class, so the name alone must cause the refusal.
    const Exception error = Caught<Exception>(
        [this] { Manager->AddForm(QStringLiteral("OPTIONS"), TFormManager::FormClassOf<QDialog>(), false); });
    // The message quotes the name as the failing call spelled it, not as it was first registered.
    EXPECT_EQ(error.message(),
              QStringLiteral("Eine Formular-Steuerung mit dem Namen \"OPTIONS\" ist bereits registriert"));
    // The main window's look and "Options" make two; the refused call must leave no entry behind.
    EXPECT_EQ(Manager->Forms().size(), 2u);
    EXPECT_EQ(&Manager->FormLook(QStringLiteral("options")), &options);
}

TEST_F(FormManagerTest, WhatIsNotRegisteredIsReportedByName)
{
    QWidget stranger;
    stranger.setObjectName(QStringLiteral("Fremd"));
    TFrame frame;
    frame.setObjectName(QStringLiteral("Rahmen"));
    TFormLook &tool = AddTool();
    // Lookups by name report the name asked for; lookups by form or frame report the object name
    // of the widget passed in. Each call has to throw, as the message is taken from the caught
    // exception.
    const struct
    {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[this] { Manager->FormLook(QStringLiteral("Nix")); },
         "Eine Formular-Steuerung mit dem Namen \"Nix\" ist nicht registriert"},
        {[this] { Manager->RemoveForm(QStringLiteral("Nix")); },
         "Eine Formular-Steuerung mit dem Namen \"Nix\" ist nicht registriert"},
        {[this, &stranger] { Manager->FormLook(&stranger); }, "Das Formular \"Fremd\" ist nicht registriert"},
        {[&tool, &frame] { tool.FrameLook(&frame); }, "Das Frame \"Rahmen\" ist nicht registriert"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(Caught<Exception>(row.call).message(), QString::fromUtf8(row.message));

    // Removal ignores letter case as well. TryFindLook answers null for a missing name, where
    // FormLook throws.
    Manager->RemoveForm(QStringLiteral("TOOL"));
    EXPECT_EQ(Manager->TryFindLook(QStringLiteral("Tool")), nullptr);
}

TEST_F(FormManagerTest, AStartHandlerMayRefuseOrRedirectTheStart)
{
    TFormLook &tool = AddTool();
    TFormLook &other = Manager->AddForm(QStringLiteral("Other"), TFormManager::FormClassOf<QWidget>(), false);
    // The handler receives the look by reference and may change it. Null refuses the start:
    // ShowForm answers mrCancel and no form is created.
    tool.OnStart = [](TFormLook *&look) { look = nullptr; };
    EXPECT_EQ(Manager->ShowForm(QStringLiteral("Tool"), QStringLiteral("x")), mrCancel);
    EXPECT_EQ(tool.Form(), nullptr);

    // Pointing to another look starts that one instead, and the command goes with it. Tool itself
    // stays without a form, and mrNone is the answer for a form that is not modal.
    tool.OnStart = [&other](TFormLook *&look) { look = &other; };
    EXPECT_EQ(Manager->ShowForm(QStringLiteral("Tool"), QStringLiteral("Auswahl")), mrNone);
    EXPECT_EQ(tool.Form(), nullptr);
    ASSERT_NE(other.Form(), nullptr);
    EXPECT_TRUE(other.Form()->isVisible());
    EXPECT_EQ(other.Command(), QStringLiteral("Auswahl"));
}

TEST_F(FormManagerTest, TheStartNoticeCarriesTheLastNonEmptyCommand)
{
    TFormLook &tool = AddTool();
    tool.Start(QStringLiteral("Eins"));
    // Attaching the log after the start is early enough, because the notice is posted and arrives
    // once the event loop runs.
    TNoticeLog log(tool.Form());
    ASSERT_TRUE(WaitFor([&log] { return log.Commands.size() == 1; }));
    // An empty command keeps the earlier one, so "Eins" arrives twice. Waiting for each notice
    // before the next start keeps the three apart.
    tool.Start(QString());
    ASSERT_TRUE(WaitFor([&log] { return log.Commands.size() == 2; }));
    tool.Start(QStringLiteral("Zwei"));
    ASSERT_TRUE(WaitFor([&log] { return log.Commands.size() == 3; }));
    EXPECT_THAT(log.Commands,
                ElementsAre(QStringLiteral("Eins"), QStringLiteral("Eins"), QStringLiteral("Zwei")));
}

// A window started again while open is the same form, shown again where the user put it away.
TEST_F(FormManagerTest, AStartedFormStartedAgainIsTheSameFormNoLongerMinimised)
{
    TFormLook &tool = AddTool();
    tool.Start(QString());
    QWidget *form = tool.Form();
    ASSERT_TRUE(form && form->isVisible());
    form->showMinimized();
    ASSERT_TRUE(form->isMinimized());
    // Must bring back the open form; a second form would show up as a different pointer below.
    tool.Start(QString());
    EXPECT_EQ(tool.Form(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

// Restored from minimised by the window system, a form keeps the divider where its user moved it: the
// looks are applied again only when the program shows the form.
TEST_F(FormManagerTest, ARestoreFromMinimisedKeepsTheDividerWhereTheUserMovedIt)
{
    TFormLook &look =
        Manager->AddForm(QStringLiteral("Panes"), TFormManager::FormClassOf<TPanesForm>(), false);
    look.Start(QString());
    QWidget *form = look.Form();
    // Sizes are final once the window system has exposed the window. Measured earlier, they could
    // still change with the layout.
    ASSERT_TRUE(form &&
                WaitFor([form] { return form->windowHandle() && form->windowHandle()->isExposed(); }));
    auto &splitter = *form->findChild<QSplitter *>(QStringLiteral("Splitter"));
    const QList<int> opened = splitter.sizes();
    // Moves the divider without changing the total, so the splitter has nothing to rescale: from
    // 300 and 300 it would ask for 380 and 220.
    splitter.setSizes({opened[0] + 80, opened[1] - 80});
    const QList<int> given = splitter.sizes();
    // If the divider had not moved, the final comparison would pass without proving anything.
    ASSERT_NE(given, opened);

    form->showMinimized();
    ASSERT_TRUE(WaitFor([form] { return form->isMinimized(); }));
    form->showNormal();
    ASSERT_TRUE(WaitFor([form] { return !form->isMinimized(); }));
    // Lets late events take effect first, so that a look applied again by mistake would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter.sizes(), given);
}

TEST_F(FormManagerTest, TheStartNoticeOutlivesTheRegistration)
{
    TFormLook &tool = AddTool();
    tool.Start(QStringLiteral("Messung 7"));
    // The test takes the form over, so that form and log remain usable after the registration is
    // gone. Declared before the log, it is also destroyed after it.
    std::unique_ptr<QWidget> form(tool.Form());
    TNoticeLog log(form.get());
    // The receiver drops the registration before it reads the notice's command.
    log.OnNotice = [this] { Manager->RemoveForm(QStringLiteral("Tool")); };
    ASSERT_TRUE(WaitFor([&log] { return !log.Commands.isEmpty(); }));
    EXPECT_THAT(log.Commands, ElementsAre(QStringLiteral("Messung 7")));
}

TEST_F(FormManagerTest, ARestartOpensTheFormAgainWithItsLastCommand)
{
    TFormLook &tool = AddTool();
    tool.Start(QStringLiteral("Box 2"));
    QPointer<QWidget> first = tool.Form();
    // The new form's start notice may arrive in the same pass of the event loop that shows the form: the
    // log watches every object from before the restart.
    TNoticeLog log(qApp);
    // Closes the open form and posts a notice that opens the next one. The test therefore waits
    // first for the old form to go, then for a visible new one.
    tool.Restart();
    ASSERT_TRUE(WaitGone(first));
    ASSERT_TRUE(WaitFor([&tool] { return tool.Form() && tool.Form()->isVisible(); }));
    EXPECT_EQ(tool.Command(), QStringLiteral("Box 2"));
    const QWidget *second = tool.Form();
    // The log holds notices for every object, so they are narrowed to the new form. Equality asks
    // for exactly one notice carrying the old command.
    EXPECT_TRUE(
        WaitFor([&log, second] { return log.CommandsTo(second) == QStringList{QStringLiteral("Box 2")}; }));
}

TEST_F(FormManagerTest, ARestartOfARemovedRegistrationDoesNothing)
{
    TFormLook &tool = AddTool();
    tool.Start(QString());
    QPointer<QWidget> form = tool.Form();
    tool.Restart();
    // The form is gone and the restart notice waits; the registration goes before it arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(form.isNull());
    Manager->RemoveForm(QStringLiteral("Tool"));
    // Delivers the restart notice when its look no longer exists; it must neither fail nor bring
    // the registration back.
    Idle();
    EXPECT_EQ(Manager->TryFindLook(QStringLiteral("Tool")), nullptr);
}

TEST_F(FormManagerTest, AModalFormAnswersWithItsResult)
{
    TFormLook &ask = Manager->AddForm(QStringLiteral("Ask"), TFormManager::FormClassOf<QDialog>(), false);
    ask.SetModal(true);
    const struct
    {
        int done;
        TModalResult result;
    } cases[] = {{QDialog::Accepted, mrOk}, {QDialog::Rejected, mrCancel}, {mrYes, mrYes}};
    for (const auto &row : cases) {
        // Queued before ShowForm, which does not return until the dialog is done; the timer fires
        // inside its modal loop. The form is looked up at that moment because it need not exist
        // when the timer is set. Accepted becomes mrOk, Rejected becomes mrCancel, and mrYes
        // passes through unchanged.
        QTimer::singleShot(0, [&ask, &row] { static_cast<QDialog *>(ask.Form())->done(row.done); });
        EXPECT_EQ(Manager->ShowForm(QStringLiteral("Ask"), QString()), row.result);
        EXPECT_EQ(ask.ModalResult(), row.result);
    }
}

namespace {

// A form whose close event does what Action says: ignore it, or choose an action.
class TClosingForm : public QWidget
{
public:
    using QWidget::QWidget;
    // Static because the manager creates the form, and the test must set the choice beforehand. A
    // negative value ignores the close event; others are taken as a TCloseAction.
    static inline int Action = -1;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (Action < 0)
            event->ignore();
        else
            SetCloseAction(this, TCloseAction(Action));
    }
};

} // namespace

TEST_F(FormManagerTest, TheFormChoosesWhatClosingDoes)
{
    TFormLook &look =
        Manager->AddForm(QStringLiteral("Closing"), TFormManager::FormClassOf<TClosingForm>(), true);
    // An ignored event and caNone both leave the form open. caHide hides it and counts as closed.
    // caMinimize counts as closed too, yet isVisible() stays true, as Qt treats a minimized window
    // as visible.
    const struct
    {
        int action;
        bool visible;
        bool closed;
    } cases[] = {{-1, true, false}, {caNone, true, false}, {caHide, false, true}, {caMinimize, true, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.action);
        TClosingForm::Action = row.action;
        look.Start(QString());
        QPointer<QWidget> form = look.Form();
        form->close();
        // Carries out any pending deletion now, so the null check that follows would notice a form
        // freed by mistake.
        Settle();
        ASSERT_FALSE(form.isNull()) << "only caFree frees a form";
        EXPECT_EQ(form->isVisible(), row.visible);
        EXPECT_EQ(look.Closed(), row.closed);
        // Ends the kept form so that the next row starts with a new one.
        look.DestroyForm();
    }
    TClosingForm::Action = caFree;
    look.Start(QString());
    QPointer<QWidget> form = look.Form();
    form->close();
    EXPECT_TRUE(WaitGone(form));
    EXPECT_EQ(look.Form(), nullptr);
}

TEST_F(FormManagerTest, AutoRemembersWhetherTheFormWasOpenAtTheEnd)
{
    TFormLook &tool = AddTool();
    tool.Start(QString());
    // Closed through the manager, the form counts as open at the end, and Auto is stored as 1.
    Manager->CloseForm(QStringLiteral("Tool"));
    Settle();
    EXPECT_THAT(Values(QStringLiteral("Tool")), testing::Contains(QStringLiteral("Auto=dword:1")));
    EXPECT_TRUE(tool.IsAutoStart());

    tool.Start(QString());
    QPointer<QWidget> form = tool.Form();
    // Closing the form itself counts as the user's choice and turns Auto to 0, so it will not open
    // by itself next time.
    form->close();
    ASSERT_TRUE(WaitGone(form));
    EXPECT_THAT(Values(QStringLiteral("Tool")), testing::Contains(QStringLiteral("Auto=dword:0")));
    EXPECT_FALSE(tool.IsAutoStart());
}

TEST_F(FormManagerTest, TheFirstIdlePassOpensTheFormsThatWereOpen)
{
    // The values must be there before the forms are registered and the first idle pass runs.
    // "Bare" is never registered, so its Auto value must simply be passed over.
    for (const char *name : {"Tool", "Bare", "Fixed"})
        WriteValue(QString::fromLatin1(name), QStringLiteral("Auto"), 1);
    WriteValue(QStringLiteral("Other"), QStringLiteral("Auto"), 0);
    TFormLook &tool = AddTool();
    TFormLook &other = Manager->AddForm(QStringLiteral("Other"), TFormManager::FormClassOf<QWidget>(), true);
    // Has Auto=1 in the registry but is registered without automatic start; the registration wins.
    // "Other" is the reverse case, where the stored 0 wins over the registration.
    TFormLook &fixed = Manager->AddForm(QStringLiteral("Fixed"), TFormManager::FormClassOf<QWidget>(), false);
    bool sawAutoStart = false;
    // Notes the manager's AutoStart() during the opening itself, as it is true just for that time
    // and false again once loading is over.
    tool.OnStart = [&sawAutoStart](TFormLook *&look) { sawAutoStart = look->FormManager().AutoStart(); };
    ASSERT_TRUE(WaitFor([this] { return Manager->Loaded(); }));
    ASSERT_NE(tool.Form(), nullptr);
    EXPECT_TRUE(tool.Form()->isVisible());
    EXPECT_TRUE(sawAutoStart);
    EXPECT_FALSE(Manager->AutoStart());
    EXPECT_EQ(other.Form(), nullptr);
    EXPECT_EQ(fixed.Form(), nullptr) << "registered without Auto";
}

TEST_F(FormManagerTest, TheMainWindowIsStartedWhenItIsShown)
{
    EXPECT_FALSE(Manager->Forms().front()->Loaded());
    // No event loop runs between this call and the next check, so the look must be loaded within
    // show() itself.
    Main->show();
    EXPECT_TRUE(Manager->Forms().front()->Loaded());
    EXPECT_EQ(&Manager->FormLook(Main), Manager->Forms().front().get());
}

// Started three times over the place it stored at its last end, the main window (restored as it is first
// shown) comes back with its frame at the stored place and stores that place again; a maximized one comes
// back maximized and, made normal, has its stored place and size.
TEST_F(FormManagerTest, TheMainWindowKeepsItsPlaceOverRestarts)
{
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized);
        WriteValue(QStringLiteral("Main"), QStringLiteral("Pos"), PairBytes(120, 90));
        WriteValue(QStringLiteral("Main"), QStringLiteral("Size"), PairBytes(640, 480));
        // Plants 2 for the maximized run and 0 for the normal one.
        WriteValue(QStringLiteral("Main"), QStringLiteral("State"), maximized ? 2 : 0);
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            // Ends the manager and main window and creates new ones over the same hives, which as
            // a fixture member outlive this. Main and Manager point to new objects from here on.
            TearDown();
            SetUp();
            Main->show();
            ASSERT_TRUE(WaitFor([this] { return Main->isVisible(); }));
            EXPECT_EQ(bool(Main->windowState() & Qt::WindowMaximized), maximized);
            if (maximized) {
                Main->setWindowState(Qt::WindowNoState);
                ASSERT_TRUE(WaitFor([this] { return Main->size() == QSize(640, 480); }));
            }
            // Compares the frame's corner. If the title bar or border were counted once too often,
            // the place would creep a little with each start, which three rounds bring to light.
            EXPECT_TRUE(WaitFor([this] { return Main->frameGeometry().topLeft() == QPoint(120, 90); }))
                << Main->frameGeometry().x() << ", " << Main->frameGeometry().y();
            Manager->FormLook(Main).Save();
            EXPECT_THAT(Values(QStringLiteral("Main")),
                        testing::IsSupersetOf({QStringLiteral("Pos=") + Pair(120, 90),
                                               QStringLiteral("Size=") + Pair(640, 480)}));
            // The window was made normal above and saved that way, so the maximized state is
            // planted again for the next round.
            if (maximized)
                WriteValue(QStringLiteral("Main"), QStringLiteral("State"), 2);
        }
    }
}

TEST_F(FormManagerTest, PostedEventsStoreAndRestoreAllLooks)
{
    const QSize mainSize = Main->size();
    TFormLook &tool = AddTool();
    tool.Start(QString());
    QWidget *form = tool.Form();
    // Waits until the first idle pass is over, so that loading cannot mix with the posted events
    // below.
    ASSERT_TRUE(WaitFor([this] { return Manager->Loaded(); }));
    form->move(10, 20);
    QCoreApplication::postEvent(Manager, new QEvent(StoreFormsEvent));
    Idle();
    // Storing takes the place into the look in memory; the empty dump at the end shows that the
    // registry is left alone.
    EXPECT_EQ(tool.Pos(), (TLookPoint{10, 20}));
    form->move(200, 100);
    // The move away must have arrived first, or a late one could hide the restored position.
    ASSERT_TRUE(WaitFor([form] { return form->pos() == QPoint(200, 100); }));
    QCoreApplication::postEvent(Manager, new QEvent(RestoreFormsEvent));
    EXPECT_TRUE(WaitFor([form] { return form->pos() == QPoint(10, 20); }));
    EXPECT_EQ(Main->size(), mainSize) << "the main window was never started: it has no look to apply";
    EXPECT_THAT(Dump(), testing::IsEmpty()) << "storing all looks writes nothing";
}

TEST_F(FormManagerTest, TheLanguageNoticeReachesFormsAndFrames)
{
    TFormLook &tool = AddTool();
    tool.Start(QString());
    TFrameNotes *frame = tool.CreateFrame<TFrameNotes>();
    // Form and frame get separate logs because a log does not note who received a language. Each
    // must show exactly one notice.
    TNoticeLog formLog(tool.Form());
    TNoticeLog frameLog(frame);
    Manager->LocalizeForms(1031);
    Idle();
    EXPECT_THAT(formLog.Locales, ElementsAre(1031u));
    EXPECT_THAT(frameLog.Locales, ElementsAre(1031u));
}

TEST_F(FormManagerTest, AFrameKeepsItsLookInASubKeyNamedAfterItsClass)
{
    TFormLook &tool = AddTool();
    tool.Start(QString());
    TFrameNotes *frame = tool.CreateFrame<TFrameNotes>();
    // The object name is the class name without its leading T, and it serves as the name of the
    // subkey as well.
    EXPECT_EQ(frame->objectName(), QStringLiteral("FrameNotes"));
    EXPECT_EQ(frame->View->header()->sectionSize(0), 90);
    int started = 0;
    // Attached after the frame was created, so it counts just the start that follows. Starting the
    // open form again must reach its frames.
    tool.FrameLook(frame).OnStart = [&started](TFrameLook &) { ++started; };
    tool.Start(QString());
    EXPECT_EQ(started, 1);

    frame->View->header()->resizeSection(0, 130);
    tool.DestroyFrame(frame);
    // The dump lists keys as well as values: the four placeholders are the parent keys, followed
    // by the form's key and the frame's. The widths are 16-bit, low byte first: 130 is 8200 and
    // the untouched second column, 100, is 6400. The form's own key holds no value.
    EXPECT_THAT(Dump(),
                ElementsAre(testing::_, testing::_, testing::_, testing::_, RegPath + QStringLiteral("Tool"),
                            RegPath + QStringLiteral("Tool\\FrameNotes"),
                            RegPath + QStringLiteral("Tool\\FrameNotes:NoteList=hex:82006400")));

    // A new frame is built with width 90, so finding 130 proves that the stored look was applied.
    frame = tool.CreateFrame<TFrameNotes>();
    EXPECT_EQ(frame->View->header()->sectionSize(0), 130);
}

TEST_F(FormManagerTest, AFormActionStartsItsFormWithItsCommand)
{
    TFormLook &tool = AddTool();
    // The action holds names and finds the look through the manager, so it needs no pointer to the
    // form.
    TFormAction action;
    action.SetForm(QStringLiteral("Tool"));
    action.SetCommand(QStringLiteral("Neu"));
    EXPECT_EQ(&action.FormLook(), &tool);
    // The start happens within this call; the checks below need no turn of the event loop.
    action.trigger();
    ASSERT_NE(tool.Form(), nullptr);
    EXPECT_TRUE(tool.Form()->isVisible());
    EXPECT_EQ(tool.Command(), QStringLiteral("Neu"));
}

TEST_F(FormManagerTest, AFormIsOwnedByTheFormNamedAsItsOwner)
{
    TFormLook &tool = AddTool();
    TFormLook &owned = Manager->AddForm(QStringLiteral("Owned"), TFormManager::FormClassOf<QWidget>(),
                                        QStringLiteral("Tool"), false);
    // The owner is started first so that its form exists when the owned one is created.
    tool.Start(QString());
    owned.Start(QString());
    EXPECT_EQ(owned.Form()->parentWidget(), tool.Form());
    // Despite its parent the form must remain a window of its own and not become a child area
    // inside the owner.
    EXPECT_TRUE(owned.Form()->isWindow());

    // The owner's destruction takes the owned form along; its look lets go of it.
    QPointer<QWidget> form = owned.Form();
    // Destroys the form at once, without waiting for the event loop, and Qt deletes its children
    // with it. The look of the owned form has to notice this, or Form() would return a dangling
    // pointer.
    tool.DestroyForm();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(owned.Form(), nullptr);
}
