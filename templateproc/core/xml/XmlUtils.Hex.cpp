/*
 * Turns bytes into wrapped hex text and back, the reader stepping over line breaks like other
 * characters that are no digits.
 */
#include "templateproc/core/xml/XmlUtils.Hex.h"

#include "foundation/base/TextUtils.h"

namespace {

constexpr int BytesPerLine = 64;

} // namespace

QString BytesToHexText(const QByteArray &bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    QString text;
    // Enough for all digits and breaks: 130 bytes need 260 digits and two breaks, 264 characters.
    text.reserve(bytes.size() * 2 + bytes.size() / BytesPerLine * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % BytesPerLine == 0)
            text += QLatin1String("\r\n");
        // Unsigned, because a negative char would give a negative index after the shift.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += QLatin1Char(Digits[byte >> 4]);
        text += QLatin1Char(Digits[byte & 0x0F]);
    }
    return text;
}

QString StringToHexText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text)
        bytes.append(char(ch.unicode() & 0xFF));
    return BytesToHexText(bytes);
}

QByteArray HexTextToBytes(const QString &text)
{
    QByteArray bytes;
    qsizetype i = 0;
    while (i + 1 < text.size()) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            // Only one character is skipped, so the next one can still start a pair: "4G41" gives
            // the single byte 0x41.
            ++i;
            continue;
        }
        bytes.append(char(high << 4 | low));
        i += 2;
    }
    return bytes;
}
