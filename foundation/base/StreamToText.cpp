/*
 * Reads a whole stream and decodes it into a QString. StreamToTextEnc lets Detect choose the
 * encoding when the caller does not know it, cuts off the matching byte-order mark and decodes the
 * rest; StreamToText does the same and drops the encoding found.
 */
#include "foundation/base/StreamToText.h"

#include "foundation/base/CodePage.h"

#include <QStringDecoder>

namespace {

QByteArrayView Preamble(TTextEncoding encoding)
{
    switch (encoding) {
    case teUtf8:
        return "\xEF\xBB\xBF";
    case teUtf16LE:
        return "\xFF\xFE";
    case teUtf16BE:
        return "\xFE\xFF";
    case teUnknown:
    case teAnsi:
        break;
    }
    return {};
}

TTextEncoding Detect(QByteArrayView bytes)
{
    for (const TTextEncoding candidate : {teUtf8, teUtf16LE, teUtf16BE})
        if (bytes.startsWith(Preamble(candidate)))
            return candidate;
    return teAnsi;
}

} // namespace

QString StreamToTextEnc(std::unique_ptr<QIODevice> stream, TTextEncoding &encoding)
{
    // A null stream, or one that cannot be opened or rewound, gives an empty text and leaves
    // encoding as it was, so teUnknown may come back.
    if (!stream || (!stream->isOpen() && !stream->open(QIODevice::ReadOnly)) || !stream->seek(0))
        return QString();
    const QByteArray bytes = stream->readAll();
    stream.reset();
    if (encoding == teUnknown)
        encoding = Detect(bytes);
    QByteArrayView body(bytes);
    // The mark of teAnsi is empty and cuts nothing: the bytes EF BB BF 41 read as teUnknown give
    // "A", but read as teAnsi they keep three characters before it.
    if (body.startsWith(Preamble(encoding)))
        body = body.sliced(Preamble(encoding).size());
    switch (encoding) {
    case teUtf8:
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)(body);
    case teUtf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(body);
    case teUtf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(body);
    case teUnknown:
    case teAnsi:
        break;
    }
    return Win1252ToString(body);
}

QString StreamToText(std::unique_ptr<QIODevice> stream)
{
    TTextEncoding encoding = teUnknown;
    return StreamToTextEnc(std::move(stream), encoding);
}
