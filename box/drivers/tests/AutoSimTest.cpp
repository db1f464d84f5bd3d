/*
 * Checks how TAutoSim numbers measurements and when it says that more follow. The first test steps
 * a fresh object through a table of kinds; the second drives one object through Next, Cancel,
 * Clear and changes of kind, so its later expectations rest on the steps before them.
 */
#include "box/drivers/Sensor.AutoSim.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AutoSim, NumbersTheMeasurementsOfASequence)
{
    struct Case
    {
        TReihung reihung;
        std::vector<TMessIndex> numbers; // after setting the kind, then after each Next
    };
    const Case cases[] = {
        {rSingle, {{1, 0}, {2, 0}, {3, 0}}},
        {rTriple, {{1, 1}, {1, 2}, {1, 3}, {2, 1}}},
        {rDualAuto, {{1, 1}, {1, 2}, {2, 1}}},
        {rQuintuple, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}}},
        // The open-ended kind begins a new sequence when it is chosen.
        {rMultiAuto, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
    };
    for (const Case &c : cases) {
        TAutoSim auto_;
        auto_.SetReihung(c.reihung);
        // The first number is read before any Next, so a list of four entries makes three calls.
        std::vector<TMessIndex> numbers{auto_.MessIndex()};
        while (numbers.size() < c.numbers.size()) {
            auto_.Next();
            numbers.push_back(auto_.MessIndex());
        }
        EXPECT_EQ(numbers, c.numbers) << int(c.reihung);
    }
}

TEST(AutoSim, AutomaticKindsKnowWhenMoreFollow)
{
    TAutoSim sequence;
    sequence.SetReihung(rTripleAuto);
    EXPECT_TRUE(sequence.More());
    sequence.Next();
    EXPECT_TRUE(sequence.More());
    sequence.Next();
    EXPECT_FALSE(sequence.More());
    EXPECT_EQ(sequence.Auto(), aTriple);
    // Two Next calls led to the third of three; Cancel goes back to the first measurement of the
    // same sequence.
    sequence.Cancel();
    EXPECT_EQ(sequence.MessIndex(), (TMessIndex{1, 1}));
    sequence.SetReihung(rTriple);
    EXPECT_FALSE(sequence.More());
    EXPECT_EQ(sequence.Auto(), aNone);
    sequence.Cancel();
    sequence.Next();
    sequence.Clear();
    EXPECT_EQ(sequence.MessIndex(), (TMessIndex{1, 1}));
    sequence.SetReihung(rSingle);
    sequence.Clear();
    EXPECT_EQ(sequence.MessIndex(), (TMessIndex{1, 0}));
}
