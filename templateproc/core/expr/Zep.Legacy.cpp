/*
 * Serves a legacy expression as a single value, a list, a set or a sorted node set. Reads scan the
 * text through TLegScanner unless an entry is already stored, so they follow the context's current
 * source node. GetList or GetNodeSet has to run before GetCount and GetItem can walk more than the
 * item itself. In lists and node sets GetItem moves a cursor inside the same object, while a set
 * owns a separate object for each entry.
 */
#include "templateproc/core/expr/Zep.Legacy.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.TextValue.h"

#include <algorithm>

using namespace Functs;

TLegNodeList::TLegNodeList(const TNodeListRef &nodes, const TExprList &keys, const TExprList &orders,
                           const TExprFrame &frame)
    : FOrgList(nodes)
{
    // Keys without an order of their own sort ascending and surplus orders are ignored: with two
    // keys and one order, the second key is ascending. The vector holds at least one element, so
    // front() is valid without keys too.
    TOrders sortOrders(std::max<size_t>(keys.size(), 1), oAscending);
    for (size_t i = 0; i < orders.size() && i < sortOrders.size(); ++i)
        sortOrders[i] = TOrderStrings::Decode(orders[i].Value);
    FOrder = sortOrders.front();
    if (keys.empty())
        return;
    TContext *context = frame.Context;
    xmlNode *saved = context->SourceNode;
    TLegScanner scanner(frame);
    for (int i = 0; i < nodes->length(); ++i) {
        // Keys are relative to the node being sorted, so each is scanned again from its raw text
        // with that node as source; the value from the first scan belongs to another place.
        context->SourceNode = nodes->item(i);
        TKeys values;
        for (const TExprItem &key : keys) {
            TExprItem value = scanner.Evaluate(key.Origin).Item;
            scanner.LookUp(value);
            values.push_back(TextToVariant(value.Value));
        }
        FList.emplace_back(nodes->item(i), i, std::move(values));
    }
    context->SourceNode = saved;
    const bool ascending = FOrder == oAscending;
    std::sort(FList.begin(), FList.end(), [&](const TLegNodeItem &a, const TLegNodeItem &b) {
        const int result = CompareKeys(a.Keys(), b.Keys(), sortOrders);
        if (result != 0)
            return result < 0;
        // The source index is unique and settles equal keys, which std::sort would otherwise leave
        // in no fixed order. With a descending first order, ties run backwards as well.
        return ascending ? a.Index() < b.Index() : a.Index() > b.Index();
    });
}

const TLegNodeItem &TLegNodeList::Items(int index)
{
    if (!FList.empty())
        return FList[size_t(index)];
    // Without keys nothing is sorted; descending just mirrors the index, so of 5 nodes index 0
    // gives source 4. FItem is overwritten by the next call, and the caller has to keep index
    // within Count().
    const int source = FOrder == oDescending ? Count() - 1 - index : index;
    FItem = TLegNodeItem(FOrgList->item(source), source, {});
    return FItem;
}

TLegFunct::TLegFunct(const QString &expr, TFunction funct, const TExprFrame &frame)
    : TFunctItem(expr, expr.startsWith(QLatin1String("set{")) ? fuSet : funct, frame)
{}

TLegFunct::TLegFunct(const TExprItem &entry, const TExprFrame &frame)
    : TFunctItem(entry.Origin, entry.Funct, frame), FExprItem(entry), FHasExprItem(true)
{}

TLegFunct::~TLegFunct() = default;

TResult TLegFunct::Scan()
{
    return TLegScanner(FFrame).Evaluate(FExpr);
}

TData *TLegFunct::GetData()
{
    if (!FData && FFunct == fuSet)
        FData = std::make_unique<TDataString>(FExpr);
    return FData.get();
}

QString TLegFunct::GetText()
{
    if (FHasExprItem)
        return FExprItem.Value;
    return Scan().Item.Value;
}

QString TLegFunct::GetValue()
{
    TExprItem item = FHasExprItem ? FExprItem : Scan().Item;
    // Works on a copy, so a stored entry stays as scanned and is looked up afresh at the next
    // read.
    TLegScanner(FFrame).LookUp(item);
    return item.Value;
}

QVariant TLegFunct::GetVariant()
{
    const TExprItem item = FHasExprItem ? FExprItem : Scan().Item;
    if (item.VType == etNode)
        return QVariant::fromValue(GetNode());
    return GetValue();
}

QVariant TLegFunct::AsCompare()
{
    const TExprItem item = FHasExprItem ? FExprItem : Scan().Item;
    if (item.VType == etNode)
        return QVariant::fromValue(GetNode());
    return TextToVariant(GetText());
}

xmlNode *TLegFunct::GetNode()
{
    if (FNodeItem)
        return FNodeItem->Node();
    const TExprItem item = FHasExprItem ? FExprItem : Scan().Item;
    // If the scan already looked the value up, its path is in Phrase and Value holds the content
    // found there.
    const QString path = (item.Phrase.isEmpty() ? item.Value : item.Phrase).trimmed();
    xmlNode *saved = FFrame.Context->SourceNode;
    if (item.Outer > 0)
        FFrame.Context->SourceNode = FFrame.Context->OuterSource(item.Outer);
    xmlNode *node = nullptr;
    try {
        node = FFrame.Source->Node(path, FFrame);
    } catch (...) {
        FFrame.Context->SourceNode = saved;
        throw;
    }
    FFrame.Context->SourceNode = saved;
    return node;
}

QString TLegFunct::GetName()
{
    return FHasExprItem ? FExprItem.Name : QString();
}

QString TLegFunct::FunctionName() const
{
    return TFunctionStringsLeg::AsString(FFunct);
}

TFunctItem *TLegFunct::GetList()
{
    if (FHasExprList)
        return this;
    const TResult result = Scan();
    FExprList = result.List;
    // A plain value counts as a list of one entry, an empty one as a list of none.
    if (FExprList.empty() && !result.Item.Value.isEmpty())
        FExprList.push_back(result.Item);
    FHasExprList = true;
    if (FFunct == fuSet)
        for (const TExprItem &entry : FExprList) {
            auto item = std::make_unique<TLegFunct>(entry, FFrame);
            // The entries receive the same callbacks, so they can ask for defaults and other
            // parameters as their set does.
            item->SetCallback(FDefault, FDemand);
            FSetList.push_back(std::move(item));
        }
    return this;
}

int TLegFunct::GetCount()
{
    if (!FSetList.empty())
        return int(FSetList.size());
    if (FNodeList)
        return FNodeList->Count();
    if (FHasExprList)
        return int(FExprList.size());
    return 1;
}

// For a list or node set the returned pointer is this object, so the next call changes what an
// earlier result reads. An index out of range gives nullptr; an item that is no list returns
// itself for any index.
TFunctItem *TLegFunct::GetItem(int index)
{
    if (!FSetList.empty())
        return index >= 0 && index < int(FSetList.size()) ? FSetList[size_t(index)].get() : nullptr;
    if (FNodeList) {
        if (index < 0 || index >= FNodeList->Count())
            return nullptr;
        FNodeItem = &FNodeList->Items(index);
        return this;
    }
    if (FHasExprList) {
        if (index < 0 || index >= int(FExprList.size()))
            return nullptr;
        FExprIndex = index;
        FExprItem = FExprList[size_t(index)];
        FHasExprItem = true;
        return this;
    }
    return this;
}

int TLegFunct::GetPosition()
{
    // This is the place in the source list, not in the sorted order.
    if (FNodeItem)
        return FNodeItem->Index();
    if (FExprIndex >= 0)
        return FExprIndex;
    return FIndex;
}

TExprList TLegFunct::EntriesOf(TFunctItem *item)
{
    if (!item || item->IsNull())
        return {};
    const TResult result = TLegScanner(FFrame).Evaluate(item->Content());
    if (!result.List.empty())
        return result.List;
    if (result.Item.Value.isEmpty())
        return {};
    return {result.Item};
}

TFunctItem *TLegFunct::GetNodeSet()
{
    // Keys and orders are fetched before the source node moves to the outer level, so their scan
    // still sees the current one.
    const TExprList keys = EntriesOf(FDemand ? FDemand(parKey) : nullptr);
    const TExprList orders = EntriesOf(FDemand ? FDemand(parOrder) : nullptr);
    const TExprItem item = Scan().Item;
    const QString path = (item.Phrase.isEmpty() ? item.Value : item.Phrase).trimmed();
    xmlNode *saved = FFrame.Context->SourceNode;
    if (item.Outer > 0)
        FFrame.Context->SourceNode = FFrame.Context->OuterSource(item.Outer);
    TNodeListRef nodes = FFrame.Source->Nodes(path, FFrame);
    FFrame.Context->SourceNode = saved;
    if (!nodes || nodes->length() == 0)
        return nullptr;
    FNodeList = std::make_unique<TLegNodeList>(nodes, keys, orders, FFrame);
    return this;
}
