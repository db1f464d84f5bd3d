/*
 * Gives tagCS its raw bytes and stores chunk texts as Windows-1252.
 */
#include "measurement/Files.Tags.h"

QString TTagFilter::Filter(const QString &identifier) const
{
    const QString name = TTagEnumFilter::Filter(identifier);
    // The explicit length keeps the zero bytes, which would otherwise end the string.
    return name == QLatin1String("CS  ") ? QString::fromLatin1("\x08\x00\x08\x00", 4) : name;
}

void TTagFileWriter::SaveAnsiStr(TTag tag, const QString &text)
{
    Save(tag, StringToWin1252(text));
}

QString TTagFileReader::LoadAnsiStr()
{
    return Win1252ToString(LoadAll());
}
