// The recorder window with its hooks, driven by real input events on windows of the test's own: what
// a user does becomes steps, and nothing reaches the hooks once the window is gone.
#include "remote/Recorder.Form.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/ControlList.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "ui/mvc/Recorder.Flags.h"
#include "ui/tests/Screenshot.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace {

// A window with an edit in a frame, a button that closes a dialog, and actions that open a file
// dialog and a modal dialog.
class TWatchedForm : public QWidget
{
public:
    TWatchedForm()
    {
        setObjectName(QStringLiteral("Form1"));
        setWindowTitle(QStringLiteral("Formular"));
        auto *frame = new TFrame(this);
        frame->setObjectName(QStringLiteral("Frame1"));
        Edit = new QLineEdit(frame);
        Edit->setObjectName(QStringLiteral("Edit1"));
        Edit->setText(QStringLiteral("alt"));
        frame->setGeometry(0, 0, 200, 40);
        Edit->setGeometry(5, 5, 150, 25);
        Dialog = new QFileDialog(this);
        Dialog->setObjectName(QStringLiteral("OpenDialog"));
        Dialog->setOption(QFileDialog::DontUseNativeDialog);
        Open = new QAction(QStringLiteral("Ö&ffnen"), this);
        Open->setObjectName(QStringLiteral("FileOpen"));
        connect(Open, &QAction::triggered, this, [this] {
            QString name;
            ExecFileDialog(*Dialog, {ftTxt}, ftTxt, name, QString(), QString());
        });
        Ask = new QAction(this);
        Ask->setObjectName(QStringLiteral("Ask"));
        connect(Ask, &QAction::triggered, this, [] {
            TDlgMessageConfirm::SendMessage(nullptr, {QStringLiteral("Speichern?"), false, mbYes});
        });
        resize(240, 80);
    }

    QLineEdit *Edit;
    QFileDialog *Dialog;
    QAction *Open;
    QAction *Ask;
};

// Lets the event loop wait for events, as the program does between a user's inputs.
void Idle(int ms = 20)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TProps Props(const QString &form, const QString &name)
{
    TProps props;
    props.Form = form;
    props.Name = name;
    return props;
}

QStringList Infos(const TRecorder &recorder)
{
    QStringList infos;
    for (const TRecordItem *item : recorder.Items())
        infos << item->Title() + QLatin1Char(' ') + item->Info();
    return infos;
}

class RecorderWindow : public testing::Test
{
protected:
    RecorderWindow()
    {
        form.show();
        recorder = new TFormRecorder;
        recorder->show();
        // Changes count once the program has been idle.
        Idle(20);
    }
    ~RecorderWindow() override { delete recorder; }

    // Rejects the next modal window as its Cancel would.
    static void CancelWhenModal()
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialog->reject();
                poll->deleteLater();
                poll->stop();
            }
        });
        poll->start(5);
    }

    TWatchedForm form;
    QPointer<TFormRecorder> recorder;
};

TEST_F(RecorderWindow, TypingIntoOneControlMakesOneStepWithTheLastValue)
{
    EXPECT_TRUE(recorder->RecordSwitch()->isChecked()) << "recording from the start";
    form.Edit->setFocus();
    QTest::keyClick(form.Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.Edit, QStringLiteral("neu"));
    Idle(10);
    QTest::keyClicks(form.Edit, QStringLiteral("er"));
    EXPECT_EQ(Infos(recorder->Recorder()),
              QStringList{QStringLiteral("SetControl Form1.Frame1/Edit1 := neuer")});
    EXPECT_TRUE(recorder->ActionSave()->isEnabled());

    QTest::mouseClick(recorder->RecordSwitch(), Qt::LeftButton);
    EXPECT_FALSE(recorder->Hooks().Enabled());
    QTest::keyClicks(form.Edit, QStringLiteral("!"));
    EXPECT_EQ(recorder->Recorder().Count(), 1) << "switched off";
    Keep(*recorder, "Recorder");
}

TEST_F(RecorderWindow, ACancelledFileDialogRemovesItsActionAndAChosenFileReplacesIt)
{
    CancelWhenModal();
    form.Open->trigger();
    EXPECT_EQ(recorder->Recorder().Count(), 0)
        << Infos(recorder->Recorder()).join(QLatin1Char('\n')).toStdString();

    // A client's file action: the action and its file dialog make one open step.
    TRemote remote([] { return 0; });
    bool answered = false;
    remote.OpenFile(QStringLiteral("Form1"), QStringLiteral("FileOpen"), QStringLiteral("OpenDialog"),
                    QStringLiteral("/tmp/a.txt"),
                    [&](const QVariant &, std::exception_ptr) { answered = true; });
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    ASSERT_EQ(recorder->Recorder().Count(), 1)
        << Infos(recorder->Recorder()).join(QLatin1Char('\n')).toStdString();
    const TRecordItem &step = *recorder->Recorder().Items().front();
    EXPECT_EQ(step.RecordType(), rtOpenFile);
    EXPECT_EQ(step.ActionName(), QStringLiteral("FileOpen"));
    EXPECT_EQ(step.DialogName(), QStringLiteral("OpenDialog"));
    EXPECT_EQ(step.Value().toString(), QStringLiteral("/tmp/a.txt"));
}

TEST_F(RecorderWindow, DialogAnswersAreStepsAndGoBeforeTheActionThatAsked)
{
    const int subscription =
        TDlgMessageConfirm::Subscribe([](QObject *, TDlgMessageConfirm &m) { m.Confirmed = true; });
    TDlgMessageConfirm::SendMessage(nullptr, {QStringLiteral("Weiter?"), false, mbYes});
    ASSERT_EQ(Infos(recorder->Recorder()),
              QStringList{QStringLiteral("CloseDialog TDlgMessageConfirm := Ok")})
        << "into an empty list";
    form.Ask->trigger();
    TDlgMessageConfirm::Unsubscribe(subscription);
    EXPECT_EQ(Infos(recorder->Recorder()).mid(1),
              (QStringList{QStringLiteral("CloseDialog TDlgMessageConfirm := Ok"),
                           QStringLiteral("ExecAction Form1.Ask")}));
}

TEST_F(RecorderWindow, TheCloseBoxRecordsCancelAndAClosingButtonNothing)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Dialog1"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    Idle(20);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // A close right after the button is taken as the button's doing.
    dialog.show();
    QCloseEvent soon;
    QSpontaneKeyEvent::setSpontaneous(&soon);
    qApp->notify(&dialog, &soon);
    dialog.show();
    Idle(150);
    // The window system's close box (delivered as it is: a send would take its window-system mark).
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&dialog, &close);
    EXPECT_EQ(Infos(recorder->Recorder()), (QStringList{QStringLiteral("SetControl Dialog1.ButtonOk := true"),
                                                        QStringLiteral("CloseForm Dialog1 := Cancel")}));
}

TEST_F(RecorderWindow, CtrlShiftClickReadsTheValueWithoutPlacingTheCaret)
{
    form.Edit->setCursorPosition(0);
    QTest::mouseClick(form.Edit, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(140, 10));
    EXPECT_EQ(form.Edit->cursorPosition(), 0);
    EXPECT_EQ(Infos(recorder->Recorder()),
              QStringList{QStringLiteral("GetControl Form1.Frame1/Edit1 -> alt")});
}

TEST_F(RecorderWindow, NothingReachesTheHooksAfterTheWindowClosed)
{
    recorder->close();
    ASSERT_TRUE(WaitFor([this] { return recorder.isNull(); })) << "closing frees the window";
    EXPECT_FALSE(DialogRecordHook);
    EXPECT_FALSE(FileDialogRecordHook);
    QTest::keyClicks(form.Edit, QStringLiteral("x"));
    CancelWhenModal();
    form.Open->trigger();
    TDlgMessage::SendMessage(nullptr, QStringLiteral("Information"));
    QDialog dialog;
    QTimer::singleShot(20, &dialog, &QDialog::reject);
    dialog.exec();
    Idle(20);
}

// A window that fills its own controls says so; the recorder takes nothing of it until the next idle
// turn, and the user's changes after that again.
TEST_F(RecorderWindow, ChangesAWindowMakesItselfAreNoSteps)
{
    EXPECT_TRUE(RecorderRunning);
    RecorderIgnoreChanges = true;
    form.Edit->setText(QStringLiteral("vom Fenster"));
    EXPECT_EQ(recorder->Recorder().Count(), 0);
    Idle(10);
    EXPECT_FALSE(RecorderIgnoreChanges) << "cleared by the idle turn";
    form.Edit->setFocus();
    QTest::keyClicks(form.Edit, QStringLiteral("!"));
    EXPECT_EQ(Infos(recorder->Recorder()),
              QStringList{QStringLiteral("SetControl Form1.Frame1/Edit1 := vom Fenster!")});
    QTest::mouseClick(recorder->RecordSwitch(), Qt::LeftButton);
    EXPECT_FALSE(RecorderRunning);
}

// While another window is modal the recorder window takes the user's clicks, and a comment inserted
// there is one comment step, not also an answered dialog.
TEST_F(RecorderWindow, StaysUsableWhileAModalWindowIsOpenAndCommentsAreOneStep)
{
    // The comment window, registered as the main window registers it: modal.
    QWidget main;
    TFormManager::Create(QStringLiteral("Main"), &main, QStringLiteral("Software\\Quarnetix\\Test\\"));
    const auto freeManager = qScopeGuard([] { TFormManager::Free(); });
    TFormManager::Instance()
        ->AddForm(QStringLiteral("RecEdit"), TFormManager::FormClassOf<TFormRecEdit>(), false)
        .SetModal(true);
    recorder->Recorder().Add(
        TRecordItem::CreateAction(Props(QStringLiteral("Form1"), QStringLiteral("Ask"))));
    QDialog modal(&form);
    modal.setObjectName(QStringLiteral("Modal"));
    modal.resize(200, 100);
    bool switched = false;
    int commentSteps = -1;
    QTimer::singleShot(50, &modal, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        Idle(50);
        QTest::mouseClick(recorder->RecordSwitch(), Qt::LeftButton);
        switched = !recorder->Hooks().Enabled();
        QTest::mouseClick(recorder->RecordSwitch(), Qt::LeftButton);

        // The comment window is modal for the recorder itself; it is answered once it shows.
        auto *poll = new QTimer(&modal);
        QObject::connect(poll, &QTimer::timeout, poll, [poll] {
            auto *comment = qobject_cast<TFormRecEdit *>(QApplication::activeModalWidget());
            if (!comment)
                return;
            poll->stop();
            QTest::keyClicks(comment->Memo(), QStringLiteral("Vor dem Fragen"));
            comment->accept();
        });
        poll->start(5);
        QTest::mouseClick(recorder->RecordList()->viewport(), Qt::LeftButton, {},
                          recorder->RecordList()->ItemRect(0).center());
        QAction *insert = TPopupActions::FindAction(recorder->RecordList(), QStringLiteral("MvcListInsert"));
        ASSERT_NE(insert, nullptr);
        insert->trigger();
        commentSteps = recorder->Recorder().Count();
        modal.reject();
    });
    // Ends a test whose steps failed instead of leaving it waiting.
    QTimer::singleShot(20000, &modal, &QDialog::reject);
    modal.exec();
    EXPECT_TRUE(switched) << "the switch took the click";
    EXPECT_EQ(commentSteps, 2);
    EXPECT_EQ(Infos(recorder->Recorder()), (QStringList{QStringLiteral("Comment Vor dem Fragen"),
                                                        QStringLiteral("ExecAction Form1.Ask")}));
    Keep(*recorder, "Recorder-Kommentar");
}

} // namespace
