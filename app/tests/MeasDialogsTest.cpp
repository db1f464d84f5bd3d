/*
 * Drives a measurement through the program's own dialogs: an upload is filed, a dialog is opened,
 * changed and confirmed by simulated input, and the new rating or rule is checked. FileUpload
 * supplies the same pulse to each test. WhenShown is called before the dialog opens, because the
 * opening call returns only after the dialog has closed.
 */
#include "app/limits/Form_Prop.h"
#include "app/limits/Frame_Prop.h"
#include "app/limits/LimitForm.h"
#include "app/limits/Meas.Dialogs.h"
#include "app/limits/Rule.Forms.h"
#include "app/options/Unit_Options.h"
#include "app/options/Upload.Settings.h"
#include "app/tests/DialogFixture.h"

#include "foundation/base/PropList.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Rows.h"
#include "ui/controls/Edits.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program's measurement with the program's options and dialogs: an upload is filed, its limits and
// properties are edited in the dialogs, and it is evaluated again.
class ProgramMeasurement : public DialogFixture
{
protected:
    ProgramMeasurement()
    {
        // Load is preceded by a broadcast that does nothing, so new upload numbers go to no other
        // instance.
        options.SetBroadcast([](int, qint32) {});
        options.Load({QStringLiteral("Morvellant")});
        options.SensPath = folder.path();
        RegisterLimitsForm(*Manager, [this] { return meas.Rule().Richtlinie(); });
    }

    void FileUpload()
    {
        TBoxMeasurement run;
        TErgebnis &ergebnis = run.Item.Ergebnis;
        ergebnis.ID = {3, 1};
        ergebnis.Vol = 250;
        ergebnis.Messtyp = {std::uint8_t(richtKfz1), 0};
        ergebnis.Zeitpunkt = {2026, 5, 4, 9, 30, 0, 0};
        run.Force.Rate = 250;
        // 250 samples at 250 per second make one second. Samples 51 to 149 carry the load, 99 in
        // all or 0.396 s; with 16 counts per newton, 150 N is stored as 2400.
        for (int i = 0; i < 250; ++i)
            run.Force.Samples.push_back(std::int16_t(i > 50 && i < 150 ? 150 * 16 : 8)); // 150 N for 0.4 s
        meas.FileRun(run);
    }

    QTemporaryDir folder;
    TOptions options;
    TUploadSettings settings{options};
    TMeasDialogs dialogs;
    // Declared last because it uses settings and dialogs, and settings uses options; destruction
    // then runs in the reverse order.
    TMeas meas{richtKein, settings, &dialogs};
};

TEST_F(ProgramMeasurement, UploadNumbersGoToTheOptions)
{
    options.UpLoadId = {9, 1};
    FileUpload();
    EXPECT_EQ(meas.BlockNr(), 1) << "ident 3 after 9 starts a new block";
    // A second object loads from storage, which shows that the block number was saved and not just
    // kept in memory.
    TOptions stored;
    stored.SetBroadcast([](int, qint32) {});
    stored.Load({QStringLiteral("Morvellant")});
    EXPECT_EQ(stored.UpLoadNr(), 1);
    EXPECT_EQ(options.UpLoadId, (TMessIndex{3, 1}));
}

TEST_F(ProgramMeasurement, EditedLimitsRateTheMeasurementAgain)
{
    FileUpload();
    // A limit of 200 N lies above the pulse of 150 N, so the first rating is good and the later
    // change to bad comes from the dialog alone.
    meas.Rule().Limit.None.Fpeak = 200;
    meas.Calc();
    ASSERT_EQ(meas.Rule().Valid, fGood);
    WhenShown<TFormLimit>([](TFormLimit &dialog) {
        auto *edit = dialog.findChild<TUnitRealEdit *>(QStringLiteral("EditFpeak"));
        edit->setFocus();
        // Selects the old value so that the typed digits replace it instead of being added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("120"));
        QTest::mouseClick(dialog.ButtonOk(), Qt::LeftButton);
    });
    ASSERT_TRUE(meas.LimitsDialog());
    meas.Calc();
    EXPECT_EQ(meas.Rule().Limit.None.Fpeak, 120);
    EXPECT_EQ(meas.Rule().Valid, fBad) << "150 N above the new limit";
}

TEST_F(ProgramMeasurement, ANewStandardReplacesTheRule)
{
    FileUpload();
    const PRule before = meas.MeasFile().GetRule();
    WhenShown<TFormProp>([](TFormProp &dialog) {
        TRuleChangeEvent change(richtKom);
        // sendEvent delivers at once, so the dialog has handled the new standard before OK is
        // clicked.
        QCoreApplication::sendEvent(&dialog, &change);
        QTest::mouseClick(dialog.ButtonOk(), Qt::LeftButton);
    });
    ASSERT_TRUE(meas.PropsDialog());
    EXPECT_EQ(meas.Rule().Richtlinie(), richtKom);
    // The rule is another object now; a pointer taken before the dialog no longer names the
    // current one.
    EXPECT_NE(meas.MeasFile().GetRule(), before);
    TPropList list;
    meas.GetPropList(list);
    EXPECT_EQ(list.Value(QStringLiteral("Rule")), meas.Rule().Law);
    EXPECT_EQ(list.Value(QStringLiteral("File")), meas.UploadFileName());
}

} // namespace
