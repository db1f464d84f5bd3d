#include "box/protocol/Compression.h"

#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace {

// Symbols besides the deltas 0..n.
constexpr int kSign = -1;
constexpr int kLiteral = -2;
constexpr int kRun = -3;

struct TCode
{
    int Symbol;
    uint32_t Bits; // right-aligned
    int Length;
};

struct TCodecSpec
{
    int DeltaLimit;
    int DirectBits;
    int ZeroLen;
    std::vector<TCode> Codes;
};

TCode Code(int symbol, const char *bits)
{
    uint32_t value = 0;
    int length = 0;
    for (const char *p = bits; *p; ++p) {
        if (*p == ' ')
            continue;
        value = (value << 1) | (*p == '1' ? 1u : 0u);
        ++length;
    }
    return {symbol, value, length};
}

std::vector<TCode> Codec3Codes()
{
    std::vector<TCode> codes = {Code(kRun, "1111 1111 1111"), Code(kLiteral, "1111 1111 1110"),
                                Code(kSign, "10"), Code(0, "0")};
    for (int n = 1; n <= 7; ++n)
        codes.push_back({n, (0b11u << 3) | static_cast<uint32_t>(n - 1), 5});
    for (int n = 8; n <= 14; ++n)
        codes.push_back({n, (0b11111u << 3) | static_cast<uint32_t>(n - 8), 8});
    for (int n = 15; n <= 21; ++n)
        codes.push_back({n, (0b11111111u << 3) | static_cast<uint32_t>(n - 15), 11});
    return codes;
}

const TCodecSpec &Spec(int codec)
{
    static const std::array<TCodecSpec, 4> specs = {{
        {5,
         15,
         24,
         {Code(kRun, "1111 1111"), Code(kLiteral, "1111 1110"), Code(kSign, "1111 110"), Code(0, "0"),
          Code(1, "10"), Code(2, "110"), Code(3, "1110"), Code(4, "1111 0"), Code(5, "1111 10")}},
        {10,
         11,
         std::numeric_limits<int>::max(),
         {Code(kLiteral, "1111 1111"), Code(kSign, "01"), Code(0, "00"), Code(1, "10"), Code(2, "1100"),
          Code(3, "1101"), Code(4, "1110"), Code(5, "1111 00"), Code(6, "1111 01"), Code(7, "1111 10"),
          Code(8, "1111 1100"), Code(9, "1111 1101"), Code(10, "1111 1110")}},
        {21, 14, 28, Codec3Codes()},
        {9,
         11,
         12,
         {Code(kRun, "1111 1111"), Code(kLiteral, "1111 1110"), Code(kSign, "01"), Code(0, "00"),
          Code(1, "10"), Code(2, "1100"), Code(3, "1101"), Code(4, "1110"), Code(5, "1111 00"),
          Code(6, "1111 01"), Code(7, "1111 10"), Code(8, "1111 1100"), Code(9, "1111 1101")}},
    }};
    return specs.at(static_cast<std::size_t>(codec - 1));
}

const TCode &EncodeEntry(int codec, int symbol)
{
    for (const TCode &code : Spec(codec).Codes)
        if (code.Symbol == symbol)
            return code;
    throw ERangeError();
}

// Decode table entry: the code left-aligned in 32 bits and filled with one-bits; a 32-bit window
// belongs to the first entry (in ascending order) whose filled code is not below it.
struct TDecodeEntry
{
    uint32_t Filled;
    int Symbol;
    int Length;
    int Follow; // bits that follow the code
};

const std::vector<TDecodeEntry> &DecodeTable(int codec)
{
    static const std::array<std::vector<TDecodeEntry>, 4> tables = [] {
        std::array<std::vector<TDecodeEntry>, 4> result;
        for (int c = 1; c <= 4; ++c) {
            const TCodecSpec &spec = Spec(c);
            auto &table = result[c - 1];
            for (const TCode &code : spec.Codes) {
                const uint32_t filled = (code.Bits << (32 - code.Length)) | ((1u << (32 - code.Length)) - 1);
                const int follow = code.Symbol == kLiteral ? spec.DirectBits : code.Symbol == kRun ? 16 : 0;
                table.push_back({filled, code.Symbol, code.Length, follow});
            }
            std::sort(table.begin(), table.end(),
                      [](const TDecodeEntry &a, const TDecodeEntry &b) { return a.Filled < b.Filled; });
        }
        return result;
    }();
    return tables[codec - 1];
}

bool IsCodedCodec(int codec)
{
    return codec >= cd1To8Bit && codec <= cd2To8Bit;
}

} // namespace

// ---- TCompress -------------------------------------------------------------------------------------

TCompress::TCompress(TCodec codec, TSamples pack) : TCompression(codec)
{
    if (codec < cdNone || codec > cd2To8Bit)
        throw ERangeError();
    FPack = std::move(pack);
    if (IsCodedCodec(codec)) {
        const TCodecSpec &spec = Spec(codec);
        FDeltaLimit = spec.DeltaLimit;
        FDirectBits = spec.DirectBits;
        FZeroLen = spec.ZeroLen;
    }
}

void TCompress::WriteBits(uint32_t bits, int count)
{
    const uint32_t masked = count == 32 ? bits : bits & ((1u << count) - 1);
    FRegister |= masked << (32 - FPending - count);
    FPending += count;
    while (FPending >= 16) {
        FData.append(static_cast<char>(FRegister >> 24));
        FData.append(static_cast<char>(FRegister >> 16));
        FRegister <<= 16;
        FPending -= 16;
    }
}

void TCompress::WriteSymbol(int symbol)
{
    const TCode &code = EncodeEntry(FCodec, symbol);
    WriteBits(code.Bits, code.Length);
}

void TCompress::FlushRepeats()
{
    // The count field holds 16 bits: a longer flat stretch (half a minute at 2 kHz) is written as runs
    // back to back, which every decoder reads as one, instead of making the row unsavable.
    while (FZero > FZeroLen) {
        const int run = std::min(FZero, 0xFFFF);
        WriteSymbol(kRun);
        WriteBits(static_cast<uint32_t>(run), 16);
        FZero -= run;
    }
    for (int i = 0; i < FZero; ++i)
        WriteSymbol(0);
    FZero = 0;
}

QByteArray TCompress::EncodeRaw() const
{
    QByteArray raw(static_cast<int>(2 * FPack.size()), 0);
    for (std::size_t i = 0; i < FPack.size(); ++i) {
        raw[static_cast<int>(2 * i)] = static_cast<char>(FPack[i] & 0xFF);
        raw[static_cast<int>(2 * i + 1)] = static_cast<char>((static_cast<uint16_t>(FPack[i]) >> 8) & 0xFF);
    }
    return raw;
}

QByteArray TCompress::Encode(TFill fill)
{
    // A step that does not fit the literal field could not be decoded again: keep such a row raw.
    if (IsCodedCodec(FCodec)) {
        int previous = 0;
        for (const int16_t v : FPack) {
            if (std::abs(v - previous) >= (1 << FDirectBits)) {
                FCodec = cdNone;
                break;
            }
            previous = v;
        }
    }
    if (FCodec == cdNone)
        return FData = EncodeRaw();

    FData.clear();
    FData.reserve(1024);
    FRegister = 0;
    FPending = 0;
    FZero = 0;
    FSign = false;
    FValue = 0;
    for (const int16_t v : FPack) {
        int d = v - FValue;
        FValue = v;
        if (d == 0) {
            ++FZero;
            continue;
        }
        FlushRepeats();
        if (d < 0) {
            d = -d;
            if (!FSign) {
                WriteSymbol(kSign);
                FSign = true;
            }
        } else if (FSign) {
            WriteSymbol(kSign);
            FSign = false;
        }
        if (d > FDeltaLimit) {
            WriteSymbol(kLiteral);
            WriteBits(static_cast<uint32_t>(d), FDirectBits);
        } else {
            WriteSymbol(d);
        }
    }
    FlushRepeats();
    if (FPending > 0)
        WriteBits(fill == TFill::Ones ? ~0u : 0u, 16 - FPending);
    return FData;
}

// ---- TDecompress -----------------------------------------------------------------------------------

TDecompress::TDecompress(int codec, QByteArray data)
    : TCompression(static_cast<TCodec>(std::clamp(codec, 0, 255)))
{
    FData = std::move(data);
    FTable = codec;
    if (!IsCodedCodec(codec)) {
        TLogger::Message(
            QCoreApplication::translate("Compression", "Fehlerhafter Codec %1. 2To8 angenommen").arg(codec));
        FTable = cd2To8Bit;
    }
}

bool TDecompress::Append(int64_t value, int count)
{
    // A value outside the sample range only comes from broken data; decoding ends there, as it does at
    // the limit, which a run may reach but not pass.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return false;
    const int64_t room = FLimit - static_cast<int64_t>(FPack.size());
    FPack.insert(FPack.end(), static_cast<std::size_t>(std::clamp<int64_t>(count, 0, room)),
                 static_cast<int16_t>(value));
    FValue = static_cast<int>(value);
    return count < room;
}

void TDecompress::DecodeRaw(const QByteArray &data, int endPos)
{
    const int available = std::min(endPos + 1, static_cast<int>(data.size()));
    while (FBytePos + 1 < available && static_cast<int>(FPack.size()) < FLimit) {
        const auto lo = static_cast<uint8_t>(data[FBytePos]);
        const auto hi = static_cast<uint8_t>(data[FBytePos + 1]);
        FPack.push_back(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
        FBytePos += 2;
    }
}

void TDecompress::DecodeCoded(const QByteArray &data, int endPos)
{
    FByteEnd = std::min(endPos, static_cast<int>(data.size()) - 1);
    const auto &table = DecodeTable(FTable);
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    for (;;) {
        const int bitsLeft = (FByteEnd + 1 - FBytePos) * 8 - FBitPos;
        if (bitsLeft <= 0)
            break;
        // The next 32 bits; bits behind the last readable byte read as zero and are never consumed.
        uint64_t gathered = 0;
        for (int i = 0; i < 5; ++i) {
            const int pos = FBytePos + i;
            gathered = (gathered << 8) | (pos <= FByteEnd ? bytes[pos] : 0u);
        }
        const auto window = static_cast<uint32_t>(gathered >> (8 - FBitPos));
        const auto entry = std::lower_bound(table.begin(), table.end(), window,
                                            [](const TDecodeEntry &e, uint32_t w) { return e.Filled < w; });
        if (entry == table.end() || entry->Length + entry->Follow > bitsLeft)
            break;
        const uint32_t follow = entry->Follow == 0 ? 0 : (window << entry->Length) >> (32 - entry->Follow);
        bool appended = true;
        switch (entry->Symbol) {
        case kSign:
            FSign = !FSign;
            break;
        case kRun:
            appended = Append(FValue, static_cast<int>(follow));
            break;
        case kLiteral:
            appended = Append(FSign ? int64_t{FValue} - follow : int64_t{FValue} + follow, 1);
            break;
        default:
            appended = Append(FSign ? FValue - entry->Symbol : FValue + entry->Symbol, 1);
        }
        if (!appended) {
            FEof = true;
            break;
        }
        const int consumed = FBitPos + entry->Length + entry->Follow;
        FBytePos += consumed / 8;
        FBitPos = consumed % 8;
    }
}

int TDecompress::Decode(const QByteArray &data, int endPos)
{
    if (!FEof) {
        if (FCodec == cdNone)
            DecodeRaw(data, endPos);
        else
            DecodeCoded(data, endPos);
    }
    return static_cast<int>(FPack.size());
}

TSamples TDecompress::Decode(int expectedCount, int limit)
{
    FLimit = std::clamp(limit, 0, kMaxSamples);
    const int64_t first = expectedCount > 0 ? expectedCount : int64_t{5} * FData.size();
    FPack.reserve(static_cast<std::size_t>(std::min<int64_t>(first, FLimit)));
    Decode(FData, static_cast<int>(FData.size()) - 1);
    return FPack;
}
