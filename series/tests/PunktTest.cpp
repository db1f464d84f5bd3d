/*
 * Checks the measuring point and its list: when a point counts as blank, when lists share or copy
 * points, and which writes mark a point as dirty. It also covers how limit index and point type
 * follow each other through the rule point, and how the owner list keeps points alive. The tests
 * need no database; those with limit kinds make their own rule point from one standard.
 */
#include "series/Series.Punkt.h"

#include "measurement/Rule.Points.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

namespace {

// A standard with more than three limit kinds.
const TRichtlinie Standard = richtTutX;

} // namespace

TEST(Punkt, BlankPointsAreLeftOutUnlessAskedFor)
{
    struct Case
    {
        const char *name;
        PPunkt point;
        bool blank;
    } cases[] = {
        {"nothing", TPunkt::Create(), true},
        {"title", TPunkt::Create("", "", "Oben", nullptr, -1, false), false},
        {"location", TPunkt::Create("", "Tür 1", "", nullptr, -1, false), false},
        {"limit kind", TPunkt::Create("", "", "", nullptr, 0, false), false},
        {"name only", TPunkt::Create("P1", "", "", nullptr, -1, false), true},
    };
    // A name alone does not make a point count, but a limit index of 0 does, as -1 is the value
    // for none. Of the five cases three remain without blanks, so index 2 of the result is
    // cases[3].
    TPunkteList source;
    source.Add(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.point->Blank(), c.blank);
        source.Add(c.point);
    }
    EXPECT_TRUE(TPunkt::IsBlank(nullptr));

    TPunkteList without;
    without.Assign(source, false);
    ASSERT_EQ(without.Count(), 3);
    EXPECT_EQ(without[0], cases[1].point) << "lists that do not own their points share them";
    EXPECT_EQ(without[2], cases[3].point);

    TPunkteList with;
    with.Assign(source, true);
    EXPECT_EQ(with.Count(), 5) << "empty entries never come along";
}

TEST(Punkt, OwningListsCopyThePointsOfOwningLists)
{
    // Points hold the bare pointer and their copies take over the same one, so the rule point is
    // declared first and destroyed after the lists.
    const std::unique_ptr<TRulePoint> rulePoint = TRulePoint::CreateRulePoint(Standard);
    TPunkteList source(true);
    source.Add(TPunkt::Create("P1", "Tür 1", "Oben", rulePoint.get(), 2, true));
    source[0]->SetDirty(true);
    TPunkteList backup(true);
    backup.Assign(source, false);
    ASSERT_EQ(backup.Count(), 1);
    EXPECT_NE(backup[0], source[0]);
    EXPECT_EQ(backup[0]->Name(), "P1");
    EXPECT_EQ(backup[0]->Messort(), "Tür 1");
    EXPECT_EQ(backup[0]->Messpunkt(), "Oben");
    EXPECT_EQ(backup[0]->PointType(), source[0]->PointType());
    EXPECT_EQ(backup[0]->Messart(), 2);
    EXPECT_TRUE(backup[0]->Manuell());
    EXPECT_EQ(backup[0]->RulePoint(), rulePoint.get());
    EXPECT_FALSE(backup[0]->Dirty()) << "the dirty mark is not copied";
    source[0]->SetMesspunkt("Unten");
    EXPECT_EQ(backup[0]->Messpunkt(), "Oben");

    // Copies are made only when both lists own their points; here the target does not, so it
    // shares them.
    TPunkteList shared;
    shared.Assign(source, false);
    EXPECT_EQ(shared[0], source[0]);
}

TEST(Punkt, WritesMarkThePointDirtyOnlyWhenTheyChangeIt)
{
    const std::unique_ptr<TRulePoint> rulePoint = TRulePoint::CreateRulePoint(Standard);
    using TWrite = void (*)(TPunkt &);
    // SetPointType is the exception among these writes: it marks the point even when given the
    // type it already has. The others compare with the old value first.
    struct Case
    {
        const char *name;
        TWrite write;
        bool dirty;
    } cases[] = {
        {"same title", [](TPunkt &p) { p.SetMesspunkt("Oben"); }, false},
        {"other title", [](TPunkt &p) { p.SetMesspunkt("Unten"); }, true},
        {"same location", [](TPunkt &p) { p.SetMessort("Tür 1"); }, false},
        {"other location", [](TPunkt &p) { p.SetMessort("Tür 2"); }, true},
        {"same point type", [](TPunkt &p) { p.SetPointType(p.PointType()); }, true},
        {"same limit kind", [](TPunkt &p) { p.SetMessart(1); }, false},
        {"other limit kind", [](TPunkt &p) { p.SetMessart(2); }, true},
        {"same manual flag", [](TPunkt &p) { p.SetManuell(false); }, false},
        {"other optional flag", [](TPunkt &p) { p.SetOptional(true); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PPunkt point = TPunkt::Create("P1", "Tür 1", "Oben", rulePoint.get(), 1, false);
        c.write(*point);
        EXPECT_EQ(point->Dirty(), c.dirty);
    }
}

TEST(Punkt, TheRulePointTranslatesBetweenIndexAndType)
{
    const std::unique_ptr<TRulePoint> rulePoint = TRulePoint::CreateRulePoint(Standard);
    // Makes sure that index 2 exists in this standard; with ptNone the comparison below would
    // prove nothing.
    ASSERT_NE(rulePoint->TypeFromIndex(2), ptNone);
    PPunkt point = TPunkt::Create("P1", "", "Oben", rulePoint.get(), 2, false);
    EXPECT_EQ(point->PointType(), rulePoint->TypeFromIndex(2));
    EXPECT_EQ(point->Messart(), 2);

    point->SetPointType(rulePoint->TypeFromIndex(0));
    EXPECT_EQ(point->Messart(), 0) << "the type decides the index";
    point->SetMessart(1);
    EXPECT_EQ(point->PointType(), rulePoint->TypeFromIndex(1));
    EXPECT_EQ(point->LimitName(),
              rulePoint->PointTypeName(rulePoint->TypeFromIndex(1), point->Limit(), true));

    PPunkt free = TPunkt::Create("P2", "", "Oben", nullptr, 5, false);
    EXPECT_EQ(free->PointType(), ptNone);
    EXPECT_EQ(free->Messart(), 5) << "without rule point the index stays as given";
    EXPECT_EQ(free->LimitName(), "");

    // The list cursor reads the same through the published properties.
    const QMetaObject &meta = TPunkt::staticMetaObject;
    // The properties are found by their text names, so renaming one still compiles and shows up
    // only here, as an invalid property.
    EXPECT_EQ(meta.property(meta.indexOfProperty("Messart")).readOnGadget(point.get()).toInt(), 1);
    EXPECT_TRUE(
        meta.property(meta.indexOfProperty("Messpunkt")).writeOnGadget(point.get(), QStringLiteral("Neu")));
    EXPECT_EQ(point->Messpunkt(), "Neu");
}

TEST(Punkt, IdIsTheNameOrElseTheTitle)
{
    EXPECT_EQ(TPunkt::Create("P1", "", "Oben", nullptr, -1, false)->ID(), "P1");
    EXPECT_EQ(TPunkt::Create("", "", "Oben", nullptr, -1, false)->ID(), "Oben");
    TLimit limit;
    limit.Bas.Fmax = 400;
    // This overload takes the title before the location, the other one the location before the
    // title. Both are strings, so a mix-up compiles.
    PPunkt full = TPunkt::Create("K", "Titel", "Ort", ptHigh, nullptr, true, true, limit);
    EXPECT_EQ(full->Messpunkt(), "Titel");
    EXPECT_EQ(full->Messort(), "Ort");
    EXPECT_TRUE(full->Optional());
    EXPECT_EQ(full->Limit().Bas.Fmax, 400);
}

TEST(Punkt, OwnerListHoldsThePointsOfAnOpenSeries)
{
    TPunkt::CreateOwnerList();
    // The weak pointer does not keep the point alive, so it lives on only through the owner list
    // and expires when the list is cleared.
    std::weak_ptr<TPunkt> alone = TPunkt::Create();
    PPunkt listed = TPunkt::Create();
    EXPECT_TRUE(TPunkt::OwnerListHolds(listed.get()));
    EXPECT_FALSE(alone.expired());
    TPunkt::ClearOwnerList();
    EXPECT_TRUE(alone.expired());
    // The point itself still exists through its own pointer; it is just no longer in the list.
    EXPECT_FALSE(TPunkt::OwnerListHolds(listed.get()));
    TPunkt::FreeOwnerList();
    // Once the list is freed, new points are not entered anywhere, and asking for one is still
    // allowed.
    EXPECT_FALSE(TPunkt::OwnerListHolds(TPunkt::Create().get()));
}
