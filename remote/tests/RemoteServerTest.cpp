// The automation calls in this process, against small windows of the test's own: names and frame
// paths, control values through their proxies, actions run from the event loop (a modal one answering
// before its dialog), the closing of windows and the pre-answering of dialogs.
#include "app/main/Main.Messages.h"
#include "foundation/base/ClassesX.TextComponent.h"
#include "remote/Remote.MessageHandler.h"
#include "remote/Remote.Server.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormLook.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What a call answered.
struct TAnswer
{
    // Set on success and on failure alike, so a test that waits for it must look at Error as well.
    bool Done = false;
    // Empty unless the call failed with an Exception.
    QString Error;

    // The returned function keeps a pointer to this object, which must therefore live until the
    // answer has come. The value of the answer is dropped, as the tests look at the controls
    // instead.
    TRemote::TReply Reply()
    {
        return [this](const QVariant &, std::exception_ptr error) {
            Done = true;
            if (!error)
                return;
            // An exception_ptr can be read only by throwing it again. Anything other than an
            // Exception passes on out of the reply.
            try {
                std::rethrow_exception(error);
            } catch (const Exception &e) {
                Error = e.message();
            }
        };
    }
};

// For the calls that throw to their caller, such as GetControl, where the others hand their error
// to a reply. An empty text means that nothing was thrown.
QString ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// A window with a check box, an edit, a frame with an edit of the same name, and actions: a plain
// one, one that opens a modal dialog, one that runs the window's file dialog.
class TForm1 : public QWidget, public IRemoteProcess
{
public:
    TForm1()
    {
        // The object names set here are what the remote calls search for.
        setObjectName(QStringLiteral("Form1"));
        Check1 = new QCheckBox(this);
        Check1->setObjectName(QStringLiteral("Check1"));
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        auto *frame = new TFrame(this);
        frame->setObjectName(QStringLiteral("Frame1"));
        // A child of the frame and not of the window, with the same name as Edit1 above, so only
        // the path "Frame1/Edit1" leads to it.
        FrameEdit = new QLineEdit(frame);
        FrameEdit->setObjectName(QStringLiteral("Edit1"));
        Plain = Action("ActionPlain", [this] { ++PlainRuns; });
        // The dialog lives on the stack and exec holds this handler in a nested event loop. Timers
        // and posted calls still run in that loop, which is how a test reaches the dialog while
        // the action has not returned.
        Modal = Action("ActionModal", [this] {
            QDialog dialog(this);
            dialog.setObjectName(QStringLiteral("FormModal"));
            auto *edit = new QLineEdit(&dialog);
            edit->setObjectName(QStringLiteral("EditValue"));
            // A call that missed the dialog would leave it open and the test below it waiting for ever.
            QTimer::singleShot(10000, &dialog, &QDialog::reject);
            // Set only once exec has returned, so a value here tells a waiting test that the
            // dialog is over.
            ModalResult = dialog.exec();
            // Read before the end of the handler, where the dialog takes its edit with it.
            ModalText = edit->text();
        });
        Dialog = new QFileDialog(this);
        Dialog->setObjectName(QStringLiteral("OpenDialog1"));
        Dialog->setOption(QFileDialog::DontUseNativeDialog);
        // On ftNone no file was chosen and Opened keeps its former value.
        Open = Action("ActionOpen", [this] {
            QString name;
            if (ExecFileDialog(*Dialog, {ftTxt}, ftTxt, name, QString(), QString()) != ftNone)
                Opened = name;
        });
    }

    // The direct way, taken when the call names neither an action nor a dialog.
    void OpenFile(const QString &fileName) override { Opened = fileName; }
    // Null for every name, and the file test still reaches OpenDialog1.
    QFileDialog *RemoteFileDialog(const QString &) override { return nullptr; }

    QCheckBox *Check1;
    QLineEdit *Edit1;
    QLineEdit *FrameEdit;
    QFileDialog *Dialog;
    QAction *Plain;
    QAction *Modal;
    QAction *Open;
    int PlainRuns = 0;
    // Empty until a modal run has ended, which a plain int could not tell from a result of 0.
    std::optional<int> ModalResult;
    QString ModalText;
    // Written by both ways of opening, so a test must use a different file name for each.
    QString Opened;

private:
    // The window owns the action and is also the context of the connection, so the handler cannot
    // run after the window is gone.
    QAction *Action(const char *name, std::function<void()> run)
    {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    }
};

// A window that is no dialog, gone once it is closed; it counts the closings it was asked for.
class TFormWindow : public QMainWindow
{
public:
    explicit TFormWindow(QWidget *owner) : QMainWindow(owner)
    {
        setObjectName(QStringLiteral("FormWindow"));
        // Closing deletes the window, which is how a QPointer to it tells that the closing was
        // carried through.
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // Static, because it is read after the windows are gone. It carries over between tests, so a
    // test sets it to 0 first.
    static inline int Closings = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++Closings;
        QMainWindow::closeEvent(event);
    }
};

class RemoteCalls : public testing::Test
{
protected:
    // The delay is handed over as a function, so a test can change it between two calls. Adding
    // the action to TModalActions is what has it answered before it runs; a plain action is
    // answered afterwards.
    RemoteCalls() : remote([this] { return delay; }) { TModalActions::Add(form.Modal); }

    // Runs from the event loop until the dialog is modal, then does what a client does next.
    void WhenModal(std::function<void()> next)
    {
        // Has to be called before the test waits, since the timer fires only while a loop runs,
        // the nested one of the dialog included.
        auto *poll = new QTimer(&form);
        QObject::connect(poll, &QTimer::timeout, &form, [poll, next = std::move(next)] {
            if (!QApplication::activeModalWidget())
                return;
            // Runs inside the timer's own signal, hence the later deletion. The timer is stopped
            // before next is called, so that a loop run in there cannot fire it a second time.
            poll->deleteLater();
            poll->stop();
            next();
        });
        poll->start(5);
    }

    // The order of the members counts: form exists before the constructor registers its action,
    // and remote, declared last, goes first, before the form and the delay it reads.
    TForm1 form;
    int delay = 0;
    TRemote remote;
};

TEST_F(RemoteCalls, AModalActionAnswersBeforeItsDialogWhichTheNextCallsDriveAndClose)
{
    // The words are taken in any letter case, and the German "Abbrechen" stands for cancel as
    // well.
    for (const auto &[word, expected] :
         {std::pair{"ok", int(mrOk)}, std::pair{"OK", int(mrOk)}, std::pair{"cancel", int(mrCancel)},
          std::pair{"Abbrechen", int(mrCancel)}}) {
        // Without the reset the wait below would be met at once by the result of the previous
        // word.
        form.ModalResult.reset();
        TAnswer exec, set, close;
        remote.ExecAction(QStringLiteral("Form1"), QStringLiteral("ActionModal"), exec.Reply());
        // The answer is out when the call returns, but the action has not run yet: it needs the
        // event loop, which first turns in WaitFor below.
        EXPECT_TRUE(exec.Done) << "answered before the dialog";
        EXPECT_FALSE(QApplication::activeModalWidget());
        WhenModal([&] {
            remote.SetControl(QStringLiteral("FormModal"), QStringLiteral("EditValue"), QStringLiteral("abc"),
                              set.Reply());
            // The lower-case name must find FormModal too. The text was set just before, so it has
            // to be there when the action reads it after exec.
            remote.CloseForm(QStringLiteral("formmodal"), QString::fromLatin1(word), close.Reply());
        });
        ASSERT_TRUE(WaitFor([&] { return form.ModalResult.has_value(); })) << word;
        EXPECT_EQ(*form.ModalResult, expected) << word;
        EXPECT_EQ(form.ModalText, QStringLiteral("abc"));
        EXPECT_TRUE(set.Done && close.Done && set.Error.isEmpty() && close.Error.isEmpty());
    }
}

// A client's next call reaches the loop as a posted event once the answer is out, however quick the
// client is: posted at the answer, it still finds the dialog that the action opens.
TEST_F(RemoteCalls, ACallPostedAtAModalActionsAnswerFindsItsDialog)
{
    TAnswer close;
    remote.ExecAction(
        QStringLiteral("Form1"), QStringLiteral("ActionModal"), [&](const QVariant &, std::exception_ptr) {
            // Queued and not called directly: a direct call would run inside ExecAction, before
            // the action has opened anything.
            QMetaObject::invokeMethod(
                &form,
                [&] { remote.CloseForm(QStringLiteral("FormModal"), QStringLiteral("ok"), close.Reply()); },
                Qt::QueuedConnection);
        });
    ASSERT_TRUE(WaitFor([&] { return close.Done; }));
    EXPECT_EQ(close.Error.toStdString(), "");
    // A wait of its own, because the close can be answered while exec has still to return.
    ASSERT_TRUE(WaitFor([&] { return form.ModalResult.has_value(); }));
    EXPECT_EQ(*form.ModalResult, int(mrOk));
}

// A window that is no dialog runs modal under the form manager until it is hidden; closed remotely it goes
// through its closing as when its user closes it, so that what its closing does (its data written, the
// windows it changed reloaded) is done, and it is gone.
TEST_F(RemoteCalls, AModalWindowThatIsNoDialogIsClosedAsItsUserClosesIt)
{
    // Declared before the guard, so that the manager is freed while its main window still exists,
    // also when an ASSERT leaves the test.
    QWidget main;
    TFormManager::Create(QStringLiteral("Main"), &main, QStringLiteral("Software\\Quarnetix\\Test\\"));
    const auto freeManager = qScopeGuard([] { TFormManager::Free(); });
    TFormManager::Instance()
        ->AddForm(QStringLiteral("Window"), TFormManager::FormClassOf<TFormWindow>(), false)
        .SetModal(true);
    auto *show = new QAction(&form);
    show->setObjectName(QStringLiteral("ActionWindow"));
    QPointer<QWidget> window;
    bool returned = false;
    // ShowForm returns only when the modal run is over, so returned marks its end and not the
    // opening of the window.
    QObject::connect(show, &QAction::triggered, &form, [&] {
        TFormManager::Instance()->ShowForm(QStringLiteral("Window"), QString());
        returned = true;
    });
    // Registered as modal, since otherwise its answer would wait for ShowForm to return.
    TModalActions::Add(show);
    TFormWindow::Closings = 0;

    // For a window that is no dialog both words must lead to the same ordinary closing.
    for (const char *word : {"cancel", "ok"}) {
        SCOPED_TRACE(word);
        returned = false;
        TAnswer exec, close;
        remote.ExecAction(QStringLiteral("Form1"), QStringLiteral("ActionWindow"), exec.Reply());
        WhenModal([&] {
            // Taken while the window is up; the pointer turns null by itself when the window is
            // deleted.
            window = QApplication::activeModalWidget();
            remote.CloseForm(QStringLiteral("FormWindow"), QString::fromLatin1(word), close.Reply());
        });
        ASSERT_TRUE(WaitFor([&] { return returned; })) << "the modal run ended";
        EXPECT_TRUE(close.Done && close.Error.isEmpty()) << close.Error.toStdString();
        // Waited for, because Qt deletes a window closed this way later, from the event loop.
        EXPECT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window is gone";
    }
    // One closing for each of the two words, so a remote close neither skips closeEvent nor sends
    // it twice.
    EXPECT_EQ(TFormWindow::Closings, 2);
}

TEST_F(RemoteCalls, APlainActionRunsFromTheLoopAndAnswersOnceItRan)
{
    TAnswer exec;
    // Window and action are both found regardless of letter case.
    remote.ExecAction(QStringLiteral("FORM1"), QStringLiteral("actionplain"), exec.Reply());
    EXPECT_FALSE(exec.Done) << "never inside the call";
    EXPECT_EQ(form.PlainRuns, 0);
    ASSERT_TRUE(WaitFor([&] { return exec.Done; }));
    // The run is already counted when the answer arrives, the reverse of the modal action's order.
    EXPECT_EQ(form.PlainRuns, 1);
    EXPECT_TRUE(exec.Error.isEmpty());

    // With a delay the answer waits on a timer, which lets the loop run meanwhile.
    delay = 150;
    TAnswer set;
    QElapsedTimer clock;
    clock.start();
    remote.SetControl(QStringLiteral("Form1"), QStringLiteral("Edit1"), QStringLiteral("x"), set.Reply());
    EXPECT_FALSE(set.Done);
    ASSERT_TRUE(WaitFor([&] { return set.Done; }));
    // Set 10 ms below the delay of 150, as a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 140);
    delay = 0;
    TAnswer now;
    remote.SetControl(QStringLiteral("Form1"), QStringLiteral("Edit1"), QStringLiteral("y"), now.Reply());
    EXPECT_TRUE(now.Done) << "with no delay nothing waits after the work";
}

TEST_F(RemoteCalls, ControlsAreFoundByNameAndFramePath)
{
    TAnswer inFrame, onForm;
    // The slash leads into the frame, while the plain name in the next call must stop at the
    // window's own edit. The two texts differ, so a mix-up would show.
    remote.SetControl(QStringLiteral("Form1"), QStringLiteral("Frame1/Edit1"), QStringLiteral("im Rahmen"),
                      inFrame.Reply());
    remote.SetControl(QStringLiteral("Form1"), QStringLiteral("Edit1.Text"),
                      QStringLiteral("auf dem Formular"), onForm.Reply());
    EXPECT_EQ(form.FrameEdit->text(), QStringLiteral("im Rahmen"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("auf dem Formular")) << "a property part is accepted";

    // Checked but disabled, so that the value (true) and the Enabled property (false) cannot be
    // mistaken for each other.
    form.Check1->setChecked(true);
    form.Check1->setEnabled(false);
    const QVariant enabled = remote.GetControl(QStringLiteral("Form1"), QStringLiteral("Check1.Enabled"));
    EXPECT_EQ(enabled.typeId(), QMetaType::Bool);
    EXPECT_FALSE(enabled.toBool());
    EXPECT_TRUE(remote.GetControl(QStringLiteral("Form1"), QStringLiteral("Check1")).toBool());
    EXPECT_EQ(remote.GetControl(QStringLiteral("Form1"), QStringLiteral("Frame1/Edit1")).toString(),
              QStringLiteral("im Rahmen"));

    // The calls that throw, each with the message for the first part that fails. In "Edit1/Frame1"
    // the name Edit1 exists but is no frame, so the message names it and not the whole path.
    const struct
    {
        std::function<void()> Call;
        QString Error;
    } failures[] = {
        {[&] { remote.GetControl(QStringLiteral("Form1"), QStringLiteral("Check1.Visible")); },
         QStringLiteral("Property \"Check1.Visible\" not found")},
        {[&] { remote.GetControl(QStringLiteral("Form1"), QStringLiteral("EditName")); },
         QStringLiteral("Control \"EditName\" not found")},
        {[&] { remote.GetControl(QStringLiteral("Form1"), QStringLiteral("Edit1/Frame1")); },
         QStringLiteral("Frame \"Edit1\" not found")},
        {[&] { remote.GetControl(QStringLiteral("Form9"), QStringLiteral("Edit1")); },
         QStringLiteral("Form \"Form9\" not found")},
        {[&] { remote.GetEntry(QStringLiteral("Keiner"), QStringLiteral("E"), QStringLiteral("F"), 0); },
         QStringLiteral("Agent \"Keiner\" not found")},
    };
    for (const auto &failure : failures)
        EXPECT_EQ(ErrorOf(failure.Call), failure.Error);

    TAnswer action, frame;
    // These two report through their reply instead of throwing, and the error is there without any
    // wait.
    remote.ExecAction(QStringLiteral("Form1"), QStringLiteral("ActionNone"), action.Reply());
    remote.SetControl(QStringLiteral("Form1"), QStringLiteral("Edit1/Frame1"), 1, frame.Reply());
    EXPECT_EQ(action.Error, QStringLiteral("Action \"ActionNone\" not found"));
    EXPECT_EQ(frame.Error, QStringLiteral("Frame \"Edit1\" not found"));
    EXPECT_EQ(form.FrameEdit->text(), QStringLiteral("im Rahmen")) << "a failed call changed nothing";
}

TEST_F(RemoteCalls, FilesOpenDirectlyOrThroughTheFileActionWithoutTheDialogShowing)
{
    TAnswer direct;
    // With no action and no dialog named, the window's own OpenFile is called and the answer is
    // there on return.
    remote.OpenFile(QStringLiteral("Form1"), QString(), QString(), QStringLiteral("/tmp/a.qzdx"),
                    direct.Reply());
    EXPECT_TRUE(direct.Done);
    EXPECT_EQ(form.Opened, QStringLiteral("/tmp/a.qzdx"));

    TAnswer viaDialog;
    // Here the action runs from the loop, and ExecFileDialog gives it the remote file name as if a
    // user had chosen it.
    remote.OpenFile(QStringLiteral("Form1"), QStringLiteral("ActionOpen"), QStringLiteral("OpenDialog1"),
                    QStringLiteral("/tmp/b.txt"), viaDialog.Reply());
    ASSERT_TRUE(WaitFor([&] { return viaDialog.Done; }));
    EXPECT_TRUE(viaDialog.Error.isEmpty()) << viaDialog.Error.toStdString();
    EXPECT_EQ(form.Opened, QStringLiteral("/tmp/b.txt"));

    TAnswer save, method;
    // A dialog's name is not read as a frame path: the whole text is looked for and quoted in the
    // message, although OpenDialog1 itself exists.
    remote.SaveFile(QStringLiteral("Form1"), QStringLiteral("ActionOpen"),
                    QStringLiteral("Frame1/OpenDialog1"), QStringLiteral("/tmp/c.txt"), save.Reply());
    EXPECT_EQ(save.Error, QStringLiteral("Dialog \"Frame1/OpenDialog1\" not found"));
    // A bare QWidget does not implement IRemoteProcess, so it is found by its name but has no
    // OpenFile to call.
    QWidget plain;
    plain.setObjectName(QStringLiteral("Plain"));
    remote.OpenFile(QStringLiteral("Plain"), QString(), QString(), QStringLiteral("/tmp/a"), method.Reply());
    EXPECT_EQ(method.Error, QStringLiteral("Method \"OpenFile\" not found"));
}

TEST_F(RemoteCalls, CloseDialogPresetsTheNextAnswerAndAnUnknownResultChangesNothing)
{
    TAnswer set, unknown;
    remote.CloseDialog(QStringLiteral("TDlgMessageConfirm"), QStringLiteral("No"), set.Reply());
    // A word that names no result is refused with an error, and the "No" set before it stays in
    // place for the next confirmation.
    remote.CloseDialog(QStringLiteral("TDlgMessageConfirm"), QStringLiteral("Vielleicht"), unknown.Reply());
    EXPECT_TRUE(set.Error.isEmpty());
    EXPECT_FALSE(unknown.Error.isEmpty());
    EXPECT_FALSE(TDlgMessageConfirm::SendMessage(nullptr, {QStringLiteral("Weiter?"), false, mbYes}))
        << "the answer set before the unknown one";

    TAnswer close;
    // Shown first, since a window that was never shown would pass the visibility check without
    // being closed.
    form.show();
    remote.CloseForm(QStringLiteral("Form1"), QStringLiteral("ok"), close.Reply());
    EXPECT_FALSE(form.isVisible()) << "without a modal loop the window closes";
}

} // namespace
