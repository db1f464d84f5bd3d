#pragma once

#include "ui/MVC.Action.Types.h"

#include <QPixmap>

#include <functional>

class QDropEvent;
class QEvent;
class QMimeData;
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
