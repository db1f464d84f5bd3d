/*
 * Builds PNG chunks and splices them in at a fixed offset, without decoding the picture.
 */
#include "templateproc/output/Zep.PngText.h"

#include <QtEndian>

#include <zlib.h>

namespace {

const QByteArray Signature("\x89PNG\r\n\x1A\n", 8);
// Signature, then the header chunk: length, type, 13 bytes of data and CRC.
constexpr qsizetype HeaderEnd = 8 + 4 + 4 + 13 + 4;

QByteArray Chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    // The length counts the data alone, while the CRC below covers type and data but not the
    // length.
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    chunk += body;
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
    QByteArray tail(4, '\0');
    qToBigEndian(quint32(crc), tail.data());
    return chunk + tail;
}

} // namespace

QByteArray AddPngText(const QByteArray &png, const std::vector<std::pair<QString, QString>> &texts)
{
    // The header must be complete and come first, since the texts are inserted at byte 33.
    if (!png.startsWith(Signature) || png.size() < HeaderEnd || png.mid(12, 4) != "IHDR")
        return png;
    QByteArray chunks;
    // A zero byte separates keyword and text, as tEXt demands.
    for (const auto &[keyword, text] : texts)
        if (!text.isEmpty())
            chunks += Chunk("tEXt", keyword.toLatin1() + '\0' + text.toLatin1());
    return png.left(HeaderEnd) + chunks + png.mid(HeaderEnd);
}
