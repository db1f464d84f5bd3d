/*
 * Turns the character set numbers and code pages of RTF into decoders, and maps characters back to
 * Windows-1252 bytes. CodePageOfCharset gives the number that DecodeCodePage expects; its 0 for an
 * unlisted set makes DecodeCodePage read Windows-1252 unless the caller puts in a page of its own.
 * Decoding goes through one decoder kept per thread, which is reset before each use, so a call
 * never depends on the bytes of the call before.
 */
#include "richtext/RtfCodePage.h"

#include "foundation/base/CodePage.h"

#include <QStringDecoder>

#include <array>

namespace {

// ICU's names of the Windows code pages.
QByteArray CodePageName(int codePage)
{
    switch (codePage) {
    case 932:
        return QByteArray("Shift_JIS");
    case 936:
        return QByteArray("GBK");
    case 949:
        return QByteArray("windows-949");
    case 950:
        return QByteArray("Big5");
    case 874:
        return QByteArray("windows-874");
    case 10000:
        return QByteArray("macintosh");
    case 437:
    case 850:
    case 852:
    case 866:
        // The number completes the name: 437 gives "IBM437", and in the default branch 1251 gives
        // "windows-1251".
        return "IBM" + QByteArray::number(codePage);
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

// The decoder of the code page last asked for on this thread: opening one costs far more than a short
// run of text, and a document rarely changes its code page.
QStringDecoder *DecoderOf(int codePage)
{
    struct TCache
    {
        // No page has been opened yet: DecodeCodePage never asks for 0, so the first request
        // always differs and opens a decoder.
        int codePage = 0;
        QStringDecoder decoder;
    };
    thread_local TCache cache;
    if (cache.codePage != codePage) {
        cache.decoder = QStringDecoder(CodePageName(codePage).constData());
        // Noted even when the decoder is invalid, so an unknown page is not opened again for each
        // run.
        cache.codePage = codePage;
    }
    // A lead byte left at the end of the previous run would otherwise join the first byte of this
    // one.
    cache.decoder.resetState();
    return cache.decoder.isValid() ? &cache.decoder : nullptr;
}

} // namespace

int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    default:
        return 0;
    }
}

QString DecodeCodePage(QByteArrayView bytes, int codePage)
{
    QStringDecoder *decoder =
        codePage == RtfDefaultCodePage || codePage <= 0 || codePage > 65535 ? nullptr : DecoderOf(codePage);
    return decoder ? decoder->decode(bytes) : Win1252ToString(bytes);
}

int Win1252ByteOf(char16_t ch)
{
    // In these ranges Windows-1252 equals Latin-1, so U+00E9 is simply byte 0xE9; only 0x80 to
    // 0x9F need the table.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    static const std::array<char16_t, 32> high = [] {
        std::array<char16_t, 32> table{};
        QByteArray bytes(32, '\0');
        for (int i = 0; i < 32; ++i)
            bytes[i] = char(0x80 + i);
        const QString text = Win1252ToString(bytes);
        for (int i = 0; i < 32; ++i)
            table[i] = text[i].unicode();
        return table;
    }();
    for (int i = 0; i < 32; ++i)
        if (high[i] == ch)
            return 0x80 + i;
    return -1;
}
