/*
 * Sends messages through TMessageDialog or a message's own SendMessage and checks what comes out:
 * what the listeners saw, what the caller got back and what the recorder's hook was told. A
 * listener answers by writing into the message, which it gets by reference, and that answer
 * becomes both the return value and the recorded result. Dialog messages are recorded after
 * delivery; form requests and plain notifications are not recorded.
 */
#include "DialogBusFixture.h"

#include "foundation/base/Exceptions.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <stdexcept>

using DialogBus = DialogBusFixture;

namespace {
// A notification with a plain int as its value, defined here so that the last test depends on no
// real dialog message.
struct TMsgTest : TMessageExt<int, TMsgTest>
{
    static constexpr const char *Name = "TMsgTest";
    using TMessageExt::TMessageExt;
};
} // namespace

TEST_F(DialogBus, UnansweredConfirmationIsFalseAndRecordedAsNo)
{
    EXPECT_FALSE(TMessageDialog::Confirm("Speichern?", false));
    ASSERT_EQ(recorded.size(), 1u);
    // A confirmation has only yes and no, so without an answer it is recorded as mrNo and not as
    // mrNone.
    EXPECT_EQ(recorded[0], (Recorded{mrNo, "TDlgMessageConfirm", "Speichern?"}));
}

TEST_F(DialogBus, UnansweredDialogIsNone)
{
    // The default button mbNo is only a proposal to whoever shows the dialog; it does not stand in
    // for a missing answer.
    EXPECT_EQ(TMessageDialog::Dialog("Text", mtWarning, {mbYes, mbNo}, mbNo), mrNone);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (Recorded{mrNone, "TDlgMessageExt", "Text"}));
}

TEST_F(DialogBus, ListenersRunInOrderAndTheLastAnswerWins)
{
    std::vector<int> order;
    listen<TDlgMessageConfirm>([&](QObject *, TDlgMessageConfirm &message) {
        order.push_back(1);
        message.Confirmed = true;
    });
    listen<TDlgMessageConfirm>([&](QObject *, TDlgMessageConfirm &message) {
        order.push_back(2);
        // The second argument of Confirm arrives as Warning; the default button is mbYes without
        // the caller naming it.
        EXPECT_TRUE(message.Value.Warning);
        EXPECT_EQ(message.Value.Default, mbYes);
        // Both listeners get the same message object, so this overwrites the true of the first
        // one.
        message.Confirmed = false;
    });
    EXPECT_FALSE(TMessageDialog::Confirm("Löschen?", true));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].result, mrNo);
}

TEST_F(DialogBus, DeliveryGoesToTheExactClassOnly)
{
    int warnings = 0;
    int messages = 0;
    // A plain message must not reach this listener, although the two classes serve nearly the same
    // purpose.
    listen<TDlgMessageWarning>([&](QObject *, TDlgMessageWarning &) { ++warnings; });
    listen<TDlgMessage>([&](QObject *, TDlgMessage &message) {
        ++messages;
        EXPECT_EQ(message.Value, "Hinweis");
    });
    TMessageDialog::Messsage("Hinweis");
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(warnings, 0);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (Recorded{mrOk, "TDlgMessage", "Hinweis"}));
}

TEST_F(DialogBus, AnsweredDialogReturnsTheResultAndCarriesTheConfiguration)
{
    listen<TDlgMessageExt>([](QObject *sender, TDlgMessageExt &message) {
        // TMessageDialog sends on behalf of no object, so the sender is null and a listener has to
        // cope with that.
        EXPECT_EQ(sender, nullptr);
        EXPECT_TRUE(message.Value.Caption.isEmpty());
        EXPECT_TRUE(message.Value.Title.isEmpty());
        EXPECT_EQ(message.Value.DlgType, mtConfirmation);
        EXPECT_EQ(message.Value.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
        // The result starts as mrNone, which is also what the caller gets if no listener changes
        // it.
        EXPECT_EQ(message.ModalResult, mrNone);
        message.ModalResult = mrYes;
    });
    EXPECT_EQ(TMessageDialog::Dialog("Weiter?", mtConfirmation, {mbYes, mbNo}, mbYes), mrYes);
    EXPECT_EQ(recorded.at(0).result, mrYes);
}

TEST_F(DialogBus, FormRequestsAreNeverRecorded)
{
    std::vector<TFormOp> ops;
    listen<TDlgMessageForm>([&](QObject *, TDlgMessageForm &message) {
        ops.push_back(message.Value.Op);
        // Only showing a form has a result; creating and closing are merely passed on, in the
        // order of the calls.
        if (message.Value.Op == foShow) {
            EXPECT_EQ(message.Value.Command, "Kommando");
            message.ModalResult = mrCancel;
        }
    });
    TMessageDialog::CreateForm("FormA");
    EXPECT_EQ(TMessageDialog::ShowForm("FormA", "Kommando"), mrCancel);
    TMessageDialog::CloseForm("FormA");
    EXPECT_EQ(ops, (std::vector<TFormOp>{foCreate, foShow, foClose}));
    EXPECT_TRUE(recorded.empty());
}

TEST_F(DialogBus, FileErrorAsksWithOkOnly)
{
    listen<TDlgMessageFileDlg>([](QObject *, TDlgMessageFileDlg &message) {
        // FileError takes no buttons from its caller: OK is the only one and the default as well.
        EXPECT_EQ(message.Value.Buttons, TMsgDlgButtons{mbOK});
        EXPECT_EQ(message.Value.Default, mbOK);
        EXPECT_EQ(message.Value.FileName, "/a/b.qzdx");
        EXPECT_EQ(message.Value.Format, mfShort);
        message.ModalResult = mrOk;
    });
    EXPECT_EQ(TMessageDialog::FileError("Datei %s fehlt", "/a/b.qzdx", mfShort, mtError), mrOk);
    // The text is recorded with its %s unfilled; the file name travels separately in the message.
    EXPECT_EQ(recorded.at(0), (Recorded{mrOk, "TDlgMessageFileDlg", "Datei %s fehlt"}));
}

TEST_F(DialogBus, ExceptionMessagesReportTheirText)
{
    struct Case
    {
        std::function<void()> send;
        QString text;
    };
    // The lambdas in the table refer to own and foreign, so both have to live as long as the table
    // is used.
    const Exception own(QStringLiteral("Eigener Fehler"));
    const std::runtime_error foreign("foreign failure");
    const std::vector<Case> cases = {
        {[&] { TMessageDialog::Error(own); }, "Eigener Fehler"},
        {[&] { TMessageDialog::Error(foreign); }, "foreign failure"},
        {[] { TDlgMessageException::SendMessage(nullptr, nullptr); }, "TObject"},
        {[] { TMessageDialog::Error(QStringLiteral("Text")); }, "Text"},
    };
    const std::exception *seen = nullptr;
    listen<TDlgMessageException>([&](QObject *, TDlgMessageException &message) { seen = message.Value; });
    for (const Case &c : cases) {
        // Emptied for each case, so that entry 0 belongs to the message just sent.
        recorded.clear();
        c.send();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].msg, c.text);
        EXPECT_EQ(recorded[0].result, mrOk);
    }
    // Every send overwrites seen, so this is about the last case: an error given as plain text
    // comes without an exception object.
    EXPECT_EQ(seen, nullptr);
}

TEST_F(DialogBus, ListenerExceptionStopsDeliveryAndReachesTheSender)
{
    bool secondRan = false;
    listen<TDlgMessageConfirm>([](QObject *, TDlgMessageConfirm &) { throw Exception("abgebrochen"); });
    listen<TDlgMessageConfirm>([&](QObject *, TDlgMessageConfirm &) { secondRan = true; });
    EXPECT_THROW(TMessageDialog::Confirm("?", false), Exception);
    EXPECT_FALSE(secondRan);
    // Recording comes after delivery, so a send that a listener broke off leaves no record.
    EXPECT_TRUE(recorded.empty());
}

TEST_F(DialogBus, UnsubscribingDuringASendSkipsTheListenerFromThenOn)
{
    int second = 0;
    int secondId = 0;
    // The first listener reads secondId by reference, because the id is known only once the second
    // one has subscribed. It unsubscribes the second during the first send, before its turn, so
    // even that send must skip it.
    listen<TDlgMessage>([&](QObject *, TDlgMessage &) { TDlgMessage::Unsubscribe(secondId); });
    secondId = listen<TDlgMessage>([&](QObject *, TDlgMessage &) { ++second; });
    TMessageDialog::Messsage("a");
    TMessageDialog::Messsage("b");
    EXPECT_EQ(second, 0);
}

TEST_F(DialogBus, NotificationsAreDeliveredButNotRecorded)
{
    int value = 0;
    listen<TMsgTest>([&](QObject *, TMsgTest &message) { value = message.Value; });
    TMsgTest::SendMessage(nullptr, 42);
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(recorded.empty());
}
