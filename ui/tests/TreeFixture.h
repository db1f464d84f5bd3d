#pragma once

#include "ui/mvc/MVC.TreeView.h"
#include "ui/tests/TreeTestData.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QTreeView>

#include <gtest/gtest.h>

// Customers with bodies grouped in a category and notes: the tree most tests load.
enum : int
{
    idRoot = 1,
    idCustomer = 10,
    idBodies = 20,
    idBody = 21,
    idNote = 30
};

struct TTreeShape
{
    int SkipLevel = 1;
    TCanInactive CustomerInact = ciEver;
    bool CanSort = true;
    // Customers with notes only: whether a customer has children is asked of the data.
    bool NotesOnly = false;
};

std::unique_ptr<TRootType> CustomerTree(const TTreeShape &shape);

class TTreeFixture : public ::testing::Test
{
protected:
    // Builds agent, tree and view over the records and loads the tree.
    void Load(const TTreeShape &shape = {});
    TNode *Customer(const QString &text) const;
    TNode *Child(TNode *parent, const QString &text) const;
    // The item texts below an item (top level for an invalid index), depth first, children indented.
    QStringList Items(const QModelIndex &parent = {}, int depth = 0) const;
    void SelectNodes(const std::vector<TNode *> &nodes);

    TMemRecords Records;
    QTreeView View;
    std::unique_ptr<TMemTreeAgent> Agent;
    TNodes *Nodes = nullptr;
    TTreeViewAdapter *Adapter = nullptr;
};
