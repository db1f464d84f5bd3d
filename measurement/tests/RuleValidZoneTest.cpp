/*
 * Checks the outline of permitted force over time that a rule draws for a measured row. WithLimits
 * builds a rule on the default limits of its standard and lets a case overwrite those that shape
 * the outline; ZoneOf fetches the polygon, which the tests compare corner by corner. X is the time
 * from the trigger in seconds, Y the force. Door and lift outlines also depend on results, so
 * those tests fill Res[1] before they ask for the polygon.
 */
#include "measurement/Rule.ValPol.h"
#include "measurement/tests/RuleEvalSupport.h"

#include <gtest/gtest.h>

namespace {

TValPol ZoneOf(const TRule &rule, int index = 1)
{
    TValPol polygon;
    if (rule.HasValPol(index))
        rule.GetValPol(index, polygon);
    return polygon;
}

PRule WithLimits(TRichtlinie standard, void (*adjust)(TRule &))
{
    PRule rule = TRule::CreateRule(standard);
    rule->LoadDefLimits();
    adjust(*rule);
    return rule;
}

// Door limits: trigger 25, Fdyn 150, Tdyn 0.75, Ttot 5, Frest 25; the impact starts 0.2 s after the
// trigger in row 1.
void DoorZone(TRule &rule)
{
    rule.Limit.Bas.Ftrigg = 25;
    rule.Limit.Tut.Fdyn = 150;
    rule.Limit.Tut.Tdyn = 0.75;
    rule.Limit.Tut.Ttot = 5;
    rule.Limit.Tut.Frest = 25;
    rule.Res[1].Tut.Traise = 0.2;
}

using P = TTuple;

// Stands for the point limit of the rule's measuring point.
constexpr double L = -1;

} // namespace

TEST(ValidZone, CoordinatesAlternateAndMissingValuesStayInPlace)
{
    TValPol polygon;
    // X and Y take turns, and each coordinate adds a point that keeps the other value of the point
    // before: 2 gives {2, 0}, then 40 gives {2, 40}. A missing value still takes its turn and
    // repeats the last point; skipping it would swap X and Y from there on.
    for (double v : {-6.0, NoValue, 2.0, 40.0, NoValue, 7.0})
        polygon.AddCoord(v);
    const TTupleArray expected = [] {
        TTupleArray a;
        for (P p : {P{-6, 0}, P{-6, 0}, P{2, 0}, P{2, 40}, P{2, 40}, P{2, 7}})
            a.push_back(p);
        return a;
    }();
    EXPECT_EQ(static_cast<const TTupleArray &>(polygon), expected);
}

TEST(ValidZone, PolygonsPerFamily)
{
    // In the first two door cases the point limit applies from the impact at 0.2 s for Tdyn, so
    // until 0.2 + 0.75 = 0.95 s. richtTutX counts Ttot from the trigger and drops to 25 at 5 s;
    // richtTutF counts it from the impact and drops at 0.2 + 5 = 5.2 s.
    const struct
    {
        const char *name;
        PRule rule;
        std::vector<P> points;
    } cases[] = {
        {"vehicle",
         WithLimits(richtKfz1,
                    [](TRule &r) {
                        r.Limit.Bas.Ftrigg = 25;
                        r.Limit.None.Fpeak = 100;
                    }),
         {{-6, 0}, {-6, 25}, {0, 25}, {0, 100}, {12, 100}, {12, 0}}},
        {"rail",
         WithLimits(richtBahn,
                    [](TRule &r) {
                        r.Limit.Bas.Ftrigg = 50;
                        r.Limit.Bahn.Fpeak = 300;
                    }),
         {{-6, 0}, {-6, 50}, {0, 50}, {0, 300}, {12, 300}, {12, 0}}},
        {"user-defined without point limit",
         WithLimits(richtKein,
                    [](TRule &r) {
                        r.Limit.Bas.Ftrigg = 25;
                        r.Limit.None.Fpeak2 = 0;
                        r.SetMeasKind(1);
                        r.Limit.None.Ttot = 5;
                    }),
         {{-6, 0}, {-6, 25}, {0, 25}, {0, 300}, {5, 300}, {5, 25}, {11, 25}, {11, 0}}},
        {"door",
         WithLimits(richtTutX, DoorZone),
         {{-6, 0},
          {-6, 25},
          {0, 25},
          {0, 150},
          {0.2, 150},
          {0.2, L},
          {0.95, L},
          {0.95, 150},
          {5, 150},
          {5, 25},
          {11, 25},
          {11, 0}}},
        {"door, total time from the impact",
         WithLimits(richtTutF, DoorZone),
         {{-6, 0},
          {-6, 25},
          {0, 25},
          {0, 150},
          {0.2, 150},
          {0.2, L},
          {0.95, L},
          {0.95, 150},
          {5.2, 150},
          {5.2, 25},
          {11, 25},
          {11, 0}}},
        {"door without dynamic phase",
         WithLimits(richtTutH,
                    [](TRule &r) {
                        // Kind 0 goes from the trigger straight to the point limit: neither 0.2 s
                        // nor 0.95 s makes a corner, though DoorZone sets the times for both.
                        DoorZone(r);
                        r.SetMeasKind(0);
                    }),
         {{-6, 0}, {-6, 25}, {0, 25}, {0, L}, {5, 150}, {5, 25}, {11, 25}, {11, 0}}},
        {"lift without debug flag", WithLimits(richtAufz, [](TRule &r) { r.Res[1].Exists = true; }), {}},
    };
    for (const auto &c : cases) {
        const TValPol polygon = ZoneOf(*c.rule);
        ASSERT_EQ(polygon.size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            EXPECT_NEAR(polygon[i].X, c.points[i].X, 1e-12) << c.name << " point " << i;
            // No corner in the table has a negative force of its own, so -1 can mark the limit
            // that the rule computes.
            const double y = c.points[i].Y == L ? c.rule->MeasPointLimitD() : c.points[i].Y;
            EXPECT_NEAR(polygon[i].Y, y, 1e-12) << c.name << " point " << i;
        }
    }
}

TEST(ValidZone, DoorPointWithItsOwnDynamicTime)
{
    PRule rule = WithLimits(richtTutH, [](TRule &r) {
        DoorZone(r);
        r.SetMeasKind(2);
    });
    const double t2 = rule->MeasPointLimit2();
    ASSERT_FALSE(std::isnan(t2));
    const TValPol polygon = ZoneOf(*rule);
    ASSERT_EQ(polygon.size(), 10u);
    const double l = rule->MeasPointLimitD();
    // Compared from the sixth corner on. The point's own time t2 replaces Tdyn here, and 150 holds
    // until 11 s without a drop to 25 at Ttot.
    const std::vector<P> tail = {{0.2, l}, {0.2 + t2, l}, {0.2 + t2, 150}, {11, 150}, {11, 0}};
    for (std::size_t i = 0; i < tail.size(); ++i) {
        EXPECT_NEAR(polygon[5 + i].X, tail[i].X, 1e-12) << i;
        EXPECT_NEAR(polygon[5 + i].Y, tail[i].Y, 1e-12) << i;
    }
}

TEST(ValidZone, LiftShowsItsStaticStretchWithTheDebugFlag)
{
    TDebugFlagScope flag(debugGültigBereichFürAufzüge);
    std::vector<double> row = Corners(0.01, {{0, 0}, {0.1, 300}, {0.2, 120}, {1.5, 120}, {1.6, 0}});
    const PRule rule = Evaluated(richtAufz, {row}, 0.01);
    EXPECT_TRUE(ZoneOf(*rule).empty()); // nothing measured yet
    rule->Res[1].Exists = true;
    const auto &lift = dynamic_cast<const TRuleAufz &>(*rule);
    const double fstat = rule->Res[1].Aufz.Fstat;
    // The corners are taken from the rule's own results, so this checks how the stretch is drawn,
    // not where it lies; the last check rules out a stretch without width.
    const std::vector<P> expected = {
        {lift.TstatBeg(), 0}, {lift.TstatBeg(), fstat}, {lift.TstatEnd(), fstat}, {lift.TstatEnd(), 0}};
    const TValPol polygon = ZoneOf(*rule);
    ASSERT_EQ(polygon.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(polygon[i], expected[i]) << i;
    EXPECT_GT(lift.TstatEnd(), lift.TstatBeg());
}
