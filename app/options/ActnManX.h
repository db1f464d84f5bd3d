#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QWidget;

// Tags of the main window's menu and tool-bar items. Every action of the main window may carry a tag
// (charts 1 to 6, manuals 901 and up, plug-ins 2000 and up), and the menus that have no action of their
// own carry fixed tags (100 to 900) on their menu action, so that code finds the place of an action or
// menu by tag. An item here is an action as one menu or tool bar shows it. Main thread only.

// The tag of an action; 0 when it has none.
int ActionTag(const QAction *action);
void SetActionTag(QAction *action, int tag);
// The category under which the customisation lists an action; empty when it has none.
QString ActionCategory(const QAction *action);
void SetActionCategory(QAction *action, const QString &category);

// The caption of a menu without action by its tag (100 "&Datei" to 900 "&Handbücher"); empty for
// other tags.
QString MenuTagCaption(int tag);
// The tag of a menu caption: compared without accelerator marks with the captions of the tags, and
// "&Hilfe" and "?" give 800; 0 for other captions.
int MenuTagOfCaption(const QString &caption);

// One item of a menu bar, tool bar or menu.
struct TActionClient
{
    QWidget *Container = nullptr;
    QAction *Action = nullptr;
};

// Every item with the tag, walking the bars in order and every sub-menu depth first.
QList<TActionClient> AllActionClientsByTag(const QList<QWidget *> &bars, int tag);
// The first of them; an empty client when there is none.
TActionClient FindClientByTag(const QList<QWidget *> &bars, int tag);
// Whether any menu or tool bar shows the action.
bool ActionHasClients(const QAction *action);
// The first action of the list for which predicate holds; nullptr when none does.
QAction *FindActionWhere(const QList<QAction *> &actions, const std::function<bool(QAction *)> &predicate);
