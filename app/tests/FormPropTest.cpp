/*
 * Drives the properties dialog with simulated keys and clicks and checks what reaches the rule,
 * the file info and the stored defaults. Typically a test builds a measured rule and hands a
 * callback to the fixture's Edit; the callback acts on the shown dialog and closes it with OK or
 * Cancel. Edit then returns whether something changed. Changes within the same standard land in
 * the rule passed in, while a switch to another standard yields a separate new rule and leaves the
 * old one alone. The last two tests skip the dialog and ask a frame for its property list
 * directly.
 */
#include "app/limits/Form_Prop.h"
#include "app/limits/Frame_PropFamilies.h"
#include "app/limits/Rule.Forms.h"
#include "app/tests/DialogFixture.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/PropList.h"
#include "richtext/RtfPlainText.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/controls/RichEditX.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class PropsDialog : public DialogFixture
{
protected:
    // The callback is registered before the dialog opens, because the call that opens it returns
    // only with the final answer. A callback therefore has to close the dialog itself, and what it
    // did can be checked once Edit is back.
    bool Edit(const PRule &rule, PRule &newRule, std::function<void(TFormProp &dialog)> user)
    {
        bool shown = false;
        WhenShown<TFormProp>([&shown, user](TFormProp &dialog) {
            shown = true;
            user(dialog);
        });
        const bool answer = TProperties::Edit(rule, info, GetFramePropClass(rule->Richtlinie()), newRule);
        // Without this check a call that returned false and never opened a dialog would pass each
        // test that expects false.
        EXPECT_TRUE(shown) << "the dialog was shown";
        return answer;
    }

    // Picks the standard in the frame's combo with the keyboard, as a user steps through the list.
    static void PickStandard(TFormProp &dialog, TRichtlinie standard)
    {
        // Each step may swap the frame, and with it the combo.
        for (int steps = 0; steps < StandardCount && dialog.FrameProp()->Richtlinie() != standard; ++steps) {
            QComboBox *combo = dialog.FrameProp()->EditRichtlinie;
            // The list position is looked up by the standard's number, so the order of the combo's
            // entries doesn't matter. From index 2 to a target at 5 the loop presses Down three
            // times; from 7 it presses Up twice.
            const int target = combo->findData(int(standard));
            ASSERT_GE(target, 0);
            // Remembered before the key press, since the wait below ends as soon as the frame's
            // standard differs from it.
            const TRichtlinie before = dialog.FrameProp()->Richtlinie();
            combo->setFocus();
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            // A failed ASSERT leaves only this function, not the test that called it; the same
            // holds inside the callbacks.
            ASSERT_TRUE(WaitFor([&] { return dialog.FrameProp()->Richtlinie() != before; }));
        }
        EXPECT_EQ(dialog.FrameProp()->Rule()->Richtlinie(), standard);
    }
    static void Type(QWidget *edit, const QString &text)
    {
        // Ctrl+A selects the old content, so the typed text replaces it instead of being added to
        // it. The tester combo is filled this way too.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // Shows the remarks page with a click on its tab and types text over the remark.
    static void TypeRemark(TFormProp &dialog, const QString &text)
    {
        QTabBar *tabs = dialog.PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QWidget *editor = dialog.FrameNote->Editor();
        // Typing starts only once the focus has arrived, so the wait also proves that the page
        // change itself moves it there.
        ASSERT_TRUE(WaitFor([editor] { return editor->hasFocus(); }))
            << "showing the page focuses the editor";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }
    static void Ok(TFormProp &dialog) { QTest::mouseClick(dialog.ButtonOk(), Qt::LeftButton); }
    static void Cancel(TFormProp &dialog) { QTest::mouseClick(dialog.ButtonCancel(), Qt::LeftButton); }

    // Gives every test the same starting values: tester Anna, customer Kunde 1 and a time of
    // 46000.5. That number has an exact binary form, which lets a test compare it with plain
    // equality after a trip through the dialog.
    static PRule Measured(TRichtlinie standard)
    {
        PRule rule = NewRule(standard);
        rule->Prop.Bas.Pruefer = string64(QStringLiteral("Anna"));
        rule->Prop.Bas.Kunde = string64(QStringLiteral("Kunde 1"));
        rule->Prop.Bas.Zeitpunkt = 46000.5;
        return rule;
    }

    // Shared by all openings within one test and fresh for the next, as each test gets its own
    // fixture object. The dialog writes the compression switch into it.
    TFileInfo info;
};

// Crosses two kinds of switch in one opening: first to a standard that uses the same frame, then
// to one that needs another frame. The customer typed before both must survive them, as must the
// tester that was never touched.
TEST_F(PropsDialog, SwitchingTheStandardGivesANewRuleAndKeepsWhatWasEntered)
{
    PRule rule = Measured(richtTutX);
    PRule newRule;
    const bool changed = Edit(rule, newRule, [](TFormProp &dialog) {
        EXPECT_NE(qobject_cast<TFramePropTut *>(dialog.FrameProp()), nullptr);
        EXPECT_EQ(dialog.FrameProp()->EditRichtlinie->currentText(), StandardName(richtTutX));
        Type(dialog.FrameProp()->EditKunde, QStringLiteral("Kunde 2"));
        // Another gate standard keeps the frame and rebinds it (the change as the frame posts it).
        TFrameProp *frame = dialog.FrameProp();
        // sendEvent delivers at once, so the results can be checked on the next lines without a
        // wait.
        TRuleChangeEvent change(richtTutF);
        QCoreApplication::sendEvent(&dialog, &change);
        EXPECT_EQ(dialog.FrameProp(), frame);
        EXPECT_EQ(frame->Rule()->Richtlinie(), richtTutF);
        // The frame pointer taken above must not be used from here on, because this switch can
        // replace the frame.
        PickStandard(dialog, richtKfz1);
        EXPECT_NE(qobject_cast<TFramePropBas *>(dialog.FrameProp()), nullptr);
        EXPECT_EQ(dialog.FrameProp()->EditKunde->text(), QStringLiteral("Kunde 2"));
        EXPECT_EQ(dialog.FrameProp()->EditPruefer->currentText(), QStringLiteral("Anna"));
        Ok(dialog);
    });
    EXPECT_TRUE(changed);
    ASSERT_TRUE(newRule);
    EXPECT_EQ(newRule->Richtlinie(), richtKfz1);
    EXPECT_EQ(newRule->Prop.Bas.Kunde.ToString(), QStringLiteral("Kunde 2"));
    EXPECT_EQ(newRule->Prop.Bas.Zeitpunkt, 46000.5);
    EXPECT_EQ(rule->Prop.Bas.Kunde.ToString(), QStringLiteral("Kunde 1")) << "the old rule stays as it was";
}

// Opens the dialog three times on the same rule: nothing touched, one property changed, and only
// the file's compression switch changed.
TEST_F(PropsDialog, UnchangedOkAnswersFalseAndAChangeTrue)
{
    PRule rule = Measured(richtKom);
    PRule newRule;
    EXPECT_FALSE(Edit(rule, newRule, [](TFormProp &dialog) { Ok(dialog); }));
    EXPECT_TRUE(Edit(rule, newRule, [](TFormProp &dialog) {
        auto *pruefart = dialog.FrameProp()->findChild<QComboBox *>(QStringLiteral("EditPruefart"));
        pruefart->setFocus();
        QTest::keyClick(pruefart, Qt::Key_Down);
        Ok(dialog);
    }));
    // The standard stayed the same, so no new rule is made and the change is found in the old one.
    EXPECT_FALSE(newRule);
    EXPECT_EQ(rule->Prop.Kom.Pruefart, 1);
    // The rule already holds the kind chosen in the second opening, so a true answer here can come
    // only from the switch.
    EXPECT_TRUE(Edit(rule, newRule, [](TFormProp &dialog) {
        QTest::mouseClick(dialog.PageControl->tabBar(), Qt::LeftButton, {},
                          dialog.PageControl->tabBar()->tabRect(2).center());
        ASSERT_TRUE(dialog.CheckBoxCompress->isVisible());
        // A check box reacts only on its mark and its text. The point near the left corner hits
        // the mark even where the widget is much wider than its text, while the centre might miss.
        QTest::mouseClick(dialog.CheckBoxCompress, Qt::LeftButton, {}, {4, 4});
        Ok(dialog);
    })) << "the compression switch alone";
    EXPECT_TRUE(info.Compress);
}

// RTF as another program writes it; the editor writes the same remark back in its own words.
const QString ForeignRtf =
    QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Alte Bemerkung\\par}");

// Follows one remark through five steps on the same rule: unchanged OK, typed and cancelled, typed
// and confirmed, and reopened. The rule's text is compared after each closing, since a rewrite
// without a change would alter the stored file for nothing.
TEST_F(PropsDialog, RemarkIsEditedOnItsPageAndWrittenBackOnOk)
{
    PRule rule = Measured(richtKom);
    rule->Bemerkung = ForeignRtf;
    PRule newRule;
    EXPECT_FALSE(Edit(rule, newRule, [](TFormProp &dialog) {
        EXPECT_EQ(dialog.PageControl->tabText(1), QStringLiteral("&Bemerkungen"));
        EXPECT_EQ(dialog.TabSheetBemerkung->toolTip(), QStringLiteral("Zusätzlicher Kommentar"));
        EXPECT_EQ(RtfToPlainText(dialog.FrameNote->Text()), QStringLiteral("Alte Bemerkung"));
        // Guards the test's own premise: if the editor returned the RTF unaltered, the false
        // answer would prove nothing.
        ASSERT_NE(dialog.FrameNote->Text(), ForeignRtf) << "the fixture needs RTF the editor rewrites";
        Ok(dialog);
    })) << "an unchanged remark in the editor's own RTF is no change";
    EXPECT_EQ(rule->Bemerkung, ForeignRtf);

    EXPECT_FALSE(Edit(rule, newRule, [](TFormProp &dialog) {
        TypeRemark(dialog, QStringLiteral("Verworfen"));
        Cancel(dialog);
    }));
    EXPECT_EQ(rule->Bemerkung, ForeignRtf);

    EXPECT_TRUE(Edit(rule, newRule, [](TFormProp &dialog) {
        TypeRemark(dialog, QStringLiteral("Fenster klemmt"));
        Ok(dialog);
    }));
    EXPECT_FALSE(newRule);
    EXPECT_TRUE(rule->Bemerkung.startsWith(QStringLiteral("{\\rtf1"))) << rule->Bemerkung.toStdString();
    EXPECT_EQ(RtfToPlainText(rule->Bemerkung), QStringLiteral("Fenster klemmt"));
    // Now the stored text is the editor's own RTF, and a further unchanged OK must leave exactly
    // these characters.
    const QString written = rule->Bemerkung;
    EXPECT_FALSE(Edit(rule, newRule, [](TFormProp &dialog) { Ok(dialog); }));
    EXPECT_EQ(rule->Bemerkung, written);
}

// The remark is typed before the standard changes, so it has to be carried to the rule made for
// the new standard; the old rule's remark stays empty.
TEST_F(PropsDialog, RemarkGoesWithTheNewStandardsRule)
{
    PRule rule = Measured(richtTutX);
    PRule newRule;
    EXPECT_TRUE(Edit(rule, newRule, [](TFormProp &dialog) {
        TypeRemark(dialog, QStringLiteral("Neu"));
        PickStandard(dialog, richtKom);
        Ok(dialog);
    }));
    ASSERT_TRUE(newRule);
    // An empty remark gains plain text, unlike the RTF remark of the test above, which is written
    // back as RTF.
    EXPECT_EQ(newRule->Bemerkung.trimmed(), QStringLiteral("Neu"))
        << "typed into an empty remark: plain text";
    EXPECT_TRUE(rule->Bemerkung.isEmpty());
}

TEST_F(PropsDialog, DefaultRemarkIsSavedOnlyWhenConfirmedAndLoadedByStandard)
{
    // Both are captured by reference, so changing the answer later changes how the one subscribed
    // handler replies.
    bool answer = false;
    int asked = 0;
    // The handler sits in a shared message manager and refers to locals of this test, so it has to
    // be unsubscribed before they go out of scope.
    const auto confirm = TMessageManagerRemote::Instance().Subscribe(
        typeid(TDlgMessageConfirm), [&](QObject *, TMessageRemote &message) {
            // The cast holds because the handler is subscribed for exactly this message type.
            auto &question = static_cast<TDlgMessageConfirm &>(message);
            EXPECT_EQ(question.Value.Question,
                      QStringLiteral("Aktuelle Eigenschaften als zukünftigen Standard speichern?"));
            ++asked;
            question.Confirmed = answer;
        });
    // Saving the default is separate from accepting the dialog: Save is pressed first, then
    // Cancel, so the temporary rule and the answer don't matter here.
    const auto save = [this](const QString &remark) {
        PRule rule = Measured(richtKfz1);
        PRule newRule;
        Edit(rule, newRule, [remark](TFormProp &dialog) {
            Type(dialog.FrameProp()->EditKunde, remark);
            TypeRemark(dialog, remark);
            QTest::mouseClick(dialog.ButtonSave(), Qt::LeftButton);
            Cancel(dialog);
        });
    };
    save(QStringLiteral("Abgelehnt"));
    answer = true;
    save(QStringLiteral("Vorgabe"));
    TMessageManagerRemote::Instance().Unsubscribe(typeid(TDlgMessageConfirm), confirm);
    // One question for the refused save and one for the accepted save.
    EXPECT_EQ(asked, 2);

    // Customer and remark differ from the saved default, so loading it shows in both fields.
    PRule rule = Measured(richtKfz1);
    rule->Bemerkung = ForeignRtf;
    PRule newRule;
    EXPECT_TRUE(Edit(rule, newRule, [](TFormProp &dialog) {
        // Read before the button is pressed, as the default must not replace the time of this
        // measurement.
        const QDateTime measured = dialog.FrameProp()->EditDatum->dateTime();
        QTest::mouseClick(dialog.ButtonStandard(), Qt::LeftButton);
        EXPECT_EQ(dialog.FrameNote->Text().trimmed(), QStringLiteral("Vorgabe"));
        EXPECT_EQ(dialog.FrameProp()->EditKunde->text(), QStringLiteral("Vorgabe"));
        EXPECT_EQ(dialog.FrameProp()->EditDatum->dateTime(), measured) << "the time of measurement stays";
        Ok(dialog);
    }));
    EXPECT_EQ(rule->Bemerkung.trimmed(), QStringLiteral("Vorgabe"));
}

// A time of 0 stands for none. The dialog shows the present time instead, but the rule receives it
// only through OK; Cancel must leave the 0.
TEST_F(PropsDialog, CancelLeavesAMeasurementWithoutTimeAlone)
{
    PRule rule = Measured(richtKfz1);
    rule->Prop.Bas.Zeitpunkt = 0;
    PRule newRule;
    EXPECT_FALSE(Edit(rule, newRule, [](TFormProp &dialog) {
        EXPECT_GT(dialog.FrameProp()->EditDatum->dateTime().date().year(), 2000) << "shown as now";
        Cancel(dialog);
    }));
    EXPECT_EQ(rule->Prop.Bas.Zeitpunkt, 0);
    // Nothing is typed, yet the answer is true, because the time filled in by the dialog differs
    // from the stored 0.
    EXPECT_TRUE(Edit(rule, newRule, [](TFormProp &dialog) { Ok(dialog); })) << "OK takes the time";
    EXPECT_GT(rule->Prop.Bas.Zeitpunkt, 40000);
}

// These standards have no frame class, and passing the null class on must end in an exception. The
// dialog call is made directly, since the fixture's Edit expects a dialog to appear.
TEST_F(PropsDialog, StandardsWithoutFrameAreRefused)
{
    for (const TRichtlinie standard : {richtGap1, richtGap4, richtNil}) {
        EXPECT_EQ(GetFramePropClass(standard), nullptr);
        PRule rule = TRule::CreateRule(standard);
        PRule newRule;
        try {
            TProperties::Edit(rule, info, GetFramePropClass(standard), newRule);
            ADD_FAILURE() << "no refusal";
        } catch (const EMorvellant &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("keinen Eigenschaften-Dialog")));
        }
    }
}

TEST_F(PropsDialog, TesterHistoryKeepsEightNewestFirst)
{
    // Starts with a full list. The new name goes to the front and pushes out T8, which leaves Neu
    // and T1 to T7.
    WriteTesterHistory({"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"});
    PRule rule = Measured(richtKfz1);
    PRule newRule;
    Edit(rule, newRule, [](TFormProp &dialog) {
        EXPECT_EQ(dialog.FrameProp()->EditPruefer->count(), 8);
        Type(dialog.FrameProp()->EditPruefer, QStringLiteral("Neu"));
        Ok(dialog);
    });
    EXPECT_EQ(ReadTesterHistory(), (QStringList{"Neu", "T1", "T2", "T3", "T4", "T5", "T6", "T7"}));
    Edit(rule, newRule, [](TFormProp &dialog) {
        Type(dialog.FrameProp()->EditPruefer, QStringLiteral("T3"));
        Ok(dialog);
    });
    EXPECT_EQ(ReadTesterHistory().size(), 8);
    // T3 was used last but isn't moved to the front either; the list keeps its order.
    EXPECT_EQ(ReadTesterHistory().first(), QStringLiteral("Neu")) << "a known name is not added again";
}

TEST_F(PropsDialog, FileFactsAndSynchronisation)
{
    EXPECT_EQ(SyncText({17, smUnSync}, QStringLiteral("X1")),
              QStringLiteral("gelöscht (17),    Scan Code: X1"));
    EXPECT_EQ(SyncText({17, smDataBase}, QString()), QStringLiteral("Ja (17)"));
    EXPECT_EQ(SyncText({0, smNone}, QString()), QStringLiteral("Nein"));
    // The title shows the name without folder and extension, so this path gives 004 07.
    info.FileName = QStringLiteral("/daten/messungen/2026/004 07.qzdx");
    info.FileProp.FileSize = 4711;
    // The synchronisation text joins two sources: number and state come from the file info, the
    // scan code from the rule.
    info.SyncInfo = {17, smUnSync};
    PRule rule = Measured(richtDB);
    rule->PropX.ScanCode = QStringLiteral("X1");
    PRule newRule;
    Edit(rule, newRule, [](TFormProp &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eigenschaften von \"004 07\""));
        EXPECT_EQ(dialog.StaticTextGroesse->text(), QStringLiteral("4711 Bytes"));
        EXPECT_EQ(dialog.StaticTextSync->text(), QStringLiteral("gelöscht (17),    Scan Code: X1"));
        Cancel(dialog);
    });
}

// The frame works without a dialog here: BeforeEdit binds the rule and the series flag, after
// which GetPropList can be asked.
TEST_F(PropsDialog, PropertyListOfASeriesLacksMeasuringKindAndPoint)
{
    PRule rule = Measured(richtKom);
    // Filled in so that a missing entry is due to the series flag and not to an empty value.
    rule->Prop.Bas.Messpunkt = string64(QStringLiteral("Hauptschließkante"));
    for (const bool series : {false, true}) {
        TFramePropKom frame;
        frame.BeforeEdit(rule, series, false);
        TPropList list;
        frame.GetPropList(list);
        EXPECT_EQ(list.Value(QStringLiteral("Client")), QStringLiteral("Kunde 1"));
        EXPECT_EQ(list.Find(QStringLiteral("Type")) != nullptr, true);
        // Present for a single measurement, absent for a series; the other entries are expected in
        // both rounds.
        EXPECT_EQ(list.Find(QStringLiteral("Pos")) != nullptr, !series);
        EXPECT_EQ(list.Find(QStringLiteral("Date")) != nullptr, true);
    }
}

TEST_F(PropsDialog, PropertyListHoldsTheRemarkAsRtfAndAsPlainText)
{
    PRule rule = Measured(richtKom);
    rule->Bemerkung = ForeignRtf;
    TFramePropKom frame;
    frame.BeforeEdit(rule, false, false);
    TPropList list;
    frame.GetPropList(list);
    // No editor has touched the text, so the stored RTF comes out character for character.
    EXPECT_EQ(list.Value(QStringLiteral("Note")), ForeignRtf);
    EXPECT_EQ(list.Value(QStringLiteral("PlainNote")), QStringLiteral("Alte Bemerkung"));
}

} // namespace
