#pragma once

#include "uicore/mvc/MVC.DataSet.h"
#include "uicore/mvc/MVC.TreeAgent.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Records of several kinds in memory, each below a master record: the data behind the trees of the
// tests and the tree benchmark. Records are found per (master, kind) in their order.
struct TMemRecord
{
    int ID = 0;
    int Entity = 0;
    int Master = 0;
    int Order = 0;
    QString Caption;
    bool Active = true;
};

class TMemRecords
{
public:
    // A new record as last of its (master, kind); answers its id.
    int Add(int entity, int master, const QString &caption, bool active = true);
    TMemRecord *Find(int id);
    // The ids below master of that kind in their order.
    std::vector<int> Below(int master, int entity) const;
    void Remove(int id);
    // Every write is counted per mode; tests read how often the tree asked.
    std::map<TAccMode, int> Opened;

private:
    friend class TMemDataSet;
    int FNextID = 1;
    QHash<int, TMemRecord> FRecords;
    std::map<std::pair<int, int>, std::vector<int>> FBelow;
};

// The records below one master of one kind.
class TMemDataSet : public IDataSet
{
public:
    TMemDataSet(TMemRecords &records, int master, int entity)
        : FRecords(records), FMaster(master), FEntity(entity)
    {}
    bool IsOpen() const { return FOpen; }

    int GetEntity() override { return FEntity; }
    void SetEntity(int value) override { FEntity = value; }
    bool GetActive() override { return FOpen; }
    void SetActive(bool value) override { FOpen = value; }
    int GetLocation() override { return FCurrent; }
    void SetLocation(int value) override { FCurrent = value; }
    int GetMaster() override;
    void SetMaster(int value) override;
    QString GetCaption() override;
    void SetCaption(const QString &value) override;
    int GetOrder() override;
    void SetOrder(int value) override;
    bool GetActiveRec() override;
    void SetActiveRec(bool value) override;
    QDateTime GetTime() override { return {}; }
    void SetTime(const QDateTime &) override {}
    QVariant GetFieldValue(const QString &) override { return {}; }
    void SetFieldValue(const QString &, const QVariant &) override {}
    int GetRecordCount() override { return int(FRecords.Below(FMaster, FEntity).size()); }
    bool IsEditing() override { return FCurrent != 0 && FNew; }
    bool Supports(TSupports) override { return true; }
    void Append() override;
    void Insert() override;
    void Delete() override;
    void DeleteRecords() override;
    void Copy(int master, int sibling) override;
    void Edit() override {}
    void Post() override;
    void Cancel() override {}
    void Open() override { FOpen = true; }
    void Close() override { FOpen = false; }
    void GetRecords(const THandleRecord &handleRecord) override;
    bool HasRecords() override { return !FRecords.Below(FMaster, FEntity).empty(); }

private:
    TMemRecord &Current();
    // Puts the record at that 1-based place among its (master, kind), or last for a place beyond the end.
    void Place(int id, int order);

    TMemRecords &FRecords;
    int FMaster;
    int FEntity;
    int FCurrent = 0;
    bool FOpen = false;
    bool FNew = false;
};

// An agent over TMemRecords: each node's records are those whose master is the node's data node. The
// type tree comes from a function; notifications and operations are written into Log.
class TMemTreeAgent : public TTreeAgent
{
public:
    TMemTreeAgent(TMemRecords &records, std::function<std::unique_ptr<TRootType>()> define)
        : FRecords(records), FDefine(std::move(define))
    {}

    IDataSet &Open(TNode *node, TNodeType *nodeType, TAccMode mode) override;
    void NotifyBeforeOp(TNode *node, TNode *target, TOperation op, TNodeType *nodeType) override;
    TDragType Dragging(TNode *source, TNode *target, TDragType dragType) override;
    void Missing(TNode *node, TNodeType *nodeType, bool &more) override;
    void StartDrag(TNode *) override { ++DragStarts; }
    void NotifyBegin(TNode *, TNotification notification, TNodeType *) override
    {
        if (notification == notifMenu)
            ++MenuBuilds;
    }

    QStringList Log;
    // How often the context actions were built, and a drag started.
    int MenuBuilds = 0;
    int DragStarts = 0;
    // Answers of Dragging per source text; the proposed type for the others.
    QHash<QString, TDragType> DragAnswers;
    void SetCheckMandatory(bool value) { FCheckMandatory = value; }

protected:
    void DefineTree() override { FRootType = FDefine(); }

private:
    TMemRecords &FRecords;
    std::function<std::unique_ptr<TRootType>()> FDefine;
    std::vector<std::unique_ptr<TMemDataSet>> FDataSets;
};
