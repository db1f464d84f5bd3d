#pragma once

#include <QString>

class QTreeView;
class TControlList;
class TImageList;
class TOpSetAgent;
class TListAgent;
class TSetAgent;
class TTableAgent;

// Gives an agent its entry collection and the adapter over its view, in that order: the collection is
// created on the agent's type base and handed to the agent, then the adapter over the view and that
// collection is made the agent's adapter (which builds its menu). The caller picks the procedure of its
// agent's class.
class TListFactory
{
public:
    // One record as a property list.
    static void BuildEntryList(TListAgent *agent, QTreeView *listView);
    // A set of records as rows.
    static void BuildEntrySet(TSetAgent *agent, QTreeView *listView);
    // A table: several selected rows, the table's operations, drag and drop. images: the pictures of
    // the view's icon columns (TListViewAdapter).
    static void BuildEntryTable(TTableAgent *agent, QTreeView *listView, TImageList *images = nullptr);
    // The adapter over the view for a table agent that built its collection itself (the view then
    // belongs to the adapter).
    static void AttachTable(TTableAgent *agent, QTreeView *listView, TImageList *images = nullptr);
    // An operation set in a control list whose item panel's controls are named after the types (after
    // the prefix).
    static void BuildContrList(TOpSetAgent *agent, TControlList *list, const QString &prefix);
};
