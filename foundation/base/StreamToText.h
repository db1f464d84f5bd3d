#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

// How the bytes of a text are encoded.
enum TTextEncoding
{
    teUnknown, // find out from the byte-order mark
    teAnsi,    // Windows-1252, the single-byte code page of older files
    teUtf8,
    teUtf16LE,
    teUtf16BE,
};

// The whole stream from position 0 as text. With encoding teUnknown the byte-order mark decides (no
// mark: Windows-1252) and encoding tells what was found; with a given encoding its byte-order mark
// is skipped when present. The stream is closed and freed in every case.
QString StreamToTextEnc(std::unique_ptr<QIODevice> stream, TTextEncoding &encoding);
QString StreamToText(std::unique_ptr<QIODevice> stream);
