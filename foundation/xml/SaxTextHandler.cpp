/*
 * Carries text content between the procedure and the document: the reader answers from the bytes
 * in FUtf8, the writer sends the given value straight to TSAXWriter, and the base class answers
 * from FChars.
 */
#include "foundation/xml/SaxTextHandler.h"

#include "foundation/xml/SaxWriter.h"

TTextHandler::~TTextHandler() = default;

void TTextHandler::Text(QString &value)
{
    value = FChars;
}

void TTextHandler::Utf8Text(QByteArray &value)
{
    value = FChars.toUtf8();
}

void TTextHandler::Flush()
{
    FChars.clear();
}

void TTextReader::Text(QString &value)
{
    value = QString::fromUtf8(FUtf8);
}

void TTextReader::Utf8Text(QByteArray &value)
{
    value = FUtf8;
}

void TTextReader::Flush()
{
    FUtf8.clear();
}

void TTextWriter::Text(QString &value)
{
    FWriter.Characters(value);
}

void TTextWriter::Utf8Text(QByteArray &value)
{
    FWriter.Utf8Characters(value);
}

void TTextWriter::Flush()
{
    // Text and Utf8Text bypass FChars, so only text placed there directly goes out here.
    if (!FChars.isEmpty())
        FWriter.Characters(FChars);
    FChars.clear();
}

namespace {

template <class TText, class TChar>
void CutTrailingIndentation(TText &text, TChar blank, TChar lineFeed)
{
    // One line feed goes at most, and only with nothing but blanks behind it: "a\n\n  " becomes
    // "a\n", while "a  " stays whole.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == blank)
        --end;
    if (end > 0 && text.at(end - 1) == lineFeed)
        text.truncate(end - 1);
}

} // namespace

void CutIndentation(QByteArray &text)
{
    CutTrailingIndentation(text, ' ', '\n');
}

void CutIndentation(QString &text)
{
    CutTrailingIndentation(text, QLatin1Char(' '), QLatin1Char('\n'));
}
