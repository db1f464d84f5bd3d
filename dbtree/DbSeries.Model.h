#pragma once

#include "dbtree/DbSeries.ModelData.h"

#include <optional>

class IInfoFile;
class TDataSystem;
class TSelectPath;

// The model of a database series: what it asks the result database about rules, locations and the
// passes its measurement files were synchronised into. It remembers the last rule read and the last
// answer about a rule's locations, so that switching within one rule asks the database once. Main
// thread only.
class TSeriesModel
{
public:
    explicit TSeriesModel(TDataSystem &system);

    TModelDataSets &DataSets() { return FDataSets; }

    // Forgets the rule and the answer about locations it remembers: the definitions have changed them.
    void Forget();
    // The rule's standard and routing document; none for id 0 or a rule that does not exist.
    std::optional<TInspectInfo> GetInspectInfo(int id);
    // Whether the rule uses locations; false for 0.
    bool InspectHasLocations(int id);
    // The pass the file was synchronised into, 0 when it was not or when the file is no longer the
    // result it was stored as (measured anew, another block or measurement).
    int FindFilePass(IInfoFile &file);
    // FindFilePass into the selection's pass slot; a pass found selects the pass with the file's result,
    // body, rule, project and customer. Answers the pass.
    int PassFromFile(IInfoFile &file, TSelectPath &selection);

private:
    TModelDataSets FDataSets;
    TInspectInfo FInspectInfo;
    struct
    {
        int ID = 0;
        bool HasLoc = false;
    } FInspectHasLoc;
};
