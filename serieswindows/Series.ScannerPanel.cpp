/*
 * Draws a label by hand as an icon followed by its text; both size hints add the text offset to
 * QLabel's own, so a layout leaves room for the icon.
 */
#include "serieswindows/Series.ScannerPanel.h"

#include "ui/controls/Form_Images.h"

#include <QPainter>

TScannerPanel::TScannerPanel(QWidget *parent)
    : QLabel(parent), FImage(TFormImages().ImageList(QStringLiteral("ImageNode")).value(23))
{}

QSize TScannerPanel::sizeHint() const
{
    return QLabel::sizeHint() + QSize(TextOffset, 0);
}

QSize TScannerPanel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() + QSize(TextOffset, 0);
}

void TScannerPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const int side = 16;
    // With contents 20 pixels high from y 0, center().y() is 9, so the icon covers rows 1 to 16.
    FImage.paint(&painter, QRect(area.left(), area.center().y() - side / 2, side, side));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area.adjusted(TextOffset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}
