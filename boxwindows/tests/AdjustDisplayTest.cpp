// The displayed live values of adjustment and calibration: steps, steadiness and manual entry.
#include "boxwindows/Adjust.Display.h"
#include "foundation/base/DebugFlags.h"
#include "testsupport/WaitFor.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Feeds numbers to TMesswert and TWegwert on bare Qt widgets, with neither a box nor a model
// behind them. Each test builds its value objects over the fixture's panel, label and, for manual
// entry, edit. It then passes values in through Enter or the edit's text and reads back the state,
// the panel's text and colour or the visible widget. A value is entered first, then settles, then
// is taken with Complete, and the next point is measured from the one taken. The debug flags
// outlive a test, so the fixture clears them.
class AdjustDisplayTest : public testing::Test
{
protected:
    AdjustDisplayTest()
    {
        panel->setGeometry(10, 30, 120, 40);
        label->setText(QStringLiteral("Kraftwert"));
    }
    ~AdjustDisplayTest() override { SetDebugFlags({}); }

    static TMeasValue Value(double v) { return {v, v}; }

    QWidget window;
    // The window owns these three children and deletes them with itself. The value objects are
    // locals of the test bodies and go before the fixture does, so their references stay valid.
    QLabel *panel = new QLabel(&window);
    QLabel *label = new QLabel(&window);
    QLineEdit *edit = new QLineEdit(&window);
    TStability stability{10, 5, 60};
};
} // namespace

TEST_F(AdjustDisplayTest, ANextPointNeedsARiseOfMoreThanTheStepOfItsKind)
{
    struct Case
    {
        TMess mess;
        TRichtlinie standard;
        double last, notEnough, enough;
    };
    // Each row holds the value taken last, one exactly at or just under the step, and one just
    // over it. For the raw value the step is 500: from 1000, 1500 is refused and 1500.5 accepted.
    const Case cases[] = {
        {mRoh, richtKom, 1000, 1500, 1500.5},
        {mKraft, richtKom, 100, 105, 105.1},
        {mKraft, richtApta, 10, 11.12, 11.13}, // 5 N are 1.124 lbf
        {mWeg, richtKom, 3, 4, 4.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mess));
        // SetRichtlinie can leave a unit in the label, as "Kraftwert / lbf" below shows, so each
        // case starts from the bare caption.
        label->setText(QStringLiteral("Kraftwert"));
        TMesswert value(*panel, c.mess, nullptr, *label, stability);
        value.SetRichtlinie(c.standard);
        EXPECT_FALSE(value.IsNext()) << "no value";
        value.Enter(Value(c.last));
        EXPECT_TRUE(value.IsNext()) << "nothing taken yet";
        // Makes c.last the taken value from which the following two are measured.
        value.Complete(c.last);
        value.Enter(Value(c.notEnough));
        EXPECT_FALSE(value.IsNext());
        value.Enter(Value(c.enough));
        EXPECT_TRUE(value.IsNext());
        // With the flag set, even the value just taken, a rise of 0, counts as a next point.
        SetDebugFlags(TDebugFlags{debugKeinMindestabstand});
        value.Enter(Value(c.last));
        EXPECT_TRUE(value.IsNext()) << "any value with the debug flag";
        SetDebugFlags({});
    }
    label->setText(QStringLiteral("Kraftwert"));
    TMesswert force(*panel, mKraft, nullptr, *label, stability);
    force.SetRichtlinie(richtApta);
    EXPECT_EQ(label->text(), QStringLiteral("Kraftwert / lbf"));
}

TEST_F(AdjustDisplayTest, AValueSettlesAfterTheStabilityTimeWithinItsToleranceAndNaNNever)
{
    TMesswert value(*panel, mKraft, nullptr, *label, stability);
    value.SetRichtlinie(richtKom);
    value.Enter(Value(500));
    EXPECT_FALSE(value.Stabil());
    EXPECT_EQ(panel->text(), QStringLiteral("500"));
    const QColor unsteady = panel->palette().color(QPalette::Window);
    // Small moves within 5 N keep the clock running.
    double wobble = 0;
    // The values alternate between 504.9 and 500, so no move exceeds 4.9 and the stability time
    // can run out while values keep coming.
    ASSERT_TRUE(WaitFor([&] {
        wobble = wobble == 0 ? 4.9 : 0;
        value.Enter(Value(500 + wobble));
        return value.Stabil();
    }));
    EXPECT_NE(panel->palette().color(QPalette::Window), unsteady);
    // 506 is 6 away from 500 but only 1.1 from 504.9. Since either may have come last, the clock
    // can only restart reliably if the comparison is not merely with the latest value.
    value.Enter(Value(506));
    EXPECT_FALSE(value.Stabil()) << "a move beyond the tolerance starts again";

    value.Enter(Value(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(value.Exist());
    EXPECT_TRUE(panel->text().isEmpty());
    value.Update();
    EXPECT_FALSE(value.Stabil());
    // This is the same number as before the NaN, so a clock that had kept running would show here
    // as steady.
    value.Enter(Value(506));
    EXPECT_FALSE(value.Stabil()) << "a value after NaN starts its clock afresh";
    value.Enter(Value(std::numeric_limits<double>::quiet_NaN()));
    QElapsedTimer waited;
    waited.start();
    // NaN fails every comparison, so a check for "moved too far" alone would take it for a value
    // standing still. Twice the stability time shows that it does not settle.
    while (waited.elapsed() < 2 * stability.TimeMs) {
        value.Enter(Value(std::numeric_limits<double>::quiet_NaN()));
        EXPECT_FALSE(value.Stabil());
    }
}

TEST_F(AdjustDisplayTest, ResetKeepsOrForgetsTheLastTakenValue)
{
    TMesswert value(*panel, mRoh, nullptr, *label, stability);
    value.Enter(Value(2000));
    value.Complete(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(value.Zuletzt(), 2000) << "NaN takes the steady value";
    value.Reset(false);
    EXPECT_EQ(value.Zuletzt(), 2000);
    EXPECT_FALSE(value.Exist());
    // Minus infinity makes any finite value a sufficient rise, so the first point of a new series
    // is not held back.
    value.Reset(true);
    EXPECT_EQ(value.Zuletzt(), -std::numeric_limits<double>::infinity());
}

TEST_F(AdjustDisplayTest, ADialGaugeAtZeroIsSteadyAtOnce)
{
    TWegwert travel(*panel, mWeg, edit, *label, stability);
    travel.Update();
    EXPECT_TRUE(travel.Exist());
    EXPECT_TRUE(travel.Stabil());
    // The text has a decimal comma and no Enter or Update follows, so the typed travel must reach
    // the value by itself.
    edit->setText(QStringLiteral("2,5"));
    EXPECT_EQ(travel.Messwert(), 2.5);
    EXPECT_FALSE(travel.Stabil()) << "a typed travel settles like any value";
    travel.Reset(false);
    EXPECT_FALSE(travel.Exist());
}

TEST_F(AdjustDisplayTest, AnOfflineBoxSwitchesToManualEntryAtOnce)
{
    // Children of a hidden window are invisible in any case. Only with the window shown do the
    // visibility checks tell what the value object did.
    window.show();
    TMesswert force(*panel, mKraft, edit, *label, stability);
    EXPECT_FALSE(edit->isVisible());
    // The argument says whether the box is online. The answer is true only for the call that
    // switches to manual entry, not while it lasts and not on the way back.
    EXPECT_FALSE(force.IsManual(true));
    EXPECT_TRUE(force.IsManual(false)) << "the edit takes the panel's place";
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(edit->geometry(), panel->geometry());
    EXPECT_FALSE(force.IsManual(false)) << "only the switch itself answers true";
    edit->setText(QStringLiteral("250"));
    EXPECT_TRUE(force.Exist());
    EXPECT_EQ(force.Messwert(), 250);
    EXPECT_FALSE(force.IsManual(true));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(edit->isVisible());

    TMesswert raw(*panel, mRoh, nullptr, *label, stability);
    EXPECT_FALSE(raw.IsManual(false)) << "without an edit";
}
