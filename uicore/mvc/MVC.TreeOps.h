#pragma once

#include "uicore/mvc/MVC.Action.Types.h"
#include "uicore/mvc/MVC.DataSet.h"

#include <QString>

class TNode;
class TNodeType;

// The operations on the records behind a tree: what a node allows, inserting, appending, duplicating,
// deleting, erasing, activating, renaming and moving a node among its siblings. Each opens a data set
// through the agent in the matching mode, updates nodes, order and items, and tells the agent before and
// after. Main thread only.
class TNodeOps
{
public:
    static bool Allow(const TNode &node, TOperation op, TQuant quant);
    // The root, category and context nodes allow only separators, append and erase.
    static bool AllowVoid(const TNode &node, TOperation op, TQuant quant);
    // Runs op when node, agent and enabled states allow it; answers whether it ran.
    static bool Operation(TNode &node, TOperation op, TNodeType *type, const QString &name = {});
    // Finds the node below start that takes op for type and runs it there.
    static bool DoOperation(TNode &start, TOperation op, TNodeType *type, const QString &name = {});
    // Runs op on node (after the checks).
    static void Run(TNode &node, TOperation op, TNodeType *type, const QString &name);
    // The first record of a skip type below a parent that has no children yet.
    static void AutoAppend(TNode &parent, TNodeType *type);
    static TNode *Insert(TNode &node, const QString &name);
    static TNode *Append(TNode &parent, TNodeType *type, const QString &name);
    static TNode *Dublic(TNode &node, const QString &name);
    static void Delete(TNode &node);
    static void Erase(TNode &parent, TNodeType *type);
    static void SetActive(TNode &node, bool active);
    // The view ends in-place editing with name.
    static void Rename(TNode &node, const QString &name);
    // A name changed elsewhere; no record is written.
    static void UpdateName(TNode &node, const QString &name);
    // Moves the selected run of same-type siblings by delta places (−1 up, +1 down).
    static void MoveStep(TNode &node, int delta);
    // Gives the record another master.
    static void SetMaster(TNode &node, int master);
    static void KeyDown(TNode &node, int &key, Qt::KeyboardModifiers shift);
    // The mandatory-children check of the agent.
    static void CheckMissing(TNode *node);

private:
    // A new node for the record just posted, added to parent before `before` (appended when nullptr).
    static TNode *AddPosted(TNode &parent, TNodeType *type, IDataSet &dataSet, TNode *before, bool hasKids);
    // Skip types of the new node get their first record, the parent is updated, the order applied, the
    // node selected and its name edited when none was given.
    static void Finish(TNode &node, TNodeType *type, const QString &name, bool autoAppend);
    static void Take(TNode &node);
};
