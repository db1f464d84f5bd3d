/*
 * Checks a two-way lookup between items and data. Pairs go in with AddPair, are found from either
 * side and leave by their data; a lookup that misses gives a default value, not an error.
 */
#include "foundation/base/ClassesX.Association.h"

#include <gtest/gtest.h>

TEST(Association, MapsBothWaysAndRefusesDuplicates)
{
    int nodes[3] = {};
    TAssociation<int *, QString> association;
    association.AddPair(&nodes[0], QStringLiteral("a"));
    association.AddPair(&nodes[1], QStringLiteral("b"));
    EXPECT_EQ(association.ToData(&nodes[1]), QStringLiteral("b"));
    EXPECT_EQ(association.ToItem(QStringLiteral("a")), &nodes[0]);
    EXPECT_EQ(association.ToItem(QStringLiteral("c")), nullptr);
    // First the item is taken, then the data: a duplicate on either side is enough to refuse the
    // pair.
    EXPECT_THROW(association.AddPair(&nodes[0], QStringLiteral("c")), EListError);
    EXPECT_THROW(association.AddPair(&nodes[2], QStringLiteral("a")), EListError);
    EXPECT_EQ(association.ToItem(QStringLiteral("c")), nullptr); // nothing half entered

    EXPECT_EQ(association.Remove(QStringLiteral("a")), &nodes[0]);
    EXPECT_EQ(association.ToData(&nodes[0]), QString());
    EXPECT_EQ(association.Remove(QStringLiteral("a")), nullptr);
    association.AddPair(&nodes[0], QStringLiteral("a"));
    association.Clear();
    EXPECT_EQ(association.ToItem(QStringLiteral("b")), nullptr);
}

TEST(Association, RemovingUnknownDataKeepsAPairWithADefaultKey)
{
    TAssociation<int, QString> association;
    association.AddPair(0, QStringLiteral("null"));
    // The 0 returned for a miss equals the stored key, so the result alone does not tell whether a
    // pair was removed.
    EXPECT_EQ(association.Remove(QStringLiteral("fehlt")), 0);
    EXPECT_EQ(association.ToData(0), QStringLiteral("null"));
}
