// Expanding one node of a tree of three levels that loads lazily, in a tree of 1,000 leaves against one
// of 100,000: the cost must follow the node's children, not the size of the tree.

#include "AnchorTiming.h"

#include "ui/mvc/MVC.TreeView.h"
#include "ui/tests/TreeTestData.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

enum : int
{
    idTop = 10,
    idMiddle = 11,
    idLeaf = 12
};

std::unique_ptr<TRootType> ThreeLevels()
{
    TNodeParams top, middle, leaf;
    top.TypeParam.TypeID = idTop;
    middle.TypeParam.TypeID = idMiddle;
    leaf.TypeParam.TypeID = idLeaf;
    auto middleType = std::make_unique<TNodeType>(QStringLiteral("Middle"), middle,
                                                  std::make_unique<TNodeType>(QStringLiteral("Leaf"), leaf));
    TRootParam root;
    root.Caption = QStringLiteral("Wurzel");
    return std::make_unique<TRootType>(
        QStringLiteral("Root"), root,
        std::make_unique<TNodeType>(QStringLiteral("Top"), top, std::move(middleType)));
}

// A loaded tree of tops × middles × 10 leaves with a view, its first top opened.
class TBenchTree
{
public:
    TBenchTree(int tops, int middles)
    {
        for (int t = 0; t < tops; ++t) {
            const int top = FRecords.Add(idTop, 0, QStringLiteral("Oben %1").arg(t));
            for (int m = 0; m < middles; ++m) {
                const int middle = FRecords.Add(idMiddle, top, QStringLiteral("Mitte %1").arg(m));
                for (int l = 0; l < 10; ++l)
                    FRecords.Add(idLeaf, middle, QStringLiteral("Blatt %1").arg(l));
            }
        }
        FAgent = std::make_unique<TMemTreeAgent>(FRecords, ThreeLevels);
        FAgent->SetNodes(std::make_unique<TNodes>());
        FAgent->SetAdapter(std::make_unique<TTreeViewAdapter>(FView, *FAgent->Nodes()));
        FAgent->LoadTree();
        FTop = FAgent->Nodes()->Root()->FirstChild();
        FTop->Extend(true);
        FMiddle = FTop->FirstChild();
    }

    // Opens the first top's first middle node anew: its ten leaves are loaded and shown.
    void ExpandMiddle() { FMiddle->Extend(true); }
    // Opens the first top anew: its middle nodes are loaded and shown.
    void ExpandTop()
    {
        FTop->Extend(true);
        FMiddle = FTop->FirstChild();
    }

private:
    TMemRecords FRecords;
    QTreeView FView;
    std::unique_ptr<TMemTreeAgent> FAgent;
    TNode *FTop = nullptr;
    TNode *FMiddle = nullptr;
};

// The same node (ten children) in a tree of 100,000 leaves against one of 1,000: x_anchor near 1.
void BM_ExpandNodeOf100000Against1000(benchmark::State &state)
{
    TBenchTree large(100, 100);
    TBenchTree small(10, 10);
    TimeAgainstAnchor(
        state, [&]() { large.ExpandMiddle(); }, [&]() { small.ExpandMiddle(); });
}
BENCHMARK(BM_ExpandNodeOf100000Against1000)->Unit(benchmark::kMicrosecond);

// A top node with 100 children against one with 10 (trees of 100,000 and 1,000 leaves): x_anchor near 10.
void BM_ExpandTopOf100ChildrenAgainst10(benchmark::State &state)
{
    TBenchTree large(100, 100);
    TBenchTree small(10, 10);
    TimeAgainstAnchor(
        state, [&]() { large.ExpandTop(); }, [&]() { small.ExpandTop(); });
}
BENCHMARK(BM_ExpandTopOf100ChildrenAgainst10)->Unit(benchmark::kMicrosecond);

} // namespace
