/*
 * Brings the pass database, a tree agent and a view together for the tree tests. Load hands the
 * agent over, gives it nodes and an adapter and fills the tree; Find and Children then expand
 * nodes as they go. Confirmation questions from the dialog bus are noted in Questions and answered
 * at once from Answer and AnswerNoMore, so no test waits for a user.
 */
#include "dbtree/tests/DbTreeTestSupport.h"

#include "ui/mvc/MVC.TreeView.h"
#include "uicore/dialogs/Messaging.Messages.h"
#include "uicore/mvc/MVC.Tree.h"

// Searches depth first and tests a node before expanding it, so nothing below or after the first
// match gets loaded.
TNode *FindLoading(TNode *node, const std::function<bool(TNode &)> &match)
{
    if (match(*node))
        return node;
    node->Expanding();
    if (TChildren *children = node->Children())
        for (TNode *child : children->Nodes())
            if (TNode *found = FindLoading(child, match))
                return found;
    return nullptr;
}

void ShowOnView(TTreeAgent &agent, QTreeView &view)
{
    // The nodes come first, because the adapter is built on a reference to them.
    agent.SetNodes(std::make_unique<TNodes>());
    agent.SetAdapter(std::make_unique<TTreeViewAdapter>(view, *agent.Nodes()));
}

void DbTreeTest::SetUp()
{
    PassDataBase::SetUp();
    Main = std::make_unique<TDataMain>();
    FSubscription = TDlgMessageConfirmExt::Subscribe([this](QObject *, TDlgMessageConfirmExt &message) {
        Questions << QStringLiteral("%1 %2 %3")
                         .arg(message.Value.Subject)
                         .arg(message.Value.Count)
                         .arg(message.Value.Name);
        message.Value.NoMore = AnswerNoMore;
        message.Confirmed = Answer;
    });
}

void DbTreeTest::TearDown()
{
    // The agent works on Main and has to go before it. The subscription captures this and is ended
    // before the fixture dies.
    Agent.reset();
    Main.reset();
    TDlgMessageConfirmExt::Unsubscribe(FSubscription);
    PassDataBase::TearDown();
}

void DbTreeTest::Load(std::unique_ptr<TTreeAgentBasic> agent)
{
    Agent = std::move(agent);
    View.resize(360, 480);
    ShowOnView(*Agent, View);
    Agent->LoadTree();
}

TNode *DbTreeTest::Find(const QString &typeName, const QString &text)
{
    return FindLoading(Agent->Nodes()->Root(), [&](TNode &node) {
        return node.NodeType()->Name() == typeName && (text.isEmpty() || node.Text() == text);
    });
}

QStringList DbTreeTest::Children(TNode *node)
{
    QStringList result;
    node->Expanding();
    for (TNode *child : node->Children()->Nodes())
        result << child->NodeType()->Name() + u' ' + child->Text();
    return result;
}
