// The diagnosis measuring window against an older box over a pseudo-terminal: the ADC scaling read
// after a start, the full-scale coefficient proposed from the live raw values and stored in the box,
// the calibration method chosen, the adjustment area; and the coefficient's bounds.
#include "box/service/Sensor.Service.h"
#include "boxwindows/Form_MessDiag.h"
#include "boxwindows/Measure.AdcModel.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/DebugFlags.h"
#include "ui/controls/Edits.h"
#include "ui/controls/FormTypes.h"
#include "ui/tests/Screenshot.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The proposal is target / mean raw value x present coefficient: 20000 / 10000 x 600000 = 1200000.
// It is made only for a raw value above 3200 and a result above 100000 and below 2^24; the rows
// sit on both sides of each bound. 20000 / 3200.5 x 100000 is about 624902.4 and is given as
// 624902. NaN must be refused too, although it compares false with every number and so slips past
// a plain "too small" test.
TEST(ProposedFullScaleTest, BoundsOfRawValueAndCoefficient)
{
    const struct
    {
        int Soll;
        double RohMittel;
        int FullScale;
        std::optional<int> Expected;
    } table[] = {
        {20000, 10000.0, 600000, 1200000},
        {20000, 3200.0, 600000, std::nullopt},  // too small a raw value to scale from
        {20000, 3200.5, 100000, 624902},        // just above it
        {10000, 10000.0, 100000, std::nullopt}, // 100000 itself is too small
        {10001, 10000.0, 100000, 100010},
        {16777216, 10000.0, 10000, std::nullopt}, // 2^24 itself is too large
        {16777215, 10000.0, 10000, 16777215},
        {20000, -20000.0, 600000, std::nullopt}, // a negative raw value
        {20000, std::numeric_limits<double>::quiet_NaN(), 600000, std::nullopt},
    };
    for (const auto &row : table)
        EXPECT_EQ(ProposedFullScale(row.Soll, row.RohMittel, row.FullScale), row.Expected)
            << row.Soll << " / " << row.RohMittel << " x " << row.FullScale;
}

// Fixture for the window as an operator sees it: tests click its buttons, find its fields by
// object name and compare them with the parameters kept by the played box. Clicks act at once,
// while answers from the box arrive later, so values that depend on the box are awaited with
// WaitFor.
class DiagWindowTest : public testing::Test
{
protected:
    BoxRig rig{BoxRig::bkOlder};
    // A QPointer turns null by itself when the window is deleted, so closing the windows leaves no
    // dangling pointer here.
    QPointer<TFormMessDiag> form;

    void SetUp() override
    {
        // Live values unsmoothed: the raw value the box sends is the one the window computes with.
        SetDebugFlags(TDebugFlags{debugKeineGrundmittelung});
        // Together with the debug flag this switches off both averages, so a raw value of 10000 is
        // shown as 10000 and not as a value creeping towards it.
        rig.options.Mittelzeit = 0;
        // Three distinct values, so that a mix-up shows: 1111 appears in NumEditZS, 600000 in
        // NumEditFS and 777000 in NumEditBisher. They must be set before the window is made and
        // starts to read.
        rig.older->SetParam(13, 2, 1111, 4);
        rig.older->SetParam(13, 3, 600000, 4);
        rig.older->SetParam(13, 4, 777000, 4);
        rig.options.AdcFullScale = 20000;
        form = TFormSensor::New<TFormMessDiag>(nullptr, *rig.windows);
        // The notice is posted and not sent, so the window handles it in the event loop, after
        // show. The event belongs to the queue from here on.
        QCoreApplication::postEvent(form, new TStartNotice(QString()));
        form->show();
        // The enabled start button is the sign that the box is ready. A failure here skips the
        // test's body, while TearDown still runs.
        ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000)) << "the box is ready";
    }
    void TearDown() override { CloseBoxWindows(); }

    QPushButton *Button(const char *name) const
    {
        return form->findChild<QPushButton *>(QLatin1String(name));
    }
    TNumEdit *Edit(const char *name) const { return form->findChild<TNumEdit *>(QLatin1String(name)); }
    // Searches the whole list of commands, not just the last one, since others may follow the
    // command looked for before the test gets to see it.
    bool Sent(TAnweisung command)
    {
        const auto commands = rig.older->Commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }
    // A run of flat raw value for seconds at 500 Hz, starting after a pause at the threshold.
    void FlatMeasurement(int16_t value, int seconds)
    {
        rig.older->SetParam(14, 0, 3 << 8, 4);
        // 500 samples a second make 4000 equal samples for 8 seconds, so the mean equals the value
        // itself whichever part of the run is averaged.
        rig.older->SetMeasurement(TSamples(std::size_t(500 * seconds), value), cd2To8Bit, 500);
        rig.NextSingle();
    }
};

TEST_F(DiagWindowTest, ReadyShowsTheStoredCoefficientAndTheTargetOfTheOptions)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Diagnose - Messungen"));
    // Only this field is awaited, because it is read from the box; the target comes from the
    // options and can be compared at once.
    EXPECT_TRUE(WaitFor([&] { return Edit("NumEditBisher")->text() == QStringLiteral("777000"); }));
    EXPECT_EQ(Edit("NumEditSoll")->text(), QStringLiteral("20000"));
    // These fields belong to a running measurement, so they stay empty until one is started.
    for (const char *empty : {"NumEditZS", "NumEditFS", "NumEditIst", "NumEditAdjust"})
        EXPECT_EQ(Edit(empty)->text(), QString()) << empty;
    EXPECT_FALSE(Button("BitBtnKalib")->isEnabled()) << "no calibration while the box is ready";
    EXPECT_TRUE(Button("ButtonClear")->isEnabled());
    EXPECT_TRUE(form->findChild<QWidget *>(QStringLiteral("RohDispKraft"))->isVisible());
}

TEST_F(DiagWindowTest, TheAdjustmentAreaOpensAndClosesWithItsButton)
{
    QPushButton *just = Button("ButtonJust");
    auto *area = form->findChild<QGroupBox *>(QStringLiteral("GroupBoxADC"));
    ASSERT_TRUE(just->isVisible()) << "the older box calibrates its converter";
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(just->text(), QStringLiteral("Justierung >>"));
    // The width is taken before the area opens, to prove that the window grows to make room for
    // it.
    const int narrow = form->width();
    QTest::mouseClick(just, Qt::LeftButton);
    EXPECT_TRUE(form->AdjustShown());
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(just->text(), QStringLiteral("<< Justierung"));
    EXPECT_GT(form->width(), narrow);
    QTest::mouseClick(just, Qt::LeftButton);
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(just->text(), QStringLiteral("Justierung >>"));
}

TEST_F(DiagWindowTest, TheCoefficientForTheTargetIsProposedFromLiveRawValuesAndStored)
{
    QTest::mouseClick(Button("ButtonJust"), Qt::LeftButton);
    // The measurement has to be laid ready in the box before the start button is clicked.
    FlatMeasurement(10000, 8);
    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    // The scaling is read a few ticks after the box reached its threshold.
    ASSERT_TRUE(WaitFor([&] { return Edit("NumEditFS")->text() == QStringLiteral("600000"); }, 20000));
    EXPECT_EQ(Edit("NumEditZS")->text(), QStringLiteral("1111"));
    ASSERT_TRUE(WaitFor([&] { return Edit("NumEditAdjust")->text() == QStringLiteral("1200000"); }, 20000))
        << "20000 / 10000 x 600000, now " << Edit("NumEditAdjust")->text().toStdString();
    // The measured mean is the divisor of the proposal, so both fields must belong to the same raw
    // value.
    EXPECT_EQ(Edit("NumEditIst")->text(), QStringLiteral("10000"));
    Keep(*form, "DiagAdjust");

    ASSERT_TRUE(Button("ButtonAdjust")->isEnabled());
    QTest::mouseClick(Button("ButtonAdjust"), Qt::LeftButton);
    // The window shows the new coefficient at once, without waiting for the box, so these two are
    // compared directly; the box's own parameters follow later and are awaited.
    EXPECT_EQ(Edit("NumEditBisher")->text(), QStringLiteral("1200000"));
    EXPECT_EQ(Edit("NumEditFS")->text(), QStringLiteral("1200000"));
    EXPECT_TRUE(WaitFor([&] { return rig.older->Param(13, 4) == 1200000u; })) << "stored";
    EXPECT_TRUE(WaitFor([&] { return rig.older->Param(13, 3) == 1200000u; })) << "and in force";

    // Erasing sets the stored coefficient, parameter 13/4, to zero; the window again shows it
    // immediately and the box follows.
    QTest::mouseClick(Button("ButtonErase"), Qt::LeftButton);
    EXPECT_EQ(Edit("NumEditBisher")->text(), QStringLiteral("0"));
    EXPECT_TRUE(WaitFor([&] { return rig.older->Param(13, 4) == 0u; })) << "the stored coefficient cleared";

    // The measurement is cancelled and the box awaited, so that the window is not closed in the
    // middle of a run.
    QTest::mouseClick(Button("BitBtnAbbruch"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000));
}

TEST_F(DiagWindowTest, TooSmallARawValueProposesNothingAndSavingThenDoesNothing)
{
    QTest::mouseClick(Button("ButtonJust"), Qt::LeftButton);
    // Exactly 3200 is the largest raw value that still gives no proposal.
    FlatMeasurement(3200, 8);
    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    // Waiting for the raw value to show makes the next check meaningful: before it arrives, the
    // proposal would be empty anyway.
    ASSERT_TRUE(WaitFor([&] { return Edit("NumEditIst")->text() == QStringLiteral("3200"); }, 20000));
    EXPECT_EQ(Edit("NumEditAdjust")->text(), QString());
    // The button stays enabled without a proposal, so it is the click itself that must change
    // nothing.
    ASSERT_TRUE(Button("ButtonAdjust")->isEnabled());
    QTest::mouseClick(Button("ButtonAdjust"), Qt::LeftButton);
    EXPECT_EQ(Edit("NumEditBisher")->text(), QStringLiteral("777000"));
    QTest::mouseClick(Button("BitBtnAbbruch"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000));
    // Checked last, after the cancelled run has brought the box back to ready, so a coefficient
    // stored by the click would have had time to arrive.
    EXPECT_EQ(rig.older->Param(13, 4), 777000u) << "the box keeps its coefficient";
}

TEST_F(DiagWindowTest, TheCalibrationSendsTheChosenMethod)
{
    FlatMeasurement(5000, 8);
    QTest::mouseClick(Button("BitBtnStart"), Qt::LeftButton);
    // Calibration is possible only during a measurement; while the box is ready the button is
    // disabled.
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnKalib")->isEnabled(); }, 20000));
    const struct
    {
        // The caption is compared with its ampersand, because text() returns the shortcut mark as
        // part of the string.
        const char *Radio;
        TAnweisung Command;
    } table[] = {{"&Zero", cmCalibZS}, {"&Full", cmCalibFS}, {"S&elf", cmCalib}};
    // Each row expects a command of its own, so finding it in the list shows that the choice just
    // made was sent, not an earlier one.
    for (const auto &row : table) {
        for (QRadioButton *radio : form->findChildren<QRadioButton *>())
            if (radio->text() == QString::fromUtf8(row.Radio))
                radio->click();
        QTest::mouseClick(Button("BitBtnKalib"), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return Sent(row.Command); })) << row.Radio;
    }
    QTest::mouseClick(Button("BitBtnAbbruch"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Button("BitBtnStart")->isEnabled(); }, 20000));
}
} // namespace
