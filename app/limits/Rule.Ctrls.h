#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Global.h"
#include "foundation/physics/Physics.h"

#include <array>

class QCheckBox;
class QComboBox;
class TNumEdit;
class TRealEdit;
class TRule;
class TUnitSubLabelBasic;

// Free functions that bind ordinary controls to the measurement vocabulary: the series mode of a
// measurement, unit labels and edits of forces and travels in a standard's units, the standards, the
// measuring-point types of a rule, and the rule points that a box stores itself. Combo items carry
// their value as item data. No state; main thread only.

// Series mode: every mode as an item of its own, automatic sequences included, as far as the box's
// features offer them (lifts measure single only).
void FillMessartComboAuto(QComboBox &combo, TRichtlinie standard, const TFeatures &features);
// Only the base modes; a check box beside the combo gives the automatic variant.
void FillMessartCombo(QComboBox &combo, TRichtlinie standard, const TFeatures &features);
TReihung DefaultMessart(TRichtlinie standard);
// The value of the selected item; 0 without a selection.
int ComboItemValue(const QComboBox &combo);
// The (last) item of value, else that of the standard's default mode, else none.
void SelectMessart(int value, QComboBox &combo, TRichtlinie standard);
// The check box is enabled when the box runs the selected mode as a sequence; disabled, it is cleared.
void UpdateAutoSequenceCheck(const QComboBox &combo, QCheckBox &check, const TFeatures &features);
void EnableMessartControls(bool enabled, QComboBox &combo, QCheckBox &check, const TFeatures &features);
void SetMessartControls(TReihung value, QComboBox &combo, QCheckBox &check, TRichtlinie standard);
TReihung GetMessartControls(const QComboBox &combo, const QCheckBox &check);

// Units: the standard's force unit without prefix; a force edit's label, range (±460 lbf or
// -2048..2047 N) and one decimal; the standard's length unit ("mm" or the inch symbol); a travel
// edit's label and decimals (0 for increments, 3 for inches, else 2).
void SetForceUnitLabel(TUnitSubLabelBasic &label, TRichtlinie standard);
void SetForceEditUnit(TRealEdit &edit, TPhysUnit unit);
void SetTravelUnitLabel(TUnitSubLabelBasic &label, TRichtlinie standard);
void SetTravelEditUnit(TRealEdit &edit, TPhysUnit unit);

// Standards: every standard by its display name (all) or only the given one; that one is selected.
void FillRichtlinieCombo(QComboBox &combo, TRichtlinie standard, bool all);
TRichtlinie GetComboRichtlinie(const QComboBox &combo, TRichtlinie defaultStandard);

// Measuring points of a rule: the point types with a limit that may be listed for the point index
// messart (short names), the one of that index selected; enabled when the rule's points can be edited.
void PointsToList(QComboBox &combo, TRule &rule, int messart);
// The same for the box's measuring kind of the first row (every type with a limit when all), long or
// short names, the rule's current type selected.
void PointsToList(QComboBox &combo, TRule &rule, bool all, bool shortNames);
// The first item of value; nothing changes when there is none.
void SelectComboValue(int value, QComboBox &combo);
// The value of the selected item; 0 without a selection.
int ComboListValue(const QComboBox &combo);
int ComboPointIndex(const QComboBox &combo, TRule &rule);
void SelectPointIndex(int index, QComboBox &combo, TRule &rule);

// The rule points a box stores: Count valid points (at most 5), point i at Pos[i] (box travel units)
// with the force limit Force[i] (box digits); the box windows handle preload and tare.
struct TSensorRule
{
    int Count = 0;
    std::array<std::int16_t, 5> Pos{};
    std::array<std::int16_t, 5> Force{};
    std::int16_t Vorlast = 0;
    bool NoTara = false;
};

// Point i (0..4) in the edits; beyond Count both are empty.
void ShowSensorRulePoint(const TSensorRule &rule, int i, TNumEdit &posEdit, TRichtlinie standard,
                         TRealEdit &forceEdit);
// An empty edit drops point i and all after it (their values are cleared, so none goes to the box).
// A point may extend the points only by one: a point behind a gap is refused with EMorvellant, the
// record unchanged. ERangeError for a force beyond the box's digits.
void ReadSensorRulePoint(TSensorRule &rule, int i, const TNumEdit &posEdit, TRichtlinie standard,
                         const TRealEdit &forceEdit);
