#pragma once

#include "ui/mvc/MVC.ListAdapter.Vcl.h"
#include "ui/mvc/MVC.ListDrag.h"
#include "uicore/mvc/MVC.TableEntries.h"

#include <QPoint>

#include <memory>

class QDrag;
class QDropEvent;
class TPopupActionsTable;

// A table in a list view: several rows may be selected, the table's operations form the view's
// context menu, rows are re-sorted by their Order after a move, and rows are dragged within the view or
// between table views. A drag starts when the mouse moves more than 3 pixels with the left button held
// on a row while the drag mode is dmAutomatic; a shorter move stays a click. The MIME data names the
// source view, and a target finds the source's adapter through the views every table adapter registers.
class TListAdapterTable : public TListAdapterSet, public ITableAdapter, private IRecordDrag
{
public:
    // images: the view's pictures, as for TListViewAdapter.
    TListAdapterTable(QTreeView *listView, TEntryTable *entries, TImageList *images = nullptr);
    ~TListAdapterTable() override;

    // The adapter of a table view, nullptr for any other view.
    static ITableAdapter *FromView(const QObject *view);
    // The cursor the last drag over this view got (dcNone when it was refused).
    TDragCursor DragCursor() const { return FDragCursor; }
    // The drag of the selected rows with their cursors, not yet started; owned by the list view.
    QDrag *CreateDrag();
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    QStringList mimeTypes() const override;

    void SetDragMode(TDragMode value) override;
    void InitMenu() override;
    void UpdatePopup() override;

    void HandleSelections(const THandleListItem &handleListItem) override;
    int SelCount() override;
    bool IsSelected(int index) override;
    void UpdatePosition(TEntryListSet *entrySet) override;
    void Move() override;

    int GetItemIndex() override;
    QAction *GetAction(PActionExt &actionExt) override;
    void Reload(TEntryList *entryList) override { TListAdapterSet::Reload(entryList); }
    void SetItemIndex(int) override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // IRecordDrag: the records are the view's rows.
    int RecordAt(QPoint pos) const override;
    void StartDrag() override;
    bool DragOver(QDropEvent *event) override;
    void DragDrop(QDropEvent *event) override;

    TEntryTable *FTable;
    std::unique_ptr<TPopupActionsTable> FPopupActions;
    TDragGesture FGesture{*this};
    bool FDragging = false;
    TDragCursor FDragCursor = dcNone;
};
