/*
 * Converts between UTF-16 text and Windows-1252 bytes, and builds zero-filled record fields on top
 * of that. Both directions share one table for 0x80 to 0x9F; other bytes equal their character
 * numbers. Decoding cannot fail, while encoding replaces what does not fit.
 */
#include "foundation/base/CodePage.h"

namespace {

// Characters of the bytes 0x80..0x9F; the undefined ones keep their own number.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char ByteOf(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return char(ch);
    // The index is the distance from 0x80: U+201A stands at 2 and becomes byte 0x82.
    for (int i = 0; i < 32; ++i)
        if (HighControls[i] == ch)
            return char(0x80 + i);
    return '?';
}

} // namespace

QString Win1252ToString(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = std::uint8_t(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QByteArray StringToWin1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Skipping the low half makes a pair yield one question mark; an unpaired half yields one
        // too.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes.append(ch.isSurrogate() ? '?' : ByteOf(ch.unicode()));
    }
    return bytes;
}

QString DecodeFixedText(QByteArrayView field)
{
    const qsizetype end = field.indexOf('\0');
    return Win1252ToString(end < 0 ? field : field.first(end));
}

QByteArray EncodeFixedText(QStringView text, qsizetype width)
{
    QByteArray field = StringToWin1252(text);
    // Text that fills the width leaves no closing zero, which DecodeFixedText accepts.
    field.resize(width, '\0');
    return field;
}
