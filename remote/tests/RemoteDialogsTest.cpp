// The remote-control log's routines and the remote answering of the dialog bus, with a stand-in of the
// program's window-side handler subscribed as the main window subscribes its own.
#include "foundation/base/Global.h"
#include "foundation/logging/Logging.Factories.h"
#include "foundation/logging/Remote.Logging.h"
#include "remote/Remote.MessageHandler.h"
#include "testsupport/WaitFor.h"
#include "uicore/dialogs/Dialogs.Messages.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace RemoteLog;

namespace {

// Both fixtures below use this one path, so neither may expect a log file left by a test before
// it.
QString LogPath()
{
    return QDir(CommonDataFolder()).filePath(QStringLiteral("Remote.txt"));
}

// Reads the whole file anew on each call, so that WaitFor can poll it. A missing or unreadable
// file gives an empty text, which fails a search like any other text without the words.
QString LogText()
{
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The remote-control log to a text file with every log type let through.
class RemoteLogFile : public testing::Test
{
protected:
    // Removes the file of an earlier run, so that whatever a test finds in it was written by that
    // test. The log stays closed here, because the first check needs it closed.
    RemoteLogFile()
    {
        QDir().mkpath(CommonDataFolder());
        QFile::remove(LogPath());
    }
    void Open()
    {
        TLogFactoryRemote::Instance().CreateLog(targTextFile, true);
        // With every type set, the lrExec, lrSet and lrGet lines below depend only on whether the
        // log is open and enabled.
        TLogVar::Handler()->SetLogTypes(TLogHandlerRemote::TNames::AllSet());
    }
    // Runs even when an ASSERT has left the test early. The factory is one shared instance, so a
    // log left open would still be open in the next test.
    void TearDown() override { TLogFactoryRemote::Instance().CloseLog(); }
};

TEST_F(RemoteLogFile, WritesItsLinesOnlyWhileOpenAndEnabled)
{
    LogRemoteText(lrExec, QStringLiteral("geschlossen"));
    LogRemoteError(lrExec, QStringLiteral("geschlossen"));
    EXPECT_FALSE(QFile::exists(LogPath())) << "a closed log writes nothing";

    Open();
    // The log is open now, so a missing line can only come from the switch. It is turned on again
    // before the lines that are expected.
    TLogVar::Handler()->SetEnable(false);
    LogRemoteText(lrExec, QStringLiteral("abgeschaltet"));
    TLogVar::Handler()->SetEnable(true);
    LogRemoteEmpty();
    LogRemoteFmt(lrSet, QStringLiteral("%s.%s[%d].%s := %s"),
                 {QStringLiteral("A"), QStringLiteral("E"), 3, QStringLiteral("F"), QStringLiteral("7")});
    LogRemoteError(lrGet, QStringLiteral("Control \"EditName\" not found"));
    // Waits for the words of the last line written, so that the lines before it can be judged from
    // the same reading.
    ASSERT_TRUE(WaitFor([] { return LogText().contains(QStringLiteral("not found")); }));
    const QString text = LogText();
    EXPECT_FALSE(text.contains(QStringLiteral("abgeschaltet")));
    EXPECT_TRUE(text.contains(QStringLiteral("A.E[3].F := 7")));
    EXPECT_TRUE(text.contains(QStringLiteral("========== Error: Control \"EditName\" not found")));
    EXPECT_EQ(RemoteLog::TLogError::Line(QStringLiteral("x")), QStringLiteral("========== Error: x"));
}

// The window-side handler of the program: counts what reaches it and answers as a user would.
class RemoteAnswering : public testing::Test
{
protected:
    // The answers here differ from the remote ones the tests expect: a confirmation is refused,
    // where remote answering defaults to Yes, and the extended dialog gives mrAbort, which no
    // remote answer here gives. The result thus tells who answered, and shown counts the same from
    // the other side.
    RemoteAnswering()
    {
        FSubscriptions = {
            TDlgMessage::Subscribe([this](QObject *, TDlgMessage &) { ++shown; }),
            TDlgMessageConfirm::Subscribe([this](QObject *, TDlgMessageConfirm &m) {
                ++shown;
                m.Confirmed = false;
            }),
            TDlgMessageExt::Subscribe([this](QObject *, TDlgMessageExt &m) {
                ++shown;
                m.ModalResult = mrAbort;
            }),
            TDlgMessageConfirmExt::Subscribe([this](QObject *, TDlgMessageConfirmExt &m) {
                ++shown;
                m.Confirmed = false;
            }),
        };
    }
    ~RemoteAnswering() override
    {
        // The handler is shared by all tests and counts its clients, so a test that stops halfway
        // may leave several begins open.
        while (handler.Remote())
            handler.EndRemote();
        // An answered dialog leaves a default for the next one, such as Yes after Yes and No.
        // Setting drNone takes it back, since tests expect None as the first answer.
        handler.SetDialogResult(QStringLiteral("TDlgMessageExt"), drNone);
        // The lambdas hold this fixture, so they must be off the bus before it is gone.
        TDlgMessage::Unsubscribe(FSubscriptions[0]);
        TDlgMessageConfirm::Unsubscribe(FSubscriptions[1]);
        TDlgMessageExt::Unsubscribe(FSubscriptions[2]);
        TDlgMessageConfirmExt::Unsubscribe(FSubscriptions[3]);
    }

    // The last field is mbOK for every set of buttons, so differing results come from the buttons
    // and the pre-set answer.
    static TModalResult Dialog(TMsgDlgButtons buttons)
    {
        return TDlgMessageExt::SendMessage(
            nullptr, {QString(), QString(), QStringLiteral("Weiter?"), mtConfirmation, buttons, mbOK});
    }
    // True means a remote answer in these tests, because the fixture's own handler refuses.
    static bool Confirm()
    {
        return TDlgMessageConfirm::SendMessage(nullptr, {QStringLiteral("Löschen?"), false, mbYes});
    }

    TRemoteMessageHandler &handler = TRemoteMessageHandler::Instance();
    int shown = 0;

private:
    // Kept in the order of the constructor's list; the destructor picks each message's
    // subscription by its position.
    std::vector<int> FSubscriptions;
};

TEST_F(RemoteAnswering, DialogsGetThePresetAnswerOnceAndThenTheDefaultOfTheirButtons)
{
    handler.BeginRemote();
    // Each dialog takes the stored answer and stores the default of its own buttons for the next:
    // None at first, Yes left by Yes and No, then Ok left by the single OK.
    EXPECT_EQ(Dialog({mbYes, mbNo}), mrNone) << "nothing pre-set yet";
    EXPECT_EQ(Dialog({mbOK}), mrYes) << "after a dialog with Yes and No";
    EXPECT_EQ(Dialog({mbYes, mbNo}), mrOk) << "after an OK-only dialog";
    handler.SetDialogResult(QStringLiteral("TDlgMessageExt"), drCancel);
    EXPECT_EQ(Dialog({mbOK, mbCancel}), mrCancel);
    EXPECT_EQ(Dialog({mbOK, mbCancel}), mrOk);

    EXPECT_TRUE(Confirm()) << "confirmations default to Yes";
    // Matches no class name, so the confirmation after it still gets its default.
    handler.SetDialogResult(QStringLiteral("tdlgmessageconfirm"), drNo);
    EXPECT_TRUE(Confirm()) << "the class name counts with its letter case";
    handler.SetDialogResult(QStringLiteral("TDlgMessageConfirm"), drNo);
    EXPECT_FALSE(Confirm());
    EXPECT_TRUE(Confirm()) << "and only for the next one";

    TConfirmMsg question;
    handler.SetDialogResult(QStringLiteral("TDlgMessageConfirmExt"), drNo);
    EXPECT_FALSE(TDlgMessageConfirmExt::SendMessage(nullptr, question));
    EXPECT_TRUE(TDlgMessageConfirmExt::SendMessage(nullptr, question));

    TDlgMessage::SendMessage(nullptr, QStringLiteral("Nur zur Information"));
    EXPECT_EQ(shown, 0) << "no window-side dialog while remote, not even an information";
}

TEST_F(RemoteAnswering, RealDialogsReturnOnlyWhenTheLastClientHasEnded)
{
    // Two begins and one end leave one client, so the answer is still the remote Yes and shown
    // stays 0.
    handler.BeginRemote();
    handler.BeginRemote();
    handler.EndRemote();
    EXPECT_TRUE(Confirm()) << "one client still holds remote answering";
    EXPECT_EQ(shown, 0);
    handler.EndRemote();
    EXPECT_FALSE(Confirm()) << "the window-side handler answers again";
    EXPECT_EQ(Dialog({mbOK}), mrAbort);
    TDlgMessage::SendMessage(nullptr, QStringLiteral("Information"));
    // One confirmation, one extended dialog and one information have reached the window-side
    // handler.
    EXPECT_EQ(shown, 3);
    handler.EndRemote();
    EXPECT_FALSE(handler.Remote()) << "an end without a begin changes nothing";
}

TEST_F(RemoteAnswering, TheDevelopersTestLogsTheRemoteAnswers)
{
    QDir().mkpath(CommonDataFolder());
    QFile::remove(LogPath());
    TLogFactoryRemote::Instance().CreateLog(targTextFile, true);
    TLogVar::Handler()->SetLogTypes(TLogHandlerRemote::TNames::AllSet());
    // Must come before the dialog test, whose messages would otherwise go to the fixture's handler
    // and be counted in shown.
    handler.BeginRemote();
    handler.SetDialogResult(QStringLiteral("TDlgMessageFileDlg"), drNo);
    RunRemoteDialogTest();
    // An EXPECT, so that a failed wait still reaches CloseLog below; this fixture does not close
    // the log itself.
    EXPECT_TRUE(WaitFor([] { return LogText().contains(QStringLiteral("FileDlg => No")); }));
    const QString text = LogText();
    TLogFactoryRemote::Instance().CloseLog();
    EXPECT_TRUE(text.contains(QStringLiteral("Dialog => None"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Confirm => Yes")));
    EXPECT_EQ(shown, 0);
}

} // namespace
