/*
 * The tests send dialog questions and progress notices through static calls and let listeners
 * answer them in place of real windows. A call puts its arguments into a message, a listener may
 * change the message and confirm it, and the call copies the answer back and returns whether it
 * was confirmed. The fixture's record shows which questions were asked and how they ended.
 */
#include "DialogBusFixture.h"

#include "uicore/dialogs/Messaging.Dialogs.h"
#include "uicore/dialogs/Messaging.Messages.h"

using Messaging = DialogBusFixture;

TEST_F(Messaging, DiscardQuestionWithoutListenerIsNoAndRecorded)
{
    // Starting from true shows that the call overwrites the flag even when nobody answers.
    bool noMore = true;
    EXPECT_FALSE(TMessageDlg::Confirm("Messung 3", noMore));
    EXPECT_FALSE(noMore);
    // The assertion stops the test here, so the next line never reads from an empty record.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (Recorded{mrNo, "TDlgMessageConfirmExt",
                                     QString::fromUtf8("Die Änderungen gehen verloren. Fortfahren?")}));
}

TEST_F(Messaging, DeleteQuestionCarriesWhatIsDeletedAndReturnsNoMore)
{
    // The listener checks what arrived and sets NoMore on the message; the caller sees it because
    // Confirm writes it back into the question.
    listen<TDlgMessageConfirmExt>([](QObject *, TDlgMessageConfirmExt &message) {
        EXPECT_EQ(message.Value.Confirm, cfDelete);
        EXPECT_EQ(message.Value.Gender, genFEM);
        EXPECT_EQ(message.Value.Count, 2);
        message.Value.NoMore = true;
        message.Confirmed = true;
    });
    TConfirmMsg question{cfDelete, "Messung", "M1", genFEM, quSel, 2, false};
    EXPECT_TRUE(TMessageDlg::Confirm(question));
    EXPECT_TRUE(question.NoMore);
    EXPECT_EQ(recorded.at(0),
              (Recorded{mrOk, "TDlgMessageConfirmExt", QString::fromUtf8("Wirklich löschen?")}));
}

TEST_F(Messaging, AnswersAreCopiedBackAlsoWhenNotConfirmed)
{
    listen<TDlgMessageLogin>([](QObject *, TDlgMessageLogin &message) {
        EXPECT_EQ(message.Value.UserName, "alt");
        // Confirmed is left unset on purpose: the call returns false, yet both fields reach the
        // caller. The record then names only the type TLogin, not what was entered.
        message.Login = TLogin{"neu", "geheim"};
    });
    TLogin login{"alt", ""};
    EXPECT_FALSE(TMessageDlg::Login(login));
    EXPECT_EQ(login.UserName, "neu");
    EXPECT_EQ(login.Password, "geheim");
    EXPECT_EQ(recorded.at(0), (Recorded{mrNo, "TDlgMessageLogin", "TLogin"}));
}

TEST_F(Messaging, UnansweredEditComesBackEmpty)
{
    QString text = "Kommentar";
    TLineType lineType = TLineType::ltDouble;
    // The answer starts out empty and is copied back even without a listener, so the caller's text
    // and line type are lost; a caller that needs them must keep a copy.
    EXPECT_FALSE(TMessageDlg::RecordEdit(text, lineType));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(lineType, TLineType::ltNone);

    listen<TDlgMessageRecEdit>([](QObject *, TDlgMessageRecEdit &message) {
        // The answer has to be filled from the value first, or the text would come back empty;
        // only the line type is then changed.
        message.Edit = message.Value;
        message.Edit.LineType = TLineType::ltFence;
        message.Confirmed = true;
    });
    text = "Zeile";
    EXPECT_TRUE(TMessageDlg::RecordEdit(text, lineType));
    EXPECT_EQ(text, "Zeile");
    EXPECT_EQ(lineType, TLineType::ltFence);
    EXPECT_EQ(recorded.back(), (Recorded{mrOk, "TDlgMessageRecEdit", "TRecordEdit"}));
}

TEST_F(Messaging, RuleFormIsCreatedBeforeItGetsTheRule)
{
    // No rule lies behind this address. It is only compared, and a listener here must not
    // dereference it.
    TRule *const rule = reinterpret_cast<TRule *>(0x1000);
    std::vector<QString> steps;
    // The rule listener is registered while the form message is being handled, so it hears the
    // rule only if that is sent afterwards. The record holds just the rule message, not the
    // creation of the form.
    listen<TDlgMessageForm>([&](QObject *, TDlgMessageForm &message) {
        steps.push_back("create " + message.Value.Name);
        // The created form subscribes itself to the rule message.
        listen<TDlgDialogRule>([&](QObject *, TDlgDialogRule &ruleMessage) {
            steps.push_back("rule");
            EXPECT_EQ(ruleMessage.Value, rule);
            ruleMessage.Confirmed = true;
        });
    });
    EXPECT_TRUE(TMessageDlg::RuleForm("FormRule", rule));
    EXPECT_EQ(steps, (std::vector<QString>{"create FormRule", "rule"}));
    EXPECT_EQ(recorded, (std::vector<Recorded>{{mrOk, "TDlgDialogRule", "TRule"}}));
}

TEST_F(Messaging, CreationRunNotifiesWithoutRecording)
{
    QStringList seen;
    // The four listeners write into one list, so its content also proves the order of the calls;
    // the exclamation mark tells an error from a step.
    listen<TMsgCreationStart>([&](QObject *, TMsgCreationStart &m) { seen << QString::number(m.Value); });
    listen<TMsgCreationStep>([&](QObject *, TMsgCreationStep &m) { seen << m.Value; });
    listen<TMsgCreationError>([&](QObject *, TMsgCreationError &m) { seen << "!" + m.Value; });
    listen<TMsgCreationStop>([&](QObject *, TMsgCreationStop &m) { seen << m.Value.join(","); });
    TCreationDlg::Start(2);
    TCreationDlg::Step("Tabellen");
    TCreationDlg::Error("voll");
    TCreationDlg::Stop({"A=1", "B=2"});
    EXPECT_EQ(seen, (QStringList{"2", "Tabellen", "!voll", "A=1,B=2"}));
    EXPECT_TRUE(recorded.empty());
}
