/*
 * Converts between bytes and hexadecimal text. The writer gives upper-case digits with a line
 * break after each 64 bytes that have more to follow; the reader takes both cases and steps over
 * what is not a digit pair, so it reads the writer's line breaks without special handling.
 */
#include "templateproc/core/XmlUtils.Hex.h"

namespace {

constexpr int BytesPerLine = 64;

int HexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

QString BytesToHexText(const QByteArray &bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() * 2 + bytes.size() / BytesPerLine * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % BytesPerLine == 0)
            text += QLatin1String("\r\n");
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += QLatin1Char(Digits[byte >> 4]);
        text += QLatin1Char(Digits[byte & 0x0F]);
    }
    return text;
}

QString StringToHexText(const QString &text)
{
    // Keeps the low byte of each UTF-16 unit: U+20AC gives "AC".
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
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        // Moves on by one character, not two, so that the pair after a line break is still found:
        // in "\n4A" the pair "\n4" fails and "4A" gives 0x4A. A single digit at the end is
        // dropped.
        if (high < 0 || low < 0) {
            ++i;
            continue;
        }
        bytes.append(char(high << 4 | low));
        i += 2;
    }
    return bytes;
}
