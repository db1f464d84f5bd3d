#pragma once

#include "foundation/registry/RegItem.h"

#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QHeaderView;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTableView;
class QTreeView;

// Why a look is stored or restored: smInit captures the design state at a form's first start, smCold
// restores at that start and stores at destruction and shut-down, smWarm stores and restores all open
// forms while the program runs, smShow applies the control looks again each time the program shows a form
// (not when the window system restores it from minimised).
enum TStoreMode
{
    smInit,
    smCold,
    smWarm,
    smShow,
};

// The persisted look of one control: registry values of its container's node, bound to variables of
// the look. Store takes the control's state into the variables, Restore applies them. The control is
// watched: a look whose control is gone does nothing. The container appends the look's items to its
// node (TakeItems) and owns them from then on; destroying the look marks them removed, and the
// container cleans its node before the next registry access. Main thread only.
class TControlLook
{
public:
    enum TLookCancel
    {
        lcAll,  // skipped by every restore and store of the container
        lcSave, // its registry values are neither read nor written
    };

    explicit TControlLook(QObject *control) : FControl(control) {}
    virtual ~TControlLook();
    TControlLook(const TControlLook &) = delete;
    TControlLook &operator=(const TControlLook &) = delete;

    virtual void Restore(TStoreMode mode) = 0;
    virtual void Store(TStoreMode mode) = 0;
    virtual void Cancel(TLookCancel what);

    QObject *Control() const { return FControl; }
    bool Canceled() const { return FCanceled; }
    // The registry items made for this look, handed over once to the container's node.
    std::vector<std::unique_ptr<TRegItem<>>> TakeItems() { return std::move(FNewItems); }

protected:
    // Adds a control-look value (switch 3 of the form's node) bound to data, default its current value.
    template <class T>
    void AddItem(const QString &name, T &data)
    {
        auto item = std::make_unique<TRegItem<T>>(name, data, data, TRegFlags{rfSwitch3});
        FItems.push_back(item.get());
        FNewItems.push_back(std::move(item));
    }

    QPointer<QObject> FControl;

private:
    std::vector<TRegItem<> *> FItems;
    std::vector<std::unique_ptr<TRegItem<>>> FNewItems;
    bool FCanceled = false;
};

// The column widths of a list view (a QTreeView with its header), in column order.
class TListViewLook : public TControlLook
{
public:
    // nullptr when the view is disabled or unnamed.
    static std::unique_ptr<TControlLook> AddListViewLook(QTreeView *view);
    explicit TListViewLook(QTreeView *view);
    void Restore(TStoreMode mode) override;
    void Store(TStoreMode mode) override;

private:
    QHeaderView *Header() const;
    std::vector<quint16> FWidths;
};

// The column widths ("<name>.Cols") and row heights ("<name>.Rows") of a grid (a QTableView) whose
// user may size them: the header is not hidden and its sections are interactive.
class TStringGridLook : public TControlLook
{
public:
    // nullptr when the grid is disabled, unnamed or sizes neither columns nor rows.
    static std::unique_ptr<TControlLook> AddStringGridLook(QTableView *grid);
    TStringGridLook(QTableView *grid, bool cols, bool rows);
    void Restore(TStoreMode mode) override;
    void Store(TStoreMode mode) override;

private:
    QTableView *Grid() const;
    bool FCols;
    bool FRows;
    std::vector<quint16> FColWidths;
    std::vector<quint16> FRowHeights;
};

// The size of the pane a splitter resizes: its first pane that is not hidden and enabled, its width in
// a horizontal splitter, its height in a vertical one. Without such a pane the look has no value.
class TSplitterLook : public TControlLook
{
public:
    explicit TSplitterLook(QSplitter *splitter);
    void Restore(TStoreMode mode) override;
    void Store(TStoreMode mode) override;

private:
    QSplitter *Splitter() const;
    int FPane = -1;
    qint32 FSize = 0;
};

// Base of the looks of checkable actions: the actions collected from one action list, in order. The
// actions keep their checked state for the life of the form, so showing a form again re-applies
// nothing; restoring sets the checked state without triggering the actions (their toggled signal
// tells who follows the state).
class TActionLook : public TControlLook
{
public:
    using TControlLook::TControlLook;
    virtual void AddAction(QAction *action);
    // The looks of the action list owner: its named, checkable, enabled actions (direct children,
    // and the actions of its action groups); those outside an exclusive group go to one check look
    // named after the owner, those of the n-th exclusive group met to a radio look "<owner>.<n>".
    // The check look comes first, then the radio looks in the order of their groups.
    static std::vector<std::unique_ptr<TControlLook>> AddActionLook(QObject *owner);

protected:
    std::vector<QPointer<QAction>> FActions;
};

// Bit i (least significant bit first in each byte) = checked state of the i-th action.
class TCheckActLook : public TActionLook
{
public:
    explicit TCheckActLook(QObject *owner);
    void Restore(TStoreMode mode) override;
    void Store(TStoreMode mode) override;
    void AddAction(QAction *action) override;

private:
    std::vector<quint8> FBits;
};

// The position of the checked action within its exclusive group, 0 when none is checked.
class TRadioActLook : public TActionLook
{
public:
    TRadioActLook(QObject *owner, int group);
    void Restore(TStoreMode mode) override;
    void Store(TStoreMode mode) override;

private:
    qint32 FIndex = 0;
};

// The current page of a page control (QTabWidget).
class TPageControlLook : public TControlLook
{
public:
    explicit TPageControlLook(QTabWidget *pages);
    void Restore(TStoreMode mode) override;
    void Store(TStoreMode mode) override;

private:
    qint32 FIndex = 0;
};

// The current tab of a tab control (a QTabBar of its own).
class TTabControlLook : public TControlLook
{
public:
    explicit TTabControlLook(QTabBar *tabs);
    void Restore(TStoreMode mode) override;
    void Store(TStoreMode mode) override;

private:
    qint32 FIndex = 0;
};
