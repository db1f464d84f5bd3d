/*
 * Searches, splits, converts and joins short texts and byte runs. The position searches share
 * FindFrom, which turns 1-based positions into Qt's 0-based indexes and back. The tokenizer keeps
 * its place and separator in one static object but not the text, so a caller passes the same text
 * to FirstToken and to each NextToken, and finishes one text before starting another.
 */
#include "foundation/base/TextUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

struct Tokenizer
{
    // 1-based start of the next token; 0 when there is none left.
    qsizetype position = 0;
    QChar separator;
};

Tokenizer &TheTokenizer()
{
    static Tokenizer tokenizer;
    return tokenizer;
}

// The position of the first character at or after start that satisfies match.
template <typename Match>
qsizetype FindFrom(const QString &text, qsizetype start, Match match)
{
    if (start <= 0)
        return 0;
    // Searching "abc" for b from position 2 starts at index 1 and returns 2.
    for (qsizetype i = start - 1; i < text.size(); ++i)
        if (match(text[i]))
            return i + 1;
    return 0;
}

// Reads hex digits into a 32-bit value like the class library's number reading: stops at the first
// foreign character or where a further digit would overflow; tells whether everything was read.
bool ReadHex(const QString &text, std::int32_t &value)
{
    std::uint32_t result = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        // Above 0x0FFFFFFF the top four bits are in use and a shift would lose them. "123456789"
        // thus stops after eight digits with 0x12345678, while leading zeros cost nothing.
        if (digit < 0 || result > 0x0FFFFFFF)
            break;
        result = result << 4 | std::uint32_t(digit);
    }
    // Eight digits fill the sign bit too: "FFFFFFFF" gives -1.
    value = std::int32_t(result);
    return !text.isEmpty() && i == text.size();
}

} // namespace

int HexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

qsizetype PosChar(QChar ch, const QString &text, qsizetype start)
{
    return FindFrom(text, start, [ch](QChar c) { return c == ch; });
}

qsizetype PosCharFrom(QChar ch, const QString &text, qsizetype start)
{
    return PosChar(ch, text, start);
}

qsizetype PosCharSet(const QString &chars, const QString &text, qsizetype start)
{
    return FindFrom(text, start, [&chars](QChar c) { return chars.contains(c); });
}

qsizetype SkipChar(QChar ch, const QString &text, qsizetype start)
{
    return FindFrom(text, start, [ch](QChar c) { return c != ch; });
}

qsizetype MinPos(qsizetype a, qsizetype b)
{
    // A 0 must lose against a real position, though it is the smaller number: 0 and 5 give 5, 7
    // and 3 give 3.
    if (a == 0 || (b != 0 && a >= b))
        return b;
    return a;
}

QString FirstToken(const QString &text, QChar separator)
{
    TheTokenizer() = {1, separator};
    return NextToken(text);
}

QString NextToken(const QString &text)
{
    Tokenizer &tokenizer = TheTokenizer();
    // A start one past the end is still valid: it is the empty token after a trailing separator.
    // "a;" gives "a", then an empty token, and only then is the tokenizer exhausted; the empty
    // results look alike to the caller.
    if (tokenizer.position <= 0 || tokenizer.position > text.size() + 1) {
        tokenizer.position = 0;
        return QString();
    }
    const qsizetype start = tokenizer.position;
    const qsizetype end = PosChar(tokenizer.separator, text, start);
    if (end == 0) {
        tokenizer.position = 0;
        return text.mid(start - 1);
    }
    // In "a;b" the first separator is at 2, so the token is one character long and the next one
    // starts at 3.
    tokenizer.position = end + 1;
    return text.mid(start - 1, end - start);
}

std::int32_t HexToInt(const QString &text)
{
    std::int32_t value = 0;
    // The result is ignored on purpose: "1Fg" gives 31, the value read before the g.
    ReadHex(text, value);
    return value;
}

bool TryHexToInt(const QString &text, std::int32_t &value)
{
    std::int32_t read = 0;
    // On failure the caller's value stays untouched, which is why the number is read into a local
    // first.
    if (!ReadHex(text, read))
        return false;
    value = read;
    return true;
}

std::uint64_t SumBytes(QByteArrayView bytes)
{
    std::uint64_t sum = 0;
    // char may be signed; without the cast a byte FF would count as -1 instead of 255.
    for (const char byte : bytes)
        sum += std::uint8_t(byte);
    return sum;
}

qsizetype TrimmedZeroLength(QByteArrayView bytes)
{
    qsizetype length = bytes.size();
    // Only the tail is cut: 41 00 42 00 00 has length 3, its inner zero included.
    while (length > 0 && bytes[length - 1] == 0)
        --length;
    return length;
}

QString BytesToWideText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

QString RemoveChars(const QString &text, const QString &chars)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text)
        if (!chars.contains(ch))
            result.append(ch);
    return result;
}

QStringList SplitLines(const QString &text)
{
    // Splitting an empty text would give one empty entry instead of none.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only a carriage return followed by a line feed ends a line; the last entry has none after it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1Char('\r')))
            lines[i].chop(1);
    return lines;
}

QString JoinStrings(const QStringList &parts, const QString &separator)
{
    return JoinStrings(parts, QString(), separator, QString());
}

QString JoinStrings(const QStringList &parts, const QString &prefix, const QString &separator,
                    const QString &suffix)
{
    QString joined;
    bool any = false;
    for (const QString &part : parts) {
        // Empty parts bring no separator: "a", "" and "b" joined by "," give "a,b".
        if (part.isEmpty())
            continue;
        if (any)
            joined += separator;
        joined += part;
        any = true;
    }
    return any ? prefix + joined + suffix : QString();
}

bool TextToBool(const QString &text)
{
    for (const QChar ch : text) {
        // Only the first character above the blank decides: " yes" and "10" are true, "on" is
        // false.
        if (ch.unicode() <= u' ')
            continue;
        return QStringLiteral("1JTWYjtwy").contains(ch);
    }
    return false;
}

QString GetWindowsUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system names no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    // A user without an entry is no error for getpwuid_r: it returns 0 and leaves found null. The
    // name points into buffer, so it is copied into the QString before buffer goes.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}
