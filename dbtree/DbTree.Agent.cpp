/*
 * Drives the database tree: it describes the node types, opens the data sets behind the nodes,
 * decides which operations are allowed and hands switches and edits on through callbacks. A switch
 * runs through the base class, rebuilds the one shared FSelection, reports it and last remembers
 * the node with its id. Type parameters combine schema, adaption and debug flag, while names and
 * pictures of bodies follow the project's trade through FRedirect. Changes made elsewhere reload
 * just the children concerned, within an update scope.
 */
#include "dbtree/DbTree.Agent.h"

#include "database/Data.Connect.h"
#include "database/Data.Main.h"
#include "database/Data.Redirect.h"
#include "dbtree/DbTree.SchemaUtils.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/PropList.h"
#include "foundation/logging/Data.Logger.h"
#include "resultdb/Data.Types.h"
#include "uicore/dialogs/Messaging.Dialogs.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QAction>
#include <QCoreApplication>

#include <array>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("DbTree.Agent", text);
}

// Type ids of nodes and entity ordinals share one number range, so this test must precede a cast
// to TEntity.
bool IsEntity(int typeID)
{
    return typeID > eNone && typeID <= eProps;
}

// The body pictures per trade (trCommon, trRoom, trRail, trCar, trBus): of categories and of records.
constexpr std::array<int, 5> BodyGroupImages{8, 16, 10, 14, 12};
// Both arrays are indexed by the trade's ordinal and must keep its order. Each category picture is
// the record's number plus one: the second trade has 15 for a body and 16 for the category.
constexpr std::array<int, 5> BodyImages{7, 15, 9, 13, 11};

// The entity an operation is about: the given type's, else the node's.
TEntity EntityOf(TNode *node, TNodeType *nodeType)
{
    // The given type wins because an operation on a node may concern its children, such as
    // appending records below a category.
    const int typeID = nodeType ? nodeType->TypeID() : node ? node->NodeType()->TypeID() : 0;
    return IsEntity(typeID) ? TEntity(typeID) : eNone;
}

// Every loaded node that passes the tester, parents before children.
void CollectNodes(TNode *node, const TNodeTester &tester, std::vector<TNode *> &found)
{
    if (!node)
        return;
    if (tester(node))
        found.push_back(node);
    if (TChildren *children = node->Children())
        for (TNode *child : children->Nodes())
            CollectNodes(child, tester, found);
}

// A category carries the same type id as the records below it; the lack of data tells the two
// apart.
bool IsCategoryOf(TNode *node, TEntity entity)
{
    return node->NodeType()->TypeID() == entity && !node->HasData() && node->NodeType()->HasChild();
}

bool IsRecordOf(TNode *node, TEntity entity, int id)
{
    return node->NodeType()->TypeID() == entity && node->HasData() && node->DataID() == id;
}

// Takes null, so that a FindNode without a hit can be passed straight in. Child types after the
// first are not reloaded.
void ReloadFirstChildType(TNode *node)
{
    if (node && node->NodeType()->HasChild())
        node->ReloadChilds(node->NodeType()->ChildTypes().front().get());
}

} // namespace

TTreeAgentBasic::TTreeAgentBasic(TDataMain &dataMain, TDataAdaption &adaption, bool editable)
    : FSystem(GetDataBaseSystem()), FRedirect(dataMain.Redirect()), FAdaption(adaption), FEditable(editable),
      FSelection(std::make_unique<TNodePath>())
{
    FCheckMandatory = true;
}

TTreeAgentBasic::~TTreeAgentBasic() = default;

TNode *TTreeAgentBasic::SwitchNode() const
{
    // The node may have been freed by a reload since; only a live id still stands for it.
    return FSwitchNode && Nodes() && Nodes()->IsLive(FSwitchNodeID) ? FSwitchNode : nullptr;
}

void TTreeAgentBasic::LoadTree()
{
    // The editing switches are set before the base class loads the tree, so a read-only agent has
    // them off from the start.
    Nodes()->SetCanAutoAppend(FEditable);
    if (Adapter()) {
        Adapter()->SetDragEnabled(FEditable);
        Adapter()->SetMultiSelect(FEditable);
    }
    TTreeAgent::LoadTree();
}

bool TTreeAgentBasic::Allow(TNode *node, TOperation op, TNodeType *nodeType)
{
    // Tested before the debug flag, so that flag cannot open these operations. Enabling and
    // disabling pass for every type; the rest is left to AllowOnType, which gets type 0 when there
    // is neither type nor node.
    if (op == opRemove || op > opAutoAppend)
        return false;
    if (HasDebugFlag(debugAlleTabellen) || op == opDisable || op == opEnable)
        return true;
    return AllowOnType(nodeType ? nodeType->TypeID() : node ? node->NodeType()->TypeID() : 0, op);
}

void TTreeAgentBasic::Done()
{
    Nodes()->SetUnnamed(Tr("[Unbenannt]"));
}

bool TTreeAgentBasic::CanSwitch()
{
    // An unset callback permits the switch.
    return !OnCanSwitch || OnCanSwitch();
}

void TTreeAgentBasic::BeforeSwitch()
{
    if (OnBefSwitch)
        OnBefSwitch();
}

void TTreeAgentBasic::Switch(TNode *node)
{
    TDbLogger::LogMessage(ltdNode,
                          QStringLiteral("Switch -> ") + (node ? node->NodeType()->Name() : QString()), 0);
    TTreeAgent::Switch(node);
    if (node) {
        // While OnSwitch runs, SwitchNode still answers the previous node, as the new one is
        // stored further down. With a null node there is no report and FSelection keeps its old
        // contents.
        const TNodePath &selection = SelectionOf(node);
        if (OnSwitch)
            OnSwitch(selection);
    }
    // Tells a Select in progress that the switch has taken place.
    FSwitch = false;
    FSwitchNode = node;
    FSwitchNodeID = node ? node->NodeID() : 0;
}

const TNodePath &TTreeAgentBasic::SelectionOf(TNode *node)
{
    // One FSelection is refilled for every node, so the returned reference shows the new node
    // after the next call. Whoever needs the old path must copy it.
    FSelection->Clear();
    node->GetSelected(*FSelection);
    const int typeID = node->NodeType()->TypeID();
    TChildren *children = node->Children();
    FSelection->SetSelection(IsEntity(typeID) ? TEntity(typeID) : eNone, children && children->Present(),
                             children && children->Count() > 0, node->Text());
    return *FSelection;
}

void TTreeAgentBasic::Select(const TNodePath &selection, bool collapse)
{
    // The flag is raised before the tree selects. If selecting already led to Switch, it is down
    // again afterwards; if it is still up, the switch is made here, so a node reached is reported
    // once and not twice.
    FSwitch = true;
    TNode *node = Nodes()->Select(selection, collapse, true);
    if (FSwitch && node)
        Switch(node);
    FSwitch = false;
    // MustReload consults this set, so it is emptied once the selection is done; later switches do
    // not reload for its sake.
    FNewSubNodes = {};
}

void TTreeAgentBasic::SelectBak(TNodePath &selection, TEntity entity)
{
    // Relies on the order of the entities: a selection standing at a smaller ordinal does not go
    // through the entity, so nothing changes.
    if (selection.Entity < entity)
        return;
    selection.SetItems(entity, 0);
    Select(selection, false);
}

bool TTreeAgentBasic::Confirm(const TTreeActionExt &actionExt)
{
    TNodeType *nodeType = actionExt.NodeType ? actionExt.NodeType
                          : actionExt.Node   ? actionExt.Node->NodeType()
                                             : nullptr;
    // Operations other than deleting and erasing, and types whose question is turned off, go ahead
    // unasked.
    if ((actionExt.Op != opDelete && actionExt.Op != opErase) || !nodeType || !nodeType->DelQuery())
        return true;
    TConfirmMsg msg;
    msg.Confirm = cfDelete;
    TNode *selected = Adapter() ? Adapter()->GetSelected() : nullptr;
    msg.Name = selected ? selected->Text() : QString();
    msg.Gender = nodeType->Gender();
    msg.Quant = TQuant(actionExt.Quant);
    // The count sets the wording and may end the matter: quAll on a node with three children of
    // the type gives 3 and the plural title, with none it gives 0 and false without a dialog.
    // Quantities other than quSel and quAll count as one.
    switch (actionExt.Quant) {
    case quSel:
        msg.Count = Adapter() ? Adapter()->GetSelectionCount() : 0;
        break;
    case quAll:
        msg.Count = actionExt.Node ? actionExt.Node->ChildCount(nodeType) : 0;
        break;
    default:
        msg.Count = 1;
        break;
    }
    msg.Subject = nodeType->Title(msg.Count > 1);
    // Nothing to delete: no question, and nothing is done.
    if (msg.Count <= 0)
        return false;
    const bool confirmed = TMessageDlg::Confirm(msg);
    // Kept whatever the answer was. The adaption supplies the setting for types built later, the
    // node type holds it for the present tree.
    if (msg.NoMore) {
        if (const TEntity entity = EntityOf(nullptr, nodeType); entity != eNone)
            FAdaption.SetDelQuery(entity, false);
        nodeType->SetDelQuery(false);
    }
    return confirmed;
}

IDataSet &TTreeAgentBasic::Open(TNode *node, TNodeType *nodeType, TAccMode mode)
{
    return OpenDataSet(node, EntityOf(nullptr, nodeType), false, mode);
}

IDataSet &TTreeAgentBasic::OpenDataSet(TNode *node, TEntity entity, bool all, TAccMode mode)
{
    if (entity == eNone)
        throw EDataError(Tr("Knotentyp ohne Tabelle"));
    // Exists and copy modes have groups of their own; every other mode shares the tree's group.
    TNodeDataSets &group = mode == amExists ? static_cast<TNodeDataSets &>(*FExists)
                           : mode == amCopy ? static_cast<TNodeDataSets &>(*FCopySets)
                                            : static_cast<TNodeDataSets &>(*FDataSets);
    TNodeDataSet *dataSet = group.GetDataSet(entity);
    // The data node's id becomes the master of the opened set; without one it is 0.
    TNode *dataNode = node ? node->DataNode() : nullptr;
    // The tree group knows the parameters of the synchronisation views, also for the other groups' sets.
    FDataSets->Prepare(*dataSet, entity, mode, dataNode);
    // Inactive records come along when the caller asks for all or the tree is showing them.
    dataSet->Open(dataNode ? dataNode->DataID() : 0, all || Nodes()->ShowInactive());
    return *dataSet;
}

void TTreeAgentBasic::Missing(TNode *node, TNodeType *nodeType, bool &more)
{
    more = false;
    if (!OnValidate)
        return;
    // No type means there is nothing to complain of, and the callback clears the message.
    if (!nodeType) {
        OnValidate(false, QString());
        return;
    }
    // The shown text: the record's name, or the caption of a node without record.
    const QString text = node->Text();
    // A category's own text already names the kind of element; for a record the missing kind has
    // to be named as well.
    if (dynamic_cast<TCategory *>(node->NodeType()))
        OnValidate(true, Tr("%1 hat keine Elemente").arg(text));
    else
        OnValidate(true, Tr("%1 hat keine %2").arg(text, nodeType->CaptionPlural()));
}

bool TTreeAgentBasic::MustReload(TNodeType *nodeType)
{
    const int typeID = nodeType->TypeID();
    return IsEntity(typeID) && FNewSubNodes.contains(TEntity(typeID));
}

QString TTreeAgentBasic::Caption(TNode *node, bool plural)
{
    // Bodies are named by the trade of the project above them, so the same node type can bear
    // different names in one tree.
    if (node->NodeType()->TypeID() == eBody)
        return FRedirect.NodeName(eBody, node->DomainID(eProject), plural);
    return node->NodeType()->Title(plural);
}

QString TTreeAgentBasic::Hint(TNode *node)
{
    if (node->NodeType()->TypeID() == eBody)
        return FRedirect.NodeHint(eBody, node->DomainID(eProject));
    return node->NodeType()->Hint();
}

int TTreeAgentBasic::GetImageIndex(TNode *node)
{
    if (node->NodeType()->TypeID() != eBody)
        return -1;
    const TTrade trade = FRedirect.GetTrade(eBody, node->DomainID(eProject));
    // A void type stands for a group of bodies and takes the category picture.
    const auto &images = node->NodeType()->IsVoid() ? BodyGroupImages : BodyImages;
    return images[std::size_t(trade)];
}

void TTreeAgentBasic::AlterAction(QAction *action, const TOpActionDef &actionDef,
                                  const TTreeActionExt &actionExt)
{
    // Only actions with a caption about bodies are renamed, since only their name depends on the
    // project. Selections and whole groups take the plural.
    if (!actionDef.Caption || EntityOf(actionExt.Node, actionExt.NodeType) != eBody)
        return;
    const int project = actionExt.Node ? actionExt.Node->DomainID(eProject) : 0;
    const bool plural = actionExt.Quant == quSel || actionExt.Quant == quAll;
    action->setText(ActionCaption(actionDef.Caption, FRedirect.NodeName(eBody, project, plural)));
}

void TTreeAgentBasic::NotifyBeforeOp(TNode *node, TNode *, TOperation op, TNodeType *nodeType)
{
    // Reported before the operation, while the node and its data id can still be read.
    if (op == opDelete && node && OnDelete)
        OnDelete(EntityOf(node, nodeType), node->DataID());
}

void TTreeAgentBasic::NotifyAfterOp(TNode *node, TNode *target, TOperation op, TNodeType *nodeType)
{
    // The target is preferred, as it is the node the operation produced or changed; an explicit
    // type still overrides both.
    const TEntity entity = EntityOf(target ? target : node, nodeType);
    const TOperations structural{opInsert, opDelete, opAppend, opDublic, opErase};
    // FRedirect is told first, so that the callbacks below already ask it for the new trades.
    // Dragging a project counts here too, but does not raise OnChange.
    if (entity == eProject && (structural.contains(op) || op == opDragDrop))
        FRedirect.TradeChanged();
    if ((structural.contains(op) || op == opDisable || op == opEnable || op == opName) && OnChange)
        OnChange(entity);
    if ((op == opInsert || op == opAppend || op == opDublic) && target && OnNew)
        OnNew(entity, target->DataID(), target->MasterID());
    if (op == opName && target) {
        // Renaming the node switched to also updates the name in FSelection, which would otherwise
        // stay stale until the next switch.
        if (target == SwitchNode())
            RenameSelection(target->Text());
        if (OnRename)
            OnRename(entity, target->Text());
    }
}

void TTreeAgentBasic::RenameSelection(const QString &name)
{
    // Sets the name by passing the entity and both flags back unchanged.
    FSelection->SetSelection(FSelection->Entity, FSelection->HasChilds(), FSelection->CanSelect(), name);
}

void TTreeAgentBasic::NodeChanged(TEntity entity)
{
    // Collected first and reloaded afterwards, because a reload replaces children that the walk
    // would still be visiting.
    std::vector<TNode *> categories;
    CollectNodes(
        Nodes()->Root(), [entity](TNode *node) { return IsCategoryOf(node, entity); }, categories);
    TUpdateScope update(Adapter());
    for (TNode *category : categories)
        ReloadFirstChildType(category);
}

void TTreeAgentBasic::TradeChanged(int project)
{
    // Must come before Caption and GetImageIndex below, which ask FRedirect for the trade.
    FRedirect.TradeChanged();
    TNode *projectNode =
        Nodes()->Root()->FindNode([project](TNode *node) { return IsRecordOf(node, eProject, project); });
    if (!projectNode)
        return;
    TNode *category = projectNode->FindNode([](TNode *node) { return IsCategoryOf(node, eBody); });
    if (!category)
        return;
    TUpdateScope update(Adapter());
    // The category is named and pictured by the trade as well, and is not reloaded with its bodies.
    category->SetText(Caption(category, category->NodeType()->ShowPlural()));
    category->SetImageIndex(GetImageIndex(category));
    ReloadFirstChildType(category);
}

void TTreeAgentBasic::UsedChanged(int inspect)
{
    TUpdateScope update(Adapter());
    // A rule that is not loaded in the tree gives null, and nothing is reloaded.
    ReloadFirstChildType(
        Nodes()->Root()->FindNode([inspect](TNode *node) { return IsRecordOf(node, eInspection, inspect); }));
}

void TTreeAgentBasic::UpdateName(TEntity entity, const QString &name)
{
    // Applies if the node switched to is still live and of this entity; otherwise the new name
    // belongs to something not selected.
    if (TNode *node = SwitchNode(); node && node->NodeType()->TypeID() == entity) {
        node->SetText(name);
        RenameSelection(name);
    }
}

void TTreeAgentBasic::GetPropList(TPropList &list)
{
    std::vector<TNode *> path;
    // Walks from the selected node up to the root, hence the reversed pass below that lists the
    // outermost record first. Nodes without data or view, such as categories, are left out.
    for (TNode *node = Adapter() ? Adapter()->GetSelected() : nullptr; node; node = node->Parent())
        if (node->HasData() && node->HasView())
            path.push_back(node);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        list.Add((*it)->NodeType()->Key(), (*it)->NodeType()->Caption(), (*it)->Text());
}

bool TTreeAgentBasic::ShowEntity(TEntity entity)
{
    return FAdaption.CanShow(entity) || HasDebugFlag(debugAlleTabellen);
}

TNodeParams TTreeAgentBasic::NodeParams(TEntity entity)
{
    const TSchemaView *view = GetEntityView(&FSystem.Schema(), entity);
    TNodeParams params = TSchemaTreeUtils::NodeTypeParams(view);
    params.NodeParam.DelQuery = FAdaption.DelQuery(entity);
    params.TypeParam.ImageIndex = view ? GetEntityImage(view) : -1;
    static const TEntities mandatory{eCustomer, eProject, eBody, eUnit, eInspection, ePoint};
    params.NodeParam.Mandatory = mandatory.contains(entity);
    params.NodeParam.ShowSkipMenu = entity == eCustomer                           ? smTree
                                    : entity == eProject || entity == eInspection ? smExtend
                                                                                  : smEver;
    // A type that may not be shown is still built but marked deleted, so the structure of types
    // stays the same under every adaption.
    params.TypeParam.Deleted = !ShowEntity(entity);
    return params;
}

TCatParam TTreeAgentBasic::CategoryParams(TEntity entity)
{
    TCatParam params = TSchemaTreeUtils::CategoryTypeParam(entity);
    const TSchemaView *view = GetEntityView(&FSystem.Schema(), entity);
    params.ImageIndex = view ? GetCategoryImage(view) : -1;
    params.DelQuery = FAdaption.DelQuery(entity);
    params.Deleted = !ShowEntity(entity);
    // Separate from Deleted: the category's entity may be shown while the adaption does without
    // the category level.
    params.Disabled = !FAdaption.HasCat(entity);
    return params;
}

TRootParam TTreeAgentBasic::RootParams()
{
    // The root borrows view and picture from the properties entity, having no entity of its own.
    const TSchemaView *view = GetEntityView(&FSystem.Schema(), eProps);
    TRootParam params = TSchemaTreeUtils::RootTypeParam(view);
    params.ImageIndex = view ? GetEntityImage(view) : -1;
    params.Caption = Tr("Datenbank");
    params.Hint = Tr("Strukturbaum");
    return params;
}

std::unique_ptr<TNodeType> TTreeAgentBasic::MakeType(const QString &name, TEntity entity, TNodeTypes children)
{
    return std::make_unique<TNodeType>(name, NodeParams(entity), std::move(children));
}

std::unique_ptr<TNodeType> TTreeAgentBasic::MakeCategory(const QString &name, TEntity entity,
                                                         std::unique_ptr<TNodeType> child)
{
    return std::make_unique<TCategory>(name, CategoryParams(entity), std::move(child));
}

std::unique_ptr<TNodeType> TTreeAgentBasic::MakePasses()
{
    auto name = [](const char *text) { return QString::fromLatin1(text); };
    // Built from the inside out, since each type takes ownership of its children. The chain runs
    // pass category, pass, result category, result; below a result hang measures, with values and
    // profiles, and attachments.
    auto result = MakeType(name("Result"), eResult,
                           MakeNodeTypes(MakeType(name("Measure"), eMeasure,
                                                  MakeNodeTypes(MakeType(name("Value"), eValue),
                                                                MakeType(name("Profile"), eProfile))),
                                         MakeType(name("Attachm"), eAttachm)));
    return MakeCategory(
        name("Pass Cat"), ePass,
        MakeType(name("Pass"), ePass,
                 MakeNodeTypes(MakeCategory(name("Result Cat"), eResult, std::move(result)))));
}
