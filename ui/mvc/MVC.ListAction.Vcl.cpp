/*
 * Builds the operation menus of lists and tables just before they open and carries out the chosen
 * action. A request for the context menu reaches ContextPopup, which runs OnPopup, has BuildPopup
 * of the subclass fill the action list and opens the menu if something in it is visible. The list
 * menu makes its export action here, while the table menu leaves this to its operation set. An
 * action reads its operation record only when it is triggered or updated, so the record is filled
 * through Ext after construction.
 */
#include "ui/mvc/MVC.ListAction.Vcl.h"

#include "ui/mvc/MVC.Action.Utils.Vcl.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.OpSetEntries.h"

#include <QAbstractScrollArea>
#include <QMenu>

#include <algorithm>

TListAction::TListAction(QObject *owner, IListAdapter *adapter) : QAction(owner), FAdapter(adapter)
{
    connect(this, &QAction::triggered, this, &TListAction::Execute);
}

void TListAction::Execute()
{
    // Other operations, also a record that was never filled, do nothing here.
    if (FAction.Op == opSaveAs)
        FAdapter->SaveAs();
}

TTableAction::TTableAction(QObject *owner, TEntryOpSet *entries) : QAction(owner), FEntries(entries)
{
    connect(this, &QAction::triggered, this, [this] { FEntries->DoAction(FAction); });
}

void TTableAction::Update()
{
    FEntries->DoUpdate(this, FAction);
}

// ---- TPopupActions

TPopupActions::TPopupActions(QWidget *view)
{
    FPopupMenu = TActionUtils::GetPopupMenu(view, [this](QPoint pos) { ContextPopup(pos); });
    // FActionList then stays null, which is what BuildPopup and SelectItem of the subclasses test.
    if (!FPopupMenu)
        return;
    FActionList = new TActionList(view);
    FActionList->setObjectName(view->objectName() + QStringLiteral("ListActions"));
}

TPopupActions::~TPopupActions()
{
    // The list is a child of the view and would outlive this object. If the view went first, the
    // pointer is null and the delete does nothing.
    delete FActionList;
    if (!FPopupMenu)
        return;
    QWidget *view = FPopupMenu->parentWidget();
    // The null slot cuts whatever connects this signal to the menu, so no request can reach
    // ContextPopup of a freed object.
    QObject::disconnect(view, SIGNAL(customContextMenuRequested(QPoint)), FPopupMenu, nullptr);
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TPopupActions::ContextPopup(QPoint pos)
{
    if (OnPopup)
        OnPopup();
    // An empty menu never opens, nor one whose actions are all hidden.
    if (!BuildPopup())
        return;
    const QList<QAction *> actions = FPopupMenu->actions();
    if (std::none_of(actions.begin(), actions.end(), [](QAction *action) { return action->isVisible(); }))
        return;
    QWidget *view = FPopupMenu->parentWidget();
    FPopupMenu->popup(view->mapToGlobal(pos));
}

void TPopupActions::SelectItem()
{
    if (FPopupMenu && FPopupMenu->actions().isEmpty())
        BuildPopup();
}

QAction *TPopupActions::FindAction(QWidget *view, const QString &actionName)
{
    // The action list is no Qt meta type of its own, so the children are looked at one by one.
    for (QObject *child : view->children()) {
        auto *list = dynamic_cast<TActionList *>(child);
        if (list && list->objectName().endsWith(QStringLiteral("ListActions")))
            return FindActionByName(*list, actionName);
    }
    return nullptr;
}

TOperation TPopupActions::OpFromAction(QAction *action)
{
    // An action of neither class keeps opNone and is named after that.
    TOperation op = opNone;
    if (auto *listAction = dynamic_cast<TListAction *>(action))
        op = listAction->Ext().Op;
    else if (auto *tableAction = dynamic_cast<TTableAction *>(action))
        op = tableAction->Ext().Op;
    // Separators would otherwise all share one name.
    if (op != opLine)
        action->setObjectName(QStringLiteral("MvcList") + TOperationStrings::AsString(op));
    return op;
}

// ---- TPopupActionsList

TPopupActionsList::TPopupActionsList(QWidget *view, TEntryCollection *entries, IListAdapter *adapter)
    : TPopupActions(view), FAdapter(adapter), FEntries(entries)
{}

bool TPopupActionsList::BuildPopup()
{
    if (!ActionList())
        return false;
    return TActionUtils::BuildPopupMenu(
        PopupMenu(), *ActionList(), [this](TActionList &list) { BuildActions(list); }, &OpFromAction);
}

void TPopupActionsList::BuildActions(TActionList &actionList)
{
    // The list is filled anew at each build; without this a second opening would add a second
    // export.
    ClearActionList(actionList);
    for (const TOpActionDef &row : OpActions) {
        if (row.Op != opSaveAs)
            continue;
        auto *action = new TListAction(&actionList, FAdapter);
        action->Ext() = {opSaveAs, quAll};
        action->setShortcut(QKeySequence(row.ShortCut));
        action->setEnabled(true);
        // Without an agent the export is shown. Hidden, it leaves the menu with nothing visible,
        // and ContextPopup does not open it.
        action->setVisible(!FEntries->Agent() || FEntries->Agent()->CanSaveList());
        if (action->text().isEmpty()) {
            const TEntryTypeSet *typeSet = FEntries->EntityTypeSet();
            action->setText(ActionCaption(row.Caption, typeSet ? typeSet->DataSetName(quAll) : QString()));
        }
        actionList.Add(action);
    }
}

// ---- TPopupActionsTable

TPopupActionsTable::TPopupActionsTable(QWidget *view, TEntryOpSet *entries)
    : TPopupActions(view), FEntries(entries)
{}

bool TPopupActionsTable::BuildPopup()
{
    if (!ActionList())
        return false;
    return TActionUtils::BuildPopupMenu(
        PopupMenu(), *ActionList(), [this](TActionList &list) { FEntries->BuildActions(list); },
        &OpFromAction);
}

void TPopupActionsTable::SelectItem()
{
    // The base goes first: it may only now create the actions that the loop enables or disables.
    TPopupActions::SelectItem();
    if (!ActionList())
        return;
    for (QAction *action : ActionList()->Actions())
        if (auto *tableAction = dynamic_cast<TTableAction *>(action))
            tableAction->Update();
}

QAction *TPopupActionsTable::GetAction(PActionExt &actionExt)
{
    auto *action = new TTableAction(ActionList(), FEntries);
    // The pointer leads into the action itself and is valid only as long as the action lives.
    actionExt = &action->Ext();
    return action;
}
