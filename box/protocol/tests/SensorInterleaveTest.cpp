// The box's interleaved curves: groups of force samples, each followed by one travel sample.
#include "box/protocol/Sensor.Interleave.h"

#include <gtest/gtest.h>

// When the stream stops within a group, the force samples already there are kept and no travel
// sample is made up: 1, 2, -1, 3 with two a group gives three force samples and one travel sample.
TEST(SensorInterleave, EachGroupEndsWithItsTravelSample)
{
    const struct
    {
        const char *Name;
        TSamples Both;
        // Force samples per group. With 3, the values at indexes 3 and 7 are travel.
        int Skew;
        TSamples Force;
        TSamples Travel;
    } cases[] = {
        {"one force sample a group", {1, -1, 2, -2, 3, -3}, 1, {1, 2, 3}, {-1, -2, -3}},
        {"three a group", {1, 2, 3, -1, 4, 5, 6, -2}, 3, {1, 2, 3, 4, 5, 6}, {-1, -2}},
        {"a last group ends early", {1, 2, -1, 3}, 2, {1, 2, 3}, {-1}},
        {"a group without its travel sample", {1, 2}, 2, {1, 2}, {}},
        {"nothing", {}, 2, {}, {}},
    };
    for (const auto &c : cases) {
        const TInterleaved parted = SplitInterleaved(c.Both, c.Skew);
        EXPECT_EQ(parted.Force, c.Force) << c.Name;
        EXPECT_EQ(parted.Travel, c.Travel) << c.Name;
    }
}
