/*
 * Holds the parts of the chunk container that do not depend on a tag type: the checksum, the name
 * filter and the error handling around opening a file. A checksum takes the header and then the
 * data of a chunk, in file order. AddHeader remembers its sum so that it can be left out of the
 * value, and AddData makes it count again.
 */
#include "measurement/TagFiles.h"

#include <QCoreApplication>

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void TCheckSum::AddHeader(const TTagBytes &tag, std::int32_t size)
{
    std::uint32_t raw = 0;
    for (int i = 0; i < 4; ++i)
        raw |= std::uint32_t(static_cast<unsigned char>(tag[i])) << (8 * i);
    // The tag "ABCD" reads as 0x44434241, so with 16 data bytes the header sum is 0x44434251.
    std::int32_t v = 0;
    if (__builtin_add_overflow(static_cast<std::int32_t>(raw), size, &v))
        throw EIntOverflow();
    FLastTag = v;
    if (__builtin_add_overflow(FChecksum, std::int64_t(v), &FChecksum))
        throw EIntOverflow();
}

void TCheckSum::AddData(const char *block, std::int64_t count)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(block);
    std::uint64_t sum = 0;
    std::int64_t i = 0;
#if defined(__SSE2__)
    // The sum of absolute differences against zero adds sixteen bytes into two 64-bit lanes at once,
    // several times as fast as widening the bytes step by step; two sums keep two additions in flight.
    const __m128i zero = _mm_setzero_si128();
    __m128i first = zero;
    __m128i second = zero;
    for (; i + 32 <= count; i += 32) {
        const auto *at = reinterpret_cast<const __m128i *>(bytes + i);
        first = _mm_add_epi64(first, _mm_sad_epu8(_mm_loadu_si128(at), zero));
        second = _mm_add_epi64(second, _mm_sad_epu8(_mm_loadu_si128(at + 1), zero));
    }
    const __m128i lanes = _mm_add_epi64(first, second);
    sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
#endif
    // Takes the last bytes, at most 31 after the vector loop, or the whole block where SSE2 is
    // missing.
    for (; i < count; ++i)
        sum += bytes[i];
    if (__builtin_add_overflow(FChecksum, static_cast<std::int64_t>(sum), &FChecksum))
        throw EIntOverflow();
    // Also done for an empty block, after which Value includes the last header.
    FLastTag = 0;
}

QString TTagEnumFilter::Filter(const QString &identifier) const
{
    // The final true cuts longer names, so "Abcde" becomes "Abcd", while "Ab" gets two blanks.
    return TEnumFilterPrefix::Filter(identifier).leftJustified(4, QLatin1Char(' '), true);
}

TEnumFindOptions TTagEnumFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultAny};
}

QString TagFiles::ErrorText(const QString &fileName, const QString &reason)
{
    return QCoreApplication::translate("TagFiles", "Fehler in der Datei \"%1\": %2").arg(fileName, reason);
}

void TagFiles::OpenFile(QFileDevice &file, QIODevice::OpenMode mode, const QString &fileName)
{
    if (!file.open(mode))
        throw ETagFile(ErrorText(fileName, file.errorString()));
}

QString TagFiles::BeyondEndText()
{
    return QCoreApplication::translate("TagFiles", "Ein Block reicht über das Dateiende hinaus");
}
