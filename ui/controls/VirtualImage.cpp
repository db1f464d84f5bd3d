/*
 * Shows one picture of an image list, centred and scaled down when the widget is too small for it.
 * The choice is kept as both index and name, and each setter derives one from the other.
 * HasPicture guards the size hint and the painting against an absent list or an index out of
 * range.
 */
#include "ui/controls/VirtualImage.h"

#include "ui/controls/ControlEvents.h"
#include "ui/controls/ImageList.Types.h"

#include <QPainter>

TVirtualImage::TVirtualImage(QWidget *parent) : QWidget(parent)
{
    // Layouts may shrink the picture but never stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(new TClickWatcher(this), &TClickWatcher::Clicked, this, &TVirtualImage::Clicked);
}

void TVirtualImage::SetImages(TImageList *images)
{
    FImages = images;
    // The name outlives a change of list: its index is looked up again, while a choice without a
    // name keeps its number.
    if (!FName.isEmpty())
        SetImageName(FName);
    updateGeometry();
    update();
}

void TVirtualImage::SetImageIndex(int index)
{
    FIndex = index;
    FName = FImages && index >= 0 && index < FImages->Count() ? FImages->Name(index) : QString();
    updateGeometry();
    update();
}

void TVirtualImage::SetImageName(const QString &name)
{
    FName = name;
    FIndex = FImages ? FImages->IndexOfName(name) : -1;
    updateGeometry();
    update();
}

bool TVirtualImage::HasPicture() const
{
    return FImages && FIndex >= 0 && FIndex < FImages->Count();
}

QSize TVirtualImage::sizeHint() const
{
    return HasPicture() ? FImages->Image(FIndex).deviceIndependentSize().toSize() : QSize(16, 16);
}

void TVirtualImage::paintEvent(QPaintEvent *)
{
    if (!HasPicture())
        return;
    const QPixmap &picture = FImages->Image(FIndex);
    QSizeF size = picture.deviceIndependentSize();
    // A 32 by 32 picture in a 16 by 20 widget is drawn 16 by 16, two pixels from the top.
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture, picture.rect());
}
