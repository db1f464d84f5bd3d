#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// The binary pieces of the log streams (tagged log files, the remote viewer): little-endian integers,
// 8-byte doubles, 10-byte extended floats and short UTF-8 texts. Reads raise EReadError when the stream
// ends early, writes EWriteError when the device refuses.

void WriteUInt16(QIODevice &stream, std::uint16_t value);
void WriteUInt32(QIODevice &stream, std::uint32_t value);
void WriteInt64(QIODevice &stream, std::int64_t value);
void WriteDouble(QIODevice &stream, double value);
// The value in the 80-bit extended format of the stored records; every double converts exactly.
void WriteExtended(QIODevice &stream, double value);
void WriteBytes(QIODevice &stream, const QByteArray &bytes);

std::uint16_t ReadUInt16(QIODevice &stream);
std::uint32_t ReadUInt32(QIODevice &stream);
std::int64_t ReadInt64(QIODevice &stream);
double ReadDouble(QIODevice &stream);
// An extended value rounded to the nearest double (infinite beyond the double range).
double ReadExtended(QIODevice &stream);
QByteArray ReadBytes(QIODevice &stream, qint64 count);

// A log text as length byte and UTF-8 bytes. A text of more than 255 bytes is cut at the last whole
// character that fits: a log line must never end the log because it is too long.
void WriteLogText(QIODevice &stream, const QString &text);
// The UTF-8 bytes of text, at most limit of them, cut before a character that would not fit whole.
QByteArray Utf8Prefix(const QString &text, qsizetype limit);
