/*
 * Paints with a QPainter onto a TEmfPaintDevice and checks the resulting metafile in two ways. The
 * drawing tests have EmfSvg turn it into SVG and look there for points, colours, texts and images;
 * the format test reads the raw records with U32 and Walk. Paint serves both: it runs a drawing
 * function on a fresh device and returns the bytes. The remaining tests save to a file and cover
 * the failures as well.
 */
#include "uicore/emf/EmfPaintEngine.h"
#include "foundation/base/Global.h"
#include "testsupport/FullDiskSave.h"
#include "ui/tests/EmfSvg.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Paint(const std::function<void(QPainter &)> &draw, QSize size = QSize(200, 100))
{
    TEmfPaintDevice device(size);
    QPainter painter(&device);
    draw(painter);
    // The metafile is complete only when painting has ended, since its header counts the bytes and
    // records of the whole.
    painter.end();
    return device.Data();
}

// Reads a little-endian number, starting with its highest byte at at + 3: the bytes 6C 00 00 00
// give 108. The cast to quint8 keeps a char above 127 from being extended with its sign. The four
// bytes have to lie inside the array.
quint32 U32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}

// What Walk found; created and deleted count graphics objects and have to be equal in a finished
// file.
struct TRecordCount
{
    int records = 0;
    int created = 0;
    int deleted = 0;
};

// Walks the records as a reader does: every size a positive multiple of four inside the file, the
// header first, the end record last.
TRecordCount Walk(const QByteArray &emf)
{
    TRecordCount count;
    qsizetype at = 0;
    quint32 type = 0;
    while (at < emf.size()) {
        EXPECT_LE(at + 8, emf.size());
        type = U32(emf, at);
        const quint32 size = U32(emf, at + 4);
        EXPECT_EQ(size % 4, 0u) << "record " << type;
        EXPECT_GE(size, 8u);
        if (at == 0) {
            EXPECT_EQ(type, 1u) << "the header comes first";
        }
        // In the EMF format the types 38, 39 and 82 create a pen, a brush and a font, and 40
        // deletes an object. Each comparison adds 1 or 0.
        count.created += type == 38 || type == 39 || type == 82;
        count.deleted += type == 40;
        ++count.records;
        at += size;
    }
    // The sizes have to add up to exactly the length of the file; a wrong size in one record would
    // make the walk end beside it.
    EXPECT_EQ(at, emf.size());
    EXPECT_EQ(type, 14u) << "the end record comes last";
    return count;
}

TEST(EmfPaintEngineTest, LinesFillsAndTextsReachAnIndependentReader)
{
    const QByteArray emf = Paint([](QPainter &painter) {
        painter.setPen(QPen(Qt::red, 2));
        painter.drawPolyline(QPolygon({QPoint(10, 90), QPoint(50, 10), QPoint(90, 90)}));
        // Without a pen the rectangle yields only a filled shape, whose bounds no line width
        // enlarges.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 200, 0));
        painter.drawRect(QRect(120, 10, 30, 20));
        painter.setPen(QColor(0, 0, 128));
        QFont font(QStringLiteral("DejaVu Sans"));
        // A size in pixels does not depend on the device's resolution, so the reader has to find
        // exactly 14.
        font.setPixelSize(14);
        painter.setFont(font);
        painter.drawText(QPoint(100, 60), QStringLiteral("Zeit / s"));
        // Moves the origin to the caption's start and turns it there, which is why the reader has
        // to report a rotation about x = 20.
        painter.translate(20, 95);
        painter.rotate(-90);
        painter.drawText(QPoint(0, 0), QStringLiteral("Kraft / N"));
    });
    const QString svg = EmfSvg::ToSvg(emf);
    ASSERT_FALSE(svg.isEmpty());
    const QList<EmfSvg::TShape> shapes = EmfSvg::Shapes(svg);
    EXPECT_EQ(EmfSvg::StrokedPoints(shapes, Qt::red),
              QPolygonF({QPointF(10, 90), QPointF(50, 10), QPointF(90, 90)}));
    // The green component 200 is C8 in hexadecimal.
    const auto filled = std::find_if(shapes.begin(), shapes.end(), [](const EmfSvg::TShape &s) {
        return s.Fill == QStringLiteral("#00C800");
    });
    ASSERT_NE(filled, shapes.end());
    EXPECT_EQ(filled->Points.boundingRect(), QRectF(120, 10, 30, 20));
    EXPECT_EQ(EmfSvg::Texts(svg), (QStringList{QStringLiteral("Zeit / s"), QStringLiteral("Kraft / N")}));
    EXPECT_TRUE(
        svg.contains(QRegularExpression(QStringLiteral("fill=\"#000080\"[^>]*x=\"100\\.0+\" y=\"60\\.0+\""))))
        << svg.toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral("font-size=\"14.0000\""))) << svg.toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral("rotate(-90, 20.0000"))) << "the caption turned upwards";
}

TEST(EmfPaintEngineTest, TheWorldTransformMovesAndScalesEveryPoint)
{
    const QByteArray emf = Paint([](QPainter &painter) {
        // A point (x, y) ends up at (100 + 2x, 50 + y / 2). The line's end (10, 40) becomes (120,
        // 70), and the rectangle at (-20, -60) of 10 by 20 becomes one at (60, 20) of 20 by 10.
        painter.translate(100, 50);
        painter.scale(2, 0.5);
        painter.setPen(Qt::blue);
        painter.drawLine(QPointF(0, 0), QPointF(10, 40));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::yellow);
        painter.drawRect(QRectF(-20, -60, 10, 20));
    });
    const QList<EmfSvg::TShape> shapes = EmfSvg::Shapes(EmfSvg::ToSvg(emf));
    EXPECT_EQ(EmfSvg::StrokedPoints(shapes, Qt::blue), QPolygonF({QPointF(100, 50), QPointF(120, 70)}));
    const auto filled = std::find_if(shapes.begin(), shapes.end(), [](const EmfSvg::TShape &s) {
        return s.Fill == QStringLiteral("#FFFF00");
    });
    ASSERT_NE(filled, shapes.end());
    EXPECT_EQ(filled->Points.boundingRect(), QRectF(60, 20, 20, 10));
}

TEST(EmfPaintEngineTest, AnImageBecomesABitmapOfItsPixels)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // One blue pixel in the last row and column makes the picture asymmetric, so that mirrored or
    // reversed rows would show.
    picture.setPixel(3, 1, qRgb(0, 0, 255));
    const QString svg =
        EmfSvg::ToSvg(Paint([&](QPainter &painter) { painter.drawImage(QRect(10, 20, 40, 20), picture); }));
    const QRegularExpressionMatch image =
        QRegularExpression(
            QStringLiteral("<image width=\"40\\.0+\" height=\"20\\.0+\" x=\"10\\.0+\" y=\"20\\.0+\" "
                           "xlink:href=\"data:image/png;base64,([^\"]+)\""))
            .match(svg);
    ASSERT_TRUE(image.hasMatch()) << svg.toStdString();
    const QImage read = QImage::fromData(QByteArray::fromBase64(image.captured(1).toLatin1()), "PNG");
    // The picture keeps its own 4 by 2 pixels; the enlargement to 40 by 20 lies only in the
    // rectangle it is drawn into.
    ASSERT_EQ(read.size(), QSize(4, 2));
    EXPECT_EQ(read.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(read.pixelColor(3, 1), QColor(Qt::blue)) << "rows keep their order";
}

TEST(EmfPaintEngineTest, InvisiblePensAndBrushesDrawNothing)
{
    const QString svg = EmfSvg::ToSvg(Paint([](QPainter &painter) {
        // An alpha of 0 makes the pen invisible although its style still says solid line.
        painter.setPen(QColor(255, 0, 0, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(10, 10, 50, 50));
        painter.drawLine(0, 0, 100, 100);
    }));
    EXPECT_TRUE(EmfSvg::Shapes(svg).isEmpty()) << svg.toStdString();
}

TEST(EmfPaintEngineTest, TheFileIsWellFormedAndFreesTheObjectsItMakes)
{
    const QByteArray emf = Paint([](QPainter &painter) {
        // Pen, brush and font differ from those of the round before in every round, so each forces
        // new objects. Pens and brushes alone make 1000, which is why the count further down has
        // to exceed that.
        for (int i = 0; i < 500; ++i) {
            painter.setPen(QColor(i % 256, 0, 0));
            painter.setBrush(QColor(0, i % 256, 0));
            painter.drawRect(QRect(i % 100, 10, 5, 5));
            painter.drawText(QPoint(10, 50), QString::number(i));
            QFont font = painter.font();
            font.setPixelSize(8 + i % 10);
            painter.setFont(font);
        }
    });
    // Guards the reads at fixed header offsets below, the last of which ends at byte 60.
    ASSERT_GE(emf.size(), 108);
    const TRecordCount count = Walk(emf);
    EXPECT_EQ(U32(emf, 48), static_cast<quint32>(emf.size())) << "the header's byte count";
    EXPECT_EQ(U32(emf, 52), static_cast<quint32>(count.records)) << "the header's record count";
    EXPECT_GT(count.created, 1000);
    EXPECT_EQ(count.deleted, count.created);
    // The handle count is a 16-bit field, and the mask drops the two bytes that follow it.
    const quint32 handles = U32(emf, 56) & 0xFFFF;
    EXPECT_LE(handles, 5u) << "handles are used again";
}

TEST(EmfPaintEngineTest, SavingWritesTheFileOrSaysWhyNot)
{
    QTemporaryDir folder;
    TEmfPaintDevice device(QSize(50, 50), 300);
    const QString path = folder.filePath(QStringLiteral("bild.emf"));
    EXPECT_THROW(device.SaveToFile(path), EMorvellant) << "nothing painted yet";
    {
        // The painter's block ends before the save, as the device has data to write only after
        // painting is over.
        QPainter painter(&device);
        painter.drawLine(0, 0, 49, 49);
    }
    device.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), device.Data());
    // Offset 32 holds the right edge of the frame. 50 pixels at 300 per inch, with 2540 hundredths
    // of a millimetre to the inch, are 423 in whole numbers, and the inclusive edge is one less:
    // 422.
    EXPECT_EQ(U32(device.Data(), 32), 50u * 2540 / 300 - 1) << "the frame in hundredths of a millimetre";
    try {
        // The folder fehlt does not exist, so the file cannot be created, and the message has to
        // name the path.
        device.SaveToFile(folder.filePath(QStringLiteral("fehlt/bild.emf")));
        FAIL() << "no error";
    } catch (const EMorvellant &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("fehlt/bild.emf")))
            << error.message().toStdString();
    }
}

TEST(EmfPaintDevice, SavingOnAFullDiskKeepsTheOldFile)
{
    TEmfPaintDevice device(QSize(50, 50), 300);
    {
        QPainter painter(&device);
        // The modulo keeps the ends of the lines within the 50 pixels; a hundred lines bring the
        // data past the 1000 bytes asserted below.
        for (int i = 0; i < 100; ++i)
            painter.drawLine(0, i % 50, 49, 49 - i % 50);
    }
    ASSERT_GT(device.Data().size(), 1000);
    QTemporaryDir folder;
    ExpectFullDiskKeepsOldFile(folder.filePath(QStringLiteral("bild.emf")),
                               [&device](const QString &path) { device.SaveToFile(path); });
}

} // namespace
