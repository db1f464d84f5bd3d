/*
 * Paints a scrolling list by stamping one hidden panel into each visible row, after a callback has
 * filled it for that row. Positions follow from the item height and the scroll bar's value, both
 * in pixels: ItemRect goes from index to viewport and ItemAt goes back. Mouse and key handlers
 * move the selected or hot index and ask for a repaint. Selecting by mouse or key runs
 * OnItemClick; SetItemIndex called from code does not.
 */
#include "ui/controls/ControlList.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

TControlList::TControlList(QWidget *parent) : QAbstractScrollArea(parent), FItemPanel(new QWidget(this))
{
    FItemPanel->setObjectName(QStringLiteral("ItemPanel"));
    FItemPanel->resize(200, 40);
    // The panel is only painted into the items, never shown itself.
    FItemPanel->hide();
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(10);
}

int TControlList::ItemHeight() const
{
    // ItemAt and paintEvent divide by this height, so it must not be 0.
    return std::max(FItemPanel->height(), 1);
}

void TControlList::SetItemCount(int value)
{
    // Returning early on an unchanged count lets OnBeforeDrawItems set the count in every paint
    // without each paint requesting the next.
    if (value == FItemCount)
        return;
    FItemCount = std::max(value, 0);
    if (FItemIndex >= FItemCount)
        FItemIndex = -1;
    UpdateScrollBar();
    viewport()->update();
}

void TControlList::SetItemIndex(int value)
{
    FItemIndex = value >= 0 && value < FItemCount ? value : -1;
    if (FItemIndex >= 0) {
        const QRect rect = ItemRect(FItemIndex);
        QScrollBar *bar = verticalScrollBar();
        // Scrolls no further than needed. With a viewport 100 high, items of 40 and the bar at 0,
        // item 2 spans 80 to 119, so the bar moves to 0 + 119 - 100 + 1 = 20 and the item ends
        // flush with the lower edge.
        if (rect.top() < 0)
            bar->setValue(bar->value() + rect.top());
        else if (rect.bottom() > viewport()->height())
            bar->setValue(bar->value() + rect.bottom() - viewport()->height() + 1);
    }
    viewport()->update();
}

void TControlList::SetHotColorAlpha(int value)
{
    FHotColorAlpha = std::clamp(value, 0, 255);
    viewport()->update();
}

int TControlList::ItemAt(QPoint pos) const
{
    if (!viewport()->rect().contains(pos))
        return -1;
    // With items 40 high and the bar at 20, a point at y = 70 lies in item (70 + 20) / 40 = 2.
    const int index = (pos.y() + verticalScrollBar()->value()) / ItemHeight();
    return index < FItemCount ? index : -1;
}

QRect TControlList::ItemRect(int index) const
{
    return {0, index * ItemHeight() - verticalScrollBar()->value(), viewport()->width(), ItemHeight()};
}

void TControlList::UpdateScrollBar()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(FItemCount * ItemHeight() - viewport()->height(), 0));
}

void TControlList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void TControlList::paintEvent(QPaintEvent *)
{
    // The callback may change the count, so the visible range is worked out only afterwards.
    if (OnBeforeDrawItems)
        OnBeforeDrawItems();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    FItemPanel->resize(viewport()->width(), ItemHeight());
    // The panel is hidden, so its layout is activated by hand to place the controls for the new
    // width before they are rendered.
    if (QLayout *layout = FItemPanel->layout())
        layout->activate();
    // Rows cut off at either edge are included: with the bar at 50, items of 40 and a viewport 100
    // high, first is 1 and last is 150 / 40 = 3. In an empty list last is -1 and the loop does not
    // run.
    const int first = verticalScrollBar()->value() / ItemHeight();
    const int last =
        std::min(FItemCount - 1, (verticalScrollBar()->value() + viewport()->height()) / ItemHeight());
    // The panel is drawn into a picture of its own and the picture into the item: rendered straight
    // through this painter, the panel took the painter's offset within the window as well and was drawn
    // shifted by the list's place in its window.
    const qreal ratio = devicePixelRatioF();
    // The picture is sized in device pixels: a 200 x 40 panel at ratio 2 needs 400 x 80, and the
    // ratio set on it keeps its logical size when drawn.
    QPixmap item((QSizeF(FItemPanel->size()) * ratio).toSize());
    item.setDevicePixelRatio(ratio);
    for (int index = first; index <= last; ++index) {
        const QRect rect = ItemRect(index);
        if (OnBeforeDrawItem)
            OnBeforeDrawItem(index);
        if (index == FItemIndex) {
            painter.fillRect(rect, palette().highlight().color().lighter(170));
        } else if (index == FHotIndex && FHotColorAlpha > 0) {
            QColor hot = palette().highlight().color();
            hot.setAlpha(FHotColorAlpha);
            painter.fillRect(rect, hot);
        }
        // One picture serves all rows, so the previous item has to be wiped. The transparent
        // ground, with only the panel's children rendered, lets the highlight painted beneath show
        // through.
        item.fill(Qt::transparent);
        FItemPanel->render(&item, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.drawPixmap(rect.topLeft(), item);
        painter.setPen(palette().mid().color());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

void TControlList::mousePressEvent(QMouseEvent *event)
{
    const int index = ItemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        SetItemIndex(index);
        if (OnItemClick)
            OnItemClick();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TControlList::mouseMoveEvent(QMouseEvent *event)
{
    const int hot = ItemAt(event->position().toPoint());
    if (hot != FHotIndex) {
        FHotIndex = hot;
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TControlList::leaveEvent(QEvent *event)
{
    FHotIndex = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TControlList::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step == 0 || FItemCount == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // With nothing selected, Down gives -1 + 1 = 0 and Up gives -2, clamped to 0, so either key
    // selects the first item. At the ends the index stays put, yet OnItemClick still runs.
    SetItemIndex(std::clamp(FItemIndex + step, 0, FItemCount - 1));
    if (OnItemClick)
        OnItemClick();
}
