#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QWidget;

// The menu entries that plug-ins add to the main window. Entry Tag (0 to 99) of the plug-in with
// identifier Id becomes an action of the window with the tag 2000 + 100 x Id + Tag, the category
// "Plug-In" and the name "PlugIn<tag>" (so that a stored menu layout finds it again); triggering it
// hands the command back to that plug-in as HandleMenu(Id, Tag). Main thread only.

// A plug-in's menu entry as the window shows it (the host decodes the plug-in's record). Menu 1 puts it into
// "Extras" (tag 600), 2 into "Export" (tag 300), other values into no menu of its own.
struct TPlugInMenuItem
{
    int Menu = 0;
    QString Caption;
    QString Hint;
    int ImageIndex = -1;
    QKeySequence ShortCut;
    int Tag = 0;
    bool Visible = true;
    bool Enabled = true;
};

// What the main window needs of the plug-in host; the host implements it and outlives the window's
// plug-in actions.
class IPlugInMenuHost
{
public:
    struct TPlugInState
    {
        int Id = 0;
        bool Active = false;
    };
    virtual ~IPlugInMenuHost() = default;
    // The plug-ins in list order.
    virtual QList<TPlugInState> PlugInStates() const = 0;
    // Menu entry index of the active plug-in id; false when it has no such entry.
    virtual bool GetMenu(int id, int index, TPlugInMenuItem &item) const = 0;
    // A menu command of the plug-in's entry tag, and the update before its entry is shown.
    virtual void HandleMenu(int id, int tag) = 0;
    virtual void UpdateMenu(int id, int tag) = 0;
    // The window's language changed to the locale; the plug-ins switch theirs.
    virtual void SwitchLanguage(quint32 locale) = 0;
};

constexpr int PlugInTagBase = 2000;
inline int PlugInActionTag(int id, int tag)
{
    return PlugInTagBase + 100 * id + tag;
}
// Whether the action is one of a plug-in's entries.
bool IsPlugInAction(const QAction *action);

// Brings the window's plug-in actions up to date with the host: each entry of an active plug-in gets
// its action (made on first use, else taken over with the entry's caption, hint, shortcut, visibility
// and enabled state) on every item of the bars that carries its tag, or appended to its menu when no
// item does (after a separator unless the menu ends with one or with a plug-in item); every action of
// an inactive plug-in is freed with all items that show it.
void UpdatePlugInMenus(QWidget &window, const QList<QWidget *> &bars, IPlugInMenuHost &host);
