/*
 * Ties the definition tree to the property data sets, so that a changed type, a new record or a
 * changed location use in one reaches the other. On each selection it also settles the window's
 * rule before the base passes the selection on.
 */
#include "dbtree/DbSeries.MainDef.h"

#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/Data.Properties.h"
#include "dbtree/DbTree.AgentDef.h"
#include "measurement/Rule.Classes.h"
#include "series/Series.Common.h"

TSeriesMainDef::TSeriesMainDef(std::unique_ptr<TSerialCommon> common)
    : TSeriesMain(std::move(common), [](TDataMain &dataMain) {
          return TAgents{std::make_unique<TTreeAgentDef>(dataMain), std::make_unique<TPropAgent>(dataMain)};
      })
{
    TTreeAgentBasic &tree = TreeAgent();
    TPropDataSets &dataSets = PropAgent().DataSets();
    DataProperties::TEntryTypeFactory &factory = PropAgent().Factory();
    tree.OnChange = [&factory](TEntity entity) { factory.UpdateType(entity); };
    dataSets.OnTypeChanged = [&tree](TEntity entity) { tree.NodeChanged(entity); };
    tree.OnNew = [&dataSets](TEntity entity, int id, int master) { dataSets.NewDataSet(entity, id, master); };
    dataSets.OnUsedChanged = [&tree](int inspect) { tree.UsedChanged(inspect); };
    factory.OnTradeChaged = [&tree](int project) { tree.TradeChanged(project); };
}

void TSeriesMainDef::TreeSwitch(const TNodePath &selection)
{
    const std::optional<TInspectInfo> info = SeriesModel().GetInspectInfo(selection.Items(eInspection));
    const TRichtlinie standard = info && info->Richtl != richtNil ? info->Richtl : DefaultStandard();
    // An unchanged standard keeps the present rule object. The switch comes before the base's
    // TreeSwitch, so a listener of OnTreeSwitch already finds the rule that belongs to the
    // selection.
    if (!Rule() || Rule()->Richtlinie() != standard)
        CreateRule(standard);
    TSeriesMain::TreeSwitch(selection);
}
