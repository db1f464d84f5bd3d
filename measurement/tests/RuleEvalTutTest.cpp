#include "measurement/tests/RuleEvalSupport.h"

#include <gtest/gtest.h>

namespace {

// Trigger 25 N, Fdyn and Fstat 150 N, Frest 25 N, Tdyn 0.75 s, Tper 1 s, Ttot 2 s.
void DoorLimits(TRule &rule)
{
    rule.Limit.Bas.Ftrigg = 25;
    TLimitTut &l = rule.Limit.Tut;
    l.Fdyn = 150;
    l.Fstat = 150;
    l.Frest = 25;
    l.Tdyn = 0.75;
    l.Tper = 1;
    l.Ttot = 2;
}

// Every 0.1 s: trigger at 0.1 s, an impact of 600 N from 0.2 s, below 150 N at 0.5 s, falling on towards
// 120 N, which it holds for 3 s before the release at 3.7 s.
std::vector<double> ImpactAndHold()
{
    std::vector<double> s = {0, 50, 300, 600, 300, 140, 130};
    s.insert(s.end(), 30, 120.0);
    s.insert(s.end(), 11, 0.0);
    return s;
}

// An impact over 0.2 .. 0.4 s (600 N) and excursions above Fdyn with the given peaks, each two samples
// long and starting at the given sample.
std::vector<double> Rebounds(const std::vector<std::pair<int, double>> &excursions)
{
    std::vector<double> s(40, 100.0);
    s[0] = s[1] = 0;
    s[2] = 300;
    s[3] = 600;
    s[4] = 300;
    for (const auto &[start, peak] : excursions)
        s[start] = s[start + 1] = peak;
    s.insert(s.end(), 5, 0.0);
    return s;
}

} // namespace

TEST(DoorEvaluation, ImpactFollowedByAStaticPhase)
{
    // Highest force after the impact, and residual force from Ttot after its start (0.2 s + 2 s).
    const PRule peakRule = Evaluated(richtTutF, {ImpactAndHold()}, 0.1, DoorLimits);
    const TResTut &a = peakRule->Res[1].Tut;
    EXPECT_DOUBLE_EQ(a.Fmax, 600);
    EXPECT_DOUBLE_EQ(a.Fstat, 140);
    EXPECT_DOUBLE_EQ(a.Frest, 120);
    EXPECT_NEAR(a.Tdyn, 0.3, 1e-12);
    EXPECT_NEAR(a.Ttot, 3.5, 1e-12);
    EXPECT_NEAR(a.Traise, 0.1, 1e-12);

    // Mean static force; the total time counts from the trigger; no residual force.
    const PRule meanRule = Evaluated(richtTutX, {ImpactAndHold()}, 0.1, DoorLimits);
    const TResTut &b = meanRule->Res[1].Tut;
    EXPECT_DOUBLE_EQ(b.Fmax, 600);
    EXPECT_DOUBLE_EQ(b.Fstat, (140 + 130 + 30 * 120) / 32.0);
    EXPECT_TRUE(std::isnan(b.Frest));
    EXPECT_NEAR(b.Tdyn, 0.3, 1e-12);
    EXPECT_NEAR(b.Ttot, 3.6, 1e-12);
    EXPECT_NEAR(b.Traise, 0.1, 1e-12);
}

TEST(DoorEvaluation, ReboundsExtendTheDynamicPhase)
{
    const auto tdyn = [](TRichtlinie standard, const std::vector<double> &row, void (*limits)(TRule &)) {
        return Evaluated(standard, {row}, 0.1, limits)->Res[1].Tut.Tdyn;
    };
    const auto longTdyn = [](TRule &rule) {
        DoorLimits(rule);
        rule.Limit.Tut.Tdyn = 1;
    };
    const auto shortTdyn = [](TRule &rule) {
        DoorLimits(rule);
        rule.Limit.Tut.Tdyn = 0.2;
    };
    const auto noTdyn = [](TRule &rule) {
        DoorLimits(rule);
        rule.Limit.Tut.Tdyn = NoValue;
    };
    const struct
    {
        const char *name;
        std::vector<double> row;
        void (*limits)(TRule &);
        double expected;
    } cases[] = {
        // Second excursion 0.3 s after the impact, ending within Tdyn of its start.
        {"within Tdyn", Rebounds({{8, 200}}), longTdyn, 0.8},
        // After Tdyn, rebounds every 0.7 s with falling peaks stay outside.
        {"falling rebounds", Rebounds({{10, 400}, {17, 300}}), shortTdyn, 0.3},
        // ... until one is higher than the one before.
        {"rising rebound", Rebounds({{10, 400}, {17, 300}, {24, 350}}), shortTdyn, 2.4},
        // More than one period after the previous one.
        {"late rebound", Rebounds({{18, 200}}), shortTdyn, 1.8},
        {"no dynamic time", Rebounds({{18, 200}}), noTdyn, 1.8},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(tdyn(richtTutG, c.row, c.limits), c.expected, 1e-12) << c.name;
    // The peak-based evaluation ends the dynamic phase with the last return below Fstat.
    EXPECT_NEAR(tdyn(richtTutH, Rebounds({{10, 400}, {17, 300}}), shortTdyn), 1.7, 1e-12);
}

TEST(DoorEvaluation, DrivePressingUntilTheEnd)
{
    std::vector<double> row = {0, 50, 300, 600, 300, 140};
    row.insert(row.end(), 40, 80.0);
    row.back() = 95; // the last sample enters no maximum
    row[30] = 90;
    const PRule rule = Evaluated(richtTutA, {row}, 0.1, DoorLimits);
    const TResTut &r = rule->Res[1].Tut;
    EXPECT_NEAR(r.Ttot, (46 - 2) * 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(r.Frest, 90);
    EXPECT_DOUBLE_EQ(r.Fstat, 140);
}

TEST(DoorEvaluation, ShortRowHasNoResidualForce)
{
    // Ttot after the start of the impact lies beyond the row: no value rather than a tiny one.
    const auto longTtot = [](TRule &rule) {
        DoorLimits(rule);
        rule.Limit.Tut.Ttot = 5;
    };
    const PRule rule = Evaluated(richtTutF, {ImpactAndHold()}, 0.1, longTtot);
    EXPECT_TRUE(std::isnan(rule->Res[1].Tut.Frest));
    const auto noTtot = [](TRule &rule) {
        DoorLimits(rule);
        rule.Limit.Tut.Ttot = NoValue;
    };
    EXPECT_TRUE(std::isnan(Evaluated(richtTutF, {ImpactAndHold()}, 0.1, noTtot)->Res[1].Tut.Frest));
}

TEST(DoorEvaluation, RowBelowTheTrigger)
{
    for (TRichtlinie standard : {richtTutX, richtTutF}) {
        const PRule rule = Evaluated(standard, {{0, 10, 20, 10, 0}}, 0.1, DoorLimits);
        const TResTut &r = rule->Res[1].Tut;
        EXPECT_DOUBLE_EQ(r.Fmax, NoMaximum) << standard;
        EXPECT_EQ(r.Tdyn, 0) << standard;
        EXPECT_EQ(r.Ttot, 0) << standard;
        EXPECT_EQ(r.Traise, 0) << standard;
    }
}

TEST(DoorEvaluation, SummaryIsTheMeanOfTheMeasuredRows)
{
    const auto peak = [](double f) { return std::vector<double>{0, f, f, 0, 0}; };
    const PRule rule = Evaluated(richtTutX, {peak(90), peak(110), peak(95)}, 0.1, DoorLimits);
    EXPECT_NEAR(rule->Res[0].Tut.Fmax, 98.333, 1e-3);
    EXPECT_TRUE(std::isnan(rule->Res[0].Tut.Frest));
}
