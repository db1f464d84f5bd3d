#include "foundation/xml/SaxContentReader.h"

#include "foundation/xml/SaxError.h"

#include <algorithm>

namespace {

// Blanks of XML text: the parser delivers every other character as it stands.
bool IsBlankChar(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsBlank(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsBlankChar(static_cast<unsigned char>(c)); });
}

bool IsBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return IsBlankChar(c.unicode()); });
}

// Ends the parse at a foreign root; ReadDocument raises the error in place of the parser's.
struct TForeignRoot
{
};

} // namespace

TSaxContentReader::TSaxContentReader(const TSaxNames &names, const QString &name)
    : FName(name), FElementReader(names, FStatistics)
{}

void TSaxContentReader::ReadDocument(QIODevice &source)
{
    try {
        ParseDocument(*this, source, FName);
    } catch (const ESaxError &) {
        if (!FForeignRoot)
            throw;
    }
    if (FForeignRoot)
        RaiseForeignRoot(FName, FRoot);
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
    const bool isRoot = !FRootMet;
    if (isRoot) {
        FRootMet = true;
        FRoot = qName;
    }
    if (FInElement) {
        // The text that comes before the first child belongs to the parent. The attributes handed
        // over are the child's already: the text's procedure runs without any, as at the parent's end.
        FAttributeReader.SetAttributes(nullptr);
        CutIndentation(FText);
        FlushText();
    }
    FInElement = FElementReader.OpenElement(Element(qName));
    if (FInElement) {
        FAttributeReader.SetAttributes(&attributes);
        FElementReader.Run();
    }
    if (isRoot && !FElementReader.RootTaken()) {
        FForeignRoot = true;
        throw TForeignRoot();
    }
}

int TSaxContentReader::Element(const QString &qName)
{
    const std::size_t hash =
        static_cast<std::size_t>(qName.size()) * 7 + (qName.isEmpty() ? 0 : qName.back().unicode());
    TNameSlot &slot = FNameSlots[hash % FNameSlots.size()];
    // The reader hands over the same text for a name every time: most slots match without comparing.
    const bool same = slot.name.size() == qName.size() &&
                      (slot.name.constData() == qName.constData() || slot.name == qName);
    if (!same || slot.name.isNull()) {
        slot.name = qName;
        slot.element = FElementReader.Names().Decode(qName);
    }
    return slot.element;
}

void TSaxContentReader::characters(const QString &chars)
{
    // The blank runs between elements arrive here, one for nearly every element: they are dropped
    // before any conversion.
    if (!FInElement || (FText.isEmpty() && IsBlank(QStringView(chars))))
        return;
    utf8Characters(chars.toUtf8());
}

void TSaxContentReader::utf8Characters(QByteArrayView chars)
{
    if (!FInElement)
        return;
    if (FText.isEmpty() && IsBlank(chars))
        return;
    // The parser hands long texts over in pieces of a few hundred bytes; appending them one by one
    // would copy the text so far each time, so the room grows by doubling.
    const qsizetype needed = FText.size() + chars.size();
    if (needed > FText.capacity())
        FText.reserve(std::max(needed, 2 * FText.capacity()));
    FText.append(chars);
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
    if (!IsBlank(FText)) {
        FTextReader.FUtf8 = FText;
        FElementReader.RunText();
        FTextReader.FUtf8.clear();
    }
    // The buffer keeps its room for the next text: a document of measurements has one text of
    // megabytes per channel, and fresh room is paid for again page by page.
    FText.resize(0);
}
