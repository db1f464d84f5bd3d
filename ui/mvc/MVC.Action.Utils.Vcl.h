#pragma once

#include "uicore/mvc/MVC.Action.Types.h"

#include <QPoint>

#include <functional>

class QAction;
class QMenu;
class QPixmap;
class QWidget;
class TImageList;

// Helpers for the operation menus of lists, tables and control lists: the view's popup menu, filling it
// from a list of actions and the pictures of the operations.
class TActionUtils
{
public:
    // Fills the action list.
    using TBuidActions = std::function<void(TActionList &actionList)>;
    // The operation an action stands for; may name the action.
    using TOpFromAction = std::function<TOperation(QAction *action)>;
    // Runs when the user asks for the view's context menu, at a point in the view's coordinates.
    using TContextPopup = std::function<void(const QPoint &pos)>;

    // Rebuilds the menu from the actions that buildActions puts into the list; each action gets the
    // picture of its operation (property "ImageName": the operation's text, "Line" for a separator) and
    // joins the menu and, for its short-cut, the menu's view. False for a nullptr menu or an empty one.
    static bool BuildPopupMenu(QMenu *popupMenu, TActionList &actionList, const TBuidActions &buildActions,
                               const TOpFromAction &opFromAction);
    // The operation menu of the view, nullptr when its context menu belongs to someone else (a custom
    // context menu handler is set, or it has a designed menu with items). A view without menu gets one
    // (a child QMenu named "PopupMenu"); contextPopup is then called for the view's context menu.
    static QMenu *GetPopupMenu(QWidget *view, const TContextPopup &contextPopup);
    // The pictures of the operations, 16 x 16 pixels, by operation text ("Insert", "Delete", ...).
    static const TImageList &OperationImages();
};
