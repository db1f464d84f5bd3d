/*
 * Finds actions by a number kept as a dynamic property on each of them. The search goes through
 * the bars in list order and down into their menus, with one record of visited containers for the
 * whole run, and yields pairs of container and action. FindClientByTag takes the first such pair.
 */
#include "app/ActnManX.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {
const char *const TagProperty = "morvTag";

void Walk(QWidget *container, int tag, QList<TActionClient> &found, QList<const QWidget *> &seen)
{
    // A menu may be reachable twice (a tool button's drop-down beside the menu bar); walk it once.
    if (seen.contains(container))
        return;
    // Marked before descending, so a menu that leads back to itself ends the recursion.
    seen.append(container);
    for (QAction *action : container->actions()) {
        if (ActionTag(action) == tag)
            found.append({container, action});
        if (QMenu *menu = action->menu())
            Walk(menu, tag, found, seen);
    }
}
} // namespace

int ActionTag(const QAction *action)
{
    // An untagged action reads as 0, so a search for 0 matches it too.
    return action->property(TagProperty).toInt();
}

void SetActionTag(QAction *action, int tag)
{
    action->setProperty(TagProperty, tag);
}

QList<TActionClient> AllActionClientsByTag(const QList<QWidget *> &bars, int tag)
{
    QList<TActionClient> found;
    QList<const QWidget *> seen;
    for (QWidget *bar : bars)
        Walk(bar, tag, found, seen);
    return found;
}

TActionClient FindClientByTag(const QList<QWidget *> &bars, int tag)
{
    const QList<TActionClient> found = AllActionClientsByTag(bars, tag);
    return found.isEmpty() ? TActionClient{} : found.first();
}

bool ActionHasClients(const QAction *action)
{
    return !action->associatedObjects().isEmpty();
}

QAction *FindActionWhere(const QList<QAction *> &actions, const std::function<bool(QAction *)> &predicate)
{
    for (QAction *action : actions)
        if (predicate(action))
            return action;
    return nullptr;
}
