#include "measurement/tests/RuleEvalSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Sampled every millisecond: up to 300 N within 0.1 s, down to 120 N within 0.1 s, 120 N held for 1.1 s
// with a ripple of 0.5 N at about 5 Hz and some noise, released within 0.1 s.
std::vector<double> PeakAndHold()
{
    std::vector<double> s =
        Corners(0.001, {{0, 0}, {0.1, 300}, {0.2, 120}, {0.3, 120}, {1.3, 120}, {1.4, 0}, {1.6, 0}});
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> ripple(-1.0, 1.0);
    for (int i = 300; i <= 1300; ++i)
        s[i] += ripple(noise) * 0.05 + 0.5 * std::sin((i - 300) * 0.03);
    return s;
}

// Up and down at 1000 N/s between 50 N and 250 N: never calm above the trigger.
std::vector<double> Sawtooth()
{
    std::vector<std::pair<double, double>> corners = {{0, 0}, {0.05, 50}};
    for (int k = 0; k < 5; ++k) {
        corners.push_back({0.25 + k * 0.4, 250});
        corners.push_back({0.45 + k * 0.4, 50});
    }
    corners.push_back({corners.back().first + 0.05, 0});
    return Corners(0.001, corners);
}

} // namespace

TEST(LiftEvaluation, StaticForceOfTheCalmStretch)
{
    const PRule rule = Evaluated(richtAufz, {PeakAndHold()}, 0.001);
    const auto &lift = dynamic_cast<const TRuleAufz &>(*rule);
    const TResAufz &r = rule->Res[1].Aufz;
    EXPECT_DOUBLE_EQ(r.Fmax, 300);
    EXPECT_NEAR(r.Fstat, 120, 0.5);
    EXPECT_GE(lift.TstatBeg(), 0.2);
    EXPECT_LE(lift.TstatBeg(), 0.35);
    EXPECT_GE(lift.TstatEnd(), 1.15);
    EXPECT_LE(lift.TstatEnd(), 1.3);
    // The box default spring rate 25000 N/m.
    EXPECT_NEAR(r.Energy, r.Fmax * r.Fmax / 2 / 25000, 1e-9);
    EXPECT_GT(r.Speed, 0);
}

TEST(LiftEvaluation, NeverCalmGivesNoStaticForceUnlessTheBoxOffsetDoes)
{
    EXPECT_EQ(Evaluated(richtAufz, {Sawtooth()}, 0.001)->Res[1].Aufz.Fstat, 0);
    const auto offset = [](TRule &rule) { rule.Sen[0].Ergebnis.Offset = 1600; }; // 100 N
    EXPECT_DOUBLE_EQ(Evaluated(richtAufz, {Sawtooth()}, 0.001, offset)->Res[1].Aufz.Fstat, 100);
    // A stored lower static force is raised to the offset when a file is loaded.
    PRule loaded = TRule::CreateRule(richtAuf2);
    loaded->Res[1].Aufz.Fstat = 40;
    loaded->Sen[0].Ergebnis.Offset = 1600;
    loaded->AfterLoad();
    EXPECT_DOUBLE_EQ(loaded->Res[1].Aufz.Fstat, 100);
}

TEST(LiftEvaluation, OnlyTheFirstRowCounts)
{
    const PRule rule = Evaluated(richtAufz, {PeakAndHold(), PeakAndHold(), PeakAndHold()}, 0.001);
    EXPECT_FALSE(std::isnan(rule->Res[1].Aufz.Fmax));
    for (int i : {0, 2, 3}) {
        EXPECT_TRUE(std::isnan(rule->Res[i].Aufz.Fmax)) << i;
        EXPECT_TRUE(std::isnan(rule->Res[i].Aufz.Fstat)) << i;
    }
}

TEST(LiftEvaluation, EnergyWithTheDefaultSpringRates)
{
    const std::vector<double> peak500 = {0, 500, 500, 0};
    EXPECT_DOUBLE_EQ(Evaluated(richtAufz, {peak500}, 0.001)->Res[1].Aufz.Energy, 5);
    const std::vector<double> peak50 = {0, 50, 50, 0};
    EXPECT_NEAR(Evaluated(richtAuf3, {peak50}, 0.001)->Res[1].Aufz.Energy, 2500 / 2 / 1713.044146419794,
                1e-12);
    EXPECT_NEAR(Evaluated(richtAuf3, {peak50}, 0.001)->Res[1].Aufz.Energy, 0.7297, 1e-4);
}

TEST(LiftEvaluation, RowsTooShortForTheCalmWindow)
{
    // Fewer samples than 0.15 s: no stretch qualifies.
    const PRule rule = Evaluated(richtAufz, {{0, 200, 200, 200, 0}}, 0.01);
    EXPECT_EQ(rule->Res[1].Aufz.Fstat, 0);
    EXPECT_DOUBLE_EQ(rule->Res[1].Aufz.Fmax, 200);
}

TEST(LiftEvaluation, LowpassStaysWithinTheInputForCoarseSteps)
{
    // A step of 50 ms against a time constant of 20 ms.
    TRowType row;
    row.SetLen(40);
    for (int i = 0; i < 40; ++i)
        row.Put(i, i % 2 ? 200.0 : 0.0);
    row.SetDelta(0.05);
    TCalcRow q;
    q.Lowpass(row, 0.02);
    for (int i = 0; i < q.Len(); ++i) {
        EXPECT_GE(q.Get(i), 0.0) << i;
        EXPECT_LE(q.Get(i), 200.0) << i;
    }
    // A coarse lift row still gives its plateau.
    const std::vector<double> coarse = Corners(0.05, {{0, 0}, {0.1, 300}, {0.2, 120}, {1.5, 120}, {1.6, 0}});
    EXPECT_NEAR(Evaluated(richtAufz, {coarse}, 0.05)->Res[1].Aufz.Fstat, 120, 1e-6);
}
