#pragma once

#include "measurement/Rule.Types.h"
#include "series/Series.Mess.h"

#include <functional>

class TPunkt;
class TSeriesAgents;

// The check of a whole series before it may be synchronised or reported: every measurement against the
// point of its row (the default point beyond the last point), condensed into flags, the smallest block,
// the overall rating and the two status texts. Main thread only.
class TSyncValidate
{
public:
    using TUpdate = std::function<void()>;

    // Hooks itself into both agents, which must outlive it.
    explicit TSyncValidate(TSeriesAgents &agents);

    // No measurement in an error state, and at least one measurement.
    bool Valid() const { return FValid; }
    // Every measurement is synchronised (sDone).
    bool Done() const { return FDone; }
    // Some measurement's standard or limit differs, ignored or not.
    bool Conflict() const { return FConflict; }
    int FileCount() const { return FFileCount; }
    // The smallest block among the measurements with a rule that are not in an error state; 0 for none.
    int BlockNr() const { return FBlockNr; }
    // The database pass, 0 in the express series; the measurements may change only without a pass.
    int Durchgang() const { return FDurchgang; }
    void SetDurchgang(int value);
    const TROptions &Options() const { return FOptions; }
    // Validates again when the treatment of standard or limit conflicts changes.
    void SetOptions(const TROptions &value);
    // Used for rows beyond the last point (not owned).
    TPunkt *DefaultPoint() const { return FDefaultPoint; }
    void SetDefaultPoint(TPunkt *value) { FDefaultPoint = value; }
    const QString &ValidationHint() const { return FValidationHint; }
    // The hint says itself that the series cannot be synchronised (it has no measurement), in whatever
    // language the texts are.
    bool HintIsRefusal() const { return FHintIsRefusal; }
    const QString &AllGoodHint() const { return FAllGoodHint; }
    // At the end of every validation.
    TUpdate AfterValidation;

    // Validates one measurement against a point (none: the row has no point); true unless its state is
    // an error under the options.
    bool IsValid(TSyncItem &syncItem, const TPunkt *punkt, TSyncMode syncMode);
    void Validation(TSyncMode syncMode);

private:
    TSeriesAgents &FAgents;
    bool FValid = false;
    bool FDone = false;
    bool FConflict = false;
    int FFileCount = 0;
    int FBlockNr = 0;
    int FDurchgang = 0;
    TROptions FOptions;
    TPunkt *FDefaultPoint = nullptr;
    QString FValidationHint;
    bool FHintIsRefusal = false;
    QString FAllGoodHint;
};
