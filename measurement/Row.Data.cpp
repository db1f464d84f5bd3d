#include "measurement/Row.Data.h"

#include "foundation/base/Numerics.h"

#include <QLocale>
#include <QtEndian>

#include <cmath>

namespace {

bool IsNumberChar(QChar c)
{
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

} // namespace

QString CodecName(TCodec codec)
{
    static const char *const names[] = {"None", "1-8", "2-8o", "3-12", "2-8"};
    return codec >= cdNone && codec <= cd2To8Bit ? QString::fromLatin1(names[codec]) : QString();
}

void TRowDecode::Clear()
{
    TRowType::Clear();
    FPackCount = -1;
    FPack.clear();
    FRaw.clear();
    FCodec = cdNone;
    FSkew = 1;
    FLayout = Discrete;
}

double TRowDecode::Scalar() const
{
    const double increment = RawUnitFactor(FPhysic, FIncrPerMeter);
    return FCodec != cdNone ? increment : increment * RawStep(FPhysic);
}

void TRowDecode::SetIncrFactor(double)
{}

void TRowDecode::SetDigitValue(double digit)
{
    if (!(digit > 0.0) || !std::isfinite(digit))
        digit = 1.0;
    const double perMeter = FPhysic == puInch ? 1.0 / (digit * MeterPerInch) : 1000.0 / digit;
    FIncrPerMeter = Round<std::int32_t>(perMeter);
}

void TRowDecode::RestoreSkew(std::int32_t skew)
{
    if (skew > 255)
        throw ERangeError();
    FSkew = std::max(skew, 1);
}

void TRowDecode::SetFormat(TProfileForm format)
{
    if (format != FFormat) {
        FFormat = format;
        SetCompression(format == pfCompressed);
    }
}

void TRowDecode::SetCompression(bool on)
{
    const TCodec target = on ? static_cast<TCodec>(UnitCodec(FPhysic)) : cdNone;
    if (target != FCodec) {
        FCodec = target;
        FRaw.clear();
        FPack.clear();
        FDirty = true;
    }
}

void TRowDecode::ChangePhysic(TPhysUnit unit)
{
    if (unit == FPhysic)
        return;
    const double factor = UnitConversionFactor(FPhysic, unit, FIncrPerMeter);
    if (factor != 1.0)
        for (double &v : FData)
            v *= factor;
    FPhysic = unit;
}

void TRowDecode::SetData(const TRowData &rowData)
{
    FDelta = rowData.Form.Delta;
    FPhysic = rowData.Form.Physic;
    FCodec = rowData.Form.Codec;
    FLayout = rowData.Form.Layout;
    FSkew = std::max(rowData.Form.Skew, 1);
    FOffset = rowData.Form.Offset;
    if (FCodec != cdNone)
        FRaw = rowData.Raw;
    else
        FRaw.clear();
    SetPack(rowData.Pack);
}

void TRowDecode::SetPack(const TSamples &pack)
{
    FPack = pack;
    UnpackData();
}

QByteArray TRowDecode::Values()
{
    if (FPack.empty())
        PackData();
    if (FCodec != cdNone)
        return FRaw;
    QByteArray bytes(static_cast<qsizetype>(FPack.size()) * 2, Qt::Uninitialized);
    for (std::size_t i = 0; i < FPack.size(); ++i)
        qToLittleEndian<std::int16_t>(FPack[i], bytes.data() + 2 * i);
    return bytes;
}

void TRowDecode::SetValues(const QByteArray &bytes)
{
    FPack.clear();
    FRaw.clear();
    if (FCodec != cdNone) {
        FRaw = bytes;
    } else {
        FPack.resize(static_cast<std::size_t>((bytes.size() + 1) / 2));
        for (qsizetype i = 0; i < bytes.size(); i += 2) {
            const auto low = static_cast<std::uint8_t>(bytes[i]);
            const auto high =
                i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : std::uint8_t(0);
            FPack[static_cast<std::size_t>(i / 2)] = static_cast<std::int16_t>(low | (high << 8));
        }
    }
    UnpackData();
}

void TRowDecode::SizeInfo(int &pack, int &raw) const
{
    pack = static_cast<int>(FPack.size()) * 2;
    raw = static_cast<int>(FRaw.size());
}

void TRowDecode::PackData()
{
    FRaw.clear();
    FPack.clear();
    EncodeValues();
    FPackCount = static_cast<int>(FPack.size());
    if (FCodec != cdNone) {
        TCompress compress(FCodec, FPack);
        FRaw = compress.Encode();
        // Steps too large for the codec's literals are kept uncompressed.
        if (compress.Codec() == cdNone) {
            FCodec = cdNone;
            FRaw.clear();
        }
    }
}

void TRowDecode::UnpackData()
{
    if (FCodec != cdNone) {
        if (FPack.empty() && !FRaw.isEmpty()) {
            FPack = TDecompress(FCodec, FRaw).Decode(std::max(FPackCount, 0));
            if (FPackCount >= 0 && FPack.size() > static_cast<std::size_t>(FPackCount))
                FPack.resize(static_cast<std::size_t>(FPackCount));
        }
    } else if (FLayout == Interleaved && FSkew > 1) {
        SplitInterleaved();
    }
    FLayout = Discrete;
    DecodeValues();
    FDirty = true;
}

std::int16_t TRowDecode::Digit(double value) const
{
    return Round<std::int16_t>((value - FOffset) / Scalar());
}

void TRowDecode::EncodeValues()
{
    FPack.resize(FData.size());
    for (std::size_t i = 0; i < FData.size(); ++i)
        FPack[i] = Digit(FData[i]);
}

void TRowDecode::DecodeValues()
{
    const double scalar = Scalar();
    FData.resize(FPack.size());
    for (std::size_t i = 0; i < FPack.size(); ++i)
        FData[i] = FPack[i] * scalar + FOffset;
}

void TRowDecode::SplitInterleaved()
{
    TSamples kept;
    kept.reserve(FPack.size());
    for (std::size_t i = 0; i < FPack.size(); ++i)
        if (i % static_cast<std::size_t>(FSkew + 1) != static_cast<std::size_t>(FSkew))
            kept.push_back(FPack[i]);
    FPack = std::move(kept);
}

QString TRowDecode::GetText()
{
    QString text;
    if (FCodec != cdNone) {
        const QByteArray base64 = Values().toBase64();
        for (qsizetype i = 0; i < base64.size(); i += 76) {
            if (i > 0)
                text += QStringLiteral("\r\n");
            text += QString::fromLatin1(base64.mid(i, 76));
        }
    } else {
        // The shortest text that reads back as the same value: every stored digit survives a save
        // and reload, whatever the unit's step.
        for (double v : FData) {
            if (!std::isnan(v))
                text += QString::number(v, 'f', QLocale::FloatingPointShortest);
            text += QStringLiteral("\r\n");
        }
    }
    FDirty = false;
    return text;
}

void TRowDecode::SetText(const QString &text)
{
    if (FCodec != cdNone) {
        FRaw = QByteArray::fromBase64(text.toLatin1());
        FPack.clear();
        UnpackData();
    } else {
        FPack.clear();
        FRaw.clear();
        const QString trimmed = text.trimmed();
        QChar separator = QLatin1Char(';');
        for (QChar c : trimmed)
            if (!IsNumberChar(c)) {
                separator = c;
                break;
            }
        FData.clear();
        if (!trimmed.isEmpty())
            for (const QString &piece : trimmed.split(separator)) {
                bool ok = false;
                const double v = QLocale::c().toDouble(piece.trimmed(), &ok);
                FData.push_back(ok ? v : 0.0);
            }
    }
    FDirty = false;
}
