#pragma once

#include "database/Data.DataSets.h"

#include <memory>

// How the database tree and the property editor name and explain an entity: a body is named after its
// project's trade (room, rail car, vehicle, bus), every other entity after its table. Main thread only.

class TSchemaObject;

class TRedirectDataSets : public TDataSetsOf<TSchemaDataSet>
{
public:
    using TDataSetsOf<TSchemaDataSet>::TDataSetsOf;

    // The trade of the project; trCommon when the project does not exist or holds no trade, and when
    // its value is none of the lookup's (that is logged).
    TTrade ProjectTrade(int project);
    // The next query reads the projects again.
    void TradeChanged();

private:
    // "Trade": every project's key and trade; made on first use, open between queries.
    TSchemaDataSet *FProjectTradeSet = nullptr;
};

class TRedirect
{
public:
    explicit TRedirect(TDataSystem &system);
    ~TRedirect();
    TRedirect(const TRedirect &) = delete;
    TRedirect &operator=(const TRedirect &) = delete;

    // A body's trade is its project's; trCommon for every other entity.
    TTrade GetTrade(TEntity entity, int project);
    void TradeChanged();
    // The plural or the caption of the entity's naming object.
    QString NodeName(TEntity entity, int project, bool plural);
    QString NodeHint(TEntity entity, int project);
    // Without entity or id (and not the header): the prompt to select (a node with children, boxes,
    // sensors, applications to attachments) or to create one; else the naming object's help, or its hint
    // when it has no help.
    QString NodeHint(const TSelectPath &selection);
    // "Eigenschaften von Datenbank" for the header, "Eigenschaften für <caption> "<name>"" for a record,
    // the selection's name for anything else.
    QString PropHint(const TSelectPath &selection);

    // The object that names the entity: the trade's body object for a body of a project with a trade,
    // "Types" for eNone, else the entity's table view.
    const TSchemaObject *HelpObject(TEntity entity, int project);

private:
    TSchema &FSchema;
    std::unique_ptr<TRedirectDataSets> FDataSets;
};
