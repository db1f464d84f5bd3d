/*
 * Fills the context menu of a node tree and runs the action picked from it. BuildActions derives a
 * menu type from the modifier keys and a quantity from the selection, then hands the operation
 * definitions one by one to a TMenuBuilder, which asks node and agent and appends what they allow.
 * Each operation's action carries its own operation, node type and menu type; DoAction reads these
 * later and applies the operation to the root or to the nodes selected at that moment.
 */
#include "ui/mvc/MVC.TreeMenu.h"

#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeAgent.h"
#include "uicore/mvc/MVC.TreeNodes.h"
#include "uicore/mvc/MVC.TreeOps.h"

#include <QAction>

namespace {

// Holds what stays the same during one build. Definitions must come in menu order, since
// separators and shortcuts depend on what the list already contains.
class TMenuBuilder
{
public:
    TMenuBuilder(TNodes &nodes, TActionList &list, TMenuType menuType, TQuant quant, bool expand)
        : FNodes(nodes), FList(list), FMenuType(menuType), FQuant(quant), FExpand(expand)
    {}

    void Definition(const TOpActionDef &def, TNode &target)
    {
        if (!target.Allow(def.Op, FQuant))
            return;
        // These two give one action per child type instead of one for the target. Three added
        // types are followed by a separator, a single one is not.
        if (def.Op == opAppend || def.Op == opErase) {
            int added = 0;
            PerChildType(def, target, added);
            if (added > 1)
                Add(Separator(), target, nullptr);
        } else if (def.Op == opLine) {
            Add(def, target, nullptr);
        } else if (target.HasView()) {
            Add(def, target, target.NodeType());
        }
    }

private:
    static const TOpActionDef &Separator()
    {
        static const TOpActionDef line{opLine, nullptr, 0, 0};
        return line;
    }

    // Tells whether a level that can be skipped is still offered in this kind of menu. The mtExt
    // case compares by rank, so the order of the enum values matters.
    bool SkipOffered(const TNodeType &type) const
    {
        switch (FMenuType) {
        case mtNorm:
            return type.ShowSkipMenu() == smEver;
        case mtExt:
            return type.ShowSkipMenu() >= smExtend;
        default:
            return type.ShowSkipMenu() != smNever;
        }
    }

    void PerChildType(const TOpActionDef &def, TNode &node, int &added)
    {
        node.Extension(FExpand);
        for (const auto &type : node.NodeType()->ChildTypes()) {
            TNode *first = node.TypedChild(type.get());
            // A skippable type is left out only when its node exists, has no view and SkipOffered
            // says no.
            if (!type->IsVoid() && (!type->CanSkip() || !first || first->HasView() || SkipOffered(*type)))
                added += Add(def, node, type.get());
            // Goes down through a child that is void or not shown, so the types below it are
            // offered in the same menu and count towards the same total.
            if (first && (!first->HasView() || first->NodeType()->IsVoid()) && first->Allow(def.Op, FQuant))
                PerChildType(def, *first, added);
        }
    }

    // Answers 1 when an action was appended and 0 otherwise, so that PerChildType can sum the
    // results.
    int Add(const TOpActionDef &def, TNode &node, TNodeType *type)
    {
        TTreeAgent &agent = *FNodes.Agent();
        if (def.Op != opLine && !agent.Allow(&node, def.Op, type))
            return 0;
        TTreeActionExt *ext = nullptr;
        // GetAction points ext at the data inside the new action; what is written there is what
        // DoAction gets when the action is triggered.
        QAction *action = FNodes.Adapter()->GetAction(ext);
        ext->MenuType = FMenuType;
        ext->Op = def.Op;
        if (def.Op == opLine) {
            // A separator at the top or after another one separates nothing.
            const auto &actions = FList.Actions();
            if (actions.isEmpty() || actions.back()->isSeparator()) {
                delete action;
                return 0;
            }
            action->setSeparator(true);
            action->setText(QStringLiteral("-"));
            FList.Add(action);
            return 1;
        }
        // Erasing counts as quAll, so its caption uses Title(true) even when one node is selected.
        const TQuant quant = def.Op == opErase ? quAll : FQuant;
        ext->Node = &node;
        ext->NodeType = type;
        ext->Quant = quant;
        const QKeySequence shortCut(def.ShortCut);
        // One definition can yield several actions, and Qt does not trigger a shortcut shared by
        // two enabled actions directly; only the first one gets it.
        if (def.ShortCut && !ShortCutUsed(FList, shortCut))
            action->setShortcut(shortCut);
        action->setEnabled(node.Enabled(def.Op, type) && agent.Enabled(&node, def.Op, type));
        SetActionImageIndex(action, def.Icon);
        // Runs after the state and icon are set, so the agent can change them; the caption below
        // only fills a text still empty.
        agent.AlterAction(action, def, *ext);
        if (action->text().isEmpty() && def.Caption)
            action->setText(ActionCaption(def.Caption, type->Title(quant == quSel || quant == quAll)));
        FList.Add(action);
        return 1;
    }

    TNodes &FNodes;
    TActionList &FList;
    TMenuType FMenuType;
    TQuant FQuant;
    bool FExpand;
};

} // namespace

bool TNodeMenu::BuildActions(TNodes &nodes, TActionList &actionList, TNode *node, bool expand)
{
    ClearActionList(actionList);
    if (!nodes.Root() || !node)
        return false;
    TTreeAgent &agent = *nodes.Agent();
    TTreeAdapter &adapter = *nodes.Adapter();
    TNotifyScope notify(agent, node, notifMenu, node->NodeType());
    const std::vector<TNode *> selected = adapter.GetSelections();
    const TQuant quant = selected.empty() ? quNone : selected.size() == 1 ? quOne : quSel;
    if (selected.size() > 1) {
        // With no focused node this is null, no selected node matches it and the menu stays empty.
        const TNodeType *focused = adapter.GetSelected() ? adapter.GetSelected()->NodeType() : nullptr;
        for (TNode *other : selected)
            if (other->NodeType() != focused)
                return false;
    }
    const Qt::KeyboardModifiers shift = adapter.ShiftState();
    // Ctrl counts only together with Shift: none or Ctrl alone gives mtNorm, Shift gives mtExt,
    // and both give mtTree, which works on the root.
    const TMenuType menuType = !(shift & Qt::ShiftModifier)    ? mtNorm
                               : (shift & Qt::ControlModifier) ? mtTree
                                                               : mtExt;
    TNode *target = menuType == mtTree ? nodes.Root() : node;
    notify.SetEndNode(target);
    TMenuBuilder builder(nodes, actionList, menuType, quant, expand);
    for (const TOpActionDef &def : OpActions)
        builder.Definition(def, *target);
    for (TOperation op : {opAgent0, opAgent1, opAgent2, opAgent3, opAgent4, opAgent5, opAgent6, opAgent7,
                          opAgent8, opAgent9}) {
        // The number rises with the operation, so the opAgent values must be consecutive: opAgent0
        // gives 13, opAgent3 gives 16 and opAgent9 gives 22.
        const TOpActionDef def{op, "", 13 + (op - opAgent0), 0};
        builder.Definition(def, *target);
    }
    // Separators are added before it is known whether anything follows them, so those left at the
    // end are taken out here.
    while (actionList.Count() > 0 && actionList.Actions().back()->isSeparator()) {
        QAction *line = actionList.Actions().back();
        actionList.Remove(line);
        delete line;
    }
    return actionList.Count() > 0;
}

void TNodeMenu::DoAction(TNodes &nodes, const TTreeActionExt &action)
{
    // The agent may ask first (a deletion) and refuse.
    if (!nodes.Agent()->Confirm(action))
        return;
    TTreeAdapter &adapter = *nodes.Adapter();
    if (action.MenuType == mtTree) {
        TNodeOps::DoOperation(*nodes.Root(), action.Op, action.NodeType);
        return;
    }
    const std::vector<TNode *> selected = adapter.GetSelections();
    if (selected.empty()) {
        // When the root itself is not shown, its first shown child stands in; with neither,
        // nothing runs.
        if (TNode *first = nodes.Root()->HasView() ? nodes.Root() : nodes.Root()->FirstChildView())
            TNodeOps::DoOperation(*first, action.Op, action.NodeType);
    } else if (selected.size() == 1) {
        TNodeOps::DoOperation(*selected.front(), action.Op, action.NodeType);
    } else {
        TTreeAgent &agent = *nodes.Agent();
        for (TNode *node : selected) {
            agent.NotifyBeforeOp(node, nullptr, action.Op, action.NodeType);
            TNodeOps::DoOperation(*node, action.Op, action.NodeType);
            agent.NotifyAfterOp(node, nullptr, action.Op, action.NodeType);
        }
    }
}
