#include "foundation/xml/SaxContentReader.h"

#include "foundation/xml/SaxError.h"

namespace {

bool IsBlank(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

TSaxContentReader::TSaxContentReader(const TSaxNames &names, const QString &name)
    : FName(name), FElementReader(names, FStatistics)
{}

void TSaxContentReader::ReadDocument(QIODevice &source)
{
    ParseDocument(*this, source, FName);
}

void TSaxContentReader::startDocument()
{
    TSaxLogger::LogDocument(ssLoad, FName);
    FStatistics.StartTimer();
}

void TSaxContentReader::endDocument()
{
    FStatistics.LogEnd();
}

void TSaxContentReader::startElement(const QString &qName, const TSAXAttributes &attributes)
{
    if (FInElement) {
        // the text that comes before the first child belongs to the parent
        CutIndentation(FText);
        FlushText();
    }
    FInElement = FElementReader.OpenElement(Element(qName));
    if (!FInElement)
        return;
    FAttributeReader.SetAttributes(&attributes);
    FElementReader.Run();
}

int TSaxContentReader::Element(const QString &qName)
{
    const std::size_t hash =
        static_cast<std::size_t>(qName.size()) * 7 + (qName.isEmpty() ? 0 : qName.back().unicode());
    TNameSlot &slot = FNameSlots[hash % FNameSlots.size()];
    if (slot.name != qName || slot.name.isNull()) {
        slot.name = qName;
        slot.element = FElementReader.Names().Decode(qName);
    }
    return slot.element;
}

void TSaxContentReader::characters(const QString &chars)
{
    if (!FInElement)
        return;
    if (FText.isEmpty() && IsBlank(chars))
        return;
    FText += chars;
}

void TSaxContentReader::endElement(const QString &)
{
    if (!FElementReader.EndElement())
        return;
    FAttributeReader.SetAttributes(nullptr);
    if (FInElement)
        FlushText();
    FElementReader.CloseElement();
    FInElement = false;
}

void TSaxContentReader::FlushText()
{
    if (!QStringView(FText).trimmed().isEmpty()) {
        FTextReader.FChars = FText;
        FElementReader.RunText();
    }
    FText.clear();
}
