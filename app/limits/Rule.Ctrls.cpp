/*
 * Fills, selects and reads the controls that edit a rule: measurement kind, standard, point type,
 * units and the points of a sensor rule. Combo items carry their enum value as item data, so
 * selection goes by value and not by position, and features or the standard may leave items out.
 * The fill functions clear the combo and must run before the select functions, which search what
 * is there. An automatic sequence is either an item of its own or a base kind plus a ticked check
 * box; SetMessartControls and GetMessartControls translate between the two forms.
 */
#include "app/limits/Rule.Ctrls.h"

#include "foundation/base/ClassesX.IdentStrings.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Numerics.h"
#include "measurement/Rule.Classes.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

#include <cmath>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Rule.Ctrls", text);
}

QString MessartText(TReihung value)
{
    switch (value) {
    case rSingle:
        return Tr("Einzelmessung");
    case rDual:
        return Tr("Zweifachmessung");
    case rTriple:
        return Tr("Dreifachmessung");
    case rQuintuple:
        return Tr("Fünffachmessung");
    case rMultiAuto:
        return Tr("1 x Auto-Sequenz");
    case rDualAuto:
        return Tr("2 x Auto-Sequenz");
    case rTripleAuto:
        return Tr("3 x Auto-Sequenz");
    case rQuintAuto:
        return Tr("5 x Auto-Sequenz");
    }
    return QString();
}

bool IsLift(TRichtlinie standard)
{
    switch (standard) {
    case richtAufz:
    case richtAuf2:
    case richtAuf3:
    case richtAuf4:
    case richtAuf5:
        return true;
    default:
        return false;
    }
}

// Text and value one after the other: the labelled combo box's item model drops the text of an item
// added together with its data.
void AddItem(QComboBox &combo, const QString &text, int value)
{
    combo.addItem(text);
    combo.setItemData(combo.count() - 1, value);
}

void AddMessart(QComboBox &combo, TReihung value)
{
    AddItem(combo, MessartText(value), int(value));
}

// The items are cleared; single measurement is added and selected.
void StartMessart(QComboBox &combo)
{
    combo.clear();
    AddMessart(combo, rSingle);
    combo.setCurrentIndex(0);
}

void SelectTripleByDefault(QComboBox &combo, TRichtlinie standard)
{
    if (DefaultMessart(standard) == rTriple) {
        // The triple item may be missing because its feature is; single then stays selected.
        const int index = combo.findData(int(rTriple));
        if (index >= 0)
            combo.setCurrentIndex(index);
    }
}

// The feature that runs a base mode as an automatic sequence.
bool AutoVariantSupported(int mode, const TFeatures &features)
{
    switch (mode) {
    case rSingle:
        return features.contains(featureSingleSequ);
    case rDual:
        return features.contains(featureAutoSequ2);
    case rTriple:
        return features.contains(featureAutoSequ3);
    case rQuintuple:
        return features.contains(featureAutoSequ5);
    default:
        return false;
    }
}

// Point types carry their ordinal; an item without data counts as none.
int ItemValue(const QComboBox &combo, int index)
{
    return index < 0 ? 0 : combo.itemData(index).toInt();
}

} // namespace

// Lists the automatic sequences as items of their own, unlike FillMessartCombo, which lists only
// base kinds.
void FillMessartComboAuto(QComboBox &combo, TRichtlinie standard, const TFeatures &features)
{
    StartMessart(combo);
    if (IsLift(standard)) {
        if (features.contains(featureSingleSequ))
            AddMessart(combo, rMultiAuto);
        return;
    }
    if (features.contains(featureAutoSequ2))
        AddMessart(combo, rDual);
    AddMessart(combo, rTriple);
    if (features.contains(featureAutoSequ5))
        AddMessart(combo, rQuintuple);
    if (features.contains(featureSingleSequ))
        AddMessart(combo, rMultiAuto);
    if (features.contains(featureAutoSequ2))
        AddMessart(combo, rDualAuto);
    if (features.contains(featureAutoSequ3))
        AddMessart(combo, rTripleAuto);
    if (features.contains(featureAutoSequ5))
        AddMessart(combo, rQuintAuto);
    SelectTripleByDefault(combo, standard);
}

void FillMessartCombo(QComboBox &combo, TRichtlinie standard, const TFeatures &features)
{
    StartMessart(combo);
    if (IsLift(standard))
        return;
    if (features.contains(featureAutoSequ2))
        AddMessart(combo, rDual);
    if (features.contains(featureAutoSequ3))
        AddMessart(combo, rTriple);
    if (features.contains(featureAutoSequ5))
        AddMessart(combo, rQuintuple);
    SelectTripleByDefault(combo, standard);
}

// Standards not listed get single measurement, so a new one that needs three must be added here.
// The result drives both the preselection and the fallback in SelectMessart.
TReihung DefaultMessart(TRichtlinie standard)
{
    switch (standard) {
    case richtKom:
    case richtTutX:
    case richtTutH:
    case richtTutF:
    case richtTutG:
    case richtBahn:
    case richtKomX:
    case richtDB:
    case richtBaX:
    case richtTutI:
    case richtBaX2:
    case richtApta:
    case richtTutA:
    case richtKom2:
    case richtBaX3:
    case richtBaX4:
    case richtVDV:
    case richtBaX5:
    case richtBaX6:
    case richtTutJ:
        return rTriple;
    default:
        return rSingle;
    }
}

int ComboItemValue(const QComboBox &combo)
{
    return ItemValue(combo, combo.currentIndex());
}

void SelectMessart(int value, QComboBox &combo, TRichtlinie standard)
{
    const auto lastOf = [&](int wanted) {
        int found = -1;
        for (int i = 0; i < combo.count(); ++i)
            if (combo.itemData(i).toInt() == wanted)
                found = i;
        return found;
    };
    int index = lastOf(value);
    // A kind the combo does not offer falls back to the default: five-fold without its item
    // becomes triple for richtKom and single for a lift. If that is missing too, index -1 clears
    // the selection.
    if (index < 0)
        index = lastOf(DefaultMessart(standard));
    combo.setCurrentIndex(index);
}

void UpdateAutoSequenceCheck(const QComboBox &combo, QCheckBox &check, const TFeatures &features)
{
    const bool enabled = AutoVariantSupported(ComboItemValue(combo), features);
    check.setEnabled(enabled);
    // A check box that cannot be used must not keep its tick, or GetMessartControls would still
    // return the sequence.
    if (!enabled)
        check.setChecked(false);
}

void EnableMessartControls(bool enabled, QComboBox &combo, QCheckBox &check, const TFeatures &features)
{
    combo.setEnabled(enabled);
    // Disabling keeps the tick, so a sequence stays visible while locked; enabling tests the
    // feature again.
    if (enabled)
        UpdateAutoSequenceCheck(combo, check, features);
    else
        check.setEnabled(false);
}

// Splits a kind into base and tick: rTripleAuto selects rTriple and ticks the box, while rTriple
// leaves it unticked.
void SetMessartControls(TReihung value, QComboBox &combo, QCheckBox &check, TRichtlinie standard)
{
    TReihung base = value;
    switch (value) {
    case rTripleAuto:
        base = rTriple;
        break;
    case rDualAuto:
        base = rDual;
        break;
    case rMultiAuto:
        base = rSingle;
        break;
    case rQuintAuto:
        base = rQuintuple;
        break;
    default:
        break;
    }
    check.setChecked(base != value);
    SelectMessart(base, combo, standard);
}

TReihung GetMessartControls(const QComboBox &combo, const QCheckBox &check)
{
    const int value = ComboItemValue(combo);
    // The reverse of SetMessartControls. Without a tick, or for an item that is already a
    // sequence, the item value goes back as it is.
    if (check.isChecked()) {
        switch (value) {
        case rSingle:
            return rMultiAuto;
        case rTriple:
            return rTripleAuto;
        case rDual:
            return rDualAuto;
        case rQuintuple:
            return rQuintAuto;
        default:
            break;
        }
    }
    return TReihung(value);
}

void SetForceUnitLabel(TUnitSubLabelBasic &label, TRichtlinie standard)
{
    label.SetPhysUnit(StandardForceUnit(standard));
    label.SetShowPrefix(false);
}

void SetForceEditUnit(TRealEdit &edit, TPhysUnit unit)
{
    if (auto *unitEdit = dynamic_cast<TUnitRealEdit *>(&edit); unitEdit && unitEdit->UnitLabel()) {
        unitEdit->UnitLabel()->SetPhysUnit(unit);
        unitEdit->UnitLabel()->SetShowPrefix(false);
    }
    const bool pound = unit == puPoundForce;
    // 460 pound-force is about 2046 newton, so both units cover nearly the same range.
    edit.SetMinValue(pound ? -460 : -2048);
    edit.SetMaxValue(pound ? 460 : 2047);
    edit.SetDigits(1);
}

namespace {
void ShowLengthUnit(TUnitSubLabelBasic &label, TPhysUnit unit)
{
    label.SetPhysUnit(unit);
    // Metres are shown as millimetres; for other units the prefix is set but stays hidden.
    label.SetPrefix(pfMilli);
    label.SetShowPrefix(unit == puMeter);
}
} // namespace

void SetTravelUnitLabel(TUnitSubLabelBasic &label, TRichtlinie standard)
{
    ShowLengthUnit(label, StandardLengthUnit(standard));
}

void SetTravelEditUnit(TRealEdit &edit, TPhysUnit unit)
{
    if (auto *unitEdit = dynamic_cast<TUnitRealEdit *>(&edit); unitEdit && unitEdit->UnitLabel())
        ShowLengthUnit(*unitEdit->UnitLabel(), unit);
    // Two digits would make steps of 0.254 mm in inches, so they get three; increments get none.
    edit.SetDigits(unit == puInkremente ? 0 : unit == puInch ? 3 : 2);
}

void FillRichtlinieCombo(QComboBox &combo, TRichtlinie standard, bool all)
{
    TIdentStrings list;
    // The index refers to the list; items are added in the same order and none is skipped, so it
    // also fits the combo.
    const int selected = FillStandardList(list, standard, all);
    combo.clear();
    for (int i = 0; i < list.Count(); ++i)
        AddItem(combo, list.Strings().at(i), list.GetId(i));
    combo.setCurrentIndex(selected);
}

TRichtlinie GetComboRichtlinie(const QComboBox &combo, TRichtlinie defaultStandard)
{
    // Without this test the missing item data would turn into 0 and so into the standard with that
    // ordinal.
    if (combo.currentIndex() < 0)
        return defaultStandard;
    return TRichtlinie(combo.currentData().toInt());
}

void PointsToList(QComboBox &combo, TRule &rule, int messart)
{
    const TRulePoint &points = rule.Point();
    combo.clear();
    for (int t = 0; t < TEnumInfo<TPointType>::Count(); ++t) {
        const auto type = TPointType(t);
        // A type whose limit is NaN is left out, so the ordinals in the item data may have gaps
        // and positions cannot stand for types.
        if (!std::isnan(points.PointLimit(type, rule.Limit)) && points.PointCanList(messart, type))
            AddItem(combo, points.PointTypeName(type, rule.Limit, true), t);
    }
    SelectComboValue(points.TypeFromIndex(messart), combo);
    combo.setEnabled(points.PointsCanEdit());
}

// Takes the measurement kind from the first sensor's result and preselects the rule's own point
// type. With all set, PointCanList is not asked, but types with a NaN limit still stay out.
void PointsToList(QComboBox &combo, TRule &rule, bool all, bool shortNames)
{
    const TRulePoint &points = rule.Point();
    const int boxKind = rule.Sen[0].Ergebnis.Messtyp.Messart;
    combo.clear();
    for (int t = 0; t < TEnumInfo<TPointType>::Count(); ++t) {
        const auto type = TPointType(t);
        if (!std::isnan(points.PointLimit(type, rule.Limit)) && (all || points.PointCanList(boxKind, type)))
            AddItem(combo, points.PointTypeName(type, rule.Limit, shortNames), t);
    }
    SelectComboValue(rule.GetPointType(), combo);
}

void SelectComboValue(int value, QComboBox &combo)
{
    const int index = combo.findData(value);
    if (index >= 0)
        combo.setCurrentIndex(index);
}

int ComboListValue(const QComboBox &combo)
{
    return ComboItemValue(combo);
}

int ComboPointIndex(const QComboBox &combo, TRule &rule)
{
    return rule.Point().TypeIndex(TPointType(ComboListValue(combo)));
}

void SelectPointIndex(int index, QComboBox &combo, TRule &rule)
{
    SelectComboValue(rule.Point().TypeFromIndex(index), combo);
}

void ShowSensorRulePoint(const TSensorRule &rule, int i, TNumEdit &posEdit, TRichtlinie standard,
                         TRealEdit &forceEdit)
{
    // Indexes at or past Count hold no point and show as empty fields, not as zero;
    // ReadSensorRulePoint in turn takes an empty field as no point.
    if (i < rule.Count) {
        posEdit.SetValue(rule.Pos.at(std::size_t(i)));
        forceEdit.SetValue(RawToForce(rule.Force.at(std::size_t(i)), standard));
    } else {
        posEdit.SetAsVariant(QVariant());
        forceEdit.SetAsVariant(QVariant());
    }
}

void ReadSensorRulePoint(TSensorRule &rule, int i, const TNumEdit &posEdit, TRichtlinie standard,
                         const TRealEdit &forceEdit)
{
    const auto index = std::size_t(i);
    // One empty field is enough to drop the point, and since points must stay without gaps, the
    // later ones go too: with Count 5 and i 2, the entries from 2 on are zeroed and Count becomes
    // 2.
    if (posEdit.IsNull() || forceEdit.IsNull()) {
        rule.Pos.at(index) = 0;
        rule.Force.at(index) = 0;
        if (i < rule.Count) {
            for (std::size_t k = index; k < rule.Pos.size(); ++k) {
                rule.Pos[k] = 0;
                rule.Force[k] = 0;
            }
            rule.Count = i;
        }
        return;
    }
    // Only the next free entry may be started: with Count 2, i 2 is accepted, but i 4 throws and
    // asks for point 3 before point 5.
    if (i > rule.Count)
        throw EMorvellant(
            Tr("Messpunkt %1 kann erst nach Messpunkt %2 eingegeben werden.").arg(i + 1).arg(rule.Count + 1));
    // Both conversions finish before the first assignment, so one that throws leaves the point
    // unchanged.
    const std::int16_t force = ForceToRaw(standard, forceEdit.Value());
    rule.Pos.at(index) = CheckedNarrow<std::int16_t>(posEdit.Value());
    rule.Force.at(index) = force;
    if (i >= rule.Count)
        rule.Count = i + 1;
}
