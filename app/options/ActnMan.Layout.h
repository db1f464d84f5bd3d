#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;
class QToolBar;
class QWidget;

// The layout of the main window's menu bar and tool bar as data: which actions, menus and separators
// each bar shows in which order, and the bars' display options. The customisation edits it, the
// window keeps it in its layout file and builds its bars from it. Actions are named by their object
// name, menus without an action by caption and tag (100 to 900). Main thread only.

struct TLayoutItem
{
    enum TKind
    {
        ikAction,
        ikMenu,
        ikSeparator
    };
    TKind Kind = ikAction;
    // The action's object name (ikAction).
    QString Action;
    // The caption of a menu (ikMenu).
    QString Caption;
    // The action's or menu's tag; 0 when it has none.
    int Tag = 0;
    // The items of a menu.
    QList<TLayoutItem> Items;

    static TLayoutItem MakeAction(const QString &action, int tag = 0)
    {
        TLayoutItem item;
        item.Action = action;
        item.Tag = tag;
        return item;
    }
    static TLayoutItem MakeMenu(const QString &caption, int tag = 0, const QList<TLayoutItem> &items = {})
    {
        TLayoutItem item;
        item.Kind = ikMenu;
        item.Caption = caption;
        item.Tag = tag;
        item.Items = items;
        return item;
    }
    static TLayoutItem MakeSeparator()
    {
        TLayoutItem item;
        item.Kind = ikSeparator;
        return item;
    }

    bool operator==(const TLayoutItem &other) const;
};

struct TLayoutBar
{
    // The object name of the bar ("ActionMenuBar", "ActionToolBar").
    QString Name;
    bool Visible = true;
    QList<TLayoutItem> Items;

    bool operator==(const TLayoutBar &other) const;
};

struct TActionLayout
{
    // The mark of a layout that the program wrote itself; another value means another program version
    // wrote it.
    static constexpr int OwnTag = 113;

    int Tag = 0;
    bool LargeIcons = false;
    QList<TLayoutBar> Bars;

    bool operator==(const TActionLayout &other) const;
    // The bar of that name; nullptr when there is none.
    TLayoutBar *Bar(const QString &name);
    const TLayoutBar *Bar(const QString &name) const;
};

// The bars as they are now. Actions without an object name (the history's) are left out; a tool-bar
// button that stands for an action is that action.
TActionLayout CaptureLayout(const QMenuBar &menuBar, const QToolBar &toolBar);

// Rebuilds the bars from the layout. Actions are looked up among the window's child actions by name;
// an item whose action does not exist (yet) becomes a hidden stand-in that carries the name and tag, so
// that a plug-in that comes later finds its place. An item of the action "FileOpen" on the tool bar
// becomes a button with a drop-down menu (for the file history). Menus the bars made before are freed.
void ApplyLayout(const TActionLayout &layout, QWidget &window, QMenuBar &menuBar, QToolBar &toolBar);

// The drop-down menus of the tool bar's "FileOpen" buttons.
QList<QWidget *> OpenButtonMenus(const QToolBar &toolBar);

// The action manager of a window: its menu bar, its tool bar and the actions they may show, with the
// layout the window was designed with. The customisation works on it; Apply changes the bars at once.
class TActionManager : public QObject
{
    Q_OBJECT

public:
    // Takes the bars' present layout as the default layout.
    TActionManager(QWidget &window, QMenuBar &menuBar, QToolBar &toolBar);

    // The actions the bars may show: the window's named actions and those its design places on the bars,
    // in the order they were made.
    QList<QAction *> Actions() const;
    TActionLayout Layout() const { return CaptureLayout(FMenuBar, FToolBar); }
    void Apply(const TActionLayout &layout);
    const TActionLayout &DefaultLayout() const { return FDefault; }
    // The bar of that name back to its default items.
    void ResetActionBar(const QString &name);
    QMenuBar &MenuBar() const { return FMenuBar; }
    QToolBar &ToolBar() const { return FToolBar; }

signals:
    // The bars were rebuilt.
    void Applied();

private:
    QWidget &FWindow;
    QMenuBar &FMenuBar;
    QToolBar &FToolBar;
    TActionLayout FDefault;
};

// The layout file: binary (CBOR). Writing goes through a temporary file; a failure raises EWriteError.
void WriteLayout(const TActionLayout &layout, const QString &fileName);
// Raises EReadError ("Die Menüanpassungen in ... sind beschädigt") when the file is not a layout.
TActionLayout ReadLayout(const QString &fileName);
// The layout as readable text (JSON), for a developer who wants to see what was stored.
void WriteLayoutText(const TActionLayout &layout, const QString &fileName);
