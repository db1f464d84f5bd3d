#include "measurement/Row.Files.h"

#include "box/protocol/Sensor.Interleave.h"
#include "foundation/base/Numerics.h"
#include "measurement/Row.Prefault.h"

#include <algorithm>
#include <optional>

void TFileRow::SaveToTagFile(TTag tag, TTagFileWriter &tagFile)
{
    if (!Exists(this))
        return;
    EnsurePacked();
    // The samples stand in memory as they are stored (two bytes, low byte first) on a little-endian
    // host: they are written without a copy.
    if (FCodec == cdNone && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        tagFile.Save(tag, CheckedNarrow<std::int32_t>(FPack.size() * 2), FPack.data());
    else
        tagFile.Save(tag, Values());
}

void TFileRow::LoadFromTagFile(TTagFileReader &tagFile)
{
    // The size comes from the file: a chunk with nothing left to read (a size of 0 or below, which
    // only a damaged file holds) gives a channel without values, as the reader answers it.
    const std::int64_t size = std::max<std::int64_t>(tagFile.Size(), 0);
    // A small file is held whole in memory: its samples are taken once from where they stand.
    if (FCodec == cdNone)
        if (const std::optional<QByteArrayView> stored = tagFile.LoadInPlace()) {
            SetStoredSamples(*stored);
            return;
        }
    // Samples without a codec stand in the file as they stand in memory on a little-endian host: the
    // file is read straight into the pack, without a buffer in between.
    if (FCodec == cdNone && QSysInfo::ByteOrder == QSysInfo::LittleEndian && size % 2 == 0) {
        const auto count = static_cast<std::size_t>(size / 2);
        // Separate channels decode one value per sample (or per skew): the cap is checked before the
        // memory is taken. An interleaved pack is cut first and checked after; the chunk fits in the
        // file, which bounds it.
        if (FLayout == Discrete)
            CheckLength(DecodedLength(count));
        TSamples pack;
        pack.reserve(count);
        PrefaultForWrite(pack.data(), count * sizeof(std::int16_t));
        pack.resize(count);
        tagFile.Load(pack.data(), 0);
        FRaw.clear();
        SetPack(std::move(pack));
    } else {
        SetValues(tagFile.LoadAll());
    }
}

void TFileRow2::SetIncrFactor(double factor)
{
    FIncrPerMeter = Round<std::int32_t>(factor * DefaultIncrPerMeter);
}

void TFileRow2::EncodeValues()
{
    if (FSkew <= 1) {
        TFileRow::EncodeValues();
        return;
    }
    TSamples pack(FData.size() / static_cast<std::size_t>(FSkew));
    for (std::size_t i = 0; i < pack.size(); ++i)
        pack[i] = Digit(FData[i * static_cast<std::size_t>(FSkew)]);
    FPack = std::move(pack);
}

void TFileRow2::DecodeValues()
{
    if (FSkew <= 1) {
        TFileRow::DecodeValues();
        return;
    }
    const auto skew = static_cast<std::size_t>(FSkew);
    const double scalar = Scalar();
    FData.resize(FPack.size() * skew);
    for (std::size_t i = 0; i < FPack.size(); ++i)
        for (std::size_t j = 0; j < skew; ++j)
            FData[i * skew + j] = FPack[i] * scalar + FOffset;
}

std::size_t TFileRow2::DecodedLength(std::size_t count) const
{
    return FSkew > 1 ? count * static_cast<std::size_t>(FSkew) : count;
}

void TFileRow2::SplitInterleaved()
{
    FPack = ::SplitInterleaved(FPack, FSkew).Travel;
}
