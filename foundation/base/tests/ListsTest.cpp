/*
 * Checks that lists can be changed while they are walked, and who frees their items. TItem counts
 * its own destruction in a variable of the test, which turns ownership into a number that can be
 * compared after each step. The named lists are then checked for sorting, letter case, their
 * duplicates rule and the copying of names and objects between lists with different settings.
 */
#include "foundation/base/ClassesX.Enumerators.h"
#include "foundation/base/ClassesX.NamedObjectList.h"
#include "foundation/base/ClassesX.ObjectListExt.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

namespace {

struct TItem
{
    explicit TItem(int value, int *freed = nullptr) : value(value), freed(freed) {}
    ~TItem()
    {
        // Items without a counter, such as those on the stack in the named list tests, go
        // uncounted.
        if (freed)
            ++*freed;
    }
    int value;
    int *freed;
};

} // namespace

TEST(CollEnumerator, DeletingTheCurrentItemSkipsNothing)
{
    QList<int> items{1, 2, 3, 4};
    QList<int> seen;
    TCollEnumerator<QList<int>> walk(items);
    while (walk.MoveNext()) {
        seen.append(walk.Current());
        // Removing 2 at index 1 moves 3 into its place; the next MoveNext must give 3 and not go
        // on to 4.
        if (walk.Current() % 2 == 0)
            items.removeAt(walk.Index());
    }
    EXPECT_EQ(seen, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(items, QList<int>({1, 3}));
}

TEST(ObjectListExt, WalksBothWaysAndFreesOwnedItems)
{
    int freed = 0;
    {
        TObjectListExt<TItem> list;
        for (int i = 1; i <= 3; ++i)
            list.Add(new TItem(i, &freed));
        QList<int> forward;
        for (TItem *item : list)
            forward.append(item->value);
        QList<int> backward;
        for (TItem *item : list.Reverse()) {
            backward.append(item->value);
            list.Remove(item); // removing behind the walk is safe
        }
        EXPECT_EQ(forward, QList<int>({1, 2, 3}));
        EXPECT_EQ(backward, QList<int>({3, 2, 1}));
        // Remove has freed each item, since a list made without an argument owns what it holds.
        EXPECT_EQ(freed, 3);
        list.Add(new TItem(4, &freed));
        // Extract takes the item out without freeing it, so the caller must delete it; that delete
        // is the fourth one counted.
        TItem *kept = list.Extract(list.Items(0));
        EXPECT_EQ(list.Count(), 0);
        delete kept;
    }
    EXPECT_EQ(freed, 4);

    // Lives on the stack, so a list that freed it would destroy it twice. The count is still 4 at
    // the end because outside itself goes only after the last check.
    TItem outside(5, &freed);
    {
        TObjectListExt<TItem> borrowing(false);
        borrowing.Add(&outside);
    }
    EXPECT_EQ(freed, 4);
}

TEST(NamedObjectList, SortedListsFollowTheirDuplicatesRule)
{
    TItem a(1), b(2), c(3);
    // The arguments are the duplicates rule, whether the list is sorted and whether letter case
    // counts.
    TNamedObjectList<TItem> ignoring(dupIgnore, true, false);
    EXPECT_EQ(ignoring.AddObject(QStringLiteral("Beta"), &b), 0);
    // "alpha" sorts before "Beta" whatever the case, so it takes index 0 and moves "Beta" to 1.
    EXPECT_EQ(ignoring.AddObject(QStringLiteral("alpha"), &a), 0);
    EXPECT_EQ(ignoring.AddObject(QStringLiteral("BETA"), &c), 1); // answers the existing entry
    EXPECT_EQ(ignoring.GetCount(), 2);
    EXPECT_EQ(ignoring.IndexOf(QStringLiteral("ALPHA")), 0);
    // The ignored duplicate left the first object in place; c was not stored.
    EXPECT_EQ(ignoring.GetObject(1), &b);

    TNamedObjectList<TItem> refusing(dupError, true, true);
    refusing.AddObject(QStringLiteral("x"), &a);
    EXPECT_THROW(refusing.AddObject(QStringLiteral("x"), &b), EListError);
    // This list tells upper from lower case, so "X" is not the stored "x".
    EXPECT_EQ(refusing.IndexOf(QStringLiteral("X")), -1);

    TNamedObjectList<TItem> plain(dupError, false, true);
    plain.AddObject(QStringLiteral("z"), &a);
    plain.AddObject(QStringLiteral("z"), &b); // unsorted lists append
    EXPECT_EQ(plain.IndexOfObject(&b), 1);
    // Answers the index the object had, and -1 once it is no longer in the list.
    EXPECT_EQ(plain.DelObject(&a), 0);
    EXPECT_EQ(plain.DelObject(&a), -1);
    EXPECT_EQ(plain.GetObject(0), &b);
}

TEST(NamedObjectList, AssignCopiesNamesAndObjects)
{
    TItem a(1), b(2);
    TNamedObjectList<TItem> source(dupAccept, false, true);
    source.AddObject(QStringLiteral("b"), &b);
    source.AddObject(QStringLiteral("a"), &a);
    TNamedObjectList<TItem> sorted(dupAccept, true, true);
    // The target keeps its own order: b, a arrives as a, b, and each object stays with its name.
    source.AssignTo(sorted);
    EXPECT_EQ(sorted.Name(0), QStringLiteral("a"));
    EXPECT_EQ(sorted.GetObject(0), &a);
    QStringList names;
    sorted.AssignTo(names);
    EXPECT_EQ(names, QStringList({"a", "b"}));
    source.Assign(QStringList{QStringLiteral("n")});
    EXPECT_EQ(source.GetCount(), 1);
    // Plain names bring no objects, so the new entry holds a null pointer, and the two old entries
    // are gone.
    EXPECT_EQ(source.GetObject(0), nullptr);
}
