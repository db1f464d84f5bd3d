#pragma once

#include "ui/mvc/MVC.EditAdapter.Vcl.h"
#include "ui/mvc/MVC.ListDrag.h"
#include "uicore/mvc/MVC.OpSetEntries.h"

#include <QPoint>
#include <QPointer>

#include <memory>

class QDropEvent;
class QFileDialog;
class TControlList;
class TPopupActionsList;
class TPopupActionsTable;

// A control list bound to the records of a data set: the controls of its item panel are bound by name
// like those of a form, and before each item is drawn that item's record is read into the entries,
// which fills the panel. Clicking an item selects its record (OnSelected). The list may go before the
// adapter (a window's children die before its members): the adapter then lets go of it without touching it.
class TCtrlListAdapter : public TEditAdapter
{
public:
    TCtrlListAdapter(TControlList *list, TEntries *entries, const QString &prefix);
    ~TCtrlListAdapter() override;

    // nullptr once the list is gone.
    TControlList *List() const { return FCtrlList; }

    void SetOnSelected(const TOnSelected &value) override;
    bool Load(IDataSet *dataSet, int dataID) override;
    void SelectItem(int entity, int dataID) override;
    void ScrollToEnd(bool andSelect) override;
    void Refresh(TEntry *entry) override;
    void InitMenu() override;
    // Asks for a file and writes the list there as CSV, JSON or XML: a column per linked entry type,
    // titled with its caption, a row per item as its controls show it.
    void SaveAs() override;
    // nullptr paints the whole list again; a single record changes nothing.
    virtual void Reload(TEntryList *entryList);

protected:
    virtual void ItemClick();

private:
    void BeforeDrawItems();
    void BeforeDrawItem(int index);

    TEntries *FEntries;
    std::unique_ptr<TPopupActionsList> FPopupActions;
    QPointer<TControlList> FCtrlList;
    QFileDialog *FSaveDialog = nullptr;
};

// Holds the single-record collection that fills the item panel; it must exist before the adapter
// binds the panel.
class TListEntriesHolder
{
protected:
    explicit TListEntriesHolder(TEntryOpSet *set);
    std::unique_ptr<TEntries> FListEntries;
};

// A control list over an operation set: the set's operations form its menu, a right click selects the
// item under the mouse first, items are dragged past 3 pixels to other items or other lists, and after
// a full reload the hot item is highlighted only after eleven mouse moves.
class TControlListAdapter : private TListEntriesHolder,
                            public TCtrlListAdapter,
                            public IOpSetAdapter,
                            private IRecordDrag
{
public:
    TControlListAdapter(TControlList *list, const QString &prefix, TEntryOpSet *entries);
    ~TControlListAdapter() override;

    // The adapter of a control list or of a table view, nullptr for any other view.
    static IOpSetAdapter *FromView(const QObject *view);
    TDragCursor DragCursor() const { return FDragCursor; }

    void SetDragMode(TDragMode value) override;
    void InitMenu() override;
    bool Load(IDataSet *dataSet, int dataID) override;
    void Reload(TEntryList *entryList) override;

    int GetItemIndex() override;
    QAction *GetAction(PActionExt &actionExt) override;
    void SetItemIndex(int index) override;

protected:
    void ItemClick() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // IRecordDrag: the records are the list's items.
    int RecordAt(QPoint pos) const override;
    void StartDrag() override;
    bool DragOver(QDropEvent *event) override;
    void DragDrop(QDropEvent *event) override;

    TEntryOpSet *FSet;
    // The viewport whose events are filtered: while the list dies it still sends some (its window's
    // deactivation), when the list is no list any more.
    QPointer<QWidget> FViewport;
    std::unique_ptr<TPopupActionsTable> FPopupActions;
    int FHotColorAlpha;
    int FHotColorCount = 0;
    TDragGesture FGesture{*this};
    TDragCursor FDragCursor = dcNone;
};
