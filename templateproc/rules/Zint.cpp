/*
 * Wraps a Zint symbol as an object with typed properties and renders it as an image or as lines of
 * SVG. Many properties live directly in the library's symbol, while data, scale, rotation and
 * stacking are members, with data and rotation handed over at each encode. Setters store their
 * value and then notify through Changed. Both renderers call Encode first and then read the result
 * out of the symbol, which owns the bitmap and the vector lists.
 */
#include "templateproc/rules/Zint.h"

#include "foundation/base/Exceptions.h"
#include "foundation/xml/XmlDom.h"

#include <QCoreApplication>

#include <zint.h>

#include <cstring>

namespace {

// Fills a fixed character field of the symbol, cutting what doesn't fit and always ending with a
// zero byte. A field of 10 bytes takes at most 9 bytes of text. The size must be at least 1, since
// size - 1 would wrap around for 0.
void CopyText(char *target, size_t size, const QByteArray &text)
{
    const size_t length = std::min(size - 1, size_t(text.size()));
    std::memcpy(target, text.constData(), length);
    target[length] = 0;
}

QString ColourText(const QColor &color)
{
    // The mask drops alpha, and the zero padding keeps six digits: pure blue becomes "0000ff", not
    // "ff".
    return QStringLiteral("%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QColor ColourOf(const char *text)
{
    // Reads the first six digits and ignores what follows them. Text that is no hexadecimal number
    // gives 0, which is black.
    return QColor::fromRgb(QString::fromLatin1(text).left(6).toUInt(nullptr, 16));
}

} // namespace

TZintBarcode::TZintBarcode() : FData(QStringLiteral("123456789")), FSymbol(ZBarcode_Create())
{
    // The destructor doesn't run when a constructor throws, but with a null symbol there is
    // nothing to release.
    if (!FSymbol)
        throw Exception(QStringLiteral("Can not create internal symbol structure"));
    FSymbol->show_hrt = 1;
    FSymbol->input_mode = UNICODE_MODE;
}

TZintBarcode::~TZintBarcode()
{
    ZBarcode_Delete(FSymbol);
}

void TZintBarcode::Changed()
{
    if (!FSilent && OnChanged)
        OnChanged();
}

// Sets a value, notifies, and puts the old value back if the callback throws. The old value is
// passed by value, so it is a copy that outlives the change. Restoring sends no second
// notification. The setters that don't use this helper keep the new value when the callback
// throws.
template <class T, class Set>
void TZintBarcode::SetGuarded(T old, T value, Set set)
{
    set(value);
    try {
        Changed();
    } catch (...) {
        set(old);
        throw;
    }
}

void TZintBarcode::Assign(const TZintBarcode &other)
{
    // The setters below each call Changed; the flag holds those calls back so that the callback
    // never sees a half-copied barcode.
    FSilent = true;
    FData = other.FData;
    SetBarcodeType(other.BarcodeType());
    FScale = other.FScale;
    SetHeight(other.Height());
    SetBorderWidth(other.BorderWidth());
    SetOutputOptions(other.OutputOptions());
    SetFGColor(other.FGColor());
    SetBGColor(other.BGColor());
    SetOption1(other.Option1());
    SetOption2(other.Option2());
    SetOption3(other.Option3());
    FRotation = other.FRotation;
    SetPrimary(other.Primary());
    SetShowHumanReadableText(other.ShowHumanReadableText());
    FStacked = other.FStacked;
    FSilent = false;
    Changed();
}

void TZintBarcode::Clear()
{
    ZBarcode_Clear(FSymbol);
}

TZintType TZintBarcode::BarcodeType() const
{
    return ZintTypeOf(FSymbol->symbology);
}

void TZintBarcode::SetBarcodeType(TZintType type)
{
    // Old and new values are library numbers, so a restore brings back the exact number, even one
    // that BarcodeType can't express.
    SetGuarded(FSymbol->symbology, ZintSymbology(type), [this](int value) { FSymbol->symbology = value; });
}

void TZintBarcode::SetData(const QString &data)
{
    SetGuarded(FData, data, [this](const QString &value) { FData = value; });
}

void TZintBarcode::SetScale(float scale)
{
    FScale = scale;
    Changed();
}

float TZintBarcode::Height() const
{
    return FSymbol->height;
}

void TZintBarcode::SetHeight(float height)
{
    FSymbol->height = height;
    Changed();
}

int TZintBarcode::BorderWidth() const
{
    return FSymbol->border_width;
}

void TZintBarcode::SetBorderWidth(int width)
{
    FSymbol->border_width = width;
    Changed();
}

TZintOptions TZintBarcode::OutputOptions() const
{
    return ZintOptionsOf(FSymbol->output_options);
}

void TZintBarcode::SetOutputOptions(TZintOptions options)
{
    FSymbol->output_options = ZintOptionFlags(options);
    Changed();
}

QColor TZintBarcode::FGColor() const
{
    return ColourOf(FSymbol->fgcolour);
}

void TZintBarcode::SetFGColor(const QColor &color)
{
    CopyText(FSymbol->fgcolour, sizeof FSymbol->fgcolour, ColourText(color).toLatin1());
    Changed();
}

QColor TZintBarcode::BGColor() const
{
    return ColourOf(FSymbol->bgcolour);
}

void TZintBarcode::SetBGColor(const QColor &color)
{
    CopyText(FSymbol->bgcolour, sizeof FSymbol->bgcolour, ColourText(color).toLatin1());
    Changed();
}

int TZintBarcode::Option1() const
{
    return FSymbol->option_1;
}

void TZintBarcode::SetOption1(int value)
{
    FSymbol->option_1 = value;
    Changed();
}

int TZintBarcode::Option2() const
{
    return FSymbol->option_2;
}

void TZintBarcode::SetOption2(int value)
{
    FSymbol->option_2 = value;
    Changed();
}

int TZintBarcode::Option3() const
{
    return FSymbol->option_3;
}

void TZintBarcode::SetOption3(int value)
{
    FSymbol->option_3 = value;
    Changed();
}

void TZintBarcode::SetRotation(TZintRotation rotation)
{
    FRotation = rotation;
    Changed();
}

QString TZintBarcode::Primary() const
{
    return QString::fromUtf8(FSymbol->primary);
}

void TZintBarcode::SetPrimary(const QString &primary)
{
    CopyText(FSymbol->primary, sizeof FSymbol->primary, primary.toUtf8());
    Changed();
}

bool TZintBarcode::ShowHumanReadableText() const
{
    return FSymbol->show_hrt != 0;
}

void TZintBarcode::SetShowHumanReadableText(bool show)
{
    FSymbol->show_hrt = show ? 1 : 0;
    Changed();
}

void TZintBarcode::SetStacked(bool stacked)
{
    FStacked = stacked;
    Changed();
}

TZintInputMode TZintBarcode::InputMode() const
{
    return ZintInputModeOf(FSymbol->input_mode);
}

void TZintBarcode::SetInputMode(TZintInputMode mode)
{
    // Stores the position as the library's number, so the order of TZintInputMode matters:
    // imUNICODE is 1, the constructor's UNICODE_MODE.
    FSymbol->input_mode = int(mode);
    Changed();
}

QSize TZintBarcode::BarcodeSize() const
{
    return {FSymbol->bitmap_width, FSymbol->bitmap_height};
}

// Common step of the renderers: runs the library on the current data and rotation, leaving a
// bitmap or vector lists in the symbol. Results below ZINT_ERROR are warnings and count as
// success.
void TZintBarcode::Encode(bool vector)
{
    // Without this, a new encode would add to the previous symbol, which is wanted only when
    // stacking.
    if (!FStacked)
        ZBarcode_Clear(FSymbol);
    // Held in a local variable because bytes points into it during the encode.
    const QByteArray data = FData.toUtf8();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // One encode per call: a second encode of the same symbol would stack a second row onto it.
    const int result =
        vector ? ZBarcode_Encode_and_Buffer_Vector(FSymbol, bytes, int(data.size()), ZintAngle(FRotation))
               : ZBarcode_Encode_and_Buffer(FSymbol, bytes, int(data.size()), ZintAngle(FRotation));
    // The length limit keeps the read within 100 bytes of the message field.
    if (result >= ZINT_ERROR)
        throw Exception(QString::fromUtf8(FSymbol->errtxt, int(qstrnlen(FSymbol->errtxt, 100))));
}

QImage TZintBarcode::GetBarcode()
{
    Encode(false);
    QImage image(FSymbol->bitmap_width, FSymbol->bitmap_height, QImage::Format_RGB888);
    const int rowBytes = FSymbol->bitmap_width * 3;
    // Copied row by row, because QImage pads each line to a multiple of four bytes while the
    // bitmap rows are packed: 5 pixels take 15 bytes in the bitmap but 16 in the image.
    for (int y = 0; y < FSymbol->bitmap_height; ++y)
        std::memcpy(image.scanLine(y), FSymbol->bitmap + size_t(y) * size_t(rowBytes), size_t(rowBytes));
    // Width and height are rounded separately: 101 pixels at scale 0.5 become 51.
    return image.scaled(qRound(image.width() * FScale), qRound(image.height() * FScale));
}

QStringList TZintBarcode::GetVector()
{
    Encode(true);
    // Belongs to the symbol and is valid until the next encode or clear, so everything is copied
    // into text here.
    const zint_vector *vector = FSymbol->vector;
    // Writes up to six significant digits without trailing zeros, so 12.50 becomes "12.5".
    const auto g = [](double value) { return QString::asprintf("%g", value); };
    const double s = FScale;
    QStringList lines;
    lines << QStringLiteral("  <svg width=\"%1\" height=\"%2\" version=\"1.1\"")
                 .arg(g(s * vector->width), g(s * vector->height))
          << QStringLiteral("   xmlns=\"http://www.w3.org/2000/svg\">")
          << QStringLiteral("    <g id=\"barcode\" fill=\"#000000\">");
    for (const zint_vector_rect *rect = vector->rectangles; rect; rect = rect->next)
        lines << QStringLiteral("      <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>")
                     .arg(g(s * rect->x), g(s * rect->y), g(s * rect->width), g(s * rect->height));
    // The human-readable text is escaped, since it is pasted into markup. It also gets an arg call
    // of its own, so a "%1" inside it is not mistaken for a placeholder.
    for (const zint_vector_string *text = vector->strings; text; text = text->next) {
        lines << QStringLiteral("      <text x=\"%1\" y=\"%2\" text-anchor=\"%3\"")
                     .arg(g(s * text->x), g(s * text->y), QLatin1String(ZintAnchor(text->halign)))
              << QStringLiteral("        font-family=\"Helvetica, sans-serif\" font-size=\"%1\">")
                     .arg(g(s * text->fsize))
              << QStringLiteral("        %1")
                     .arg(EscapeXmlText(QString::fromUtf8(reinterpret_cast<const char *>(text->text))))
              << QStringLiteral("      </text>");
    }
    lines << QStringLiteral("    </g>") << QStringLiteral("  </svg>");
    return lines;
}
