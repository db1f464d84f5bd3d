#include "measurement/Row.Data.h"

#include "box/protocol/Sensor.Interleave.h"
#include "box/protocol/Sensor.Types.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/Numerics.h"
#include "foundation/base/PlainNumber.h"
#include "measurement/Row.Base64.h"
#include "measurement/Row.Prefault.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using PlainNumber::ScanPlainNumber;
using PlainNumber::TPlainNumber;

// The elements of a range made one by one on demand: a vector takes the whole range in one allocation
// and one pass, without zero-filling its storage first.
template <class TMake>
class TMadeRange
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::invoke_result_t<const TMake &, std::size_t>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    TMadeRange(const TMake &make, std::size_t index) : FMake(&make), FIndex(index) {}

    value_type operator*() const { return (*FMake)(FIndex); }
    TMadeRange &operator++()
    {
        ++FIndex;
        return *this;
    }
    TMadeRange operator++(int)
    {
        TMadeRange old = *this;
        ++FIndex;
        return old;
    }
    TMadeRange &operator--()
    {
        --FIndex;
        return *this;
    }
    TMadeRange &operator+=(difference_type n)
    {
        FIndex += static_cast<std::size_t>(n);
        return *this;
    }
    difference_type operator-(const TMadeRange &other) const
    {
        return static_cast<difference_type>(FIndex) - static_cast<difference_type>(other.FIndex);
    }
    bool operator==(const TMadeRange &other) const { return FIndex == other.FIndex; }

private:
    const TMake *FMake;
    std::size_t FIndex;
};

template <class T, class TMake>
void AssignMade(std::vector<T> &target, std::size_t count, const TMake &make)
{
    // Emptied first, so that a smaller old storage is given up without copying its elements over.
    target.clear();
    target.reserve(count);
    PrefaultForWrite(target.data(), count * sizeof(T));
    target.assign(TMadeRange<TMake>(make, 0), TMadeRange<TMake>(make, count));
}

// Every digit times the scalar plus the offset, the form in which a row holds its values. Where the
// processor has them, with registers of four values instead of two: a file's load spends a quarter of
// its time here. Each value is still one product and one sum, rounded as before (the wider instruction
// set has no fused multiply-add, whose single rounding would change the values' last bits). Flattened,
// so that the assignment's loop is made inside each version instead of once for the baseline.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default"), flatten))
#endif
void AssignScaled(std::vector<double> &values, const std::vector<std::int16_t> &digits, double scalar, double offset)
{
    const std::int16_t *digit = digits.data();
    AssignMade(values, digits.size(), [=](std::size_t i) { return digit[i] * scalar + offset; });
}

bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Whether every value lies on one of the 16-bit digits of that scale, so that its digits keep it. A value
// converted into another unit (newtons into pound-force) lies on its digit up to the last bits of the
// conversion. A value that is no finite number lies on none.
bool OnDigits(const std::vector<double> &values, double offset, double scalar)
{
    constexpr double Tolerance = 1e-6;
    return std::all_of(values.begin(), values.end(), [&](double value) {
        const double digits = (value - offset) / scalar;
        const double digit = std::nearbyint(digits);
        return std::fabs(digits - digit) <= Tolerance && digit >= std::numeric_limits<std::int16_t>::min() &&
               digit <= std::numeric_limits<std::int16_t>::max();
    });
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("Row.Data", text);
}

// The message of a value that no stored form takes because it is no finite number ("nan", "inf", "-inf").
QString NoFiniteNumberText(double value)
{
    const char *name = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    return Tr("Der Wert %1 ist keine endliche Zahl und kann nicht gespeichert werden.")
        .arg(QLatin1String(name));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A plain number at the start of a text: a sign, digits and a decimal point, the form the number lists
// hold, converted directly and exactly (an integer below 2^53 divided by a power of ten up to 10^22 rounds
// once). Valid only when it read at least one digit and stayed in that range; stop is where it ended.
// How often byte stands in the text.
std::size_t CountOf(const char *first, const char *last, char byte)
{
    std::size_t count = 0;
#if defined(__SSE2__)
    // Each comparison gives -1 per match, subtracted into sixteen byte counters; before any of them can
    // pass 255 the sum of absolute differences adds them up.
    const __m128i wanted = _mm_set1_epi8(byte);
    const __m128i zero = _mm_setzero_si128();
    while (last - first >= 16) {
        __m128i counters = zero;
        const std::ptrdiff_t blocks = std::min<std::ptrdiff_t>((last - first) / 16, 255);
        for (std::ptrdiff_t i = 0; i < blocks; ++i, first += 16)
            counters = _mm_sub_epi8(
                counters, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(first)), wanted));
        const __m128i sums = _mm_sad_epu8(counters, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; first < last; ++first)
        count += *first == byte ? 1 : 0;
    return count;
}

// A number in the machine format ('.' as decimal point), 0 for anything else: the plain form directly,
// any other text through from_chars.
double MachineNumber(const char *first, const char *last)
{
    const TPlainNumber plain = ScanPlainNumber(first, last);
    if (plain.valid && plain.stop == last)
        return plain.value;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last ? value : 0.0;
}

// "00" to "99": two digits at a time halve the divisions of a number's text.
constexpr std::array<char, 200> DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The eight decimals of fraction (1 to 10^8 - 1) without their trailing zeros, written from out, where
// eight bytes are free.
char *WriteDecimals(char *out, std::uint32_t fraction)
{
    const std::uint32_t parts[] = {fraction / 1000000, fraction / 10000 % 100, fraction / 100 % 100,
                                   fraction % 100};
    for (int i = 0; i < 4; ++i)
        std::memcpy(out + 2 * i, DigitPairs.data() + 2 * parts[i], 2);
    if constexpr (std::endian::native == std::endian::little) {
        // As one word the first decimal is the lowest byte: the highest byte that is no '0' ends them,
        // found without a loop whose end the processor would guess wrong from number to number.
        std::uint64_t digits = 0;
        std::memcpy(&digits, out, sizeof digits);
        digits -= 0x3030303030303030;
        return out + 8 - std::countl_zero(digits) / 8;
    }
    char *end = out + 8;
    while (end[-1] == '0')
        --end;
    return end;
}

// The shortest text that reads back as v, in fixed form, as std::to_chars writes it. Samples are
// multiples of a binary step (1/16 N, 1/256 mm): such a number below 2^23 with at most eight binary
// places has an exact decimal form of at most 15 digits, which no shorter text reads back as, so it is
// written directly; every other number goes through to_chars, which costs many times as much.
char *WriteMachineNumber(char *out, char *last, double v)
{
    constexpr double Scale = 256.0;
    constexpr double Limit = 8388608.0 * Scale;
    const double scaled = v * Scale;
    if (!(std::fabs(scaled) < Limit) || scaled != std::trunc(scaled) || (v == 0.0 && std::signbit(v))) {
        // No text of a number list reads back as such a value.
        if (!std::isfinite(v))
            throw ERangeError(NoFiniteNumberText(v));
        return std::to_chars(out, last, v, std::chars_format::fixed).ptr;
    }
    auto units = static_cast<std::int64_t>(scaled);
    if (units < 0) {
        *out++ = '-';
        units = -units;
    }
    out = std::to_chars(out, last, units >> 8).ptr;
    // One 256th is 0.00390625: the fraction as eight decimals, trailing zeros left out.
    const auto fraction = static_cast<std::uint32_t>((units & 0xFF) * 390625);
    if (fraction != 0) {
        *out++ = '.';
        out = WriteDecimals(out, fraction);
    }
    return out;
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
    FCompressedAs.reset();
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

int TRowDecode::MaxSamples()
{
    static const int samples = [] {
        const TSensorParamOT3 newer;
        return Round<int>(newer.Rate2Val(newer.LastRate()) * 600);
    }();
    return samples;
}

void TRowDecode::SetSampleLimit(int limit)
{
    FSampleLimit = std::clamp(limit, 0, MaxSamples());
}

void TRowDecode::CheckLength(std::size_t count)
{
    if (count <= static_cast<std::size_t>(FSampleLimit))
        return;
    FData.clear();
    FPack.clear();
    FRaw.clear();
    throw ERangeError(Tr("Eine Messreihe umfasst mehr als %1 Werte.").arg(FSampleLimit));
}

void TRowDecode::RestoreSkew(std::int32_t skew)
{
    if (skew > 255)
        throw ERangeError();
    FSkew = std::max(skew, 1);
}

void TRowDecode::SetFormat(TProfileForm format)
{
    FFormat = format;
    // The codec follows the form even when the form stays: uploads and tagged files set the codec
    // directly, and a packed item must not carry codec bytes.
    SetCompression(format == pfCompressed);
}

void TRowDecode::SetOffset(double offset)
{
    FOffset = offset;
    FCompressedAs.reset();
}

void TRowDecode::SetCompression(bool on)
{
    const TCodec target = on ? FCompressedAs.value_or(UnitsCodec()) : cdNone;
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
    // A number list given out before holds the old unit's numbers: it must not be kept.
    FDirty = true;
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
    // The box fills its last word with zero bits, which forms without a sample count would decode as
    // further samples: the stored form is coded again by our own encoder.
    if (FCodec != cdNone)
        PackData();
}

void TRowDecode::SetPack(TSamples pack)
{
    FPack = std::move(pack);
    UnpackData();
}

void TRowDecode::EnsurePacked()
{
    if (FPack.empty())
        PackData();
}

bool TRowDecode::InUnitCodec()
{
    const TCodec unit = UnitsCodec();
    if (unit == cdNone)
        return false;
    if (!FCompressedAs) {
        const TCodec before = FCodec;
        FCodec = unit;
        CompressValues();
        // A row that stays uncompressed keeps its number list: the text given last is still its own.
        if (FCodec != cdNone || before != cdNone)
            FDirty = true;
    }
    return FCompressedAs == unit;
}

QByteArray TRowDecode::Values()
{
    EnsurePacked();
    if (FCodec != cdNone)
        return FRaw;
    QByteArray bytes(static_cast<qsizetype>(FPack.size()) * 2, Qt::Uninitialized);
    qToLittleEndian<std::int16_t>(FPack.data(), static_cast<qsizetype>(FPack.size()), bytes.data());
    return bytes;
}

void TRowDecode::SetValues(const QByteArray &bytes)
{
    if (FCodec == cdNone) {
        SetStoredSamples(bytes);
        return;
    }
    FPack.clear();
    FRaw = bytes;
    UnpackData();
}

void TRowDecode::SetStoredSamples(QByteArrayView bytes)
{
    FPack.clear();
    FRaw.clear();
    const auto whole = static_cast<std::size_t>(bytes.size() / 2);
    FPack.reserve(whole + static_cast<std::size_t>(bytes.size() % 2));
    const auto *stored = reinterpret_cast<const uchar *>(bytes.data());
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian &&
        reinterpret_cast<std::uintptr_t>(stored) % alignof(std::int16_t) == 0) {
        // The samples are stored as they stand in memory: one copy takes them all.
        const auto *samples = reinterpret_cast<const std::int16_t *>(stored);
        FPack.assign(samples, samples + whole);
    } else {
        AssignMade(FPack, whole,
                   [stored](std::size_t i) { return qFromLittleEndian<std::int16_t>(stored + 2 * i); });
    }
    // An odd last byte is a sample whose high byte is missing.
    if (bytes.size() % 2 != 0)
        FPack.push_back(static_cast<std::uint8_t>(bytes.back()));
    UnpackData();
}

void TRowDecode::SizeInfo(int &pack, int &raw) const
{
    pack = static_cast<int>(FPack.size()) * 2;
    raw = static_cast<int>(FRaw.size());
}

void TRowDecode::PackData()
{
    if (FCodec != cdNone && CompressValues() != cdNone)
        return;
    // Uncompressed, the digits are encoded at their own scale, which refuses values beyond them.
    FRaw.clear();
    FPack.clear();
    EncodeValues();
}

TCodec TRowDecode::CompressValues()
{
    const TCodec asked = FCodec;
    FRaw.clear();
    FPack.clear();
    // Values between the codec's digits (a box's sixteenths of a newton against whole newtons), which
    // the codec would round away, or beyond them are stored uncompressed, as they were measured. A step
    // too large for the codec's literal field gets the widest literal field; the digits keep their
    // scale, which is the same for every codec. One-bit fill lets readers that know no sample count (the
    // text form, the database) decode exactly these samples.
    bool held = OnDigits(FData, FOffset, Scalar());
    if (held) {
        EncodeValues();
        held = Compress(asked) || (asked != cd1To8Bit && Compress(cd1To8Bit));
    }
    if (!held) {
        FCodec = cdNone;
        FPack.clear();
    }
    if (asked == UnitsCodec())
        FCompressedAs = FCodec;
    return FCodec;
}

bool TRowDecode::Compress(TCodec codec)
{
    TCompress compress(codec, FPack);
    QByteArray raw = compress.Encode(TCompress::TFill::Ones);
    if (compress.Codec() != codec)
        return false;
    FCodec = codec;
    FRaw = std::move(raw);
    return true;
}

void TRowDecode::UnpackData()
{
    if (FCodec != cdNone) {
        if (FPack.empty() && !FRaw.isEmpty()) {
            // The count belonged to these bytes: bytes that come later bring their own or none.
            const int count = std::exchange(FPackCount, -1);
            if (count >= 0)
                CheckLength(DecodedLength(static_cast<std::size_t>(count)));
            // A few bytes of runs decode into millions of samples: decoding stops at the stored count,
            // or without one just past the limit, which tells that the bytes hold too many.
            const int limit = count >= 0 ? count : FSampleLimit + 1;
            FPack = TDecompress(FCodec, FRaw).Decode(std::max(count, 0), limit);
        }
    } else if (FLayout == Interleaved && FSkew > 1) {
        SplitInterleaved();
    }
    // Values decoded from the unit's codec are held by it; any others are decided when first packed.
    FCompressedAs.reset();
    if (FCodec != cdNone && FCodec == UnitsCodec())
        FCompressedAs = FCodec;
    CheckLength(DecodedLength(FPack.size()));
    FLayout = Discrete;
    DecodeValues();
    FDirty = true;
}

std::int16_t TRowDecode::Digit(double value) const
{
    try {
        return Round<std::int16_t>((value - FOffset) / Scalar());
    } catch (const Exception &) {
        throw ERangeError(std::isfinite(value) ? BeyondDigitsText(value) : NoFiniteNumberText(value));
    }
}

QString TRowDecode::BeyondDigitsText(double value) const
{
    const QString unit = FPhysic == puMeter ? QStringLiteral("mm") : PhysUnitSymbol(FPhysic);
    const auto text = [&unit](double v) {
        const QString number = FloatToStrPrec(15, 6, v);
        return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
    };
    const double lowest = std::numeric_limits<std::int16_t>::min() * Scalar() + FOffset;
    const double highest = std::numeric_limits<std::int16_t>::max() * Scalar() + FOffset;
    return Tr("Der Wert %1 liegt außerhalb des speicherbaren Bereichs von %2 bis %3.")
        .arg(text(value), text(lowest), text(highest));
}

void TRowDecode::EncodeValues()
{
    // Built apart, so that a refused value leaves no half-filled pack behind as a cache.
    TSamples pack(FData.size());
    for (std::size_t i = 0; i < FData.size(); ++i)
        pack[i] = Digit(FData[i]);
    FPack = std::move(pack);
}

std::size_t TRowDecode::DecodedLength(std::size_t count) const
{
    return count;
}

void TRowDecode::DecodeValues()
{
    AssignScaled(FData, FPack, Scalar(), FOffset);
}

void TRowDecode::SplitInterleaved()
{
    FPack = ::SplitInterleaved(FPack, FSkew).Force;
}

QString TRowDecode::GetText()
{
    return QString::fromLatin1(GetStoredText("\r\n"));
}

QByteArray TRowDecode::GetStoredText(QByteArrayView lineEnd)
{
    QByteArray text;
    // The codec that actually holds the row decides the form; a number list needs no packed samples.
    if (FCodec != cdNone && FPack.empty())
        CompressValues();
    if (FCodec != cdNone) {
        const QByteArray base64 = Values().toBase64();
        text.reserve(base64.size() + base64.size() / 76 * lineEnd.size());
        for (qsizetype i = 0; i < base64.size(); i += 76) {
            if (i > 0)
                text += lineEnd;
            text += QByteArrayView(base64).sliced(i, std::min<qsizetype>(76, base64.size() - i));
        }
    } else {
        // The shortest text that reads back as the same value: every stored digit survives a save
        // and reload, whatever the unit's step.
        // Room for the longest fixed form of a double (1.8e308 has 309 digits) and the line end.
        const qsizetype room = 400 + lineEnd.size();
        text.resize(static_cast<qsizetype>(FData.size()) * 12 + room);
        char *out = text.data();
        char *last = out + text.size();
        // A line end of one or two bytes is written without a call that copies it.
        const bool shortEnd = lineEnd.size() <= 2;
        const char endBytes[2] = {lineEnd.size() > 0 ? lineEnd[0] : '\0',
                                  lineEnd.size() > 1 ? lineEnd[1] : '\0'};
        for (double v : FData) {
            if (last - out < room) {
                const qsizetype used = out - text.data();
                text.resize(text.size() * 2);
                out = text.data() + used;
                last = text.data() + text.size();
            }
            out = WriteMachineNumber(out, last, v);
            if (shortEnd) {
                out[0] = endBytes[0];
                out[1] = endBytes[1];
                out += lineEnd.size();
            } else {
                out = std::copy(lineEnd.begin(), lineEnd.end(), out);
            }
        }
        text.truncate(out - text.data());
    }
    FDirty = false;
    return text;
}

void TRowDecode::SetText(const QString &text)
{
    SetStoredText(text.toUtf8());
}

void TRowDecode::SetStoredText(const QByteArray &text)
{
    if (FCodec != cdNone) {
        FRaw = DecodeBase64(text);
        FPack.clear();
        UnpackData();
    } else {
        FPack.clear();
        FRaw.clear();
        FCompressedAs.reset();
        // One pass over the characters: the lists hold a hundred thousand samples.
        const char *begin = text.constData();
        const char *end = begin + text.size();
        while (begin < end && IsBlank(*begin))
            ++begin;
        while (end > begin && IsBlank(end[-1]))
            --end;
        const char *const found = std::find_if(begin, end, [](char c) { return !IsNumberChar(c); });
        const char separator = found != end ? *found : ';';
        FData.clear();
        if (begin < end) {
            const std::size_t pieces = 1 + CountOf(begin, end, separator);
            CheckLength(pieces);
            FData.reserve(pieces);
        }
        // Each piece between separators is one number with blanks around it; the plain form is read
        // in the same pass, anything else again from the whole piece.
        const auto blank = [separator](char c) { return IsBlank(c) && c != separator; };
        for (const char *piece = begin; begin < end;) {
            const char *first = piece;
            while (first < end && blank(*first))
                ++first;
            const TPlainNumber plain = ScanPlainNumber(first, end);
            const char *stop = plain.stop;
            while (stop < end && blank(*stop))
                ++stop;
            if (plain.valid && (stop == end || *stop == separator)) {
                FData.push_back(plain.value);
            } else {
                stop = std::find(first, end, separator);
                const char *last = stop;
                while (last > first && blank(last[-1]))
                    --last;
                const double value = MachineNumber(first, last);
                // No text is written for such a value: it would not read back as what was read.
                if (!std::isfinite(value)) {
                    const auto place = FData.size() + 1;
                    FData.clear();
                    constexpr std::ptrdiff_t Shown = 40;
                    throw ERangeError(Tr("Der Wert \"%1\" an Stelle %2 ist keine endliche Zahl.")
                                          .arg(QString::fromUtf8(first, std::min(last - first, Shown)))
                                          .arg(place));
                }
                FData.push_back(value);
            }
            if (stop == end)
                break;
            piece = stop + 1;
        }
    }
    FDirty = false;
}
