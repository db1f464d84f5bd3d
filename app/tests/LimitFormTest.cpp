/*
 * Opens the limits dialogs through the message layer, works them with keys and clicks, and checks
 * the limits in the rule afterwards. The fixture registers the dialogs together with a callable
 * that names the current standard, and its Edit sets that standard from the rule before each
 * opening. The dialog changes the caller's rule in place and answers whether something changed.
 * The tests cover clamping, optional and automatic values, values in hidden fields, and which
 * dialog class belongs to which standard.
 */
#include "app/limits/LimitFormBaX.h"
#include "app/limits/LimitFormKein.h"
#include "app/limits/LimitFormKfz.h"
#include "app/limits/LimitFormKom.h"
#include "app/limits/LimitFormTut.h"
#include "app/limits/Rule.Forms.h"
#include "app/tests/DialogFixture.h"

#include "foundation/base/Exceptions.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class LimitDialog : public DialogFixture
{
protected:
    LimitDialog()
    {
        // The callable reads Current at each opening, not once at registration, so a test can
        // switch standards without registering again. It captures this and must not be called
        // after the fixture is gone.
        RegisterLimitsForm(*Manager, [this] { return Current; });
    }

    // The limits dialog for the rule, as the measurement object opens it.
    bool Edit(PRule &rule, std::function<void(TFormLimit &dialog)> user)
    {
        // The dialog of the last opening is gone, as after the event loop's next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Has to be set before the dialog is requested, since the dialog class is chosen by
        // Current and not by the rule.
        Current = rule->Richtlinie();
        bool shown = false;
        WhenShown<TFormLimit>([&shown, user](TFormLimit &dialog) {
            shown = true;
            user(dialog);
        });
        // The rule is only lent as a raw pointer; the caller's PRule keeps it alive until the
        // dialog has closed.
        const bool answer = TMessageDlg::RuleForm(QStringLiteral("Limits"), rule.get());
        EXPECT_TRUE(shown) << "the dialog was shown";
        return answer;
    }

    static TUnitRealEdit &EditOf(TFormLimit &dialog, const char *name)
    {
        auto *edit = dialog.findChild<TUnitRealEdit *>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return *edit;
    }
    static QCheckBox &CheckOf(TFormLimit &dialog, const char *name)
    {
        return *dialog.findChild<QCheckBox *>(QString::fromLatin1(name));
    }
    static void Type(QWidget &edit, const QString &text)
    {
        // The selected old content is replaced by the typed text, so the result doesn't depend on
        // what the field held.
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit, text);
    }
    static void Ok(TFormLimit &dialog) { QTest::mouseClick(dialog.ButtonOk(), Qt::LeftButton); }
    static void Cancel(TFormLimit &dialog) { QTest::mouseClick(dialog.ButtonCancel(), Qt::LeftButton); }

    TRichtlinie Current = richtKfz1;
};

TEST_F(LimitDialog, AChangedLimitGoesIntoTheRule)
{
    PRule rule = NewRule(richtKfz1);
    const bool changed = Edit(rule, [](TFormLimit &dialog) {
        EXPECT_EQ(dialog.windowTitle(),
                  QStringLiteral("Einstellungen für \"%1\"").arg(StandardName(richtKfz1)));
        EXPECT_NE(qobject_cast<TFormLimitKfz *>(&dialog), nullptr);
        Type(EditOf(dialog, "EditFpeak"), QStringLiteral("150"));
        Ok(dialog);
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(rule->Limit.None.Fpeak, 150);
}

TEST_F(LimitDialog, UnchangedOkAndCancelLeaveTheRule)
{
    PRule rule = NewRule(richtKom);
    // A copy of the limits, not a reference, so it keeps the old values whatever the dialog does
    // to the rule.
    const TLimit before = rule->Limit;
    EXPECT_FALSE(Edit(rule, [](TFormLimit &dialog) { Ok(dialog); }));
    EXPECT_FALSE(Edit(rule, [](TFormLimit &dialog) {
        Type(EditOf(dialog, "EditFpeakN"), QStringLiteral("99"));
        Cancel(dialog);
    }));
    EXPECT_TRUE(rule->EqualLimit(before));
}

// The field takes at most 2000 here. A stored 2500 is shown as 2000 with a notice naming both
// numbers, and OK writes 2000 back although the user typed nothing.
TEST_F(LimitDialog, OutOfRangeLimitsAreShownClampedAndSaidSoBeforeSaving)
{
    PRule rule = NewRule(richtKfz1);
    rule->Limit.None.Fpeak = 2500;
    const bool changed = Edit(rule, [](TFormLimit &dialog) {
        EXPECT_EQ(EditOf(dialog, "EditFpeak").Value(), 2000);
        auto *notice = dialog.findChild<QLabel *>(QStringLiteral("LabelClamped"));
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->text().contains(QStringLiteral("Spitzenkraft: 2500 → 2000")))
            << notice->text().toStdString();
        Ok(dialog);
    });
    EXPECT_TRUE(changed) << "the clamped value counts as a change";
    EXPECT_EQ(rule->Limit.None.Fpeak, 2000);
}

// A stored 0 means that the limit is off. Feff with 0 opens with its box cleared and its field
// disabled; Fpeak with 250 opens switched on, and clearing its box writes 0 in place of 250.
TEST_F(LimitDialog, OptionalLimitsAreSwitchedByTheirBoxes)
{
    PRule rule = NewRule(richtKein);
    rule->Limit.None.Feff = 0;
    rule->Limit.None.Fpeak = 250;
    EXPECT_TRUE(Edit(rule, [](TFormLimit &dialog) {
        EXPECT_FALSE(CheckOf(dialog, "CheckFeff").isChecked());
        EXPECT_FALSE(EditOf(dialog, "EditFeff").isEnabled());
        EXPECT_TRUE(CheckOf(dialog, "CheckFPeak").isChecked());
        EXPECT_TRUE(EditOf(dialog, "EditFpeak").isEnabled());
        QTest::mouseClick(&CheckOf(dialog, "CheckFPeak"), Qt::LeftButton);
        EXPECT_FALSE(EditOf(dialog, "EditFpeak").isEnabled());
        Ok(dialog);
    }));
    EXPECT_EQ(rule->Limit.None.Fpeak, 0);
    EXPECT_EQ(rule->Limit.None.Feff, 0);
}

// The automatic switch has a flag of its own, so unlike the optional limits above the number isn't
// lost: -0.5 stays stored next to TminAuto and is there when the switch is cleared again.
TEST_F(LimitDialog, AutomaticScalingDisablesTheEditAndKeepsItsValue)
{
    PRule rule = NewRule(richtKfz1);
    rule->Limit.Bas.TminAuto = false;
    rule->Limit.Bas.Tmin = -0.5;
    EXPECT_TRUE(Edit(rule, [](TFormLimit &dialog) {
        EXPECT_TRUE(EditOf(dialog, "EditTmin").isEnabled());
        QTest::mouseClick(&CheckOf(dialog, "CheckBoxTmin"), Qt::LeftButton);
        EXPECT_FALSE(EditOf(dialog, "EditTmin").isEnabled());
        Ok(dialog);
    }));
    EXPECT_TRUE(rule->Limit.Bas.TminAuto);
    EXPECT_EQ(rule->Limit.Bas.Tmin, -0.5);
}

TEST_F(LimitDialog, RestForceOfTheGateStandardIsPickedOrTyped)
{
    PRule rule = NewRule(richtTutX);
    rule->Limit.Tut.Frest = 25;
    EXPECT_FALSE(Edit(rule, [](TFormLimit &dialog) {
        auto *rest = dialog.findChild<QComboBox *>(QStringLiteral("EditFrest"));
        EXPECT_EQ(rest->currentText(), QStringLiteral("25"));
        // The box accepts free text, so OK has to cope with letters. The old 25 is kept and the
        // answer is false, as nothing changed.
        Type(*rest, QStringLiteral("abc"));
        Ok(dialog);
    })) << "a text that is no number keeps 25";
    EXPECT_EQ(rule->Limit.Tut.Frest, 25);
}

// A field the user can't see still goes through its range on OK. A damping of 1.5 lies inside and
// comes back as it was, while 0.0 lies below and is raised to 1.05.
TEST_F(LimitDialog, HiddenDampingPassesThroughItsRange)
{
    for (const auto &[stored, back] : {std::pair{1.5, 1.5}, {0.0, 1.05}}) {
        PRule rule = NewRule(richtTutG);
        rule->Limit.Tut.Daempfung = stored;
        Edit(rule, [](TFormLimit &dialog) {
            EXPECT_FALSE(EditOf(dialog, "EditDaempfung").isVisible());
            Ok(dialog);
        });
        EXPECT_DOUBLE_EQ(rule->Limit.Tut.Daempfung, back) << stored;
    }
}

// The dialog hides the second force axis, yet its values must not be lost or count as a change:
// the automatic flag and 777 are set beforehand and expected back after OK.
TEST_F(LimitDialog, OneForceAxisMaximumAndTheSecondPassesThrough)
{
    PRule rule = NewRule(richtBaX);
    rule->Limit.Bas.Fauto2 = true;
    rule->Limit.Bas.Fmax2 = 777;
    EXPECT_FALSE(Edit(rule, [](TFormLimit &dialog) {
        EXPECT_NE(qobject_cast<TFormLimitBaX *>(&dialog), nullptr);
        EXPECT_FALSE(EditOf(dialog, "EditFmaxL").isVisible());
        const auto labels =
            dialog.findChild<QGroupBox *>(QStringLiteral("GroupBoxKraft"))->findChildren<QLabel *>();
        QStringList visible;
        // Hidden labels and the sub-labels with the units are left out, so only the captions a
        // user reads remain, here exactly one.
        for (const QLabel *label : labels)
            if (label->isVisible() && !qobject_cast<const TUnitSubLabel *>(label))
                visible << label->text();
        EXPECT_EQ(visible, QStringList{QStringLiteral("Ma&ximum")});
        Ok(dialog);
    }));
    EXPECT_TRUE(rule->Limit.Bas.Fauto2);
    EXPECT_EQ(rule->Limit.Bas.Fmax2, 777);
}

// The rule stores the name of its standard. After a rename the defaults button brings in the new
// name, and this alone makes the answer true.
TEST_F(LimitDialog, StandardDefaultsWithARenamedStandardChangeTheName)
{
    PRule rule = NewRule(richtKomX);
    const QString oldName = StandardName(richtKomX);
    rule->Law = oldName;
    SetStandardName(richtKomX, QStringLiteral("Bus neu"));
    const bool changed = Edit(rule, [](TFormLimit &dialog) {
        QTest::mouseClick(dialog.ButtonStandard(), Qt::LeftButton);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen für \"Bus neu\""));
        Ok(dialog);
    });
    // Names are shared by the whole process, so the old one is restored before the checks.
    SetStandardName(richtKomX, oldName);
    EXPECT_TRUE(changed) << "limits equal, the name changed";
    EXPECT_EQ(rule->Law, QStringLiteral("Bus neu"));
}

// Goes through one standard per dialog class, then through standards without a dialog, for which
// the class lookup gives null and an opening throws.
TEST_F(LimitDialog, TheDialogOfTheCurrentStandard)
{
    const struct
    {
        TRichtlinie standard;
        const char *className;
    } cases[] = {{richtKom, "TFormLimitKom"},   {richtKom2, "TFormLimitKomX"}, {richtTutI, "TFormLimitTutG"},
                 {richtBaX4, "TFormLimitBaX2"}, {richtApta, "TFormLimitApta"}, {richtDB, "TFormLimitDB"},
                 {richtAuf3, "TFormLimitAuf3"}, {richtVDV, "TFormLimitBahn"}};
    for (const auto &c : cases) {
        PRule rule = NewRule(c.standard);
        QString shown;
        Edit(rule, [&shown](TFormLimit &dialog) {
            // The class name tells the exact class of the object; a qobject_cast would also accept
            // a class derived from the expected one.
            shown = QString::fromLatin1(dialog.metaObject()->className());
            Cancel(dialog);
        });
        EXPECT_EQ(shown, QString::fromLatin1(c.className)) << StandardName(c.standard).toStdString();
    }
    for (const TRichtlinie none : {richtGap1, richtGap6, richtNil})
        EXPECT_EQ(GetFormLimitClass(none), nullptr);
    // RuleForm is called directly because Edit would overwrite Current with the rule's standard.
    // The rule belongs to a standard that has a dialog, so the refusal comes from Current alone.
    Current = richtGap2;
    // Removes the dialog of the last opening, which Edit otherwise does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    try {
        PRule rule = NewRule(richtKfz1);
        TMessageDlg::RuleForm(QStringLiteral("Limits"), rule.get());
        ADD_FAILURE() << "a reserved standard has no limits dialog";
    } catch (const EMorvellant &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Für die Richtlinie")))
            << error.message().toStdString();
    }
}

} // namespace
