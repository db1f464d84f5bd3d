/*
 * Keeps a tag and a category on actions as dynamic properties and finds menu and tool-bar items by
 * tag. Walk goes through the bars and their sub-menus for both searches. A fixed table links the
 * tags of menus to their captions in both directions, translated at the time of the call.
 */
#include "app/options/ActnManX.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {
const char *const TagProperty = "morvTag";
const char *const CategoryProperty = "morvCategory";

struct TMenuTag
{
    int Tag;
    const char *Caption;
};
constexpr TMenuTag MenuTags[] = {
    {100, "&Datei"},   {200, "Dr&ucken"}, {300, "E&xport"},  {400, "&Sensor"}, {450, "&Messreihe"},
    {500, "&Ansicht"}, {600, "&Extras"},  {700, "S&prache"}, {800, "&?"},      {900, "&Handbücher"}};

QString Stripped(const QString &caption)
{
    return QString(caption).remove(QLatin1Char('&'));
}

void Walk(QWidget *container, int tag, QList<TActionClient> &found, QList<const QWidget *> &seen)
{
    // A menu may be reachable twice (a tool button's drop-down beside the menu bar); walk it once.
    if (seen.contains(container))
        return;
    // Noted before going deeper, so that a menu that leads back to itself ends the walk too. An
    // action shown in two containers is still found twice, once for each.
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
    // A property that was not set converts to 0, so a search for tag 0 finds the untagged items.
    return action->property(TagProperty).toInt();
}

void SetActionTag(QAction *action, int tag)
{
    action->setProperty(TagProperty, tag);
}

QString ActionCategory(const QAction *action)
{
    return action->property(CategoryProperty).toString();
}

void SetActionCategory(QAction *action, const QString &category)
{
    action->setProperty(CategoryProperty, category);
}

QString MenuTagCaption(int tag)
{
    for (const TMenuTag &menu : MenuTags)
        if (menu.Tag == tag)
            return QCoreApplication::translate("ActnManX", menu.Caption);
    return QString();
}

int MenuTagOfCaption(const QString &caption)
{
    // Both sides lose their marks: "Dr&ucken" and "Drucken" both give 200 while the captions are
    // untranslated. After a change of language only captions in the new language match, apart from
    // the two names below.
    const QString stripped = Stripped(caption);
    if (stripped == QLatin1String("Hilfe") || stripped == QLatin1String("?"))
        return 800;
    for (const TMenuTag &menu : MenuTags)
        if (stripped == Stripped(MenuTagCaption(menu.Tag)))
            return menu.Tag;
    return 0;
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
    // An item comes before those of its own sub-menu, so the outer one wins when both carry the
    // tag.
    const QList<TActionClient> found = AllActionClientsByTag(bars, tag);
    return found.isEmpty() ? TActionClient{} : found.first();
}

bool ActionHasClients(const QAction *action)
{
    // A window holds its actions for their shortcuts; that is no item.
    const QList<QObject *> objects = action->associatedObjects();
    return std::any_of(objects.begin(), objects.end(), [](const QObject *object) {
        return qobject_cast<const QMenu *>(object) || qobject_cast<const QMenuBar *>(object) ||
               qobject_cast<const QToolBar *>(object) || qobject_cast<const QToolButton *>(object);
    });
}

QAction *FindActionWhere(const QList<QAction *> &actions, const std::function<bool(QAction *)> &predicate)
{
    for (QAction *action : actions)
        if (predicate(action))
            return action;
    return nullptr;
}
