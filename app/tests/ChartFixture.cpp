/*
 * Builds test data for charts and measures what they draw. Measurements go through a file on disk
 * and back, so tests get an object loaded from a file and not the one that was filled. Charts are
 * painted onto a white image, whose pixels are then counted by colour.
 */
#include "app/tests/ChartFixture.h"

#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QPainter>

namespace ChartFixture {

std::unique_ptr<TMeasFile> SavedMeasurement(const QTemporaryDir &folder, TRichtlinie standard, int count,
                                            int samples)
{
    const QString path = folder.filePath(QStringLiteral("Messung-%1.qzdx").arg(count));
    {
        // The inner block destroys the writing document before the same path is opened again.
        TMeasFile document(standard);
        MeasSample::Fill(document.MeasFile(), document.Rows(), count, samples);
        document.SaveFile(path);
    }
    return std::make_unique<TMeasFile>(path);
}

void AddRow(TRows &rows, int count, double delta, const std::function<double(int)> &force)
{
    TRow &row = rows.Add();
    // The rate is the reciprocal of the spacing: a delta of 0.0001 s gives 10000 samples per
    // second.
    row.SetRate(1.0 / delta);
    TFileRow &channel = row.F();
    channel.SetLen(count);
    for (int i = 0; i < count; ++i)
        channel.Put(i, force(i));
}

QImage Render(TChart &chart)
{
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.RenderTo(painter, QRectF(image.rect()));
    return image;
}

int CountPixels(const QImage &image, const QRect &rect, const QColor &color, int tolerance)
{
    // Clipping keeps pixel() inside the image; a rect wholly outside it counts 0.
    const QRect area = rect.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += std::abs(qRed(p) - color.red()) + std::abs(qGreen(p) - color.green()) +
                         std::abs(qBlue(p) - color.blue()) <=
                     tolerance;
        }
    return count;
}

bool ColumnHas(const QImage &image, int x, int top, int bottom, const QColor &color)
{
    // QRect built from two corner points includes both, so the strip is one pixel wide and bottom
    // itself is tested.
    return CountPixels(image, QRect(QPoint(x, top), QPoint(x, bottom)), color) > 0;
}

} // namespace ChartFixture
