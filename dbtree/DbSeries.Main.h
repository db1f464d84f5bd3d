#pragma once

#include "dbtree/DbSeries.Model.h"
#include "dbtree/DbTree.Path.h"
#include "series/Series.Base.h"
#include "series/Series.LocationPoint.h"
#include "series/Series.Results.h"

#include <QString>

#include <functional>
#include <memory>

class TDataMain;
class TPropAgent;
class TPropList;
class TTreeAgentBasic;

// The processing behind the windows of a series on the result database: the series base with its own
// database facade, the database tree that chooses what the series works on, the property list of the
// record selected and the series model. The kinds of series make the tree and the property agent; the
// base wires them to each other and to the reviews. Main thread only.
class TSeriesMain : public TSeriesBase
{
public:
    ~TSeriesMain() override;

    TDataMain &DataMain() const { return *FDataMain; }
    TSeriesModel &SeriesModel() const { return *FSeriesModel; }
    TTreeAgentBasic &TreeAgent() const { return *FTreeAgent; }
    TPropAgent &PropAgent() const { return *FPropAgent; }

    // After the tree switched, before the property list shows the selection.
    std::function<void(const TNodePath &selection)> OnTreeSwitch;

    // Opens the program's connection and loads the tree.
    void OpenSeries() override;
    // Closes the property list, empties the tree and closes the data sets on the connection.
    void CloseSeries() override;
    // Ends the edits under way.
    virtual void CloseEdit();
    // The tree switched to selection: OnTreeSwitch, then the property list shows it.
    virtual void TreeSwitch(const TNodePath &selection);
    // The series rule's standard ("Rule"), the selected path of the tree and the record's report rows.
    virtual void BuildPropList(TPropList &list);
    // The properties of a report, without the time; written to the database log.
    void GetReportPropList(TPropList &list);
    // The properties of a routing document about fileName: today's date, the file, the client and the
    // object, and every point of the selection; written to the database log.
    void GetRoutePropList(TPropList &list, const QString &fileName);

protected:
    struct TAgents
    {
        std::unique_ptr<TTreeAgentBasic> Tree;
        std::unique_ptr<TPropAgent> Prop;
    };
    using TMakeAgents = std::function<TAgents(TDataMain &dataMain)>;

    // makeAgents makes the kind's tree and property agent on the series' own database facade.
    TSeriesMain(std::unique_ptr<TSerialCommon> common, const TMakeAgents &makeAgents);

    // The points of the selection and the stored results of its passes.
    TLocationPoint &Points() { return FPoints; }
    TResultsData &Results() { return FResults; }

private:
    // A pass deleted in the tree takes the synchronisation off the files stored with it.
    void DeletePass(TEntity entity, int id);
    void SelectionRenamed();

    std::unique_ptr<TDataMain> FDataMain;
    std::unique_ptr<TSeriesModel> FSeriesModel;
    std::unique_ptr<TTreeAgentBasic> FTreeAgent;
    std::unique_ptr<TPropAgent> FPropAgent;
    TLocationPoint FPoints;
    TResultsData FResults;
};
