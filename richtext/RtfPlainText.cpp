/*
 * Reduces RTF to one line of text in three passes over a string, without keeping the state of
 * groups or fonts. The order of the passes matters. Escapes are decoded while their backslashes
 * still stand, and font groups go before the control words, since afterwards nothing would mark
 * the font names as different from the text. The line ends, semicolons and braces that are left
 * become blanks last, because the second pass needs the braces for matching.
 */
#include "richtext/RtfPlainText.h"

#include "richtext/RtfCodePage.h"

#include <QRegularExpression>

namespace {

int HexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Needs all four characters, so a cut-off escape at the end of the text is no escape and is left
// to the later passes.
bool IsHexEscape(const QString &text, qsizetype at)
{
    return at >= 0 && at + 3 < text.size() && text[at] == u'\\' && text[at + 1] == u'\'' &&
           HexValue(text[at + 2]) >= 0 && HexValue(text[at + 3]) >= 0;
}

// Step 1: "\uN" with its fallback and runs of "\'xx" (a double-byte character is two of them) decoded.
QString DecodeEscapes(const QString &rtf)
{
    static const QRegularExpression codePage(QStringLiteral("\\\\ansicpg(\\d+)"));
    const QRegularExpressionMatch match = codePage.match(rtf);
    // A number too large for an int gives 0 here, which DecodeCodePage reads as Windows-1252.
    const int page = match.hasMatch() ? match.captured(1).toInt() : RtfDefaultCodePage;
    QString text;
    text.reserve(rtf.size());
    for (qsizetype i = 0; i < rtf.size();) {
        if (IsHexEscape(rtf, i)) {
            QByteArray bytes;
            while (IsHexEscape(rtf, i)) {
                // For "\'e9" this is 14 * 16 + 9 = 233.
                bytes.append(char(HexValue(rtf[i + 2]) * 16 + HexValue(rtf[i + 3])));
                i += 4;
            }
            text += DecodeCodePage(bytes, page);
            continue;
        }
        if (rtf[i] == u'\\' && i + 2 < rtf.size() && rtf[i + 1] == u'u' &&
            (rtf[i + 2].isDigit() || (rtf[i + 2] == u'-' && i + 3 < rtf.size() && rtf[i + 3].isDigit()))) {
            qsizetype end = i + 3;
            while (end < rtf.size() && rtf[end].isDigit())
                ++end;
            const int value = rtf.mid(i + 2, end - i - 2).toInt();
            text += QChar(char16_t(value));
            if (end < rtf.size() && rtf[end] == u' ')
                ++end;
            // The fallback: one escaped byte or one plain character.
            if (IsHexEscape(rtf, end))
                end += 4;
            else if (end < rtf.size() && rtf[end] != u'\\' && rtf[end] != u'{' && rtf[end] != u'}')
                ++end;
            i = end;
            continue;
        }
        text += rtf[i++];
    }
    return text;
}

// Step 2: font groups "{\f" up to their matching brace; one that is not closed stays.
void RemoveFontGroups(QString &text)
{
    for (qsizetype start = text.indexOf(QStringLiteral("{\\f")); start >= 0;
         start = text.indexOf(QStringLiteral("{\\f"))) {
        int depth = 0;
        // Counting starts on the opening brace itself, so the depth is 1 after the first step and
        // returns to 0 at its match.
        qsizetype end = start;
        for (; end < text.size(); ++end) {
            if (text[end] == u'{')
                ++depth;
            else if (text[end] == u'}' && --depth == 0)
                break;
        }
        // Leaving the loop is needed here: the same group would be found again without end.
        if (end >= text.size())
            return;
        text.remove(start, end - start + 1);
    }
}

// Step 3: control words up to and including the next blank, or up to a decoded character.
void RemoveControlWords(QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // Stops only at a blank or a character beyond ASCII, so adjoining words go in one step:
        // "\b\fs20 Text" leaves "Text".
        while (end < text.size() && text[end] != u' ' && text[end].unicode() < 0x80)
            ++end;
        if (end < text.size() && text[end] == u' ')
            ++end;
        // The index stays, since the character after the removed part has moved to it.
        text.remove(i, end - i);
    }
}

} // namespace

QString RtfToPlainText(const QString &rtf)
{
    QString text = DecodeEscapes(rtf);
    RemoveFontGroups(text);
    RemoveControlWords(text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar ch : {u';', u'{', u'}'})
        text.replace(ch, u' ');
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral(" ") : text;
}
