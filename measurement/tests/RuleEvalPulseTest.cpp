/*
 * Evaluates synthetic force rows and checks peak, mean force, pulse duration, energy, speed and
 * residual force against values worked out by hand. Most tests go through Evaluated, which loads
 * the default limits, lets a function adjust the rule, calls CalcResult for each row from position
 * 1 and finally CalcAverage. Row results therefore stand in Res[1] and up, the summary in Res[0].
 * Tests that need gaps, empty rows or errors make these calls themselves.
 */
#include "measurement/tests/RuleEvalSupport.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Fixes the trigger at 25 N for all standards, so that the expected values below do not hang on
// each standard's own default.
void NoEnergyLimits(TRule &rule)
{
    rule.Limit.Bas.Ftrigg = 25;
}

// 100 N for 0.1 s, 10 N between, 200 N for 0.05 s, sampled every 10 ms.
std::vector<double> TwoPulses()
{
    std::vector<double> s(10, 0.0);
    s.insert(s.end(), 10, 100.0);
    s.insert(s.end(), 10, 10.0);
    s.insert(s.end(), 5, 200.0);
    s.insert(s.end(), 10, 0.0);
    return s;
}

} // namespace

TEST(PulseEvaluation, RowsOfThePulseFamilies)
{
    // Two pulses: the 25 samples from index 10 to 34 count, (1000 + 100 + 1000) / 25 = 84 N over
    // 0.25 s. Open end: the duration spans six steps, 0.06 s, though only five samples enter the
    // mean. Below trigger: a sample equal to the 25 N trigger does not start a pulse.
    const struct
    {
        const char *name;
        std::vector<double> samples;
        double fmax, feff, tp;
    } cases[] = {
        // From the first rise to the last fall, the gap between the pulses included.
        {"two pulses", TwoPulses(), 200, (100 * 10 + 10 * 10 + 200 * 5) / 25.0, 0.25},
        // Still above the trigger at the end: the last sample enters neither peak nor mean.
        {"open end", {0, 0, 0, 0, 0, 50, 50, 50, 50, 50, 80}, 50, 50, 0.06},
        {"below trigger", {10, 20, 25, 20, 10}, NoMaximum, 10, 0},
    };
    for (const auto &c : cases) {
        for (TRichtlinie standard : {richtKein, richtKfz1, richtApta}) {
            const PRule rule = Evaluated(standard, {c.samples}, 0.01, NoEnergyLimits);
            const TResNone &r = rule->Res[1].None;
            EXPECT_DOUBLE_EQ(r.Fmax, c.fmax) << c.name;
            EXPECT_DOUBLE_EQ(r.Feff, c.feff) << c.name;
            EXPECT_NEAR(r.Tp, c.tp, 1e-12) << c.name;
        }
        const PRule bus = Evaluated(richtKom, {c.samples}, 0.01, NoEnergyLimits);
        EXPECT_DOUBLE_EQ(bus->Res[1].Kom.Fmax, c.fmax) << c.name;
        EXPECT_NEAR(bus->Res[1].Kom.Tp, c.tp, 1e-12) << c.name;
        const PRule rail = Evaluated(richtBahn, {c.samples}, 0.01, NoEnergyLimits);
        EXPECT_DOUBLE_EQ(rail->Res[1].Bahn.Feff, c.feff) << c.name;
        const PRule rail15 = Evaluated(richtBaX, {c.samples}, 0.01, NoEnergyLimits);
        EXPECT_NEAR(rail15->Res[1].Bax.Tp, c.tp, 1e-12) << c.name;
    }
}

TEST(PulseEvaluation, SummaryIsMeanOrMaximumByStandard)
{
    // Two equal samples between zeros, so each row has one clear pulse. The mean of the three rows
    // is 295 / 3 = 98.333, the maximum 110.
    const auto peak = [](double f) { return std::vector<double>{0, f, f, 0}; };
    const std::vector<std::vector<double>> rows = {peak(90), peak(110), peak(95)};
    EXPECT_DOUBLE_EQ(Evaluated(richtKfz1, rows, 0.01)->Res[0].None.Fmax, 110);
    EXPECT_DOUBLE_EQ(Evaluated(richtApta, rows, 0.01)->Res[0].None.Fmax, 110);
    EXPECT_NEAR(Evaluated(richtKein, rows, 0.01)->Res[0].None.Fmax, 98.333, 1e-3);
    EXPECT_NEAR(Evaluated(richtKom, rows, 0.01)->Res[0].Kom.Fmax, 98.333, 1e-3);
    EXPECT_NEAR(Evaluated(richtBahn, rows, 0.01)->Res[0].Bahn.Fmax, 98.333, 1e-3);

    const std::vector<std::vector<double>> rail = {peak(300), peak(360), peak(330)};
    EXPECT_DOUBLE_EQ(Evaluated(richtBaX, rail, 0.01)->Res[0].Bax.Fmax, 330);
    EXPECT_DOUBLE_EQ(Evaluated(richtBaX3, rail, 0.01)->Res[0].Bax.Fmax, 360);
}

TEST(PulseEvaluation, SummarySkipsRowsThatWereNotMeasured)
{
    PRule rule = TRule::CreateRule(richtKein);
    rule->LoadDefLimits();
    TRow row;
    FillRow(row, 0.01, {0, 120, 120, 0});
    // Only position 2 is filled. The mean must be 120 itself, not 120 spread over the empty
    // positions.
    rule->CalcResult(row, 2);
    rule->CalcAverage();
    EXPECT_DOUBLE_EQ(rule->Res[0].None.Fmax, 120);
    EXPECT_TRUE(std::isnan(rule->Res[0].None.Energy));

    PRule none = TRule::CreateRule(richtKfz1);
    none->CalcAverage();
    EXPECT_TRUE(std::isnan(none->Res[0].None.Fmax));
}

TEST(PulseEvaluation, EnergyAndSpeedFollowTheBoxSpringRate)
{
    // 1000 N/s up to 100 N: the speed is measured between 18.75 N and 43.75 N.
    const std::vector<double> ramp = Corners(0.01, {{0, 0}, {0.1, 100}, {0.2, 100}, {0.3, 0}});
    const auto stiff = [](TRule &rule) { rule.Sen[0].Ergebnis.Stiffness = 16; }; // 1000 N/m
    const PRule rule = Evaluated(richtKein, {ramp}, 0.01, stiff);
    EXPECT_DOUBLE_EQ(rule->Res[1].None.Energy, 100.0 * 100.0 / 2 / 1000);
    // The first samples past the two bounds are 20 N at 0.02 s and 50 N at 0.05 s: 30 N in 0.03 s
    // is 1000 N/s, and divided by 1000 N/m that gives 1 m/s.
    EXPECT_NEAR(rule->Res[1].None.Speed, (50.0 - 20.0) / 0.03 / 1000, 1e-9);

    const PRule noBox = Evaluated(richtKein, {ramp}, 0.01);
    EXPECT_TRUE(std::isnan(noBox->Res[1].None.Energy));
    EXPECT_TRUE(std::isnan(noBox->Res[1].None.Speed));

    // The rail rules of 2015 take 10000 N/m when the box has none.
    const PRule rail = Evaluated(richtBaX, {{0, 400, 400, 0}}, 0.01);
    // 400 * 400 / 2 / 10000 = 8.
    EXPECT_DOUBLE_EQ(rail->Res[1].Bax.Energy, 8);
}

TEST(PulseEvaluation, BusResidualForceIsTheSampleTtotAfterTheTrigger)
{
    // Trigger crossing at 1 s, residual force 5 s later at sample 60.
    std::vector<double> samples(61, 40.0);
    std::fill(samples.begin(), samples.begin() + 10, 0.0);
    samples[60] = 75;
    const auto fiveSeconds = [](TRule &rule) {
        rule.Limit.Kom.Ttot = 5;
        rule.Limit.Bas.Ftrigg = 25;
    };
    EXPECT_DOUBLE_EQ(Evaluated(richtKom, {samples}, 0.1, fiveSeconds)->Res[1].Kom.Frest, 75);
    // Now 60 samples remain and index 60 is past the end, so there is no value; the last sample is
    // not used in its place.
    samples.pop_back();
    EXPECT_TRUE(std::isnan(Evaluated(richtKom, {samples}, 0.1, fiveSeconds)->Res[1].Kom.Frest));
    const auto noTime = [](TRule &rule) { rule.Limit.Kom.Ttot = NoValue; };
    EXPECT_TRUE(std::isnan(Evaluated(richtKomX, {samples}, 0.1, noTime)->Res[1].Kom.Frest));
}

TEST(PulseEvaluation, PulseDurationAsSampleCountWithDebugFlag)
{
    std::vector<double> pulse(50, 0.0);
    pulse.insert(pulse.end(), 250, 100.0);
    pulse.insert(pulse.end(), 50, 0.0);
    {
        // With the flag Tp is the bare count of 250 samples. The inner block ends the flag before
        // the second evaluation, which gives 250 * 0.002 = 0.5 s.
        TDebugFlagScope flag(debugPulsdauerAlsAnzahl);
        EXPECT_DOUBLE_EQ(Evaluated(richtKfz1, {pulse}, 0.002)->Res[1].None.Tp, 250);
    }
    EXPECT_NEAR(Evaluated(richtKfz1, {pulse}, 0.002)->Res[1].None.Tp, 0.5, 1e-12);
}

TEST(PulseEvaluation, RowsWithoutUsableSamples)
{
    PRule rule = TRule::CreateRule(richtKfz1);
    rule->LoadDefLimits();
    TRow empty;
    rule->CalcResult(empty, 1);
    EXPECT_TRUE(std::isnan(rule->Res[1].None.Fmax));
    EXPECT_FALSE(rule->Res[1].Exists);

    // NaN is listed apart because it fails every ordered comparison, so a plain test for delta <=
    // 0 would let it through.
    for (double delta : {0.0, -0.01, NoValue}) {
        TRow row;
        FillRow(row, delta, {0, 100, 0});
        EXPECT_THROW(rule->CalcResult(row, 1), EInvalidOp) << delta;
    }
    TRow row;
    FillRow(row, 0.01, {0, 100, 0});
    // The row itself is valid here, so the exception comes from position 6 alone.
    EXPECT_THROW(rule->CalcResult(row, 6), std::out_of_range);
}
