/*
 * Checks the helpers that fill and read the controls for a measuring rule: series modes, units,
 * standards, measuring points and sensor points. Most of them take the control and a standard or
 * rule, so the tests fill a control, select or enter something and read it back. Combo items carry
 * their value as data, which lets a selection be compared by value instead of by text. Sensor
 * points go through two edits, and the rule's Count decides which points exist.
 */
#include "app/limits/Rule.Ctrls.h"

#include "foundation/base/Global.h"
#include "measurement/Rule.Classes.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// An empty list gives the empty set, a box without any sequence.
TFeatures Features(std::initializer_list<TFeature> features)
{
    return TFeatures(features);
}

const TFeatures AllFeatures =
    Features({featureAutoSequ2, featureAutoSequ3, featureAutoSequ5, featureSingleSequ});

// Keeps the order of the items, so the comparisons check the sequence as well as the texts.
QStringList Items(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

TEST(RuleCtrls, SeriesModesPerStandardAndBox)
{
    QComboBox combo;
    // The Auto variant lists automatic sequences as items of their own. FillMessartCombo leaves
    // them out, as the mode is then split between combo and check box.
    FillMessartComboAuto(combo, richtAufz, Features({featureSingleSequ}));
    EXPECT_EQ(Items(combo), (QStringList{"Einzelmessung", "1 x Auto-Sequenz"}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Einzelmessung"));
    // Even with every feature this standard offers single measurement alone: the standard limits
    // the list as well as the box.
    FillMessartCombo(combo, richtAufz, AllFeatures);
    EXPECT_EQ(Items(combo), (QStringList{"Einzelmessung"}));

    FillMessartComboAuto(combo, richtKom, AllFeatures);
    EXPECT_EQ(Items(combo),
              (QStringList{"Einzelmessung", "Zweifachmessung", "Dreifachmessung", "Fünffachmessung",
                           "1 x Auto-Sequenz", "2 x Auto-Sequenz", "3 x Auto-Sequenz", "5 x Auto-Sequenz"}));
    // The filled combo starts on the standard's default, triple for richtKom and single for
    // richtKfz1.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Dreifachmessung"));
    EXPECT_EQ(ComboItemValue(combo), rTriple);

    // Without sequences the combo offers triple measurement only in the list of all modes.
    FillMessartComboAuto(combo, richtKfz1, Features({}));
    EXPECT_EQ(Items(combo), (QStringList{"Einzelmessung", "Dreifachmessung"}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Einzelmessung"));
    FillMessartCombo(combo, richtKom, Features({}));
    EXPECT_EQ(Items(combo), (QStringList{"Einzelmessung"}));
}

TEST(RuleCtrls, AutomaticSequenceFollowsTheBox)
{
    QComboBox combo;
    QCheckBox check;
    FillMessartCombo(combo, richtKom, AllFeatures);
    // The mode is set first and then checked against the features of the box. With the dual
    // sequence supported, combo and check box read back as the same rDualAuto.
    SetMessartControls(rDualAuto, combo, check, richtKom);
    UpdateAutoSequenceCheck(combo, check, AllFeatures);
    EXPECT_EQ(GetMessartControls(combo, check), rDualAuto);

    // Lacks featureAutoSequ2, so the update clears and disables the check box, and rDualAuto falls
    // back to rDual.
    const TFeatures noDual = Features({featureAutoSequ3, featureSingleSequ});
    FillMessartComboAuto(combo, richtKom, AllFeatures);
    SetMessartControls(rDualAuto, combo, check, richtKom);
    UpdateAutoSequenceCheck(combo, check, noDual);
    EXPECT_FALSE(check.isEnabled());
    EXPECT_FALSE(check.isChecked());
    EXPECT_EQ(GetMessartControls(combo, check), rDual);

    // Disabling keeps the check mark; a value the combo lacks selects the standard's default.
    check.setChecked(true);
    EnableMessartControls(false, combo, check, AllFeatures);
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_TRUE(check.isChecked());
    // The combo still holds the Auto list, so this mode has an item; selecting works although the
    // combo is disabled.
    SelectMessart(rQuintAuto, combo, richtKom);
    EXPECT_EQ(ComboItemValue(combo), rQuintAuto);
    FillMessartCombo(combo, richtKom, Features({featureAutoSequ3}));
    SelectMessart(rQuintuple, combo, richtKom);
    EXPECT_EQ(ComboItemValue(combo), rTriple);
    // The list is still the one filled for richtKom; the standard passed here decides the
    // fallback, now single instead of triple.
    SelectMessart(rQuintuple, combo, richtKfz1);
    EXPECT_EQ(ComboItemValue(combo), rSingle);
}

TEST(RuleCtrls, UnitsOfAStandard)
{
    struct TCase
    {
        TRichtlinie standard;
        TPhysUnit force;
        double maxForce;
        TPhysUnit length;
        int travelDigits;
        bool prefix;
    };
    // One metric and one imperial standard. With prefix set, the travel in metres is shown as mm.
    for (const TCase &c : {TCase{richtKfz1, puNewton, 2047, puMeter, 2, true},
                           TCase{richtApta, puPoundForce, 460, puInch, 3, false}}) {
        TUnitRealEdit force;
        SetForceEditUnit(force, StandardForceUnit(c.standard));
        EXPECT_EQ(force.UnitLabel()->PhysUnit(), c.force);
        EXPECT_FALSE(force.UnitLabel()->ShowPrefix());
        EXPECT_EQ(force.MaxValue(), c.maxForce);
        // The newton range is not symmetric, -2048 to 2047, while pound-force runs from -460 to
        // 460.
        EXPECT_EQ(force.MinValue(), c.maxForce == 460 ? -460 : -2048);
        EXPECT_EQ(force.Digits(), 1);
        TUnitRealEdit travel;
        SetTravelEditUnit(travel, StandardLengthUnit(c.standard));
        EXPECT_EQ(travel.UnitLabel()->PhysUnit(), c.length);
        EXPECT_EQ(travel.UnitLabel()->ShowPrefix(), c.prefix);
        EXPECT_EQ(travel.Digits(), c.travelDigits);
        TUnitLabel label;
        SetTravelUnitLabel(label, c.standard);
        EXPECT_EQ(label.text(), c.prefix ? QStringLiteral("mm") : travel.UnitLabel()->text());
        SetForceUnitLabel(label, c.standard);
        EXPECT_EQ(label.PhysUnit(), c.force);
    }
    TRealEdit increments;
    SetTravelEditUnit(increments, puInkremente);
    // Increments are whole numbers, so the edit has no decimals.
    EXPECT_EQ(increments.Digits(), 0);
}

TEST(RuleCtrls, StandardsCombo)
{
    QComboBox combo;
    FillRichtlinieCombo(combo, richtTutX, true);
    EXPECT_GT(combo.count(), 20);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Benutzerdefiniert"));
    // The second argument is the answer when nothing is selected. Passing richtNil makes a missing
    // selection visible here; further down, index -1 returns the richtKom passed in.
    EXPECT_EQ(GetComboRichtlinie(combo, richtNil), richtTutX);
    EXPECT_EQ(combo.findData(int(richtGap1)), -1) << "reserved standards are not offered";
    FillRichtlinieCombo(combo, richtDB, false);
    // With false the combo offers the given standard alone.
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(GetComboRichtlinie(combo, richtNil), richtDB);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(GetComboRichtlinie(combo, richtKom), richtKom);
}

TEST(RuleCtrls, MeasuringPointsOfARule)
{
    const PRule rule = TRule::CreateRule(richtKom);
    rule->LoadDefault();
    QComboBox combo;
    PointsToList(combo, *rule, true, false);
    ASSERT_GT(combo.count(), 1);
    // A point whose limit is NaN does not apply to the rule's current limit and must not be
    // offered.
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_FALSE(
            std::isnan(rule->Point().PointLimit(TPointType(combo.itemData(i).toInt()), rule->Limit)));
    EXPECT_EQ(ComboListValue(combo), rule->GetPointType());
    // Point indexes are those of the rule, and the combo is searched for the matching point type.
    SelectPointIndex(1, combo, *rule);
    EXPECT_EQ(ComboPointIndex(combo, *rule), 1);
    SelectComboValue(ptStair_Pro, combo);
    EXPECT_EQ(ComboPointIndex(combo, *rule), 1) << "a value without item changes nothing";

    // This overload selects the point by its index and enables the combo only where the standard
    // lets its points be edited.
    PointsToList(combo, *rule, 0);
    EXPECT_EQ(ComboListValue(combo), rule->Point().TypeFromIndex(0));
    EXPECT_EQ(combo.isEnabled(), rule->Point().PointsCanEdit());
}

class SensorRulePoints : public testing::Test
{
protected:
    SensorRulePoints()
    {
        // Both edits must accept null, because an empty edit stands for a point that does not
        // exist.
        pos.SetHasNull(true);
        force.SetHasNull(true);
        rule.Count = 4;
        rule.Pos = {10, 20, 30, 40, 0};
        // Forces are stored in sixteenths of the displayed unit: 320 is shown as 20.0, and 25.0 is
        // stored as 400.
        rule.Force = {160, 320, 480, 640, 0};
    }
    TNumEdit pos;
    TRealEdit force;
    TSensorRule rule;
};

TEST_F(SensorRulePoints, ShownAndRead)
{
    ShowSensorRulePoint(rule, 1, pos, richtKfz1, force);
    EXPECT_EQ(pos.Value(), 20);
    EXPECT_EQ(force.Value(), 20.0);
    // Indexes start at 0, so index 4 is the fifth point and lies behind the four that Count
    // allows.
    ShowSensorRulePoint(rule, 4, pos, richtKfz1, force);
    EXPECT_TRUE(pos.IsNull());
    EXPECT_TRUE(force.IsNull());

    // Clearing point 2 drops it and every point after it, values included.
    pos.SetAsVariant(QVariant());
    ReadSensorRulePoint(rule, 2, pos, richtKfz1, force);
    // Count becomes the index of the cleared point, and the slots from there on are set to zero.
    EXPECT_EQ(rule.Count, 2);
    EXPECT_EQ(rule.Pos, (std::array<std::int16_t, 5>{10, 20, 0, 0, 0}));
    EXPECT_EQ(rule.Force, (std::array<std::int16_t, 5>{160, 320, 0, 0, 0}));

    // The next point extends the points by one.
    pos.SetValue(35);
    force.SetValue(25.0);
    // Index 2 equals Count, the one free place where a point may be added; Count then rises to 3.
    ReadSensorRulePoint(rule, 2, pos, richtKfz1, force);
    EXPECT_EQ(rule.Count, 3);
    EXPECT_EQ(rule.Pos[2], 35);
    EXPECT_EQ(rule.Force[2], 400);
}

TEST_F(SensorRulePoints, APointBehindAGapIsRefused)
{
    rule.Count = 2;
    rule.Pos = {10, 20, 30, 40, 0}; // points 2 and 3 hold stale values
    const TSensorRule before = rule;
    pos.SetValue(50);
    force.SetValue(30.0);
    try {
        // Index 4 is beyond Count 2. The message counts from 1: point 5 is refused until point 3,
        // the next free one, is entered.
        ReadSensorRulePoint(rule, 4, pos, richtKfz1, force);
        FAIL() << "no refusal";
    } catch (const EMorvellant &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Messpunkt 5 kann erst nach Messpunkt 3 eingegeben werden."));
    }
    // The refusal must come before anything is written, so Count and the stale positions stay as
    // they were.
    EXPECT_EQ(rule.Count, before.Count);
    EXPECT_EQ(rule.Pos, before.Pos);
}

} // namespace
