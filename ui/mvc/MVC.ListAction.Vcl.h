#pragma once

#include "uicore/mvc/MVC.Action.Types.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>

class IListAdapter;
class QWidget;
class TEntryCollection;
class TEntryOpSet;

// The actions of the operation menus of lists and tables, and the menus that build them when they are
// about to open. The actions are named "MvcList" and the operation's text ("MvcListSaveAs"), so that
// remote control and the action recorder find them in the view's list "<view name>ListActions".

// An action of a list's menu: only the export does something.
class TListAction : public QAction
{
public:
    TListAction(QObject *owner, IListAdapter *adapter);

    TActionExt &Ext() { return FAction; }
    void Execute();

private:
    IListAdapter *FAdapter;
    TActionExt FAction;
};

// An action of an operation set's menu: carried out and enabled by the set.
class TTableAction : public QAction
{
public:
    TTableAction(QObject *owner, TEntryOpSet *entries);

    TActionExt &Ext() { return FAction; }
    // Enables the action as the set's selection allows.
    void Update();

private:
    TEntryOpSet *FEntries;
    TActionExt FAction;
};

// The operation menu of a view. The menu and the action list belong to the view; a view whose context
// menu belongs to someone else gets neither, and BuildPopup then builds nothing.
class TPopupActions
{
public:
    using TOnPopup = std::function<void()>;

    explicit TPopupActions(QWidget *view);
    // Frees the actions (they call back into the adapter) and gives the view's context menu back.
    virtual ~TPopupActions();
    TPopupActions(const TPopupActions &) = delete;
    TPopupActions &operator=(const TPopupActions &) = delete;

    // Runs before the menu is built for the user.
    TOnPopup OnPopup;
    QMenu *PopupMenu() const { return FPopupMenu; }
    TActionList *ActionList() const { return FActionList; }

    // Builds the menu's actions; true when the menu has items.
    virtual bool BuildPopup() = 0;
    // The selection changed: a menu that has no items yet is built, so that its short-cuts work.
    virtual void SelectItem();
    // The action named exactly actionName in the view's list whose name ends with "ListActions";
    // nullptr when there is none.
    static QAction *FindAction(QWidget *view, const QString &actionName);

protected:
    // Names the action after its operation (a separator keeps its name) and answers the operation.
    static TOperation OpFromAction(QAction *action);

private:
    void ContextPopup(QPoint pos);

    QPointer<QMenu> FPopupMenu;
    QPointer<TActionList> FActionList;
};

// The menu of a list: the export of the list.
class TPopupActionsList : public TPopupActions
{
public:
    TPopupActionsList(QWidget *view, TEntryCollection *entries, IListAdapter *adapter);

    bool BuildPopup() override;

private:
    void BuildActions(TActionList &actionList);

    IListAdapter *FAdapter;
    TEntryCollection *FEntries;
};

// The menu of an operation set, built by the set.
class TPopupActionsTable : public TPopupActions
{
public:
    TPopupActionsTable(QWidget *view, TEntryOpSet *entries);

    bool BuildPopup() override;
    // Also enables the actions built before as the new selection allows.
    void SelectItem() override;
    // A new action of the menu, owned by the action list, with its operation record.
    QAction *GetAction(PActionExt &actionExt);

private:
    TEntryOpSet *FEntries;
};
