/*
 * Sorts and splits node lists and groups evaluated arguments into clusters. TSort evaluates its
 * key once per node with that node as the context's source node, turns the results into TSortKey
 * values and orders the TNodeItem objects by CompareKeys; TSplit wraps the nodes in source order
 * without keys. The node sets own their items, while a cluster only points to the items its
 * arguments returned.
 */
#include "templateproc/core/expr/Zep.Functs.Nodes.h"

#include "foundation/base/VariantKinds.h"
#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.TextValue.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <QDateTime>

#include <algorithm>

namespace Functs {

// Null values and empty texts both end up as missing. Booleans are compared as numbers, so false
// (0) comes before true (1), and dates by their milliseconds since the epoch.
TSortKey::TSortKey(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return;
    if (value.typeId() == QMetaType::Bool || IsNumber(value)) {
        FKind = TKind::Number;
        FNumber = value.toDouble();
    } else if (value.typeId() == QMetaType::QDateTime) {
        FKind = TKind::DateTime;
        FNumber = double(value.toDateTime().toMSecsSinceEpoch());
    } else {
        FText = value.toString();
        FKind = FText.isEmpty() ? TKind::Missing : TKind::Text;
    }
}

// Keys of different kinds are ordered by kind alone, so a number is not compared with a text. This
// keeps the order consistent for mixed columns, which std::sort requires.
int TSortKey::Compare(const TSortKey &other) const
{
    const auto spaceship = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    if (FKind != other.FKind)
        return spaceship(int(FKind), int(other.FKind));
    switch (FKind) {
    case TKind::Missing:
        return 0;
    case TKind::Number:
    case TKind::DateTime:
        return spaceship(FNumber, other.FNumber);
    case TKind::Text:
        break;
    }
    return spaceship(FText.compare(other.FText, Qt::CaseSensitive), 0);
}

// The first key that differs decides. A shorter key list is filled up with missing keys, and
// positions without an order count as ascending. With keys {1, 5} and {1, 7} and the orders
// ascending, descending, the first key ties, the second gives -1 and is turned to 1, so {1, 7}
// comes first.
int CompareKeys(const TKeys &a, const TKeys &b, const TOrders &orders)
{
    static const TSortKey missing;
    const size_t count = std::max(a.size(), b.size());
    for (size_t k = 0; k < count; ++k) {
        const int result = (k < a.size() ? a[k] : missing).Compare(k < b.size() ? b[k] : missing);
        if (result != 0)
            return k < orders.size() && orders[k] == oDescending ? -result : result;
    }
    return 0;
}

QString TNodes::GetText()
{
    return DataText();
}

QString TNodes::GetValue()
{
    return DataText();
}

xmlNode *TNodes::GetNode()
{
    TData *data = GetData();
    return data ? data->FetchNode() : nullptr;
}

TNodeListRef TNodes::AsNodes()
{
    TData *data = GetData();
    return data ? data->FetchNodeList() : nullptr;
}

TFunctItem *TCluster::GetItem(int index)
{
    return index >= 0 && index < GetCount() ? FFunctList[size_t(index)] : nullptr;
}

// The pointers are borrowed from the elements, and elements without data are left out, so the
// result can be shorter than the cluster.
std::vector<TData *> TCluster::ElementData() const
{
    std::vector<TData *> data;
    for (TFunctItem *element : FFunctList)
        if (TData *value = element ? element->GetData() : nullptr)
            data.push_back(value);
    return data;
}

TData *TCluster::GetData()
{
    // A conversion on an element replaces that element's data and would leave old pointers in the
    // list. The list is therefore refilled on reading, as long as it still is the cluster's
    // current data.
    if (FListData && FData.get() == FListData)
        FListData->Assign(ElementData());
    return FData.get();
}

QString TCluster::GetValue()
{
    TFunctItem *first = GetItem(0);
    return first ? first->GetValue() : QString();
}

TAttrs TCluster::GetAttrs()
{
    TAttrs attrs;
    for (int i = 0; i < GetCount(); ++i) {
        TFunctItem *element = GetItem(i);
        const QString name = element ? element->GetName() : QString();
        // Unnamed elements are numbered by their position from 0, so an unnamed third element
        // becomes attr-2.
        attrs.push_back({name.isEmpty() ? QStringLiteral("attr-%1").arg(i) : name,
                         element ? element->GetValue() : QString()});
    }
    return attrs;
}

TFunctItem *TCluster::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    FFunctList.clear();
    for (TArgumentEnumerator args = Args(); args.MoveNext();)
        FFunctList.push_back(Evaluation(args.Current(), context));
    // An argument that evaluates to nothing stays in FFunctList as nullptr, which keeps the index
    // of the elements after it. The raw pointer must be taken before the list is moved into
    // SetData.
    auto list = std::make_unique<TDataList>(ElementData());
    FListData = list.get();
    SetData(std::move(list));
    return this;
}

// Elements exist only after Bind has filled FFunctList; a call before that reaches the set alone.
// Nested sets are passed over.
void TSet::SetCallback(const TDefaultItem &dflt, const TDemandItem &demand)
{
    TFunctItem::SetCallback(dflt, demand);
    for (TFunctItem *element : FFunctList)
        if (element && element->Funct() != fuSet)
            element->SetCallback(dflt, demand);
}

TNodeItem::TNodeItem(xmlNode *node, int index, const TExprFrame &frame, TKeys keys)
    : TFunctItem(QString(), fuAsNode, frame), FNode(node), FSrcPos(index), FKeys(std::move(keys))
{
    // The item is born bound and with data, so Present takes it as it is.
    FData = std::make_unique<TDataNode>(node);
    FValid = true;
}

QString TNodeItem::GetText()
{
    const QString text = NodeText(FNode);
    if (FFrame.Source->HasReport())
        FFrame.Source->AddTerm(termTrans, FFrame.Param, NodeDisplayName(FNode), text);
    return text;
}

QString TNodeItem::GetValue()
{
    return NodeText(FNode);
}

xmlNode *TNodeItem::GetNode()
{
    return FNode;
}

TNodeListRef TNodeItem::AsNodes()
{
    return FData->FetchNodeList();
}

QString TNodeItem::GetName()
{
    // A separate flag is needed because an empty label is a valid result and must not be looked up
    // again.
    if (!FHasLabel) {
        FLabel = FFrame.Source->NodeLabel(FNode, FFrame);
        FHasLabel = true;
    }
    return FLabel;
}

QString TNodeItem::ParamContent()
{
    return NodeText(FNode);
}

TFunctItem *TNodeSet::GetItem(int index)
{
    return index >= 0 && index < GetCount() ? FList[size_t(index)].get() : nullptr;
}

TFunctItem *TSort::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *nodes = Present(0);
    FNameFunct = nodes;
    // Key and order are handed over unevaluated, as the key has to be computed anew for each node.
    Build(nodes ? nodes->AsNodeList() : nullptr, Arg(1), Arg(2));
    return this;
}

void TSort::Build(const TNodeListRef &nodes, TFunctItem *key, TFunctItem *order)
{
    FList.clear();
    FData.reset();
    FSorted = false;
    if (!nodes)
        return;
    TContext *context = FFrame.Context;
    const int keyCount = key && key->Arguments() ? std::max(key->Arguments()->ArgCount(), 1) : 1;
    // Orders not given stay ascending and surplus ones are ignored: three keys with the single
    // order descending give descending, ascending, ascending.
    FOrders.assign(size_t(keyCount), oAscending);
    if (TFunctItem *orders = Present(order); orders && !orders->IsNull()) {
        const int count = std::min(keyCount, orders->GetCount());
        for (int i = 0; i < count; ++i) {
            TFunctItem *element = orders->GetItem(i);
            FOrders[size_t(i)] = TOrderStrings::Decode(element ? element->GetText() : QString());
        }
    }
    const bool ascending = FOrders.front() == oAscending;
    xmlNode *saved = context->SourceNode;
    bool keyed = false;
    for (int i = 0; i < nodes->length(); ++i) {
        xmlNode *node = nodes->item(i);
        // Relative paths in the key are resolved against this node; the former source node is put
        // back after the loop.
        context->SourceNode = node;
        TKeys keys;
        if (key) {
            // Without this, arguments of the key would keep the data of the previous node and be
            // reused by Present.
            key->Unbind();
            TFunctItem *values = key->Evaluate(context);
            if (values && !values->IsNull()) {
                keyed = true;
                for (int k = 0; k < values->GetCount(); ++k) {
                    TFunctItem *element = values->GetItem(k);
                    // Copied out at once, since evaluating the key for the next node replaces its
                    // data.
                    keys.push_back(element ? TextToVariant(element->GetValue()) : QVariant());
                }
            }
        }
        FList.push_back(std::make_unique<TNodeItem>(node, i, FFrame, std::move(keys)));
    }
    context->SourceNode = saved;
    if (keyed)
        std::sort(FList.begin(), FList.end(), [this, ascending](const auto &a, const auto &b) {
            const int result = CompareKeys(a->Keys(), b->Keys(), FOrders);
            if (result != 0)
                return result < 0;
            // std::sort does not keep equal elements in order, so the source position decides
            // ties, reversed if the first order is descending. Keys 2, 1, 2 for A, B, C give B, A,
            // C ascending and C, A, B descending.
            return ascending ? a->GetPosition() < b->GetPosition() : a->GetPosition() > b->GetPosition();
        });
    else if (!ascending)
        std::reverse(FList.begin(), FList.end());
    FSorted = keyed || !ascending;
    // If the order is unchanged, the source list is used again instead of a copy.
    if (!FSorted) {
        SetData(std::make_unique<TDataNodeList>(nodes));
        return;
    }
    auto sorted = std::make_shared<TXMLDOMNodeList>();
    for (const auto &item : FList)
        sorted->AddNode(item->Node());
    SetData(std::make_unique<TDataNodeList>(sorted));
}

// Without a source the result is nothing. The source also supplies the name, and the items keep
// their source order.
TFunctItem *TSplit::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *source = Present(0);
    if (!source)
        return nullptr;
    FNameFunct = source;
    FList.clear();
    const TNodeListRef nodes = source->AsNodeList();
    if (nodes)
        for (int i = 0; i < nodes->length(); ++i)
            FList.push_back(std::make_unique<TNodeItem>(nodes->item(i), i, FFrame));
    SetData(std::make_unique<TDataNodeList>(nodes));
    return this;
}

} // namespace Functs
