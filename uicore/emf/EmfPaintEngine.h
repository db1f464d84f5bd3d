#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>

#include <memory>

class TEmfPaintEngine;

// A picture of size pixels at dpi dots per inch that a QPainter draws into as enhanced metafile (EMF)
// records: fills and outlines as polygons and polylines, texts as text records with their font, images
// as device-independent bitmaps, clipping as regions. Coordinates are the device's pixels. What EMF
// cannot hold is simplified: gradients and patterns fill with their first colour, partial transparency
// is drawn opaque, a fully transparent pen or brush draws nothing.
//
// Paint with one QPainter at a time; afterwards Data() holds the whole file and SaveToFile writes it.
// Main thread only (fonts are measured with the application's font database).
class TEmfPaintDevice : public QPaintDevice
{
public:
    explicit TEmfPaintDevice(QSize size, int dpi = 96);
    ~TEmfPaintDevice() override;
    TEmfPaintDevice(const TEmfPaintDevice &) = delete;
    TEmfPaintDevice &operator=(const TEmfPaintDevice &) = delete;

    QPaintEngine *paintEngine() const override;

    // The records of the last finished painting with header and end record; empty before.
    const QByteArray &Data() const { return FData; }
    // Writes Data() into a new file that replaces fileName only when complete; EMorvellant when the
    // file cannot be written or nothing was painted.
    void SaveToFile(const QString &fileName) const;

    QSize Size() const { return FSize; }
    int Dpi() const { return FDpi; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class TEmfPaintEngine;

    QSize FSize;
    int FDpi;
    QByteArray FData;
    std::unique_ptr<TEmfPaintEngine> FEngine;
};
