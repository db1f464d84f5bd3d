#pragma once

#include "foundation/base/ClassesX.NamedObjectList.h"

// The program-wide list of the schema data sets that are bound to a view, for the SQL console: each bound
// data set under its view's name (its own name without a view), sorted by name, case-sensitive, listed
// once per binding. It follows the notices about schema data sets from its first use to the end of the
// program; its handlers are subscribed before any console's, so a console's handler sees the list
// already changed. Main thread only.

class TSchemaAdoDataSetBase;

class TDataSetRegistry
{
public:
    // The registry, made on first use; one per process: all data sets hear of the one database's changes.
    static TDataSetRegistry &Instance();
    ~TDataSetRegistry();
    TDataSetRegistry(const TDataSetRegistry &) = delete;
    TDataSetRegistry &operator=(const TDataSetRegistry &) = delete;

    const TNamedObjectList<TSchemaAdoDataSetBase> &List() const { return FList; }
    // Where the last added data set was put.
    int LastAdded() const { return FLastAdded; }
    // The former position of the last removed data set; -1 when it was not listed.
    int LastRemoved() const { return FLastRemoved; }

private:
    TDataSetRegistry();
    void Add(TSchemaAdoDataSetBase *dataSet);
    void Remove(TSchemaAdoDataSetBase *dataSet);

    TNamedObjectList<TSchemaAdoDataSetBase> FList{dupAccept, true, true};
    int FLastAdded = -1;
    int FLastRemoved = -1;
    int FAddId = 0;
    int FDelId = 0;
};
