/*
 * Checks the arithmetic on rectangles given as left, top, right and bottom, together with its
 * limits: a result outside int raises an exception and does not wrap around.
 */
#include "foundation/base/Rects.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Rects, MovingAndGrowing)
{
    const TRect r{10, 20, 110, 70};
    EXPECT_EQ(InflateRectBy(r, 5), (TRect{5, 15, 115, 75}));
    // A negative amount shrinks: the top moves down from 20 to 22 and the bottom up from 70 to 68.
    EXPECT_EQ(InflateRectXY(r, 5, -2), (TRect{5, 22, 115, 68}));
    EXPECT_EQ(InflateRectMargins(r, QMargins(1, 2, 3, 4)), (TRect{9, 18, 113, 74}));
    EXPECT_EQ(OffsetRectBy(r, -10, 5), (TRect{0, 25, 100, 75}));
    EXPECT_EQ(OffsetRectPt(r, QPoint(1, 1)), (TRect{11, 21, 111, 71}));
    EXPECT_EQ(ExtendRect(r, 5, 6), (TRect{10, 20, 115, 76}));
    EXPECT_TRUE(SamePoint(QPoint(3, 4), QPoint(3, 4)));
    EXPECT_FALSE(SamePoint(QPoint(3, 4), QPoint(4, 3)));
}

TEST(Rects, ScaleRectRoundsHalvesToEven)
{
    // The products are 2.5, 3.5, 4.5 and 5.5, and each goes to the even neighbour: 2, 4, 4 and 6.
    EXPECT_EQ(ScaleRect(TRect{5, 7, 9, 11}, 0.5, 0.5), (TRect{2, 4, 4, 6}));
    EXPECT_EQ(ScaleRect(TRect{1, 1, 3, 3}, 2.0, 1.5), (TRect{2, 2, 6, 4}));
    EXPECT_THROW(ScaleRect(TRect{0, 0, INT_MAX, 1}, 2.0, 1.0), ERangeError);
}

TEST(Rects, OverflowIsAnIntegerOverflow)
{
    // Both edges already sit at the limits of int, so moving either one outwards by 1 overflows.
    const TRect wide{INT_MIN, 0, INT_MAX, 10};
    EXPECT_THROW(InflateRectBy(wide, 1), EIntOverflow);
    EXPECT_THROW(OffsetRectBy(wide, 1, 0), EIntOverflow);
    EXPECT_THROW(ExtendRect(wide, 1, 0), EIntOverflow);
    EXPECT_THROW(FitRectAspect(wide, 1, 1), EIntOverflow); // its width does not fit
    EXPECT_THROW(FitRectAspect(TRect{0, 0, 100000, 100000}, 100000, 1), EIntOverflow); // product
}

TEST(Rects, FitRectAspectCentresTheLargestFittingRectangle)
{
    // For 400 by 100 at 2:1 the full height allows a width of 200, and the spare 200 is halved
    // into a left edge of 100. In the last case 10 / 3 gives a height of 3, and (10 - 3) / 2 a top
    // of 3.
    const struct
    {
        TRect r;
        int w, h;
        TRect fitted;
    } cases[] = {
        {{0, 0, 400, 100}, 2, 1, {100, 0, 300, 100}}, // too wide: centred horizontally
        {{0, 0, 100, 400}, 2, 1, {0, 175, 100, 225}}, // too high: centred vertically
        {{10, 10, 210, 110}, 2, 1, {10, 10, 210, 110}},
        {{0, 0, 10, 10}, 3, 1, {0, 3, 10, 6}}, // integer division truncates
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitRectAspect(c.r, c.w, c.h), c.fitted) << c.w << ":" << c.h;
    // A ratio with a zero side is refused.
    EXPECT_THROW(FitRectAspect(TRect{0, 0, 10, 10}, 0, 1), ERangeError);
}
