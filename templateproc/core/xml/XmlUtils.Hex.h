#pragma once

#include <QByteArray>
#include <QString>

// Binary data as hex text in documents: two upper-case digits per byte, and a carriage return and line
// feed after every 64 bytes when more follow.
QString BytesToHexText(const QByteArray &bytes);
// The same for a text that holds one byte per character (the low byte of each character).
QString StringToHexText(const QString &text);
// Every pair of hex digits (either case) as one byte; characters that do not start a pair are skipped,
// a single digit left at the end is ignored.
QByteArray HexTextToBytes(const QString &text);
