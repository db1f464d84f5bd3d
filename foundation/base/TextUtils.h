#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>

// Character searches, a simple tokenizer, hexadecimal and byte helpers and small text-list helpers.
// Positions are 1-based; 0 means "not found".

// First position >= start holding ch; 0 when start <= 0 or there is none.
qsizetype PosChar(QChar ch, const QString &text, qsizetype start = 1);
// The same search; the log texts use it under this name.
qsizetype PosCharFrom(QChar ch, const QString &text, qsizetype start);
// First position >= start whose character is one of chars.
qsizetype PosCharSet(const QString &chars, const QString &text, qsizetype start = 1);
// First position >= start whose character differs from ch; 0 when the text ends first.
qsizetype SkipChar(QChar ch, const QString &text, qsizetype start = 1);
// The smaller of two positions where 0 stands for "not found".
qsizetype MinPos(qsizetype a, qsizetype b);

// A process-wide tokenizer for the main thread: FirstToken starts it on text with separator and
// returns the first token; NextToken returns the following ones and an empty text when exhausted.
QString FirstToken(const QString &text, QChar separator);
QString NextToken(const QString &text);

// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigit(QChar ch);
// The text read as a hexadecimal 32-bit number up to the first character that is no hex digit;
// errors are ignored (the value read so far, 0 for none).
std::int32_t HexToInt(const QString &text);
// The same; true only when the whole, non-empty text was read.
bool TryHexToInt(const QString &text, std::int32_t &value);

constexpr std::uint16_t HiWord(std::uint32_t value)
{
    return std::uint16_t(value >> 16);
}
constexpr std::uint16_t LoWord(std::uint32_t value)
{
    return std::uint16_t(value & 0xFFFF);
}

// Unsigned sum of the bytes.
std::uint64_t SumBytes(QByteArrayView bytes);
// The length without the trailing zero bytes; 0 when every byte is zero.
qsizetype TrimmedZeroLength(QByteArrayView bytes);
// Every byte widened one to one to the characters U+0000..U+00FF.
QString BytesToWideText(QByteArrayView bytes);

// Text with every occurrence of each character of chars removed.
QString RemoveChars(const QString &text, const QString &chars);
// Split at every line feed, a carriage return before it dropped; n line feeds give n + 1 entries,
// an empty text gives none.
QStringList SplitLines(const QString &text);
// Prefix, the non-empty parts joined by separator, suffix; empty (without prefix and suffix) when
// every part is empty.
QString JoinStrings(const QStringList &parts, const QString &separator);
QString JoinStrings(const QStringList &parts, const QString &prefix, const QString &separator,
                    const QString &suffix);
// True when the text, leading blanks and control characters skipped, starts with 1, J, T, W or Y.
bool TextToBool(const QString &text);

// The name of the user the process runs as; empty when it cannot be found.
QString GetWindowsUserName();
