#include "foundation/base/Global.h"
#include "ui/EmfPaintEngine.h"
#include "ui/tests/EmfSvg.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(EmfPaintEngineTest, Probe)
{
    TEmfPaintDevice device(QSize(200, 100));
    {
        QPainter painter(&device);
        painter.fillRect(QRect(0, 0, 200, 100), Qt::white);
        painter.setPen(QPen(Qt::red, 2));
        painter.drawPolyline(QPolygon({QPoint(10, 90), QPoint(50, 10), QPoint(90, 90)}));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(100, 50), QStringLiteral("Zeit / s"));
        painter.translate(150, 80);
        painter.rotate(-90);
        painter.drawText(QPoint(0, 0), QStringLiteral("Kraft"));
    }
    const QString svg = EmfSvg::ToSvg(device.Data());
    printf("%s\n", qPrintable(svg));
}

} // namespace
