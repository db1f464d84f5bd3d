#pragma once

#include "ui/mvc/MVC.ListAdapter.Types.h"

#include <QBrush>
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QItemSelection;
class QPainter;
class QStyleOptionViewItem;
class QTreeView;
class QWidget;
class TCellEditDelegate;
class TClickEditList;
class TEditor;
class TEditorList;
class TEntries;
class TEntrySet;
class TImageList;
class TImageListServer;
class TPopupActionsList;
namespace ListPainter {
class TPainterList;
}

// A cell of a list: Row is the list row, Col the column (column 0 holds the row's caption).
struct TGridPoint
{
    int Row = -1;
    int Col = -1;
    bool operator==(const TGridPoint &) const = default;
};

// A list view in report style bound to an entry collection: the adapter is the view's item model, its
// cells show the entries' display texts or, for icon types, their pictures, and values are edited in
// place over the cell (a click on a cell, a key with aoCanKey, or the agent's StartEdit). A click on an
// icon cell changes the value at once instead. The view itself is made read-only: the adapter
// opens and closes the editors, so that every edit passes through the entries' validation and the
// collection's EditDone.
class TListViewAdapter : public TListAdapter
{
public:
    // images: the view's pictures, to which the built-in icons are added (it outlives the adapter);
    // nullptr: the built-in icons alone.
    TListViewAdapter(QTreeView *listView, TEntryCollection *entries, TImageList *images = nullptr);
    ~TListViewAdapter() override;

    QTreeView *ListView() const { return FListView; }
    // The cell being edited while an editor is open.
    bool InEdit() const { return FInEdit; }
    TGridPoint EditIndex() const { return FEditIndex; }
    // The editor's control over the cell while an edit is open, else nullptr.
    QWidget *Editor() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void SetDragMode(TDragMode value) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void Append() override;
    void Insert(int index) override;
    void Delete(int index) override;
    void CloseEdit() override { DoneEdit(); }
    void Clear() override;
    // The list's own menu with the export, when the agent wants it.
    void InitMenu() override;
    // Asks for a file ("Liste speichern unter") and writes the list there as CSV, JSON or XML.
    void SaveAs() override;

    void DoneEdit() override;
    void EndEdit() override;
    void NextEdit() override;

    // 1 for a single-record list (column 0 holds the captions), 0 for a set.
    virtual int FirstValueColumn() const = 0;
    // The cell shows an entry.
    virtual bool ValidPoint(TGridPoint point) const = 0;
    // Moves to the next cell in reading order; answers whether it shows an entry.
    virtual bool NextPoint(TGridPoint &point) const = 0;
    virtual TEntry *EntryAt(TGridPoint point) const = 0;

    // Opens the editor over the cell (a row below 0: the current row). False when the cell shows no
    // entry that may be edited. For a click (at the last mouse-down point) on a cell whose type takes
    // clicks, the click changes the entry instead when it can; then no editor opens.
    bool BeginEdit(TGridPoint cell, bool byClick = false);

    // Draws the cell of an entry whose type paints itself; false leaves the cell to the view.
    bool PaintCell(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    // Some entry type that the list shows draws its cells.
    bool HasPaintedCells() const;
    // The brush of the caption cell of a selected row while an edit has the focus, else none.
    QBrush CaptionBackground(const QModelIndex &index) const;

    // The editor of the running edit, nullptr when none.
    TEditor *CurrentEditor() const { return FInEdit ? FEditor : nullptr; }
    TEditorList &Editors() const { return *FEditorList; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Shows the cell of the entry again.
    void ShowEntry(TEntry *entry, TGridPoint cell);
    void ShowRow(int row);
    void SetRowCount(int count);
    // Selection events reach SelectionChanged while hooked is true.
    void HookSelection(bool hooked);
    virtual void SelectionChanged() {}
    QString CellText(TEntry *entry, int column) const;
    TEntryCollection *Collection() const { return FEntries; }

    QString FEmptyHint = QStringLiteral("Keine vorhanden");
    QStringList FCaptions;

private:
    void OpenEditor(TEntry *entry, TGridPoint cell);
    void CommitClick(TEntry *entry);
    bool ClickEdit(TEntry *entry, TGridPoint cell);
    QRect CellRect(TGridPoint cell) const;
    QColor PaintBackground(TGridPoint cell, const QStyleOptionViewItem &option) const;
    void UpdateRow(int row);
    void HandleClick(QPoint pos);
    void MouseMove(QPoint pos);
    bool KeyPress(const QString &text);
    QString HintAt(TGridPoint cell) const;
    TGridPoint CellAt(QPoint pos) const;

    TEntryCollection *FEntries;
    QPointer<QTreeView> FListView;
    // The view as the event filter meets it: a dying view is no QTreeView any more while it still sends
    // events, so its identity is compared without a cast.
    const QObject *FListViewObject;
    std::unique_ptr<TImageListServer> FImageListServer;
    std::unique_ptr<ListPainter::TPainterList> FPainterList;
    std::unique_ptr<TEditorList> FEditorList;
    std::unique_ptr<TClickEditList> FClickEditList;
    std::unique_ptr<TPopupActionsList> FPopupActions;
    // Made on the first export, owned by the list view.
    QPointer<QFileDialog> FSaveDialog;
    TEditor *FEditor = nullptr;
    // Owned by the list view, and gone with it: an agent may still load or clear its entries then.
    QPointer<TCellEditDelegate> FDelegate;
    int FRowCount = 0;
    int FUpdates = 0;
    bool FInEdit = false;
    TGridPoint FEditIndex;
    bool FAutoDown = false;
    QString FHint;
    // Starts as a point that is no cell and not the empty area, so that the first move shows a hint.
    TGridPoint FLastHint{-2, -2};
    TGridPoint FMouseIndex;
    QPoint FClickPoint;
    Qt::MouseButton FClickButton = Qt::NoButton;
    Qt::KeyboardModifiers FClickShift;
    // The press was handled at once: its release is no second click.
    bool FPressHandled = false;
    bool FSelectionHooked = false;
};

// One record as a property list: one row per entry with the columns "Eigenschaft" and "Wert". A
// record that starts with a position entry shows no row for it.
class TListAdapterSingle : public TListViewAdapter
{
public:
    TListAdapterSingle(QTreeView *listView, TEntries *entries);
    ~TListAdapterSingle() override;

    void SetOnSwitch(const TOnSwitch &value) override;
    void LoadView(TEntryList *entryList) override;
    void LoadView(TEntryListSet *) override {}
    void StartEdit(TEntryType *entryType) override;
    void SelectItem(int entity, int dataID) override;
    void Refresh(TEntry *entry) override;

    QVariant data(const QModelIndex &index, int role) const override;

    int FirstValueColumn() const override { return 1; }
    bool ValidPoint(TGridPoint point) const override;
    bool NextPoint(TGridPoint &point) const override;
    TEntry *EntryAt(TGridPoint point) const override;

protected:
    void SelectionChanged() override;

private:
    // 1 when the record's first entry is a hidden position, else 0.
    int Hidden() const;
    int RowOf(TEntry *entry) const;

    TEntries *FRecord;
    bool FNoneRow = false;
};

// A set of records as rows, one column per entry type.
class TListAdapterSet : public TListViewAdapter
{
public:
    TListAdapterSet(QTreeView *listView, TEntrySet *entries, TImageList *images = nullptr);
    ~TListAdapterSet() override;

    void SetOnSelected(const TOnSelected &value) override;
    void LoadColumns(TEntryTypeSet *typeSet) override;
    void LoadView(TEntryList *entryList) override;
    void LoadView(TEntryListSet *entrySet) override;
    void StartEdit(TEntryType *entryType) override;
    void SelectItem(int entity, int dataID) override;
    void Refresh(TEntry *entry) override;
    // Shows the record's row again.
    void Reload(TEntryList *entryList);

    int FirstValueColumn() const override { return 0; }
    bool ValidPoint(TGridPoint point) const override;
    bool NextPoint(TGridPoint &point) const override;
    TEntry *EntryAt(TGridPoint point) const override;

protected:
    void SelectionChanged() override;

    TEntrySet *FSet;
};
