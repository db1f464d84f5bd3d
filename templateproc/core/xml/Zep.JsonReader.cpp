/*
 * Pulls one token after another out of a JSON text held in memory. Next skips blanks, handles the
 * closing bracket, comma and key that the innermost open bracket on FStack calls for, and leaves
 * the value itself to ReadValue. The helpers share FPos and move it just past what they consumed.
 * For {"a":[1]} the calls give tkStartObject, tkStartArray with key a, tkNumber with text 1,
 * tkEndArray, tkEndObject and tkEnd.
 */
#include "templateproc/core/xml/Zep.JsonReader.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

void TJsonReader::Fail() const
{
    throw EImportError(
        QCoreApplication::translate("Zep.JsonReader", "Ungültiger JSON-Text an Position %1").arg(FPos + 1));
}

void TJsonReader::SkipBlanks()
{
    while (FPos < FText.size() && (FText[FPos] == QLatin1Char(' ') || FText[FPos] == QLatin1Char('\t') ||
                                   FText[FPos] == QLatin1Char('\n') || FText[FPos] == QLatin1Char('\r')))
        ++FPos;
}

void TJsonReader::Expect(const char *word)
{
    const QLatin1String expected(word);
    // At the end of the text mid returns a shorter piece, which compares unequal. What follows the
    // word is left to Next: in [truex] the missing comma raises the error.
    if (QStringView(FText).mid(FPos, expected.size()) != expected)
        Fail();
    FPos += expected.size();
}

QString TJsonReader::ReadString()
{
    if (FPos >= FText.size() || FText[FPos] != QLatin1Char('"'))
        Fail();
    ++FPos;
    QString result;
    while (FPos < FText.size()) {
        const QChar c = FText[FPos++];
        if (c == QLatin1Char('"'))
            return result;
        if (c.unicode() < 0x20)
            Fail();
        if (c != QLatin1Char('\\')) {
            result += c;
            continue;
        }
        if (FPos >= FText.size())
            Fail();
        const QChar escape = FText[FPos++];
        switch (escape.unicode()) {
        case '"':
            result += QLatin1Char('"');
            break;
        case '\\':
            result += QLatin1Char('\\');
            break;
        case '/':
            result += QLatin1Char('/');
            break;
        case 'b':
            result += QLatin1Char('\b');
            break;
        case 'f':
            result += QLatin1Char('\f');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'u': {
            bool ok = false;
            const ushort code = FText.mid(FPos, 4).toUShort(&ok, 16);
            // Near the end of the text mid returns fewer than four characters, which could still
            // convert, as 41 does; the length check refuses them.
            if (!ok || FText.mid(FPos, 4).size() != 4)
                Fail();
            FPos += 4;
            // Each escape yields one UTF-16 unit, so a character beyond U+FFFF takes two escapes,
            // whose surrogates join in result.
            result += QChar(code);
            break;
        }
        default:
            Fail();
        }
    }
    Fail();
}

QString TJsonReader::ReadNumber()
{
    const qsizetype start = FPos;
    auto digits = [this] {
        const qsizetype from = FPos;
        // isDigit also accepts digits of other scripts, which the limit of 128 keeps out.
        while (FPos < FText.size() && FText[FPos].isDigit() && FText[FPos].unicode() < 128)
            ++FPos;
        if (FPos == from)
            Fail();
    };
    // Needs no bounds check, because ReadValue has already seen a minus or a digit at FPos.
    if (FText[FPos] == QLatin1Char('-'))
        ++FPos;
    digits();
    if (FPos < FText.size() && FText[FPos] == QLatin1Char('.')) {
        ++FPos;
        digits();
    }
    if (FPos < FText.size() && (FText[FPos] == QLatin1Char('e') || FText[FPos] == QLatin1Char('E'))) {
        ++FPos;
        if (FPos < FText.size() && (FText[FPos] == QLatin1Char('+') || FText[FPos] == QLatin1Char('-')))
            ++FPos;
        digits();
    }
    return FText.mid(start, FPos - start);
}

TJsonReader::TToken TJsonReader::ReadValue()
{
    if (FPos >= FText.size())
        Fail();
    const QChar c = FText[FPos];
    if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
        // Checked before the push, so 512 open brackets are accepted and one more fails.
        if (Depth() >= MaxDepth)
            Fail();
        ++FPos;
        FStack.push_back(c);
        FNeedComma = false;
        return c == QLatin1Char('{') ? tkStartObject : tkStartArray;
    }
    // A scalar is complete at once, so a comma must precede the next member; for an object or
    // array Next sets this at the closing bracket.
    FNeedComma = true;
    if (c == QLatin1Char('"')) {
        FValue = ReadString();
        return tkString;
    }
    if (c == QLatin1Char('-') || (c.isDigit() && c.unicode() < 128)) {
        FValue = ReadNumber();
        return tkNumber;
    }
    FValue.clear();
    switch (c.unicode()) {
    case 't':
        Expect("true");
        return tkTrue;
    case 'f':
        Expect("false");
        return tkFalse;
    case 'n':
        Expect("null");
        return tkNull;
    default:
        Fail();
    }
}

TJsonReader::TToken TJsonReader::Next()
{
    SkipBlanks();
    FKey.clear();
    if (FStack.empty()) {
        if (FDone) {
            if (FPos < FText.size())
                Fail();
            return tkEnd;
        }
        FDone = true;
        FInArray = false;
        const TToken token = ReadValue();
        SkipBlanks();
        // Text after a top-level scalar fails here, in the same call; after a top-level object or
        // array it fails in the call that follows the closing bracket.
        if (FStack.empty() && FPos < FText.size())
            Fail();
        return token;
    }
    const QChar open = FStack.back();
    const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char(']');
    // Tested before the comma, so that both [] and [1] can close. It is not repeated after a
    // comma: in [1,] the bracket reaches ReadValue and fails.
    if (FPos < FText.size() && FText[FPos] == close) {
        ++FPos;
        FStack.pop_back();
        FNeedComma = true;
        return open == QLatin1Char('{') ? tkEndObject : tkEndArray;
    }
    if (FNeedComma) {
        if (FPos >= FText.size() || FText[FPos] != QLatin1Char(','))
            Fail();
        ++FPos;
        SkipBlanks();
    }
    FInArray = open == QLatin1Char('[');
    if (!FInArray) {
        FKey = ReadString();
        SkipBlanks();
        if (FPos >= FText.size() || FText[FPos] != QLatin1Char(':'))
            Fail();
        ++FPos;
        SkipBlanks();
    }
    return ReadValue();
}
