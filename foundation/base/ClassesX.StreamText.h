#pragma once

#include <QIODevice>
#include <QString>

#include <cstdint>

// Short texts in streams: the name tables and other small records store a text as one length byte and
// up to 255 bytes of UTF-8. Every function raises EWriteError / EReadError when the device refuses or
// ends early, and ERangeError when a text is too long for its length byte (nothing is written then).

// Writes the UTF-8 bytes of text with neither length nor terminator.
void WriteUtf8Text(const QString &text, QIODevice &stream);
// Writes one length byte, then the UTF-8 bytes of text.
void WriteShortUtf8Text(const QString &text, QIODevice &stream);
// Reads a length byte and that many bytes, decoded as UTF-8.
QString ReadShortUtf8Text(QIODevice &stream);
void WriteByteValue(QIODevice &stream, std::uint8_t value);
std::uint8_t ReadByteValue(QIODevice &stream);
