/*
 * Checks how TRuleLimits::Execute turns the limits of a rule into the force thresholds and times
 * for a measurement. Each test marks or changes limits, runs Execute on structures the caller owns
 * and reads back what arrived. A threshold the rule does not use, or whose limit is zero, comes
 * out as NaN.
 */
#include "measurement/Sensor.Rules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {
constexpr double Trigger = 25;
const double NaN = TRuleLimits::NotSet();

// Every limit slot gets its own value (100 + slot), so each variant's field is recognisable.
PRule Marked(TRichtlinie standard)
{
    PRule rule = TRule::CreateRule(standard);
    rule->Limit.Bas.Ftrigg = Trigger;
    // The trigger of 25 lies outside the slots and below their values, so it cannot be mistaken
    // for one of them.
    for (std::size_t slot = 0; slot < TLimitSlots::Count; ++slot)
        rule->Limit.Slots[slot] = 100.0 + double(slot);
    return rule;
}

// Equal, or both not set.
bool Same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

TEST(RuleLimits, EachRuleClassFillsItsValues)
{
    struct Case
    {
        TRichtlinie standard;
        double dyn, grenze1, grenze2, grenze3, leerlauf, pulsdauer, dauer;
    };
    const double T = Trigger;
    // Values from 100 up name the slot they came from: richtTutH takes Grenze1 from slot 3 (103),
    // where richtTutX takes slot 1 (101). Smaller times such as 1, 5 and 7 are fixed by the rule
    // class. The door rules read DynSchwelle from slot 0; the others here reuse the trigger.
    const Case cases[] = {
        {richtKein, T, 100, 103, NaN, 1, 101, 7},     {richtKfz1, T, 100, NaN, NaN, 1, 7, 7},
        {richtApta, T, 100, NaN, NaN, 1, 7, 7},       {richtKom, T, 100, 101, 102, 5, 104, 7},
        {richtKomX, T, 100, NaN, 102, 5, 104, 7},     {richtTutX, 100, 101, 102, NaN, 106, 105, 7},
        {richtTutF, 100, 101, 110, 102, 106, 105, 7}, {richtTutG, 100, 101, 110, 102, 106, 105, 7},
        {richtTutH, 100, 103, 101, 102, 106, 105, 7}, {richtTutJ, 100, 101, 101, 101, 106, 105, 7},
        {richtTutA, 100, 101, 102, NaN, 106, 105, 7}, {richtBahn, T, 100, 101, 102, 1, 5, 7},
        {richtDB, T, 100, 101, 102, 1, 5, 7},         {richtBaX, T, 101, 102, 103, 1, 104, 5},
        {richtBaX3, T, 101, 102, 103, 1, 104, 5},
    };
    for (const Case &c : cases) {
        const PRule rule = Marked(c.standard);
        TGrenzen grenzen;
        TZeiten zeiten;
        TRuleLimits::Execute(*rule, grenzen, zeiten);
        const std::string name = std::to_string(int(c.standard));
        EXPECT_EQ(grenzen.Schwellwert, Trigger) << name;
        EXPECT_EQ(grenzen.DynSchwelle, c.dyn) << name;
        EXPECT_TRUE(Same(grenzen.Grenze1, c.grenze1)) << name << " " << grenzen.Grenze1;
        EXPECT_TRUE(Same(grenzen.Grenze2, c.grenze2)) << name << " " << grenzen.Grenze2;
        EXPECT_TRUE(Same(grenzen.Grenze3, c.grenze3)) << name << " " << grenzen.Grenze3;
        EXPECT_EQ(zeiten.Vorlauf, 0.6) << name;
        EXPECT_EQ(zeiten.Leerlauf, c.leerlauf) << name;
        EXPECT_EQ(zeiten.Pulsdauer, c.pulsdauer) << name;
        EXPECT_EQ(zeiten.Dauer, c.dauer) << name;
    }
}

TEST(RuleLimits, LiftRulesLimitThePeakByTheirEnergy)
{
    for (const TRichtlinie standard : {richtAufz, richtAuf3}) {
        PRule rule = Marked(standard);
        rule->Limit.Aufz.Energy = 10;
        TGrenzen grenzen;
        TZeiten zeiten;
        TRuleLimits::Execute(*rule, grenzen, zeiten);
        // Taken from the rule itself, so this checks that the limit is passed on, not how it is
        // computed from the energy. The cast throws if either standard yields another class.
        const double limit = dynamic_cast<TRuleAufz &>(*rule).FpeakLimit();
        EXPECT_GT(limit, 0);
        EXPECT_DOUBLE_EQ(grenzen.Grenze1, limit);
        EXPECT_TRUE(std::isnan(grenzen.Grenze2));
        EXPECT_EQ(zeiten.Pulsdauer, 7.0);
        EXPECT_EQ(zeiten.Leerlauf, 1.0);
    }
}

TEST(RuleLimits, ZeroLimitsAreNotSetAndEveryCallStartsAfresh)
{
    PRule kein = Marked(richtKein);
    kein->Limit.None.Fpeak2 = 0;
    PRule kom = Marked(richtKom);
    kom->Limit.Kom.FpeakH = 0;
    TGrenzen grenzen;
    TZeiten zeiten;
    // Both calls share the same structures. The bus rule leaves 102 in Grenze3 and 5 in Leerlauf,
    // which the second call has to replace with NaN and 1.
    TRuleLimits::Execute(*kom, grenzen, zeiten);
    EXPECT_TRUE(std::isnan(grenzen.Grenze1));
    EXPECT_EQ(grenzen.Grenze3, 102);
    TRuleLimits::Execute(*kein, grenzen, zeiten);
    EXPECT_EQ(grenzen.Grenze1, 100);
    EXPECT_TRUE(std::isnan(grenzen.Grenze2));
    EXPECT_TRUE(std::isnan(grenzen.Grenze3)) << "nothing left from the bus rule";
    EXPECT_EQ(zeiten.Leerlauf, 1.0);
    // Pins the exact bits, a quiet NaN with its sign bit set; isnan would accept any NaN.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(grenzen.Grenze2), 0xFFF8000000000000u);
}
