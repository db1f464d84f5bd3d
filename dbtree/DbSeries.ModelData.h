#pragma once

#include "database/Data.DataSets.h"
#include "measurement/Rule.Types.h"
#include "series/Series.Types.h"

#include <QString>

#include <optional>
#include <vector>

class TSelectPath;

// What a database series needs to know of an inspection rule: its standard (richtNil when the rule has
// none the program knows) and its routing document.
struct TInspectInfo
{
    int ID = 0;
    TRichtlinie Richtl = richtNil;
    QString Routing;

    bool operator==(const TInspectInfo &) const = default;
};

// Where a result came from: its pass and the block and measurement number the box gave it.
struct TResultOrigin
{
    int Pass = 0;
    int BlockNr = 0;
    int MessNr = 0;
};

// The small questions of the database series' model, each a one-record data set ("Info") built once
// on first use and reopened per request, or one of the schema's declared model views. Logged as
// "Model". Main thread only.
class TModelDataSets : public TDataSetList<TSchemaDataSet>
{
public:
    explicit TModelDataSets(TDataSystem &system);

    // The rule's standard and routing document; none when there is no such rule.
    std::optional<TInspectInfo> ReadInspection(int id);
    // Whether the rule has used locations.
    bool HasUsed(int inspect);
    std::optional<TResultOrigin> ReadResult(int resultId);
    // Fills the body, rule, project and customer slots of selection from the result's path; false when
    // the result has none.
    bool PathFromResult(int resultId, TSelectPath &selection);
    // The active inspection rules that use locations of the selection's body, in list order; the first
    // becomes the selection's rule with its project and customer.
    std::vector<int> InspectionsFromBody(TSelectPath &selection);
    // The series options kept in the global properties record.
    TROptions GetOptions();
    void SetOptions(const TROptions &value);

protected:
    TSchemaDataSet *CreateEntityDataSet(TEntity entity) override;

private:
    TSchemaDataSet &Info(TEntity entity, const QString &request);
    // The number of a declared view of the schema.
    int ViewNumber(const char *name) const;
};
