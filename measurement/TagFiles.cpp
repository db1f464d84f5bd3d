#include "measurement/TagFiles.h"

#include <QCoreApplication>

#include <algorithm>

#include <limits>

void TCheckSum::AddHeader(const TTagBytes &tag, std::int32_t size)
{
    std::uint32_t raw = 0;
    for (int i = 0; i < 4; ++i)
        raw |= std::uint32_t(static_cast<unsigned char>(tag[i])) << (8 * i);
    std::int32_t v = 0;
    if (__builtin_add_overflow(static_cast<std::int32_t>(raw), size, &v))
        throw EIntOverflow();
    FLastTag = v;
    if (__builtin_add_overflow(FChecksum, std::int64_t(v), &FChecksum))
        throw EIntOverflow();
}

void TCheckSum::AddData(const char *block, std::int64_t count)
{
    // Sums of at most 2^24 bytes fit 32 bits, which the compiler adds many at a time.
    constexpr std::int64_t Piece = std::int64_t(1) << 24;
    const auto *bytes = reinterpret_cast<const unsigned char *>(block);
    std::int64_t sum = 0;
    for (std::int64_t start = 0; start < count; start += Piece) {
        const std::int64_t end = std::min(count, start + Piece);
        std::uint32_t part = 0;
        for (std::int64_t i = start; i < end; ++i)
            part += bytes[i];
        sum += part;
    }
    if (__builtin_add_overflow(FChecksum, sum, &FChecksum))
        throw EIntOverflow();
    FLastTag = 0;
}

QString TTagEnumFilter::Filter(const QString &identifier) const
{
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
