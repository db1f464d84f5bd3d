/*
 * Checks the helper objects that translate between a point index, a point type, its limit and its
 * text for one standard. TRulePoint::CreateRulePoint picks the helper, and the limits are handed
 * in with each call, here from DefaultLimits, so one helper can describe changed limits too.
 * Number texts follow the default QLocale, which is shared by the whole process. No rule object is
 * needed for these tests.
 */
#include "measurement/Rule.Init.h"
#include "measurement/Rule.Points.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

TEST(RulePoints, ClassesOfferTheirPointsInIndexOrder)
{
    const struct
    {
        TRichtlinie standard;
        std::vector<TPointType> points;
    } cases[] = {
        {richtKein, {ptLow, ptHigh}},
        {richtKfz2, {}},
        {richtKom, {ptMain, ptBeside}},
        {richtTutI, {ptGap_LT_200, ptGap_200_500, ptGab_GT_500, ptFlat_area}},
        {richtTutX, {ptGap_LE_500, ptGab_GT_500, ptVertically, ptFlat_area}},
        {richtTutH, {ptF_150, ptF_400, ptF_600}},
        {richtTutJ, {ptNone}},
        {richtDB, {ptF_150, ptF_170, ptF_190, ptF_200, ptF_250, ptF_300}},
        {richtGap4, {}},
    };
    for (const auto &c : cases) {
        const auto point = TRulePoint::CreateRulePoint(c.standard);
        // The helper keeps the standard asked for even where it has no points, as for richtGap4.
        // TRule::CreateRule differs here: it reports richtNil for richtGap2.
        EXPECT_EQ(point->Richtlinie(), c.standard);
        EXPECT_EQ(point->HasPoints(), !c.points.empty()) << c.standard;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(point->TypeFromIndex(static_cast<int>(i)), c.points[i]) << c.standard;
            EXPECT_TRUE(point->ValidPoints().contains(c.points[i]));
        }
        // One past the last index gives ptNone instead of an error. For richtTutJ ptNone is also
        // the one valid point, so there the result alone does not tell the two apart.
        EXPECT_EQ(point->TypeFromIndex(static_cast<int>(c.points.size())), ptNone);
    }
    const auto tutJ = TRulePoint::CreateRulePoint(richtTutJ);
    // TutJ answers 0 even for a type outside its list, whereas the bus helper answers -1 for a
    // type it does not offer.
    EXPECT_EQ(tutJ->TypeIndex(ptF_600), 0);
    EXPECT_EQ(TRulePoint::CreateRulePoint(richtKom)->TypeIndex(ptLow), -1);
    const auto bax = TRulePoint::CreateRulePoint(richtBaX3);
    // The last of twelve types, index 0 to 11.
    EXPECT_EQ(bax->TypeIndex(ptStair_Pro), 11);
    EXPECT_TRUE(bax->PointsCanEdit());
    // The answer depends on both arguments: ptGap_250 is listed with 4 but not with 3, while
    // ptStair_Std is listed even with 0.
    EXPECT_TRUE(bax->PointCanList(4, ptGap_250));
    EXPECT_FALSE(bax->PointCanList(3, ptGap_250));
    EXPECT_TRUE(bax->PointCanList(0, ptStair_Std));
}

TEST(RulePoints, LimitsAndTexts)
{
    const auto kom = TRulePoint::CreateRulePoint(richtKom);
    const TLimit komLimit = DefaultLimits(richtKom);
    EXPECT_EQ(kom->PointLimit(ptBeside, komLimit), 250);
    EXPECT_EQ(kom->PointLimit2(ptMain, komLimit), 150);
    EXPECT_EQ(kom->PointTypeName(ptBeside, komLimit, false), QStringLiteral("Nebenschließkante (250N)"));
    EXPECT_EQ(kom->PointTypeName(ptBeside, komLimit, true), QStringLiteral("NSK (250N)"));

    const auto none = TRulePoint::CreateRulePoint(richtKein);
    const TLimit noneLimit = DefaultLimits(richtKein); // Fpeak2 is 0
    // A limit of 0 counts as not set: PointLimit gives NaN, and LimitString an empty text, which
    // leaves the bare brackets in the type name. PointLimitD puts 300 in its place.
    EXPECT_TRUE(std::isnan(none->PointLimit(ptHigh, noneLimit)));
    EXPECT_EQ(none->PointLimitD(ptHigh, noneLimit), 300);
    EXPECT_EQ(none->LimitString(ptHigh, noneLimit), QString());
    EXPECT_TRUE(none->PointTypeName(ptHigh, noneLimit, false).endsWith(QStringLiteral(" ()")));
    EXPECT_EQ(none->PointTypeName(ptNone, noneLimit, false), QString());

    const auto bax = TRulePoint::CreateRulePoint(richtBaX2);
    const TLimit baxLimit = DefaultLimits(richtBaX2);
    EXPECT_EQ(bax->PointLimit(ptGap_350, baxLimit), 450);
    EXPECT_EQ(bax->PointLimit(ptGap_250, baxLimit), 350);
    EXPECT_EQ(bax->PointLimit(ptStair_Pro, baxLimit), 400);
    EXPECT_EQ(bax->TypeName(ptGap_150), QStringLiteral("Öffnungsweite = 150mm"));
    EXPECT_EQ(bax->TypeShortName(ptGap_50), QStringLiteral("50mm"));

    const auto tutX = TRulePoint::CreateRulePoint(richtTutX);
    EXPECT_EQ(tutX->TypeName(ptGap_LE_500), QStringLiteral("horizontal mit Öffnungsweite <= 500mm"));
    EXPECT_EQ(tutX->TypeName(ptVertically), QStringLiteral("vertikal bewegtes Tor"));

    const auto tutH = TRulePoint::CreateRulePoint(richtTutH);
    const TLimit tutHLimit = DefaultLimits(richtTutH);
    EXPECT_EQ(tutH->PointLimit2(ptF_600, tutHLimit), 2);
    EXPECT_EQ(tutH->PointLimit2(ptF_150, tutHLimit), 0.75);
    EXPECT_EQ(tutH->PointTypeName(ptF_400, tutHLimit, false), QStringLiteral("Grenzwert = 400N"));

    const auto lift = TRulePoint::CreateRulePoint(richtAuf3);
    // Expects a decimal point, so the default locale must not be one with a decimal comma. Under
    // the German locale of the next test the same limit reads 7,5 Joule.
    EXPECT_EQ(lift->LimitString(ptNone, DefaultLimits(richtAuf3)), QStringLiteral("7.5 Joule"));
    const auto apta = TRulePoint::CreateRulePoint(richtApta);
    EXPECT_EQ(apta->LimitString(ptNone, DefaultLimits(richtApta)), QStringLiteral("68lbf"));
    EXPECT_EQ(TRulePoint::CreateRulePoint(richtGap1)->TypeName(static_cast<TPointType>(40)), QString());
}

// Limit texts are numbers in the user's format without thousands separators, as in "1400N".
TEST(RulePoints, LimitTextsWithoutGrouping)
{
    // Remembers the default locale, since setDefault acts on the whole process and would change
    // texts in later tests. The checks before the restore are EXPECT, which go on after a failure;
    // an ASSERT would leave the test with the German locale still set.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        TRichtlinie standard;
        TPointType type;
        const char *text;
    } cases[] = {
        {richtTutX, ptGab_GT_500, "1400N"}, {richtTutX, ptGap_LE_500, "400N"},
        {richtAufz, ptNone, "10 Joule"},    {richtAuf3, ptNone, "7,5 Joule"},
        {richtApta, ptNone, "68lbf"},
    };
    for (const auto &c : cases) {
        const auto point = TRulePoint::CreateRulePoint(c.standard);
        EXPECT_EQ(point->LimitString(c.type, DefaultLimits(c.standard)), QString::fromUtf8(c.text)) << c.text;
    }
    const auto tutX = TRulePoint::CreateRulePoint(richtTutX);
    // Built before the locale is put back, because the number is formatted during this call.
    // German grouping would show as 1.400N.
    const QString name = tutX->PointTypeName(ptGab_GT_500, DefaultLimits(richtTutX), true);
    QLocale::setDefault(previous);
    EXPECT_EQ(name, QStringLiteral("> 500mm (1400N)"));
}

TEST(RulePoints, AliasKeysOfOtherTools)
{
    const auto tut = TRulePoint::CreateRulePoint(richtTutG);
    // Keys are found with a capital or a small first letter. Unknown and null texts both give
    // ptNone, and a key counts only for its own family: the train key means ptGap_300 for richtBaX
    // but nothing for richtKom.
    EXPECT_EQ(tut->AliasType(QStringLiteral("Facility1_between_200_500")), ptGap_200_500);
    EXPECT_EQ(tut->AliasType(QStringLiteral("facility1_smaller_200")), ptGap_LT_200);
    EXPECT_EQ(tut->AliasType(QStringLiteral("gibt es nicht")), ptNone);
    EXPECT_EQ(tut->AliasType(QString()), ptNone);
    const auto tutX = TRulePoint::CreateRulePoint(richtTutX);
    EXPECT_EQ(tutX->AliasType(QStringLiteral("Facility2_parallel_width_big")), ptVertically);
    const auto bax = TRulePoint::CreateRulePoint(richtBaX);
    EXPECT_EQ(bax->AliasType(QStringLiteral("Train2_standard_high")), ptGap_300);
    EXPECT_EQ(TRulePoint::CreateRulePoint(richtKom)->AliasType(QStringLiteral("Train2_standard_high")),
              ptNone);
}

TEST(RulePoints, IdentListOfTheForceClasses)
{
    const auto db = TRulePoint::CreateRulePoint(richtDB);
    TIdentStrings list;
    db->ToIdentStrings(list, DefaultLimits(richtDB), false);
    // Stops the test on a wrong count, as the lines below index into the list. The ids run from 23
    // to 28 and are not list positions.
    ASSERT_EQ(list.Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.GetId(i), 23 + i);
    EXPECT_EQ(list.Strings()[1], QStringLiteral("Grenzwert = 170N"));
    // Reuses the filled list. Entry 5 must now be the short text; if the call appended, the long
    // text of the first call would still stand there.
    db->ToIdentStrings(list, DefaultLimits(richtDB), true);
    EXPECT_EQ(list.Strings()[5], QStringLiteral("300N"));
}
