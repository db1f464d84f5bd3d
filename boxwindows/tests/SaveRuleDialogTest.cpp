// The dialog "SaveRule": the standard's display name before limits become its defaults, opened by
// name for a rule, alone and from the limits dialog's button.
#include "app/limits/LimitForm.h"
#include "app/limits/Rule.Forms.h"
#include "app/main/Main.Dialogs.h"
#include "app/options/Unit_Options.h"
#include "app/options/Upload.Settings.h"
#include "app/tests/DialogFixture.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Form_SaveRule.h"
#include "measurement/Measure.Main.h"
#include "ui/tests/Screenshot.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// Registers the dialogs, the box windows and the limits form with the manager, so that a test can
// open "SaveRule" and "Limits" by name. Standard names are kept outside the fixture; what a test
// renames is therefore put back when the fixture goes.
class SaveRuleDialog : public DialogFixture
{
protected:
    SaveRuleDialog()
    {
        TDialogs::RegisterDialogs(*Manager);
        RegisterBoxForms(*Manager, Windows);
        RegisterLimitsForm(*Manager, [] { return Standard; });
        // Read before a test can change it: despite its name, the member holds the standard's name
        // from before the renaming, and the destructor writes that back, so that later tests find
        // the name they expect.
        Renamed = StandardName(Standard);
    }
    ~SaveRuleDialog() override { SetStandardName(Standard, Renamed); }

    // Types text into the dialog's name and presses OK or Cancel.
    static void Answer(TFormSaveRule &dialog, const QString &text, bool ok)
    {
        dialog.EditLaw()->setFocus();
        // Ctrl+A selects the old name, so that the first typed key replaces it. An empty text
        // types no key and would leave the old name standing, hence the Delete key below.
        QTest::keyClick(dialog.EditLaw(), Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(dialog.EditLaw(), Qt::Key_Delete);
        else
            QTest::keyClicks(dialog.EditLaw(), text);
        QTest::mouseClick(ok ? dialog.ButtonOk() : dialog.ButtonCancel(), Qt::LeftButton);
    }

    static constexpr TRichtlinie Standard = richtKomX;
    QString Renamed;
    // What the program hands the box windows; the dialog takes none of it.
    TOptions Options;
    // The initialisers here use the members declared above them: Settings takes Options, Meas
    // takes Settings, and Windows takes Options and Meas. Members are built in order of
    // declaration, so the order must stay.
    TUploadSettings Settings{Options};
    TMeas Meas{richtKein, Settings};
    TBoxWindows Windows{Options, Meas};
};

TEST_F(SaveRuleDialog, OkAnswersTrueAndANewNameRenamesTheStandard)
{
    const struct
    {
        const char *typed;
        bool ok;
        bool answer;
        bool renamed;
    } cases[] = {
        {"Bus Linie 4", true, true, true},
        {"", true, true, false},
        {nullptr, true, true, false}, // the shown name, unchanged
        {"Bus Linie 5", false, false, false},
    };
    for (const auto &c : cases) {
        // The first case renames the standard; without this the later ones would start from "Bus
        // Linie 4".
        SetStandardName(Standard, Renamed);
        PRule rule = NewRule(Standard);
        rule->Law = Renamed;
        QPointer<TFormSaveRule> shown;
        QString caption;
        QString law;
        // Set up before RuleForm, which returns only once the dialog is answered. Caption and text
        // are copied out here because the dialog may be gone when they are checked.
        WhenShown<TFormSaveRule>([&](TFormSaveRule &dialog) {
            shown = &dialog;
            caption = dialog.windowTitle();
            law = dialog.EditLaw()->text();
            Keep(dialog, "SaveRule");
            // A null entry types the shown name once more, so that OK meets an unchanged name.
            Answer(dialog, c.typed ? QString::fromUtf8(c.typed) : law, c.ok);
        });
        // Runs deletions still pending, so that a dialog from the round before is gone when the
        // next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool answer = TMessageDlg::RuleForm(QStringLiteral("SaveRule"), rule.get());
        const std::string name = c.typed ? c.typed : "<unchanged>";
        EXPECT_EQ(answer, c.answer) << name;
        EXPECT_EQ(caption, QStringLiteral("Standard für Richtlinie"));
        EXPECT_EQ(law, Renamed) << "the rule's name is shown";
        EXPECT_EQ(StandardName(Standard), c.renamed ? QString::fromUtf8(c.typed) : Renamed) << name;
        EXPECT_EQ(rule->Law, Renamed) << "the rule itself is the asker's business";
        EXPECT_TRUE(WaitFor([&] { return !shown; })) << "freed on close: " << name;
    }
}

TEST_F(SaveRuleDialog, TheLimitsDialogStoresDefaultsUnderTheNewName)
{
    PRule rule = NewRule(Standard);
    rule->Law = Renamed;
    bool asked = false;
    QString limitsCaption;
    // The two waits are nested: the inner one must be set before the click on Save, since that
    // click opens "SaveRule" and comes back only after the answer. The caption read next thus
    // already carries the new name.
    WhenShown<TFormLimit>([&](TFormLimit &limits) {
        WhenShown<TFormSaveRule>([&asked](TFormSaveRule &dialog) {
            asked = true;
            Answer(dialog, QStringLiteral("Bus Linie 4"), true);
        });
        QTest::mouseClick(limits.ButtonSave(), Qt::LeftButton);
        limitsCaption = limits.windowTitle();
        QTest::mouseClick(limits.ButtonOk(), Qt::LeftButton);
    });
    const bool changed = TMessageDlg::RuleForm(QStringLiteral("Limits"), rule.get());
    EXPECT_TRUE(asked);
    EXPECT_EQ(StandardName(Standard), QStringLiteral("Bus Linie 4"));
    EXPECT_EQ(limitsCaption, QStringLiteral("Einstellungen für \"Bus Linie 4\""));
    EXPECT_TRUE(changed) << "the new name counts as a change";
    // Here the limits dialog itself writes the new name into the rule; "SaveRule" opened alone
    // leaves the rule untouched.
    EXPECT_EQ(rule->Law, QStringLiteral("Bus Linie 4"));

    // Cancelled, the name stays and the limits dialog stays as it was.
    SetStandardName(Standard, Renamed);
    rule->Law = Renamed;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WhenShown<TFormLimit>([&](TFormLimit &limits) {
        WhenShown<TFormSaveRule>(
            [](TFormSaveRule &dialog) { Answer(dialog, QStringLiteral("Bus Linie 9"), false); });
        QTest::mouseClick(limits.ButtonSave(), Qt::LeftButton);
        // The limits dialog is left with OK, not Cancel, so the false answer below means that no
        // change was found.
        QTest::mouseClick(limits.ButtonOk(), Qt::LeftButton);
    });
    EXPECT_FALSE(TMessageDlg::RuleForm(QStringLiteral("Limits"), rule.get())) << "nothing changed";
    EXPECT_EQ(StandardName(Standard), Renamed);
}
} // namespace
