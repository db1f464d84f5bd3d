#pragma once

#include "uicore/mvc/MVC.Action.Types.h"

#include <QDropEvent>
#include <QPixmap>
#include <QPoint>

#include <functional>

class QEvent;
class QMimeData;
class QMouseEvent;
class QObject;

// Drag and drop of records between the views of operation sets: the MIME data names the view the rows
// come from (this process and the view's address, which a target only compares with views it knows),
// and the cursor shows whether one or several records move or are copied.

MORV_ENUM(TDragCursor, dcNone, dcDrag, dcMultiDrag, dcCopy, dcMultiCopy);

// The cursor of a drag of count records of the drag type; dtNone shows none, an agent's own drag type
// the move cursors.
TDragCursor DragCursorFor(TDragType dragType, int count);
// The picture of a drag cursor (32 x 32 pixels, hot spot at the top left); the same picture object
// for every call with one cursor.
const QPixmap &DragCursorImage(TDragCursor cursor);

// MIME data that names the source view.
QMimeData *ViewMimeData(const QObject *view);
// The address the MIME data names, 0 when it names no view of this process.
quintptr ViewFromMime(const QMimeData *data);

// What known (a map from views to their adapters) holds for the view the MIME data names; nullptr for
// a view it does not know.
template <class TMap>
auto SourceFromMime(const QMimeData *data, const TMap &known) -> typename TMap::mapped_type
{
    const quintptr view = ViewFromMime(data);
    const auto found = view ? known.find(reinterpret_cast<const QObject *>(view)) : known.end();
    return found != known.end() ? found->second : nullptr;
}

// The drag events of a view whose records the target moves or copies itself: a drag entering or moving
// is accepted where dragOver says so (an entered view always takes it, so that the moves over its rows
// follow), a drop is carried out by dragDrop. False for every other event, which the view handles.
bool FilterDragEvent(QEvent *event, const std::function<bool(QDropEvent *)> &dragOver,
                     const std::function<void(QDropEvent *)> &dragDrop);

// A view adapter whose view's records are dragged and dropped: the record at a point of the viewport
// (-1 for none), the start of a drag, and the drag over and the drop on its view.
class IRecordDrag
{
public:
    virtual int RecordAt(QPoint pos) const = 0;
    virtual void StartDrag() = 0;
    // Decides the drop at the event's record; false off the records.
    virtual bool DragOver(QDropEvent *event) = 0;
    virtual void DragDrop(QDropEvent *event) = 0;

protected:
    ~IRecordDrag() = default;
};

// The drag handling of a viewport's events, for its adapter: the drag events go to the adapter
// (FilterDragEvent); a left press on a record, then a move with the button held further than a few
// pixels, starts the adapter's drag, once per press, while the view's drag mode is automatic.
class TDragGesture
{
public:
    explicit TDragGesture(IRecordDrag &adapter) : FAdapter(adapter) {}
    // True when the event is done; the view handles the others.
    bool Filter(QEvent *event, bool automatic);

private:
    IRecordDrag &FAdapter;
    QPoint FPressPoint;
    bool FPressed = false;
};

// A drag over the target row of a view of the set (an operation set or a table), from source (nullptr
// for a view the set does not know) with count records: whether the set accepts it there, the drop
// action of the set's drag type, the cursor that shows it; then the set's agent may still refuse it.
template <class TSet, class TSource>
bool DragOverSet(TSet &set, QDropEvent *event, int target, TSource *source, int count, TDragCursor &cursor)
{
    bool accept = set.AcceptDrag(source, target);
    cursor = accept ? DragCursorFor(set.DragType(), count) : dcNone;
    if (accept)
        event->setDropAction(set.DragType() == dtCopy ? Qt::CopyAction : Qt::MoveAction);
    if (set.Agent())
        set.Agent()->DragOver(target, accept);
    return accept;
}

// The drop on the target row: the set moves or copies the records from source, or takes the drop
// itself when the source is no view it knows; nothing off the rows (target < 0).
template <class TSet, class TSource>
void DropOnSet(TSet &set, int target, TSource *source)
{
    if (target < 0)
        return;
    if (source)
        set.DragDrop(source, target);
    else
        set.DragDrop(target);
}
