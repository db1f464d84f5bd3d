/*
 * Keeps the tests' records in memory and lets a tree agent read and change them through data sets.
 * TMemRecords holds a record by id in FRecords and its place in the FBelow list of its (master,
 * kind); both must change together. TMemTreeAgent::Open hands out a TMemDataSet for one such list,
 * and the set works on the record whose id is in FCurrent. Setters write straight into the store,
 * so Post has nothing to save.
 */
#include "ui/tests/TreeTestData.h"

#include "uicore/mvc/MVC.TreeNodes.h"

#include <algorithm>

// Order counts from 1: with two records already in the list, the new one gets 3.
int TMemRecords::Add(int entity, int master, const QString &caption, bool active)
{
    const int id = FNextID++;
    auto &below = FBelow[{master, entity}];
    FRecords.insert(id, TMemRecord{id, entity, master, int(below.size()) + 1, caption, active});
    below.push_back(id);
    return id;
}

// The pointer leads into the hash, so it must not be kept across an Add or Remove.
TMemRecord *TMemRecords::Find(int id)
{
    const auto found = FRecords.find(id);
    return found == FRecords.end() ? nullptr : &*found;
}

std::vector<int> TMemRecords::Below(int master, int entity) const
{
    const auto found = FBelow.find({master, entity});
    return found == FBelow.end() ? std::vector<int>() : found->second;
}

// Removes the record with everything below it, of whatever kind. An unknown id is ignored.
void TMemRecords::Remove(int id)
{
    TMemRecord *record = Find(id);
    if (!record)
        return;
    auto &below = FBelow[{record->Master, record->Entity}];
    below.erase(std::remove(below.begin(), below.end(), id), below.end());
    // Iterates over a copy, because the nested Remove calls erase from the very lists being
    // walked.
    for (const auto &[key, ids] : std::map<std::pair<int, int>, std::vector<int>>(FBelow))
        if (key.first == id)
            for (int child : ids)
                Remove(child);
    FRecords.remove(id);
}

// FCurrent must name an existing record. Ids start at 1, so 0 means no record, as after Delete.
TMemRecord &TMemDataSet::Current()
{
    return *FRecords.Find(FCurrent);
}

int TMemDataSet::GetMaster()
{
    return Current().Master;
}

void TMemDataSet::SetMaster(int value)
{
    TMemRecord &record = Current();
    // Without this return, setting the same master would move the record to the end of its list.
    if (record.Master == value)
        return;
    auto &from = FRecords.FBelow[{record.Master, record.Entity}];
    from.erase(std::remove(from.begin(), from.end(), record.ID), from.end());
    record.Master = value;
    FRecords.FBelow[{value, record.Entity}].push_back(record.ID);
}

QString TMemDataSet::GetCaption()
{
    return Current().Caption;
}

void TMemDataSet::SetCaption(const QString &value)
{
    Current().Caption = value;
}

int TMemDataSet::GetOrder()
{
    return Current().Order;
}

void TMemDataSet::SetOrder(int value)
{
    Current().Order = value;
}

bool TMemDataSet::GetActiveRec()
{
    return Current().Active;
}

void TMemDataSet::SetActiveRec(bool value)
{
    Current().Active = value;
}

// Moves only the id within the list; the Order field stays as it is. Order 1 means index 0, and
// smaller or larger values are clamped to the ends.
void TMemDataSet::Place(int id, int order)
{
    auto &below = FRecords.FBelow[{FRecords.Find(id)->Master, FEntity}];
    below.erase(std::remove(below.begin(), below.end(), id), below.end());
    const int index = std::clamp(order - 1, 0, int(below.size()));
    below.insert(below.begin() + index, id);
}

void TMemDataSet::Append()
{
    FCurrent = FRecords.Add(FEntity, FMaster, QString());
    FNew = true;
}

// The new record takes the place of the current one: with ids 1, 2 and current 2, Add gives 1, 2,
// 3 and Place makes it 1, 3, 2. Without a current record it stays last.
void TMemDataSet::Insert()
{
    const int before = FCurrent;
    FCurrent = FRecords.Add(FEntity, FMaster, QString());
    const auto below = FRecords.Below(FMaster, FEntity);
    Place(FCurrent, int(std::find(below.begin(), below.end(), before) - below.begin()) + 1);
    FNew = true;
}

void TMemDataSet::Copy(int master, int sibling)
{
    // Copied by value, because Add inserts into the hash and may invalidate a reference to the
    // source.
    const TMemRecord source = Current();
    FCurrent = FRecords.Add(FEntity, master, source.Caption, source.Active);
    if (sibling) {
        const auto below = FRecords.Below(master, FEntity);
        Place(FCurrent, int(std::find(below.begin(), below.end(), sibling) - below.begin()) + 1);
    }
    FNew = true;
}

void TMemDataSet::Delete()
{
    FRecords.Remove(FCurrent);
    FCurrent = 0;
}

void TMemDataSet::DeleteRecords()
{
    // Below answers a copy, so Remove can change the stored list during the loop.
    for (int id : FRecords.Below(FMaster, FEntity))
        FRecords.Remove(id);
}

void TMemDataSet::Post()
{
    FNew = false;
}

void TMemDataSet::GetRecords(const THandleRecord &handleRecord)
{
    std::vector<int> ids = FRecords.Below(FMaster, FEntity);
    // The stable sort leaves records with equal Order in their list order.
    std::stable_sort(ids.begin(), ids.end(), [this](int left, int right) {
        return FRecords.Find(left)->Order < FRecords.Find(right)->Order;
    });
    for (int id : ids) {
        // The handler gets this same set, moved on to the next record; afterwards it stays on the
        // last one.
        FCurrent = id;
        handleRecord(*this);
    }
}

IDataSet &TMemTreeAgent::Open(TNode *node, TNodeType *nodeType, TAccMode mode)
{
    ++FRecords.Opened[mode];
    const int master = node ? node->DataNode()->DataID() : 0;
    // A closed set's slot is reused, which destroys that set. Open sets keep their address, so
    // nested reads do not disturb each other, but a reference must not be used once its set is
    // closed.
    auto free =
        std::find_if(FDataSets.begin(), FDataSets.end(), [](const auto &set) { return !set->IsOpen(); });
    if (free != FDataSets.end())
        *free = std::make_unique<TMemDataSet>(FRecords, master, nodeType->TypeID());
    else
        free = FDataSets.insert(FDataSets.end(),
                                std::make_unique<TMemDataSet>(FRecords, master, nodeType->TypeID()));
    (*free)->Open();
    return **free;
}

void TMemTreeAgent::NotifyBeforeOp(TNode *node, TNode *, TOperation op, TNodeType *)
{
    // Both texts go into one arg call, so a "%1" within a node's text is not replaced.
    Log << QStringLiteral("%1 %2").arg(TOperationStrings::AsString(op), node ? node->Text() : QString());
}

TDragType TMemTreeAgent::Dragging(TNode *source, TNode *, TDragType dragType)
{
    if (source && DragAnswers.contains(source->Text()))
        return DragAnswers.value(source->Text());
    return dragType;
}

void TMemTreeAgent::Missing(TNode *node, TNodeType *nodeType, bool &more)
{
    Log << QStringLiteral("Missing %1 %2").arg(node->Text(), nodeType ? nodeType->Name() : QString());
    more = true;
}
