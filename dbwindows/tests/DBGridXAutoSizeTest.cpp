/*
 * Checks how DistributeWidth hands a surplus or shortage of pixels to a grid's columns, without a
 * grid. It changes the columns in place, and the tests compare the widths afterwards. What
 * rounding leaves over stays with the columns for the next call.
 */
#include "dbwindows/DBGridsX.AutoSize.h"

#include <gtest/gtest.h>

namespace {

// A minimum or maximum of 0 means no limit: such columns grow from 50 to 60 in the first case.
TAutoSizeColumn Auto(int width, int min = 0, int max = 0, bool slow = false)
{
    TAutoSizeColumn column;
    column.Width = width;
    column.AutoSize = true;
    column.AutoMin = min;
    column.AutoMax = max;
    column.AutoSlow = slow;
    return column;
}

TAutoSizeColumn Fixed(int width)
{
    TAutoSizeColumn column;
    column.Width = width;
    return column;
}

std::vector<int> Widths(const std::vector<TAutoSizeColumn> &columns)
{
    std::vector<int> widths;
    for (const TAutoSizeColumn &column : columns)
        widths.push_back(column.Width);
    return widths;
}

} // namespace

TEST(DBGridXAutoSize, SharesTheFreeWidthByPartsAndLimits)
{
    TAutoSizeColumn hidden = Auto(50);
    hidden.Visible = false;
    TAutoSizeColumn held = Auto(50);
    held.Held = true;
    struct TCase
    {
        const char *Name;
        std::vector<TAutoSizeColumn> Columns;
        int Free;
        std::vector<int> Expected;
    };
    // A normal column counts two parts, a slow one a single part: 30 pixels split into 20 and 10,
    // giving 70 and 60. With a maximum of 60, the first column takes 10 of its 20 pixels and the
    // second gets 30, giving 80.
    const TCase cases[] = {
        {"equal columns grow equally", {Auto(50), Auto(50), Auto(50)}, 30, {60, 60, 60}},
        {"a slow column grows half as fast", {Auto(50), Auto(50, 0, 0, true)}, 30, {70, 60}},
        {"a slow column shrinks half as fast", {Auto(100), Auto(100, 0, 0, true)}, -30, {80, 90}},
        {"a maximum hands the rest on", {Auto(50, 0, 60), Auto(50)}, 40, {60, 80}},
        {"a minimum hands the rest on", {Auto(100, 90), Auto(100)}, -40, {90, 70}},
        {"only automatic, visible, free columns take part",
         {Auto(50), Fixed(50), hidden, held},
         25,
         {75, 50, 50, 50}},
        {"all at their maximum: nothing more", {Auto(50, 0, 55), Auto(50, 0, 52)}, 40, {55, 52}},
        {"an odd pixel goes to the first column", {Auto(50), Auto(50), Auto(50)}, 31, {61, 60, 60}},
        {"no automatic column: nothing", {Fixed(10), Fixed(20)}, 50, {10, 20}},
    };
    for (const TCase &test : cases) {
        std::vector<TAutoSizeColumn> columns = test.Columns;
        DistributeWidth(columns, test.Free);
        EXPECT_EQ(Widths(columns), test.Expected) << test.Name;
    }
}

TEST(DBGridXAutoSize, TheFractionOfAPixelIsKeptForTheNextSizing)
{
    // A pixel shared by two columns goes to one of them now and to the other one next time.
    std::vector<TAutoSizeColumn> columns{Auto(40), Auto(40)};
    // The same vector goes into both calls; a new one would give 41 and 40 again.
    DistributeWidth(columns, 1);
    EXPECT_EQ(Widths(columns), (std::vector<int>{41, 40}));
    DistributeWidth(columns, 1);
    EXPECT_EQ(Widths(columns), (std::vector<int>{41, 41}));
}

TEST(DBGridXAutoSize, EveryFreePixelIsTakenWhileNoLimitStops)
{
    // The widths start at 70 + 80 + 90 + 30 = 270. Most values of free do not divide by the five
    // parts, so this shows that rounding loses no pixel.
    for (int free = -60; free <= 60; ++free) {
        std::vector<TAutoSizeColumn> columns{Auto(70), Auto(80, 0, 0, true), Auto(90), Fixed(30)};
        DistributeWidth(columns, free);
        int sum = 0;
        for (const TAutoSizeColumn &column : columns)
            sum += column.Width;
        EXPECT_EQ(sum, 270 + free) << free;
    }
}
