/*
 * Records QPainter drawing as an enhanced metafile: the device tells Qt its size and resolution,
 * and the engine turns paint calls into binary records. State changes are only remembered at
 * first; a drawing writes the pen, brush, font, colour, fill mode or clip it needs if that differs
 * from what was written last. The records gather in a buffer between begin and end. end then puts
 * the header in front, since only there are the file size and the record and handle counts known,
 * and hands the result to the device, from which it can be saved.
 */
#include "uicore/emf/EmfPaintEngine.h"

#include "foundation/base/Global.h"
#include "foundation/base/SaveWhole.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("EmfPaintEngine", text);
}

// Record types and constants of the enhanced metafile format.
enum : quint32
{
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_EOF = 14,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
};
constexpr quint32 Signature = 0x464D4520; // " EMF"
constexpr quint32 NullBrush = 0x80000005;
constexpr quint32 NullPen = 0x80000008;
constexpr quint32 SystemFont = 0x8000000D;
constexpr quint32 Transparent = 1;
constexpr quint32 TextAlignBaseline = 24;
constexpr quint32 Alternate = 1;
constexpr quint32 Winding = 2;
constexpr quint32 RegionCopy = 5;
constexpr quint32 SourceCopy = 0x00CC0020;
// Must equal the number of bytes that end writes for the header, because the file size stored
// inside the header is computed from it before the header is complete.
constexpr int HeaderSize = 108;

// Red goes into the lowest byte and blue into the third, the reverse of QRgb. Red 255, green 128,
// blue 0 gives 0x000080FF. Alpha is dropped, so callers check for full transparency beforehand.
quint32 ColorRef(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return quint32(qRed(rgb)) | quint32(qGreen(rgb)) << 8 | quint32(qBlue(rgb)) << 16;
}

// The clamp to plus or minus 2^30 keeps the rounded value inside 32 bits, so 1e12 becomes
// 1073741824. NaN is replaced first, as clamping would let it through; it becomes 0.
qint32 Coordinate(double value)
{
    constexpr double bound = 1 << 30;
    return static_cast<qint32>(std::lround(std::clamp(std::isnan(value) ? 0.0 : value, -bound, bound)));
}

// One record: type and size first; the size is filled in when the record is done. A raw record has
// neither (the parts inside a record, the keys of objects).
class TRecord
{
public:
    explicit TRecord(quint32 type)
    {
        U32(type);
        // Placeholder at bytes 4 to 7, overwritten by Done.
        U32(0);
    }
    static TRecord Raw() { return TRecord(); }
    TRecord &U32(quint32 value)
    {
        // Shifting byte by byte writes the lowest byte first whatever the byte order of the
        // machine.
        for (int i = 0; i < 4; ++i)
            FBytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    TRecord &I32(qint32 value) { return U32(static_cast<quint32>(value)); }
    TRecord &U16(quint16 value)
    {
        FBytes.append(static_cast<char>(value & 0xFF));
        FBytes.append(static_cast<char>(value >> 8));
        return *this;
    }
    TRecord &U8(quint8 value)
    {
        FBytes.append(static_cast<char>(value));
        return *this;
    }
    TRecord &F32(float value)
    {
        // Copies the bit pattern; a cast would convert the number instead.
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(bits);
    }
    // A rectangle with inclusive right and bottom edges, as the bounds of drawing records.
    TRecord &Bounds(const QRect &rect)
    {
        return I32(rect.left()).I32(rect.top()).I32(rect.right()).I32(rect.bottom());
    }
    TRecord &Point(const QPoint &point) { return I32(point.x()).I32(point.y()); }
    TRecord &Bytes(const QByteArray &bytes)
    {
        FBytes.append(bytes);
        return *this;
    }
    TRecord &Pad()
    {
        while (FBytes.size() % 4 != 0)
            FBytes.append('\0');
        return *this;
    }
    int Size() const { return static_cast<int>(FBytes.size()); }
    QByteArray Done()
    {
        // Padding comes before the size is taken, because a record's length must be a multiple of
        // four and its size field counts the padding and the eight leading bytes. A record with a
        // single U32 after type and size therefore stores 12.
        Pad();
        if (FRaw)
            return FBytes;
        const quint32 size = static_cast<quint32>(FBytes.size());
        for (int i = 0; i < 4; ++i)
            FBytes[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        return FBytes;
    }

private:
    TRecord() : FRaw(true) {}

    QByteArray FBytes;
    bool FRaw = false;
};

QRect BoundsOf(const std::vector<QPolygon> &polygons)
{
    QRect bounds;
    // Uniting with the initial null rectangle yields the other operand, so the origin is not drawn
    // into the bounds.
    for (const QPolygon &polygon : polygons)
        bounds = bounds.united(polygon.boundingRect());
    return bounds;
}

} // namespace

// Turns the painter's calls into records. Pen, brush and font become GDI objects that are created and
// selected when a drawing needs a different one; the world transform is applied here to every point,
// so that the file needs no mapping of its own.
class TEmfPaintEngine : public QPaintEngine
{
public:
    // Claiming all features keeps Qt from emulating any of them before calling the engine. Points
    // thus arrive untransformed and gradients arrive as gradients, and both are dealt with here.
    explicit TEmfPaintEngine(TEmfPaintDevice &device) : QPaintEngine(AllFeatures), FDevice(device) {}

    bool begin(QPaintDevice *) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override;
    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF &position, const QTextItem &textItem) override;
    Type type() const override { return User; }

private:
    struct TObject
    {
        quint32 Handle = 0;            // 0: a stock object is selected
        std::optional<QByteArray> Key; // what the selected object was made of; none before the first
    };

    void Add(const QByteArray &record);
    quint32 NewHandle();
    // Creates and selects an object for key with the record that create gives a handle to, or selects
    // the stock object when key is empty; the object it replaces is deleted.
    void Select(TObject &object, const QByteArray &key, quint32 stock,
                const std::function<QByteArray(quint32)> &create);
    void SelectPen(bool visible);
    void SelectBrush(bool visible);
    void SelectFont(const QFont &font, int height, int escapement);
    void SetFillMode(Qt::FillRule rule);
    void ApplyClip();
    bool PenVisible() const;
    bool BrushVisible() const;
    QPolygon Device(const QPolygonF &polygon) const;
    void Polys(quint32 type, const std::vector<QPolygon> &polygons);
    void Stroke(const std::vector<QPolygon> &polygons);

    TEmfPaintDevice &FDevice;
    // The records after the header, which end puts in front.
    QByteArray FRecords;
    quint32 FRecordCount = 0;
    // True marks a handle in use. The vector does not shrink during a painting, so its size at the
    // end is the handle count the header needs.
    std::vector<bool> FHandles; // index 0 is the metafile itself
    TObject FPen;
    TObject FBrush;
    TObject FFont;
    // The colour and fill mode written last. While they are empty any value differs from them, so
    // the first use is written out.
    std::optional<quint32> FTextColor;
    std::optional<quint32> FFillMode;
    QTransform FTransform;
    QPen FQtPen;
    QBrush FQtBrush;
    bool FClipEnabled = false;
    std::optional<QRegion> FClip; // in device pixels
    // Set by each clip change and cleared by ApplyClip, which spares drawings in between the
    // comparison of regions.
    bool FClipDirty = false;
    std::optional<QRegion> FAppliedClip;
};

// A resolution of zero or less falls back to 96, which also keeps the divisions by FDpi defined.
// The engine only stores the reference to the device here, so it may be created during
// construction.
TEmfPaintDevice::TEmfPaintDevice(QSize size, int dpi)
    : FSize(size), FDpi(dpi > 0 ? dpi : 96), FEngine(std::make_unique<TEmfPaintEngine>(*this))
{}

// Defined here because destroying the engine pointer needs the complete engine class, which only
// this place knows.
TEmfPaintDevice::~TEmfPaintDevice() = default;

QPaintEngine *TEmfPaintDevice::paintEngine() const
{
    return FEngine.get();
}

int TEmfPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return FSize.width();
    case PdmHeight:
        return FSize.height();
    case PdmWidthMM:
        // 25.4 millimetres to the inch: 960 pixels at 96 dpi report 254 mm.
        return static_cast<int>(std::lround(FSize.width() * 25.4 / FDpi));
    case PdmHeightMM:
        return static_cast<int>(std::lround(FSize.height() * 25.4 / FDpi));
    case PdmNumColors:
        return 0x7FFFFFFF;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return FDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The ratio 1 once more, in the fixed-point form that Qt uses for fractional ratios.
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

void TEmfPaintDevice::SaveToFile(const QString &fileName) const
{
    // FData is filled by the engine's end, so the painter must have finished before saving. A
    // painting that ended without any drawing still has a header and is saved.
    if (FData.isEmpty())
        throw EMorvellant(
            tr("Die Datei \"%1\" kann nicht gespeichert werden: es wurde nichts gezeichnet").arg(fileName));
    if (const auto error = SaveWhole(fileName, FData))
        throw EMorvellant(tr("Die Datei \"%1\" kann nicht gespeichert werden").arg(fileName),
                          std::make_exception_ptr(Exception(*error)));
}

bool TEmfPaintEngine::begin(QPaintDevice *)
{
    // The engine lives as long as its device and serves one painting after another, so everything
    // left from the previous one is reset. Forgetting the selected objects matters most: their
    // handles mean nothing in the new file.
    FRecords.clear();
    FRecordCount = 0;
    FHandles.assign(1, true);
    FPen = {};
    FBrush = {};
    FFont = {};
    FTextColor.reset();
    FFillMode.reset();
    FTransform = QTransform();
    FQtPen = QPen();
    FQtBrush = QBrush();
    FClipEnabled = false;
    FClip.reset();
    FClipDirty = false;
    FAppliedClip.reset();
    // These two hold for the whole file. The transparent background keeps text and the gaps of
    // dashed lines from covering what lies beneath, and baseline alignment matches the position Qt
    // passes for text.
    Add(TRecord(EMR_SETBKMODE).U32(Transparent).Done());
    Add(TRecord(EMR_SETTEXTALIGN).U32(TextAlignBaseline).Done());
    return true;
}

bool TEmfPaintEngine::end()
{
    // Switching to stock objects releases the last pen and brush, since Select deletes what it
    // replaces. The font follows only if one was created; its empty key never reaches the create
    // function, so none is passed.
    SelectPen(false);
    SelectBrush(false);
    if (FFont.Handle != 0)
        Select(FFont, QByteArray(), SystemFont, nullptr);
    // The last value repeats this record's own size: eight leading bytes and three values of four
    // bytes make 20.
    Add(TRecord(EMR_EOF).U32(0).U32(16).U32(20).Done());
    const QSize size = FDevice.FSize;
    const int dpi = FDevice.FDpi;
    // At 96 dpi, 960 pixels are 25400 hundredths of a millimetre. The frame's edges are inclusive,
    // so the header below stores 25399.
    const auto hundredthsMM = [dpi](int pixels) {
        return static_cast<qint32>(std::lround(pixels * 2540.0 / dpi));
    };
    const auto micrometers = [dpi](int pixels) {
        return static_cast<quint32>(std::lround(pixels * 25400.0 / dpi));
    };
    // The header is a record too, hence the one added to the record count, and its handle count
    // includes the reserved index 0. The picture's size appears in pixels, millimetres and
    // micrometres, so that a reader can derive the resolution.
    TRecord header(EMR_HEADER);
    header.Bounds(QRect(QPoint(0, 0), size))
        .I32(0)
        .I32(0)
        .I32(hundredthsMM(size.width()) - 1)
        .I32(hundredthsMM(size.height()) - 1)
        .U32(Signature)
        .U32(0x10000)
        .U32(static_cast<quint32>(HeaderSize + FRecords.size()))
        .U32(FRecordCount + 1)
        .U16(static_cast<quint16>(FHandles.size()))
        .U16(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .I32(size.width())
        .I32(size.height())
        .I32(static_cast<qint32>(micrometers(size.width()) / 1000))
        .I32(static_cast<qint32>(micrometers(size.height()) / 1000))
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(micrometers(size.width()))
        .U32(micrometers(size.height()));
    FDevice.FData = header.Done() + FRecords;
    return true;
}

void TEmfPaintEngine::updateState(const QPaintEngineState &state)
{
    const DirtyFlags flags = state.state();
    // The transform first: a clip comes in the coordinates of the transform that goes with it.
    if (flags & DirtyTransform)
        FTransform = state.transform();
    if (flags & DirtyPen)
        FQtPen = state.pen();
    if (flags & DirtyBrush)
        FQtBrush = state.brush();
    if (flags & (DirtyClipPath | DirtyClipRegion)) {
        QRegion region;
        // The region is mapped to device pixels right away, so a later change of the transform
        // does not move a clip that is already set.
        if (flags & DirtyClipPath)
            region = QRegion(FTransform.map(state.clipPath()).toFillPolygon().toPolygon(),
                             state.clipPath().fillRule());
        else
            region = FTransform.map(state.clipRegion());
        switch (state.clipOperation()) {
        case Qt::NoClip:
            FClip.reset();
            break;
        case Qt::ReplaceClip:
            FClip = region;
            break;
        case Qt::IntersectClip:
            // Without an earlier clip there is nothing to intersect with, and the new region
            // stands alone.
            FClip = FClip ? *FClip & region : region;
            break;
        }
        FClipEnabled = state.clipOperation() != Qt::NoClip;
        FClipDirty = true;
    }
    if (flags & DirtyClipEnabled) {
        // Only the switch changes; FClip is kept, so enabling the clip again brings the same
        // region back.
        FClipEnabled = state.isClipEnabled();
        FClipDirty = true;
    }
}

void TEmfPaintEngine::drawPath(const QPainterPath &path)
{
    // Filling and outlining take separate records because the polygons Qt prepares for filling can
    // join subpaths by extra edges. They are filled with the null pen to keep those edges
    // invisible, and the outline is drawn afterwards from the subpaths themselves.
    if (BrushVisible()) {
        std::vector<QPolygon> fill;
        for (const QPolygonF &polygon : path.toFillPolygons(FTransform))
            fill.push_back(polygon.toPolygon());
        SetFillMode(path.fillRule());
        SelectPen(false);
        SelectBrush(true);
        Polys(EMR_POLYPOLYGON, fill);
    }
    if (PenVisible()) {
        std::vector<QPolygon> lines;
        for (const QPolygonF &polygon : path.toSubpathPolygons(FTransform))
            lines.push_back(polygon.toPolygon());
        Stroke(lines);
    }
}

void TEmfPaintEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode)
{
    if (count <= 0)
        return;
    const QPolygon polygon = Device(QPolygonF(QList<QPointF>(points, points + count)));
    // A polyline stays open and is never filled, so the brush plays no part.
    if (mode == PolylineMode) {
        if (PenVisible())
            Stroke({polygon});
        return;
    }
    if (!PenVisible() && !BrushVisible())
        return;
    // Modes other than winding use the alternate rule; for convex polygons both rules fill the
    // same area.
    SetFillMode(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    SelectPen(PenVisible());
    SelectBrush(BrushVisible());
    Polys(EMR_POLYGON, {polygon});
}

void TEmfPaintEngine::drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source)
{
    drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
}

void TEmfPaintEngine::drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                                Qt::ImageConversionFlags)
{
    // Both rectangles are widened to whole pixels, and the source is cut to the image. If either
    // ends up empty, nothing is written.
    const QRect from = source.toAlignedRect().intersected(image.rect());
    const QRect to = FTransform.mapRect(rect).toAlignedRect();
    if (from.isEmpty() || to.isEmpty())
        return;
    // The bitmap record has no transparency: the picture lies on white.
    QImage bits(from.size(), QImage::Format_RGB32);
    bits.fill(Qt::white);
    {
        QPainter painter(&bits);
        painter.drawImage(QPoint(0, 0), image, from);
    }
    const int w = bits.width();
    const int h = bits.height();
    // A positive height announces bottom-up rows, which is why the loop below starts at the last
    // line. With 32 bits per pixel each row is already a multiple of four bytes and needs no
    // filling.
    const QByteArray info = TRecord::Raw()
                                .U32(40)
                                .I32(w)
                                .I32(h)
                                .U16(1)
                                .U16(32)
                                .U32(0)
                                .U32(static_cast<quint32>(w * h * 4))
                                .I32(0)
                                .I32(0)
                                .U32(0)
                                .U32(0)
                                .Done();
    QByteArray pixels;
    pixels.reserve(w * h * 4);
    // Bottom-up rows of blue, green, red and an unused byte: QImage's RGB32 in little-endian order.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(bits.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            pixels.append(static_cast<char>(qBlue(line[x])));
            pixels.append(static_cast<char>(qGreen(line[x])));
            pixels.append(static_cast<char>(qRed(line[x])));
            pixels.append('\0');
        }
    }
    ApplyClip();
    // Bytes before the variable parts, counted from the start of the record. The bitmap header
    // follows at 80 and takes 40 bytes, so the pixels begin at 120. Adding a field below shifts
    // both offsets.
    constexpr quint32 fixedPart = 80;
    TRecord record(EMR_STRETCHDIBITS);
    record.Bounds(to)
        .I32(to.left())
        .I32(to.top())
        .I32(0)
        .I32(0)
        .I32(w)
        .I32(h)
        .U32(fixedPart)
        .U32(static_cast<quint32>(info.size()))
        .U32(fixedPart + static_cast<quint32>(info.size()))
        .U32(static_cast<quint32>(pixels.size()))
        .U32(0)
        .U32(SourceCopy)
        .I32(to.width())
        .I32(to.height())
        .Bytes(info)
        .Bytes(pixels);
    Add(record.Done());
}

void TEmfPaintEngine::drawTextItem(const QPointF &position, const QTextItem &textItem)
{
    const QString text = textItem.text();
    // Qt draws text in the pen's colour, so an invisible pen means invisible text.
    if (text.isEmpty() || FQtPen.style() == Qt::NoPen || FQtPen.color().alpha() == 0)
        return;
    const QFont font = textItem.font();
    // Fonts sized in points have no pixel size and are converted with the device's resolution: 12
    // points at 96 dpi are 16 pixels.
    const double pixels =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * FDevice.logicalDpiY() / 72.0;
    // The length of the transformed vertical unit vector, so the text height follows the vertical
    // scaling alone.
    const double scale = std::hypot(FTransform.m21(), FTransform.m22());
    const int height = std::max(1, static_cast<int>(std::lround(pixels * scale)));
    // Counter-clockwise on the page, in tenths of a degree.
    const double angle = -std::atan2(FTransform.m12(), FTransform.m11()) * 180.0 / std::numbers::pi;
    const int escapement = static_cast<int>(std::lround(angle * 10.0));
    SelectFont(font, height, escapement);
    const quint32 color = ColorRef(FQtPen.color());
    if (FTextColor != color) {
        Add(TRecord(EMR_SETTEXTCOLOR).U32(color).Done());
        FTextColor = color;
    }
    ApplyClip();
    // Measured at the final device height, because the advances go into the file in device units.
    QFont sized = font;
    sized.setPixelSize(height);
    const QFontMetricsF metrics(sized);
    std::vector<qint32> advances;
    double total = 0.0;
    qint32 placed = 0;
    // Rounds the running width and stores the differences, so rounding errors do not add up.
    // Widths of 5.4, 10.8 and 16.2 give the advances 5, 6 and 5, together 16; rounding each
    // character alone would give 15.
    for (int i = 1; i <= text.size(); ++i) {
        total = metrics.horizontalAdvance(text.left(i));
        advances.push_back(static_cast<qint32>(std::lround(total)) - placed);
        placed += advances.back();
    }
    const QPoint at(Coordinate(FTransform.map(position).x()), Coordinate(FTransform.map(position).y()));
    const QRect bounds = QRect(at.x(), at.y() - static_cast<int>(metrics.ascent()), static_cast<int>(total),
                               static_cast<int>(metrics.height()));
    const quint32 fixedPart = 76;
    // Two bytes per UTF-16 unit, rounded up to a multiple of four exactly as Pad does below. Five
    // units take 10 bytes, padded to 12, so the advances start at 76 + 12 = 88.
    const quint32 stringBytes = static_cast<quint32>(text.size() * 2 + 3) / 4 * 4;
    TRecord record(EMR_EXTTEXTOUTW);
    record.Bounds(bounds).U32(1).F32(0.0F).F32(0.0F);
    record.Point(at)
        .U32(static_cast<quint32>(text.size()))
        .U32(fixedPart)
        .U32(0)
        .I32(0)
        .I32(0)
        .I32(-1)
        .I32(-1)
        .U32(fixedPart + stringBytes);
    for (const QChar c : text)
        record.U16(c.unicode());
    record.Pad();
    for (const qint32 advance : advances)
        record.I32(advance);
    Add(record.Done());
}

void TEmfPaintEngine::Add(const QByteArray &record)
{
    FRecords.append(record);
    ++FRecordCount;
}

quint32 TEmfPaintEngine::NewHandle()
{
    // Takes the lowest free index. Index 0 is marked used from begin on and is therefore never
    // handed out.
    const auto free = std::find(FHandles.begin(), FHandles.end(), false);
    const auto index = static_cast<quint32>(free - FHandles.begin());
    if (free == FHandles.end())
        FHandles.push_back(true);
    else
        *free = true;
    return index;
}

void TEmfPaintEngine::Select(TObject &object, const QByteArray &key, quint32 stock,
                             const std::function<QByteArray(quint32)> &create)
{
    // Equal keys mean the wanted object is already selected. Before the first selection there is
    // no key at all, so even an empty one passes and the stock object is written explicitly.
    if (object.Key == key)
        return;
    const quint32 old = object.Handle;
    if (key.isEmpty()) {
        Add(TRecord(EMR_SELECTOBJECT).U32(stock).Done());
        object.Handle = 0;
    } else {
        // The new object takes its handle while the old one is still in use, so the two always
        // differ. With pen, brush and font, at most four objects exist at a time, and the table
        // stays at five entries or fewer.
        object.Handle = NewHandle();
        Add(create(object.Handle));
        Add(TRecord(EMR_SELECTOBJECT).U32(object.Handle).Done());
    }
    object.Key = key;
    // Comes last because an object must not be deleted while it is selected. The freed index is
    // then available for the next object.
    if (old != 0) {
        Add(TRecord(EMR_DELETEOBJECT).U32(old).Done());
        FHandles[old] = false;
    }
}

void TEmfPaintEngine::SelectPen(bool visible)
{
    quint32 style = 0;
    qint32 width = 0;
    quint32 color = 0;
    if (visible) {
        // Styles without a case of their own, custom dash patterns among them, are drawn solid.
        switch (FQtPen.style()) {
        case Qt::DashLine:
            style = 1;
            break;
        case Qt::DotLine:
            style = 2;
            break;
        case Qt::DashDotLine:
            style = 3;
            break;
        case Qt::DashDotDotLine:
            style = 4;
            break;
        default:
            break;
        }
        // The determinant is the factor by which areas grow, so its root is the mean scaling of
        // lengths. Scaling by 2 in both directions gives 4 and the factor 2, which makes a 1.5
        // wide pen 3 pixels wide. Cosmetic pens ignore the transform.
        const double scale = std::sqrt(std::fabs(FTransform.determinant()));
        width = FQtPen.isCosmetic() ? 1 : std::max<qint32>(1, Coordinate(FQtPen.widthF() * scale));
        color = ColorRef(FQtPen.color());
    }
    // Contains each value that varies in the create record, so two pens with equal keys are
    // interchangeable. A value added to the record belongs in the key too, or a change of it would
    // go unnoticed. The same holds for brush and font.
    const QByteArray key = visible ? TRecord::Raw().U32(style).I32(width).U32(color).Done() : QByteArray();
    Select(FPen, key, NullPen, [&](quint32 handle) {
        return TRecord(EMR_CREATEPEN).U32(handle).U32(style).I32(width).I32(0).U32(color).Done();
    });
}

void TEmfPaintEngine::SelectBrush(bool visible)
{
    // The brush record holds a single colour, so a gradient is filled with the colour of its first
    // stop.
    const quint32 color = ColorRef(FQtBrush.gradient() && !FQtBrush.gradient()->stops().isEmpty()
                                       ? FQtBrush.gradient()->stops().first().second
                                       : FQtBrush.color());
    const QByteArray key = visible ? TRecord::Raw().U32(color).Done() : QByteArray();
    Select(FBrush, key, NullBrush, [&](quint32 handle) {
        return TRecord(EMR_CREATEBRUSHINDIRECT).U32(handle).U32(0).U32(color).U32(0).Done();
    });
}

void TEmfPaintEngine::SelectFont(const QFont &font, int height, int escapement)
{
    // The name field has 32 UTF-16 units including the terminating zero, which leaves 31 for the
    // name. The loop below fills the rest with zeros.
    const QString face = font.family().left(31);
    const auto weight = static_cast<qint32>(font.weight());
    const QByteArray key = TRecord::Raw()
                               .I32(height)
                               .I32(escapement)
                               .I32(weight)
                               .U8(font.italic())
                               .U8(font.underline())
                               .U8(font.strikeOut())
                               .Bytes(face.toUtf8())
                               .Done();
    Select(FFont, key, SystemFont, [&](quint32 handle) {
        TRecord record(EMR_EXTCREATEFONTINDIRECTW);
        record.U32(handle)
            .I32(-height)
            .I32(0)
            .I32(escapement)
            .I32(escapement)
            .I32(weight)
            .U8(font.italic())
            .U8(font.underline())
            .U8(font.strikeOut())
            .U8(1)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0);
        for (int i = 0; i < 32; ++i)
            record.U16(i < face.size() ? face[i].unicode() : 0);
        return record.Done();
    });
}

void TEmfPaintEngine::SetFillMode(Qt::FillRule rule)
{
    const quint32 mode = rule == Qt::WindingFill ? Winding : Alternate;
    if (FFillMode == mode)
        return;
    Add(TRecord(EMR_SETPOLYFILLMODE).U32(mode).Done());
    FFillMode = mode;
}

void TEmfPaintEngine::ApplyClip()
{
    if (!FClipDirty)
        return;
    FClipDirty = false;
    const std::optional<QRegion> clip = FClipEnabled ? FClip : std::nullopt;
    // A disabled clip and a missing one both count as no clip. The initial empty FAppliedClip
    // means the same, so nothing is written until a drawing really needs a clip.
    if (clip == FAppliedClip)
        return;
    FAppliedClip = clip;
    if (!clip) {
        // A copy with no region data removes the clip.
        Add(TRecord(EMR_EXTSELECTCLIPRGN).U32(0).U32(RegionCopy).Done());
        return;
    }
    const int count = static_cast<int>(clip->rectCount());
    const QRect bound = clip->boundingRect();
    TRecord record(EMR_EXTSELECTCLIPRGN);
    // The region data is a 32-byte header plus 16 bytes for each rectangle, so three rectangles
    // make 80.
    record.U32(static_cast<quint32>(32 + 16 * count))
        .U32(RegionCopy)
        .U32(32)
        .U32(1)
        .U32(static_cast<quint32>(count))
        .U32(static_cast<quint32>(16 * count));
    // Region rectangles end before their right and bottom edges.
    record.I32(bound.left()).I32(bound.top()).I32(bound.right() + 1).I32(bound.bottom() + 1);
    for (const QRect &rect : *clip)
        record.I32(rect.left()).I32(rect.top()).I32(rect.right() + 1).I32(rect.bottom() + 1);
    Add(record.Done());
}

bool TEmfPaintEngine::PenVisible() const
{
    return FQtPen.style() != Qt::NoPen && FQtPen.color().alpha() != 0;
}

bool TEmfPaintEngine::BrushVisible() const
{
    // A gradient counts as visible whatever the brush's own colour says, as its colours are in its
    // stops.
    return FQtBrush.style() != Qt::NoBrush && (FQtBrush.gradient() || FQtBrush.color().alpha() != 0);
}

QPolygon TEmfPaintEngine::Device(const QPolygonF &polygon) const
{
    const QPolygonF mapped = FTransform.map(polygon);
    QPolygon points;
    points.reserve(mapped.size());
    for (const QPointF &p : mapped)
        points.append(QPoint(Coordinate(p.x()), Coordinate(p.y())));
    return points;
}

void TEmfPaintEngine::Polys(quint32 type, const std::vector<QPolygon> &polygons)
{
    std::vector<QPolygon> used;
    // Empty polygons would add a count of zero to the record. If nothing remains, neither a
    // drawing record nor a clip is written.
    for (const QPolygon &polygon : polygons)
        if (!polygon.isEmpty())
            used.push_back(polygon);
    if (used.empty())
        return;
    ApplyClip();
    TRecord record(type);
    record.Bounds(BoundsOf(used));
    if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYLINE) {
        quint32 total = 0;
        for (const QPolygon &polygon : used)
            total += static_cast<quint32>(polygon.size());
        record.U32(static_cast<quint32>(used.size())).U32(total);
        for (const QPolygon &polygon : used)
            record.U32(static_cast<quint32>(polygon.size()));
    } else {
        // The single-polygon types have room for one count only, so callers must pass them exactly
        // one polygon.
        record.U32(static_cast<quint32>(used.front().size()));
    }
    for (const QPolygon &polygon : used)
        for (const QPoint &point : polygon)
            record.Point(point);
    Add(record.Done());
}

void TEmfPaintEngine::Stroke(const std::vector<QPolygon> &polygons)
{
    SelectPen(true);
    // A lone line takes the simpler record without a table of counts. An empty list goes to the
    // other branch, where Polys drops it.
    if (polygons.size() == 1)
        Polys(EMR_POLYLINE, polygons);
    else
        Polys(EMR_POLYPOLYLINE, polygons);
}
