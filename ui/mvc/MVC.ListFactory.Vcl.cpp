/*
 * Connects an agent to the view that shows its data. The Build procedures store a new collection
 * in the agent and then build the adapter on what Entries() returns, while AttachTable takes the
 * collection that is already there. SetEntries therefore has to come before the adapter, whose
 * constructor receives that pointer.
 */
#include "ui/mvc/MVC.ListFactory.Vcl.h"

#include "ui/controls/ControlList.h"
#include "ui/mvc/MVC.CtrlListAdapter.Vcl.h"
#include "ui/mvc/MVC.ListAdapter.Vcl.h"
#include "ui/mvc/MVC.TableAdapter.Vcl.h"
#include "uicore/mvc/MVC.Agents.h"

#include <QTreeView>

void TListFactory::BuildEntryList(TListAgent *agent, QTreeView *listView)
{
    agent->SetEntries(std::make_unique<TEntries>(agent->TypeBase()));
    agent->SetAdapter(new TListAdapterSingle(listView, agent->Entries()));
}

void TListFactory::BuildEntrySet(TSetAgent *agent, QTreeView *listView)
{
    agent->SetEntries(std::make_unique<TEntrySet>(agent->TypeBase()));
    agent->SetAdapter(new TListAdapterSet(listView, agent->Entries()));
}

void TListFactory::BuildEntryTable(TTableAgent *agent, QTreeView *listView, TImageList *images)
{
    agent->SetEntries(std::make_unique<TEntryTable>(agent->TypeBase()));
    // The collection is read back from the agent there, so it must be set by now.
    AttachTable(agent, listView, images);
}

void TListFactory::AttachTable(TTableAgent *agent, QTreeView *listView, TImageList *images)
{
    agent->SetAdapter(new TListAdapterTable(listView, agent->Entries(), images));
}

void TListFactory::BuildContrList(TOpSetAgent *agent, TControlList *list, const QString &prefix)
{
    agent->SetEntries(std::make_unique<TEntryOpSet>(agent->TypeBase()));
    agent->SetAdapter(new TControlListAdapter(list, prefix, agent->Entries()));
}
