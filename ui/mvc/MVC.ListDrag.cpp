/*
 * Carries record drags between views from the first mouse move to the drop. A TDragGesture watches
 * a viewport's events and calls its adapter to start a drag, to judge the place under the mouse
 * and to carry out the drop. The source travels as text of process id and view address, written by
 * ViewMimeData and read back by ViewFromMime. The cursor pictures are painted here too, chosen by
 * drag type and record count.
 */
#include "ui/mvc/MVC.ListDrag.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// How far the mouse moves with the button held before a press becomes a drag.
constexpr double DragDistance = 3.0;

const QString ViewMime = QStringLiteral("application/x-morvellant-mvc-rows");

// The arrow of every drag cursor with one sheet, or a stack of sheets, and a plus for a copy.
QPixmap PaintCursor(bool many, bool copy)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}}));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // The rear sheet comes first, so that the front sheet, drawn in both cases, covers part of it.
    if (many)
        painter.drawRect(QRectF(14.5, 14.5, 12, 9));
    painter.drawRect(QRectF(11.5, 18.5, 12, 9));
    if (copy) {
        painter.setBrush(Qt::black);
        painter.drawRect(QRectF(24.5, 24.5, 7, 7));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(QPointF(28, 26), QPointF(28, 30));
        painter.drawLine(QPointF(26, 28), QPointF(30, 28));
    }
    return pixmap;
}

} // namespace

TDragCursor DragCursorFor(TDragType dragType, int count)
{
    if (dragType == dtNone || count < 1)
        return dcNone;
    if (dragType == dtCopy)
        return count == 1 ? dcCopy : dcMultiCopy;
    return count == 1 ? dcDrag : dcMultiDrag;
}

const QPixmap &DragCursorImage(TDragCursor cursor)
{
    // Painted once, on the first call, and indexed by the enum's value, so the order must follow
    // TDragCursor: none, one, several, copy of one, copy of several.
    static const std::array<QPixmap, 5> images{QPixmap(), PaintCursor(false, false), PaintCursor(true, false),
                                               PaintCursor(false, true), PaintCursor(true, true)};
    return images[size_t(cursor)];
}

QMimeData *ViewMimeData(const QObject *view)
{
    auto *data = new QMimeData;
    data->setData(
        ViewMime,
        QStringLiteral("%1:%2").arg(QCoreApplication::applicationPid()).arg(quintptr(view)).toLatin1());
    return data;
}

quintptr ViewFromMime(const QMimeData *data)
{
    if (!data || !data->hasFormat(ViewMime))
        return 0;
    // The process id is checked before the address is used, since an address from another process
    // means nothing here. A second part that is no number becomes 0, which reads as no view.
    const QList<QByteArray> parts = data->data(ViewMime).split(':');
    if (parts.size() != 2 || parts[0].toLongLong() != QCoreApplication::applicationPid())
        return 0;
    return quintptr(parts[1].toULongLong());
}

bool FilterDragEvent(QEvent *event, const std::function<bool(QDropEvent *)> &dragOver,
                     const std::function<void(QDropEvent *)> &dragDrop)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const bool accept = dragOver(drag);
        if (accept || event->type() == QEvent::DragEnter)
            drag->accept();
        else
            drag->ignore();
        if (!accept && event->type() == QEvent::DragEnter)
            drag->setDropAction(Qt::IgnoreAction);
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        dragDrop(drop);
        // The target moved or copied the records itself.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

bool TDragGesture::Filter(QEvent *event, bool automatic)
{
    if (FilterDragEvent(
            event, [this](QDropEvent *drag) { return FAdapter.DragOver(drag); },
            [this](QDropEvent *drop) { FAdapter.DragDrop(drop); }))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        FPressPoint = mouse->position().toPoint();
        // Any press sets this anew, so a right click or a press off the records ends a gesture
        // that was waiting.
        FPressed = mouse->button() == Qt::LeftButton && FAdapter.RecordAt(FPressPoint) >= 0;
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint moved = mouse->position().toPoint() - FPressPoint;
        // A move by 2 and 2 pixels is about 2.83 and starts nothing; one by 3 and 1 is about 3.16
        // and starts the drag.
        if (!FPressed || !(mouse->buttons() & Qt::LeftButton) || !automatic ||
            std::hypot(moved.x(), moved.y()) <= DragDistance)
            return false;
        // Cleared before the call, so that a move arriving while StartDrag still runs cannot start
        // a second drag.
        FPressed = false;
        FAdapter.StartDrag();
        return true;
    }
    case QEvent::MouseButtonRelease:
        FPressed = false;
        return false;
    default:
        return false;
    }
}
