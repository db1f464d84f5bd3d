#pragma once

#include "dbtree/DbSeries.Main.h"

// The processing behind the series-definition window: the definition tree and the property list edit
// the master data, each telling the other of what changed; the rule of the window follows the standard
// of the selected inspection rule. Main thread only.
class TSeriesMainDef : public TSeriesMain
{
public:
    // common: a definition window's (reviews only).
    explicit TSeriesMainDef(std::unique_ptr<TSerialCommon> common);

    // The selected rule's standard, or the program's default standard without rule, decides the window's
    // rule: another standard gets a new rule with its default limits.
    void TreeSwitch(const TNodePath &selection) override;
};
