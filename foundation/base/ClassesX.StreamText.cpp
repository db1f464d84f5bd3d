/*
 * Moves texts and single bytes through a device, turning each short transfer into an exception.
 */
#include "foundation/base/ClassesX.StreamText.h"

#include "foundation/base/DeviceWrite.h"
#include "foundation/base/Exceptions.h"

namespace {

void writeAll(QIODevice &stream, const QByteArray &bytes)
{
    if (!WriteAll(stream, bytes))
        throw EWriteError();
}

} // namespace

void WriteUtf8Text(const QString &text, QIODevice &stream)
{
    writeAll(stream, text.toUtf8());
}

void WriteShortUtf8Text(const QString &text, QIODevice &stream)
{
    const QByteArray bytes = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 200 times ä makes 400 bytes and is refused
    // before anything is written.
    if (bytes.size() > 255)
        throw ERangeError();
    writeAll(stream, char(bytes.size()) + bytes);
}

QString ReadShortUtf8Text(QIODevice &stream)
{
    const int length = ReadByteValue(stream);
    const QByteArray bytes = stream.read(length);
    // Fewer bytes than announced means the stream ended inside the text; length 0 passes and gives
    // an empty text.
    if (bytes.size() != length)
        throw EReadError();
    return QString::fromUtf8(bytes);
}

void WriteByteValue(QIODevice &stream, std::uint8_t value)
{
    if (!stream.putChar(char(value)))
        throw EWriteError();
}

std::uint8_t ReadByteValue(QIODevice &stream)
{
    char value = 0;
    if (!stream.getChar(&value))
        throw EReadError();
    // The cast keeps lengths above 127 positive where char is signed: 200 would otherwise read as
    // -56.
    return std::uint8_t(value);
}
