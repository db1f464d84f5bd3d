#pragma once

#include "foundation/base/NumberFormat.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"
#include "measurement/tests/MeasSample.h"

#include <gtest/gtest.h>

// What the file tests compare between a measurement and the same measurement read back.

inline void ExpectSameRows(const TRows &a, const TRows &b)
{
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a[i].F().Profile(), b[i].F().Profile()) << "row " << i;
        EXPECT_DOUBLE_EQ(a[i].F().Delta(), b[i].F().Delta()) << "row " << i;
        EXPECT_EQ(a[i].F().Physic(), b[i].F().Physic()) << "row " << i;
        ASSERT_EQ(TRowType::Exists(a[i].S()), TRowType::Exists(b[i].S())) << "row " << i;
        if (TRowType::Exists(a[i].S())) {
            EXPECT_EQ(a[i].S()->Profile(), b[i].S()->Profile()) << "row " << i;
            EXPECT_DOUBLE_EQ(a[i].S()->Delta(), b[i].S()->Delta()) << "row " << i;
        }
    }
}

// The result tables of both rules with the rules' limits entered, cell by cell at the precision the
// XML file keeps (five significant digits, two decimals), and which result items exist.
inline void ExpectSameResults(const TRule &a, const TRule &b)
{
    const auto kept = [](double value) { return FloatToStrPrec(5, 2, value); };
    const auto ta = TResults::CreateFromRule(a);
    const auto tb = TResults::CreateFromRule(b);
    ta->EnterLimits(a);
    tb->EnterLimits(b);
    ASSERT_EQ(ta->RowCount(), tb->RowCount());
    ASSERT_GT(ta->RowCount(), 1);
    for (int r = 0; r < ta->RowCount(); ++r)
        for (int c = 0; c < ta->ColCount(); ++c) {
            const TGridValue &x = ta->Cell(c, r);
            const TGridValue &y = tb->Cell(c, r);
            EXPECT_EQ(kept(x.FValue), kept(y.FValue)) << r << "," << c;
            EXPECT_EQ(x.FValid, y.FValid) << r << "," << c;
            EXPECT_EQ(kept(x.FLimit), kept(y.FLimit)) << r << "," << c;
            EXPECT_EQ(x.FComp, y.FComp) << r << "," << c;
        }
    for (std::size_t i = 0; i < a.Res.size(); ++i)
        EXPECT_EQ(a.Res[i].Exists, b.Res[i].Exists) << "result item " << i;
}

// What both formats keep of a rule: standard, its display name, properties, remark, limits, box data,
// results and rating.
inline void ExpectSameMeasurement(const TRule &a, const TRule &b)
{
    EXPECT_EQ(a.Richtlinie(), b.Richtlinie());
    EXPECT_EQ(a.Law, b.Law);
    EXPECT_EQ(MeasSample::PropBytes(a), MeasSample::PropBytes(b));
    EXPECT_EQ(a.Bemerkung, b.Bemerkung);
    EXPECT_EQ(MeasSample::LimitBytes(a), MeasSample::LimitBytes(b));
    for (std::size_t i = 0; i < a.Sen.size(); ++i)
        EXPECT_TRUE(a.Sen[i] == b.Sen[i]) << "box slot " << i;
    ExpectSameResults(a, b);
    EXPECT_EQ(a.Valid, b.Valid);
}
