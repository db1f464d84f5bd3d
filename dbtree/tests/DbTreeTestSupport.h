#pragma once

#include "dbtree/DbTree.Agent.h"
#include "series/tests/PassTestSupport.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QTreeView>

#include <functional>
#include <memory>

// The first node below node, itself first, that match accepts, loading children on the way; nullptr
// when none.
TNode *FindLoading(TNode *node, const std::function<bool(TNode &)> &match);

// Gives the agent a new tree and the framework's adapter on the view, as the series windows do; the agent
// owns both.
void ShowOnView(TTreeAgent &agent, QTreeView &view);

// The pass tests' database with a tree agent on a view over it; the tree is loaded by Load.
class DbTreeTest : public PassDataBase
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the agent's tree on the view and loads it.
    void Load(std::unique_ptr<TTreeAgentBasic> agent);
    // The first node, loading children on the way, whose type has that name and whose text is text
    // (any text when empty); nullptr when none.
    TNode *Find(const QString &typeName, const QString &text = {});
    // The names of the child nodes' types and their texts ("Point P1"), in tree order.
    QStringList Children(TNode *node);

    std::unique_ptr<TDataMain> Main;
    QTreeView View;
    std::unique_ptr<TTreeAgentBasic> Agent;
    // The deletion questions asked over the dialog bus, as "subject count name"; answered with Answer.
    QStringList Questions;
    bool Answer = true;
    bool AnswerNoMore = false;

private:
    int FSubscription = 0;
};
