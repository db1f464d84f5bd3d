#include "box/protocol/Compression.h"

#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/Exceptions.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>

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

// The codes of one codec by symbol, for the encoder.
struct TEncodeTable
{
    static constexpr int kFirst = kRun;
    std::array<TCode, 25> Codes{}; // symbols kRun..21

    const TCode &operator[](int symbol) const { return Codes[static_cast<std::size_t>(symbol - kFirst)]; }
};

const TEncodeTable &EncodeTable(int codec)
{
    static const std::array<TEncodeTable, 4> tables = [] {
        std::array<TEncodeTable, 4> result;
        for (int c = 1; c <= 4; ++c)
            for (const TCode &code : Spec(c).Codes)
                result[c - 1].Codes[static_cast<std::size_t>(code.Symbol - TEncodeTable::kFirst)] = code;
        return result;
    }();
    return tables[codec - 1];
}

// What the next bits of the data mean. Every codec's code is complete: any bit pattern of the longest
// code's length begins with exactly one code, so a table indexed by that many bits finds it directly.
enum class TKind : uint8_t
{
    Delta,
    Sign,
    Literal,
    Run
};

struct TDecodeEntry
{
    int16_t Delta; // a delta's signed step, for a literal the sign of its field
    TKind Kind;
    uint8_t Length; // of the code
    uint8_t Total;  // with the bits that follow it
};

// The common codes decode from the next byte alone: sign codes and a delta after them, or a literal's
// code, for adding deltas in the first half, for subtracting in the second. Decoding them takes no
// branch on the kind of code, and a change of sign costs no step of its own.
struct TByteEntry
{
    static constexpr uint8_t kOther = 0xFF; // in Total: to be decoded through the full table

    int16_t Delta;  // signed as after the sign codes
    int8_t Literal; // the sign of a literal's field, 0 without one
    uint8_t Emit;   // 1 with a delta or literal, which gives a sample
    uint16_t Flip;  // 256 when the sign changes, which switches to the other half
    uint8_t Length; // bits before a literal's field
    uint8_t Total;  // bits, with a literal's field
};

// Two tables per codec: one for adding and one for subtracting deltas; a sign code switches.
struct TDecodeTable
{
    int IndexBits = 0; // the longest code
    std::array<std::vector<TDecodeEntry>, 2> Entries;
    std::array<TByteEntry, 512> Bytes;
};

// What one byte of codes gives: sign codes and the delta after them, as long as they end within the
// byte, or a literal whose code does; kOther when the byte begins with another code or a longer one.
TByteEntry ByteEntry(const TDecodeTable &table, int byte, int negative)
{
    TByteEntry result{0, 0, 0, 0, 0, TByteEntry::kOther};
    int used = 0;
    for (;;) {
        const auto index = static_cast<std::size_t>((byte << used) & 0xFF) << (table.IndexBits - 8);
        const TDecodeEntry &entry = table.Entries[negative][index];
        if (entry.Length > 8 - used)
            return result;
        if (entry.Kind == TKind::Literal && used == 0)
            return {0, static_cast<int8_t>(entry.Delta), 1, 0, entry.Length, entry.Total};
        if (entry.Kind != TKind::Sign && entry.Kind != TKind::Delta)
            return result;
        used += entry.Length;
        result.Length = result.Total = static_cast<uint8_t>(used);
        if (entry.Kind == TKind::Delta) {
            result.Delta = entry.Delta;
            result.Emit = 1;
            return result;
        }
        negative = 1 - negative;
        result.Flip ^= 256;
    }
}

const TDecodeTable &DecodeTable(int codec)
{
    static const std::array<TDecodeTable, 4> tables = [] {
        std::array<TDecodeTable, 4> result;
        for (int c = 1; c <= 4; ++c) {
            const TCodecSpec &spec = Spec(c);
            TDecodeTable &table = result[c - 1];
            for (const TCode &code : spec.Codes)
                table.IndexBits = std::max(table.IndexBits, code.Length);
            for (int negative = 0; negative < 2; ++negative) {
                auto &entries = table.Entries[negative];
                entries.resize(std::size_t{1} << table.IndexBits);
                const int sign = negative ? -1 : 1;
                for (const TCode &code : spec.Codes) {
                    const int free = table.IndexBits - code.Length;
                    const TKind kind = code.Symbol == kSign      ? TKind::Sign
                                       : code.Symbol == kLiteral ? TKind::Literal
                                       : code.Symbol == kRun     ? TKind::Run
                                                                 : TKind::Delta;
                    const int follow = kind == TKind::Literal ? spec.DirectBits : kind == TKind::Run ? 16 : 0;
                    const int delta = kind == TKind::Delta ? code.Symbol : kind == TKind::Literal ? 1 : 0;
                    const TDecodeEntry entry{static_cast<int16_t>(sign * delta), kind,
                                             static_cast<uint8_t>(code.Length),
                                             static_cast<uint8_t>(code.Length + follow)};
                    const auto first = entries.begin() + (static_cast<std::ptrdiff_t>(code.Bits) << free);
                    std::fill(first, first + (std::ptrdiff_t{1} << free), entry);
                }
            }
            for (int byte = 0; byte < 256; ++byte)
                for (int negative = 0; negative < 2; ++negative)
                    table.Bytes[static_cast<std::size_t>(256 * negative + byte)] =
                        ByteEntry(table, byte, negative);
        }
        return result;
    }();
    return tables[codec - 1];
}

// Collects codes most significant bit first and stores them as big-endian bytes, 32 bits at a time.
class TBitWriter
{
public:
    explicit TBitWriter(std::size_t expectedBytes)
        : FBytes(static_cast<qsizetype>(expectedBytes) + 8, Qt::Uninitialized)
    {}

    // count: 1 to 32.
    void Put(uint32_t bits, int count)
    {
        FBits = (FBits << count) | (bits & (~0u >> (32 - count)));
        FCount += count;
        if (FCount >= 32) {
            FCount -= 32;
            Store(static_cast<uint32_t>(FBits >> FCount));
        }
    }

    // Fills the last 16-bit word with fill bits and hands the bytes over.
    QByteArray Finish(bool ones)
    {
        if (FCount % 16 != 0)
            Put(ones ? ~0u : 0u, 16 - FCount % 16);
        if (FCount == 16) {
            Reserve();
            const auto word = static_cast<uint16_t>(FBits);
            FBytes[FSize] = static_cast<char>(word >> 8);
            FBytes[FSize + 1] = static_cast<char>(word);
            FSize += 2;
        }
        FBytes.resize(FSize);
        FBytes.squeeze();
        return std::move(FBytes);
    }

private:
    void Reserve()
    {
        if (FSize + 4 > FBytes.size())
            FBytes.resize(2 * FBytes.size());
    }

    void Store(uint32_t word)
    {
        Reserve();
        qToBigEndian(word, FBytes.data() + FSize);
        FSize += 4;
    }

    QByteArray FBytes;
    qsizetype FSize = 0;
    uint64_t FBits = 0; // the last FCount bits are pending
    int FCount = 0;
};

// The coded bytes of samples whose steps all fit the codec's literal field.
QByteArray EncodeCoded(int codec, const TSamples &samples, TCompress::TFill fill)
{
    const TCodecSpec &spec = Spec(codec);
    const TEncodeTable &codes = EncodeTable(codec);
    const TCode &zero = codes[0];
    const TCode &sign = codes[kSign];
    const TCode &literal = codes[kLiteral];
    const TCode &run = codes[kRun];
    // Room for the raw samples: coded curves are smaller but for rows of noise alone; the writer grows
    // for those.
    TBitWriter out(2 * samples.size() + 16);
    int zeros = 0;
    const auto flushRepeats = [&] {
        // The count field holds 16 bits: a longer flat stretch (half a minute at 2 kHz) is written as
        // runs back to back, which every decoder reads as one, instead of making the row unsavable.
        while (zeros > spec.ZeroLen) {
            const int count = std::min(zeros, 0xFFFF);
            out.Put(run.Bits, run.Length);
            out.Put(static_cast<uint32_t>(count), 16);
            zeros -= count;
        }
        for (; zeros > 0; --zeros)
            out.Put(zero.Bits, zero.Length);
    };
    int value = 0;
    bool negative = false;
    for (const int16_t v : samples) {
        int d = v - value;
        value = v;
        if (d == 0) {
            ++zeros;
            continue;
        }
        if (zeros > 0)
            flushRepeats();
        // A sample's codes go out at once: sign code, delta or literal code, literal field; at most
        // 30 bits.
        uint32_t bits = 0;
        int count = 0;
        if ((d < 0) != negative) {
            bits = sign.Bits;
            count = sign.Length;
            negative = !negative;
        }
        d = std::abs(d);
        if (d > spec.DeltaLimit) {
            bits = (((bits << literal.Length) | literal.Bits) << spec.DirectBits) | static_cast<uint32_t>(d);
            count += literal.Length + spec.DirectBits;
        } else {
            const TCode &code = codes[d];
            bits = (bits << code.Length) | code.Bits;
            count += code.Length;
        }
        out.Put(bits, count);
    }
    flushRepeats();
    return out.Finish(fill == TCompress::TFill::Ones);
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
}

QByteArray TCompress::EncodeRaw() const
{
    QByteArray raw(static_cast<qsizetype>(2 * FPack.size()), Qt::Uninitialized);
    // Qt copies with memcpy, which must not see the null pointers of empty arrays.
    if (!FPack.empty())
        qToLittleEndian<int16_t>(FPack.data(), static_cast<qsizetype>(FPack.size()), raw.data());
    return raw;
}

QByteArray TCompress::Encode(TFill fill)
{
    // A step that does not fit the literal field could not be decoded again: keep such a row raw.
    if (IsCodedCodec(FCodec)) {
        const int limit = 1 << Spec(FCodec).DirectBits;
        int previous = 0;
        bool fits = true;
        for (const int16_t v : FPack) {
            fits &= std::abs(v - previous) < limit;
            previous = v;
        }
        if (!fits)
            FCodec = cdNone;
    }
    FData = FCodec == cdNone ? EncodeRaw() : EncodeCoded(FCodec, FPack, fill);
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

void TDecompress::DecodeRaw(const QByteArray &data, int endPos)
{
    const int64_t available = std::min(endPos + 1, static_cast<int>(data.size()));
    const int64_t bytePos = FBitPos / 8;
    const int64_t count =
        std::max<int64_t>(std::min<int64_t>((available - bytePos) / 2, FLimit - int64_t(FPack.size())), 0);
    if (count == 0)
        return; // nothing to copy: the arrays may be empty and their pointers null
    const std::size_t size = FPack.size();
    FPack.resize(size + static_cast<std::size_t>(count));
    qFromLittleEndian<int16_t>(data.constData() + bytePos, count, FPack.data() + size);
    FBitPos += 16 * count;
}

void TDecompress::DecodeCoded(const QByteArray &data, int endPos)
{
    const TDecodeTable &table = DecodeTable(FTable);
    const TByteEntry *byteTable = table.Bytes.data();
    const int indexShift = 64 - table.IndexBits;
    const int followShift = 64 - Spec(FTable).DirectBits;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    const int64_t byteCount = std::min<int64_t>(int64_t{endPos} + 1, data.size());
    const int64_t endBit = 8 * byteCount;

    // Samples are gathered in a block and appended block by block, which is much cheaper than one by
    // one; the block ends early where the limit comes first.
    std::array<int16_t, 2048> block;
    int16_t *out = block.data();
    int64_t room = FLimit - static_cast<int64_t>(FPack.size());
    int16_t *outEnd = block.data() + std::min<int64_t>(block.size(), room);
    const auto flush = [&] {
        FPack.insert(FPack.end(), block.data(), out);
        room -= out - block.data();
        out = block.data();
        outEnd = block.data() + std::min<int64_t>(block.size(), room);
    };

    int64_t pos = FBitPos;
    int value = FValue;
    unsigned half = FSign ? 256 : 0; // of the byte table
    while (!FEof) {
        // The next bits, most significant first: eight whole bytes where there are, else the rest
        // followed by zero bits, which are never consumed.
        const int64_t first = pos / 8;
        uint64_t window = 0;
        if (first + 8 <= byteCount) {
            window = qFromBigEndian<uint64_t>(bytes + first);
        } else {
            for (int64_t i = first; i < first + 8; ++i)
                window = (window << 8) | (i < byteCount ? bytes[i] : 0u);
        }
        window <<= pos % 8;
        // At least 57 bits but at the end; a code with the bits that follow it takes at most 28.
        const int loaded = static_cast<int>(std::min<int64_t>(64 - pos % 8, endBit - pos));
        int left = loaded;
        for (;;) {
            while (out < outEnd) {
                const TByteEntry code = byteTable[half + (window >> 56)];
                const auto field = static_cast<int>((window << code.Length) >> followShift);
                const int next = value + code.Delta + code.Literal * field;
                if (code.Total > left || next < std::numeric_limits<int16_t>::min() ||
                    next > std::numeric_limits<int16_t>::max())
                    break;
                *out = static_cast<int16_t>(next);
                out += code.Emit;
                half ^= code.Flip;
                value = next;
                window <<= code.Total;
                left -= code.Total;
            }
            if (out == outEnd) {
                flush();
                if (room == 0) {
                    FEof = true; // the limit
                    break;
                }
                continue;
            }
            // Literals, runs, long codes and the last bits of the window.
            const TDecodeEntry entry = table.Entries[half == 0 ? 0 : 1][window >> indexShift];
            if (entry.Total > left)
                break;
            const uint64_t follow = window << entry.Length;
            int next = value;
            int64_t count = 1;
            switch (entry.Kind) {
            case TKind::Delta:
                next += entry.Delta;
                break;
            case TKind::Sign:
                count = 0;
                half ^= 256;
                break;
            case TKind::Literal:
                next += entry.Delta * static_cast<int>(follow >> followShift);
                break;
            case TKind::Run:
                count = static_cast<int64_t>(follow >> 48);
                break;
            }
            // A value outside the sample range only comes from broken data; decoding ends there, as
            // it does at the limit, which a run may reach but not pass.
            if (next < std::numeric_limits<int16_t>::min() || next > std::numeric_limits<int16_t>::max()) {
                FEof = true;
                break;
            }
            if (entry.Kind == TKind::Run) {
                flush();
                const int64_t cut = std::min(count, room);
                FPack.insert(FPack.end(), static_cast<std::size_t>(cut), static_cast<int16_t>(next));
                room -= cut;
                outEnd = block.data() + std::min<int64_t>(block.size(), room);
                if (count > cut) {
                    FEof = true;
                    break;
                }
            } else if (count == 1) {
                *out++ = static_cast<int16_t>(next);
            }
            value = next;
            window <<= entry.Total;
            left -= entry.Total;
        }
        pos += loaded - left;
        if (left == loaded)
            break; // no whole code left in the data
    }
    flush();
    FBitPos = pos;
    FValue = value;
    FSign = half != 0;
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
    return std::move(FPack);
}
