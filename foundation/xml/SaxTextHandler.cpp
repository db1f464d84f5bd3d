#include "foundation/xml/SaxTextHandler.h"

#include "foundation/xml/SaxWriter.h"

TTextHandler::~TTextHandler() = default;

void TTextHandler::Text(QString &value)
{
    value = FChars;
}

void TTextHandler::Flush()
{
    FChars.clear();
}

void TTextWriter::Text(QString &value)
{
    FWriter.Characters(value);
}

void TTextWriter::Flush()
{
    if (!FChars.isEmpty())
        FWriter.Characters(FChars);
    FChars.clear();
}

void CutIndentation(QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    if (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
        text.truncate(end - 1);
}
