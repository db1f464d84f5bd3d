/*
 * Keeps one window action per plug-in menu entry and puts it into the bars and menus.
 * UpdatePlugInMenus walks the host's plug-ins, finds or makes the action for each entry, refreshes
 * it and lets Place put it where it belongs. An action carries no pointer to its plug-in: its tag
 * alone encodes plug-in and entry, and Split decodes it whenever the action is triggered or its
 * menu opens. The update can be repeated, since actions that already exist are found again by
 * category and tag.
 */
#include "app/main/PlugIn.Menus.h"

#include "app/options/ActnManX.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {
// MakeAction sets this mark and IsPlugInAction tests for it, so both have to use the same text.
const QString PlugInCategory = QStringLiteral("Plug-In");

int MenuTagOf(int menu)
{
    // The result 0 stands for no menu: Place then leaves an action that no bar shows without an
    // entry.
    switch (menu) {
    case 1:
        return 600;
    case 2:
        return 300;
    default:
        return 0;
    }
}

// The host's id and entry tag of a plug-in action.
std::pair<int, int> Split(const QAction &action)
{
    // Tag 2307 gives 307 and so plug-in 3, entry 7. This holds just for entry tags from 0 to 99:
    // entry 100 of plug-in 3 would get 2400 and be read as entry 0 of plug-in 4.
    const int t = ActionTag(&action) - PlugInTagBase;
    return {t / 100, t % 100};
}

QAction *MakeAction(QWidget &window, int tag, IPlugInMenuHost &host)
{
    auto *action = new QAction(&window);
    action->setObjectName(QStringLiteral("PlugIn%1").arg(tag));
    SetActionTag(action, tag);
    SetActionCategory(action, PlugInCategory);
    // The window's own action list is where UpdatePlugInMenus looks for existing actions.
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, action, [action, &host] {
        const auto [id, entry] = Split(*action);
        host.HandleMenu(id, entry);
    });
    return action;
}

void Place(QAction *action, const QList<QWidget *> &bars, int menuTag, IPlugInMenuHost &host)
{
    const int tag = ActionTag(action);
    for (const TActionClient &client : AllActionClientsByTag(bars, tag)) {
        if (client.Action == action)
            continue;
        // The old item marks the position, so the action goes in before it and the old item leaves
        // afterwards.
        client.Container->insertAction(client.Action, action);
        // The item stood for the action; a placeholder of another kind (a stored layout's item)
        // goes.
        if (client.Action->parent() == client.Container)
            delete client.Action;
        else
            client.Container->removeAction(client.Action);
    }
    // On later updates an action that was placed before ends here, so it gets neither a second
    // menu entry nor a second aboutToShow connection.
    if (ActionHasClients(action) || menuTag == 0)
        return;
    const TActionClient target = FindClientByTag(bars, menuTag);
    QMenu *menu = target.Action ? target.Action->menu() : nullptr;
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    if (!items.isEmpty() && !items.last()->isSeparator() && !IsPlugInAction(items.last()))
        menu->addSeparator();
    menu->addAction(action);
    // Before the menu shows, the plug-in may enable, check or hide its entry.
    QObject::connect(menu, &QMenu::aboutToShow, action, [action, &host] {
        const auto [id, entry] = Split(*action);
        host.UpdateMenu(id, entry);
    });
}
} // namespace

bool IsPlugInAction(const QAction *action)
{
    return ActionCategory(action) == PlugInCategory;
}

void UpdatePlugInMenus(QWidget &window, const QList<QWidget *> &bars, IPlugInMenuHost &host)
{
    for (const IPlugInMenuHost::TPlugInState &plugIn : host.PlugInStates()) {
        const int first = PlugInActionTag(plugIn.Id, 0);
        if (!plugIn.Active) {
            // actions() returns a copy of the list, so deleting while looping is possible; a
            // deleted action also leaves every menu and bar that shows it. For plug-in 3 the range
            // is 2300 to 2399.
            for (QAction *action : window.actions())
                if (IsPlugInAction(action) && ActionTag(action) >= first && ActionTag(action) < first + 100)
                    delete action;
            continue;
        }
        TPlugInMenuItem item;
        // The entries are numbered from 0 without gaps: the first index that GetMenu refuses ends
        // the loop.
        for (int index = 0; host.GetMenu(plugIn.Id, index, item); ++index) {
            const int tag = PlugInActionTag(plugIn.Id, item.Tag);
            QAction *action = FindActionWhere(window.actions(), [tag](QAction *candidate) {
                return IsPlugInAction(candidate) && ActionTag(candidate) == tag;
            });
            if (!action)
                action = MakeAction(window, tag, host);
            action->setText(item.Caption);
            action->setToolTip(item.Hint);
            action->setStatusTip(item.Hint);
            action->setShortcut(item.ShortCut);
            action->setVisible(item.Visible);
            action->setEnabled(item.Enabled);
            Place(action, bars, MenuTagOf(item.Menu), host);
            // Back to the defaults, so that a field GetMenu leaves alone does not keep the
            // previous entry's value.
            item = TPlugInMenuItem();
        }
    }
}
