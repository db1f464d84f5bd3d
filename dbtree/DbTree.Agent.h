#pragma once

#include "dbtree/DbTree.DataSets.h"
#include "dbtree/DbTree.Path.h"
#include "uicore/mvc/MVC.TreeAgent.h"

#include <functional>
#include <memory>

class TDataAdaption;
class TDataMain;
class TDataSystem;
class TPropList;
class TRedirect;

// The controller of the database trees: node types from the schema's views, children from node data
// sets over the program's connection, bodies named and pictured after their project's trade, what may be
// shown and done from the tree's adaption, deletions confirmed over the dialog bus. The owning window
// sets the events, attaches the adapter and calls LoadTree. Main thread only.
class TTreeAgentBasic : public TTreeAgent
{
public:
    ~TTreeAgentBasic() override;

    std::function<bool()> OnCanSwitch;
    std::function<void()> OnBefSwitch;
    std::function<void(const TNodePath &selection)> OnSwitch;
    std::function<void(TEntity entity)> OnChange;
    std::function<void(bool error, const QString &msg)> OnValidate;
    std::function<void(TEntity entity, int id)> OnDelete;
    std::function<void(TEntity entity, int id, int master)> OnNew;
    std::function<void(TEntity entity, const QString &name)> OnRename;
    // Whether the inspection rule of that id uses locations.
    std::function<bool(int id)> OnHasLoc;

    const TNodePath &Selection() const { return *FSelection; }
    // Whether a rule has data below it (the series asks whether it uses locations); the selection
    // hands it to the points it opens.
    void SetOnDataNotEmpty(TOnDataNotEmpty test) { FSelection->OnDataNotEmpty = std::move(test); }
    // Fills the selection from the tree itself where it is unambiguous; the base never does.
    virtual bool AutoSelection(TNodePath &) { return false; }
    // The node last switched to, while it lives.
    TNode *SwitchNode() const;
    // The entities whose nodes reload their children on the next selection.
    void SetNewSubNodes(TEntities value) { FNewSubNodes = value; }

    // Opens the path and switches to the node reached.
    void Select(const TNodePath &selection, bool collapse);
    // Steps back to the parent level of entity: when the selection's entity lies at or below entity, its
    // slot of entity is cleared and the rest selected; otherwise nothing happens.
    void SelectBak(TNodePath &selection, TEntity entity);
    // The categories of entity reload their records.
    void NodeChanged(TEntity entity);
    // The bodies of the project reload with their trade's names and pictures.
    void TradeChanged(int project);
    // The inspection rule reloads its children.
    void UsedChanged(int inspect);
    void UpdateName(TEntity entity, const QString &name);
    // The shown data nodes from the root down to the selected one.
    void GetPropList(TPropList &list);

    // Definition trees append new records automatically, drag nodes and select several; the others none.
    void LoadTree() override;
    // Never removal nor the operations beyond appending; with debugAlleTabellen, or to (de)activate,
    // everything else; otherwise as the tree allows operations on the type's records.
    bool Allow(TNode *node, TOperation op, TNodeType *nodeType) override;
    void Done() override;
    bool CanSwitch() override;
    void BeforeSwitch() override;
    void Switch(TNode *node) override;
    bool Confirm(const TTreeActionExt &actionExt) override;
    IDataSet &Open(TNode *node, TNodeType *nodeType, TAccMode mode) override;
    void Missing(TNode *node, TNodeType *nodeType, bool &more) override;
    bool MustReload(TNodeType *nodeType) override;
    QString Caption(TNode *node, bool plural) override;
    QString Hint(TNode *node) override;
    int GetImageIndex(TNode *node) override;
    void AlterAction(QAction *action, const TOpActionDef &actionDef,
                     const TTreeActionExt &actionExt) override;
    void NotifyBeforeOp(TNode *node, TNode *target, TOperation op, TNodeType *nodeType) override;
    void NotifyAfterOp(TNode *node, TNode *target, TOperation op, TNodeType *nodeType) override;

protected:
    // editable: the definition tree's switches of LoadTree.
    TTreeAgentBasic(TDataMain &dataMain, TDataAdaption &adaption, bool editable);

    // The groups of children, existence and copies, made of the tree's own group classes.
    template <class TTree, class TExists>
    void CreateDataSets()
    {
        FDataSets = std::make_unique<TTree>(FSystem);
        FExists = std::make_unique<TExists>(FSystem);
        FCopySets = std::make_unique<TCopyDataSets>(FSystem);
    }
    // Whether the operation is allowed on records of the type id, beyond what Allow decides itself.
    virtual bool AllowOnType(int typeID, TOperation op) = 0;
    virtual bool ShowEntity(TEntity entity);
    virtual TNodeParams NodeParams(TEntity entity);
    virtual TCatParam CategoryParams(TEntity entity);
    virtual const TNodePath &SelectionOf(TNode *node);

    // The data set of entity below node, prepared for mode and opened; all: inactive records too.
    IDataSet &OpenDataSet(TNode *node, TEntity entity, bool all, TAccMode mode);
    // The type tree's parts, with the parameters of the entity.
    std::unique_ptr<TNodeType> MakeType(const QString &name, TEntity entity, TNodeTypes children = {});
    std::unique_ptr<TNodeType> MakeCategory(const QString &name, TEntity entity,
                                            std::unique_ptr<TNodeType> child);
    // The category of the passes with their results, measurements, values, profiles and attachments
    // below: the branch both trees show alike.
    std::unique_ptr<TNodeType> MakePasses();
    TRootParam RootParams();
    // The selection keeps its ids and takes the new name of its record.
    void RenameSelection(const QString &name);

    TDataSystem &FSystem;
    TRedirect &FRedirect;
    TDataAdaption &FAdaption;
    bool FEditable;
    std::unique_ptr<TNodePath> FSelection;
    std::unique_ptr<TTreeDataSets> FDataSets;
    std::unique_ptr<TTreeExistsSets> FExists;
    std::unique_ptr<TCopyDataSets> FCopySets;
    std::unique_ptr<TBodyDataSets> FBodySets;
    TNode *FSwitchNode = nullptr;
    int FSwitchNodeID = 0;
    bool FSwitch = false;
    TEntities FNewSubNodes;
};
