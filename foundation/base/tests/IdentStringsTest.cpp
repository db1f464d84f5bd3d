/*
 * Checks a string list whose entries can carry an identifier and an active mark. Both are
 * optional: without identifiers an index stands for itself, and without marks entries count as
 * active. The tests follow what happens to these extras when texts are added, inserted, sorted,
 * copied or cleared, and when an insertion fails. The list can own its texts or work on a list
 * supplied by the caller.
 */
#include "foundation/base/ClassesX.IdentStrings.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

TEST(IdentStrings, WithoutIdentifiersTheIndexIsTheIdentifier)
{
    TIdentStrings list;
    list.Add(QStringLiteral("a"));
    // Neither lookup checks the range in this state: the list has one entry, yet 5 and 7 come back
    // unchanged.
    EXPECT_EQ(list.GetId(5), 5);
    EXPECT_EQ(list.GetIndex(7), 7);
    EXPECT_FALSE(list.HasIDs());
    EXPECT_TRUE(list.GetActive(3));
}

TEST(IdentStrings, IdentifiersAndMarksStayWithTheirTexts)
{
    TIdentStrings list;
    list.Add(QStringLiteral("erst"), 10, false);
    list.Add(QStringLiteral("zweit"), 20, true);
    list.Insert(0, QStringLiteral("null"), 5);
    EXPECT_EQ(list.Strings(), QStringList({"null", "erst", "zweit"}));
    EXPECT_EQ(list.GetId(0), 5);
    EXPECT_EQ(list.GetId(1), 10);
    EXPECT_EQ(list.GetId(2), 20);
    // Once identifiers exist, an index outside the list gives 0 and an unknown identifier gives
    // -1.
    EXPECT_EQ(list.GetId(9), 0);
    EXPECT_EQ(list.GetIndex(20), 2);
    EXPECT_EQ(list.GetIndex(99), -1);
    EXPECT_TRUE(list.HasIDs());
    EXPECT_FALSE(list.GetActive(0)); // the marks were not moved by Insert, which has none
    EXPECT_TRUE(list.GetActive(1));

    TIdentStrings active;
    TIdentStrings source;
    source.Add(QStringLiteral("aus"), 1, false);
    source.Add(QStringLiteral("an"), 2, true);
    // Copies just the entries marked active, and their identifiers move up with them: "an" goes
    // from index 1 to 0.
    active.ActiveAssign(source);
    EXPECT_EQ(active.Strings(), QStringList({"an"}));
    EXPECT_EQ(active.GetId(0), 2);
}

TEST(IdentStrings, SortedFillingKeepsIdentifiersAtTheSortedPositions)
{
    QStringList texts;
    {
        TIdentStrings list(texts);
        // Between BeginSort and EndSort, Add returns the sorted position, ignoring case. "B" lands
        // at 0, "a" then takes 0 and pushes "B" to 1, and "C" goes to 2; the identifiers have to
        // shift along.
        list.BeginSort();
        EXPECT_EQ(list.Add(QStringLiteral("B"), 2), 0);
        EXPECT_EQ(list.Add(QStringLiteral("a"), 1), 0);
        EXPECT_EQ(list.Add(QStringLiteral("C"), 3), 2);
        list.EndSort();
        EXPECT_EQ(list.Add(QStringLiteral("A2"), 4), 3); // unsorted again: appended
        EXPECT_EQ(list.GetId(0), 1);
        EXPECT_EQ(list.GetId(1), 2);
        EXPECT_EQ(list.GetIndex(4), 3);
    }
    EXPECT_EQ(texts, QStringList({"a", "B", "C", "A2"})); // the wrapped list outlives the wrapper
}

TEST(IdentStrings, ActiveAssignWithoutMarksCopiesEverything)
{
    TIdentStrings source;
    source.Add(QStringLiteral("x"), 7);
    source.Add(QStringLiteral("y"), 8);
    TIdentStrings copy;
    copy.Add(QStringLiteral("alt"), 1, false);
    // The previous entry is replaced together with its identifier and its inactive mark, so index
    // 0 counts as active afterwards.
    copy.ActiveAssign(source);
    EXPECT_EQ(copy.Strings(), QStringList({"x", "y"}));
    EXPECT_EQ(copy.GetIndex(8), 1);
    EXPECT_TRUE(copy.GetActive(0));
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    // Clear also removes the identifiers, so an index stands for itself again.
    EXPECT_EQ(copy.GetIndex(3), 3);
}

TEST(IdentStrings, InsertingOutsideTheListRaisesTheListError)
{
    TIdentStrings list;
    list.Add(QStringLiteral("a"), 1);
    list.Add(QStringLiteral("b"), 2);
    // With two entries, 2 is the last valid position, so 3 and -1 lie just outside on either side.
    for (const int index : {3, -1}) {
        try {
            list.Insert(index, QStringLiteral("x"), 9);
            ADD_FAILURE() << "inserted at " << index;
        } catch (const EListError &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Listenindex außerhalb des gültigen Bereichs (%1)").arg(index));
        }
    }
    EXPECT_EQ(list.Strings(), QStringList({"a", "b"}));
    // A refused insertion must not leave its identifier behind.
    EXPECT_EQ(list.GetIndex(9), -1);
    // Just past the end appends.
    list.Insert(2, QStringLiteral("c"), 3);
    EXPECT_EQ(list.Strings(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(list.GetId(2), 3);
}
