/*
 * Rates a series row by row and condenses the result into flags and hint texts. The constructor
 * hangs callbacks into both agents, so a change reported by either of them ends in Validation,
 * which pairs the measurements with the points by row. IsValid lets the measurement compute its
 * state, and Validation then reads that state, so the call has to come first. The options decide
 * which states count as errors.
 */
#include "series/Series.Validate.h"

#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Series.Validate", text);
}

// The ignored states are included, so a conflict is reported even where the options do not make it
// an error.
bool IsConflict(TState state)
{
    return state == TState::sIgnLim || state == TState::sIgnore || state == TState::sLimit ||
           state == TState::sRule;
}

} // namespace

TSyncValidate::TSyncValidate(TSeriesAgents &agents) : FAgents(agents)
{
    TMessAgent &mess = agents.MessAgent();
    mess.IsValid = [this](TSyncItem *item, TPunkt *punkt, TSyncMode syncMode) {
        return IsValid(*item, punkt, syncMode);
    };
    mess.Validation = [this](TSyncMode syncMode) { Validation(syncMode); };
    agents.PunktAgent().Validation = [this](TSyncMode syncMode) { Validation(syncMode); };
}

// Any pass other than 0 locks the measurements in their agent.
void TSyncValidate::SetDurchgang(int value)
{
    FDurchgang = value;
    FAgents.MessAgent().SetCanChange(value == 0);
}

void TSyncValidate::SetOptions(const TROptions &value)
{
    // These two options trigger a new validation; a change to the others is just stored.
    const bool same = value.contains(roNoRuleError) == FOptions.contains(roNoRuleError) &&
                      value.contains(roNoLimitError) == FOptions.contains(roNoLimitError);
    FOptions = value;
    if (same)
        return;
    Validation(FAgents.PunktAgent().SyncMode());
    FAgents.MessAgent().Reload();
}

bool TSyncValidate::IsValid(TSyncItem &syncItem, const TPunkt *punkt, TSyncMode syncMode)
{
    const TSyncList &list = FAgents.MessAgent().Messungen();
    if (punkt) {
        // A point without rule point is checked against richtNil.
        const TRichtlinie standard = punkt->RulePoint() ? punkt->RulePoint()->Richtlinie() : richtNil;
        syncItem.ValidateSync(TState::sNone, standard, list, FDurchgang, punkt->Messart(), syncMode);
    } else {
        // Without a point the check starts from sEmpty, with -1 as measurement type.
        syncItem.ValidateSync(TState::sEmpty, richtNil, list, FDurchgang, -1, syncMode);
    }
    return !TSyncItem::IsErrorState(syncItem.State(), FOptions);
}

void TSyncValidate::Validation(TSyncMode syncMode)
{
    FValid = true;
    FDone = true;
    FConflict = false;
    FFileCount = 0;
    FBlockNr = 0;
    TState worst = TState::sOk;
    TValid rating = fUndef;
    const TPunkteList &points = FAgents.PunktAgent().Punkte();
    const int pointCount = points.ActiveCount();
    const TSyncList &list = FAgents.MessAgent().Messungen();
    for (int row = 0; row < list.Count(); ++row) {
        TSyncItem *item = list[row].get();
        if (!item)
            continue;
        ++FFileCount;
        // One bad measurement decides; otherwise the last rated one.
        if (rating != fBad && item->Valid() != fUndef)
            rating = item->Valid();
        // With 3 active points, row 3 is the first to use the default point; if none is set,
        // IsValid takes its branch for a missing point.
        const TPunkt *point = row < pointCount ? points[row].get() : FDefaultPoint;
        IsValid(*item, point, syncMode);
        const TState state = item->State();
        if (state != TState::sDone)
            FDone = false;
        if (IsConflict(state))
            FConflict = true;
        if (TSyncItem::IsErrorState(state, FOptions)) {
            FValid = false;
            // Relies on the declaration order of TState: the error state declared last supplies
            // the hint.
            worst = std::max(worst, state);
        } else if (item->SyncFile() && item->SyncFile()->GetRule()) {
            const int block = item->BlockNum();
            // 0 means not set yet: blocks 7, 3 and 5 give 3.
            if (FBlockNr == 0 || block < FBlockNr)
                FBlockNr = block;
        }
    }
    // With no measurement the loop leaves FValid true, so it is corrected here; FDone stays true
    // in that case.
    FValid = FValid && FFileCount > 0;
    const QString allGood = tr("Alle i.O.:") + QLatin1Char(' ');
    // Without a good or bad rating the text stays empty.
    FAllGoodHint = rating == fBad ? allGood + tr("Nein") : rating == fGood ? allGood + tr("Ja") : QString();
    FHintIsRefusal = FFileCount == 0;
    if (FFileCount == 0)
        FValidationHint = tr("Abgleich nicht möglich:") + QLatin1Char(' ') + tr("Keine Messungen vorhanden");
    else if (FValid || worst == TState::sOk)
        FValidationHint.clear();
    else
        FValidationHint = TSyncItem::GetSyncHint(worst);
    // Called last, so that the listener finds flags and hints complete.
    if (AfterValidation)
        AfterValidation();
}
