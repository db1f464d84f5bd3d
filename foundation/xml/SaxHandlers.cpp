#include "foundation/xml/SaxHandlers.h"

#include <algorithm>

int TSAXAttributes::getIndexFromQName(const QString &qName) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].qName == qName)
            return static_cast<int>(i);
    return -1;
}

void TSAXAttributes::addAttribute(const QString &qName, const QString &value)
{
    m_items.push_back({qName, value});
}

void TSAXAttributes::setUtf8(int index, const QString &qName, QByteArrayView value)
{
    TItem &item = m_items.at(static_cast<std::size_t>(index));
    // The reader hands over the same text for a name every time: assigning it again would cost two
    // atomic reference counts per attribute.
    if (item.qName.constData() != qName.constData() || item.qName.size() != qName.size())
        item.qName = qName;
    // Values are nearly always ASCII: widened into the value's own room (a value that another list
    // still shares is copied first by resize).
    const bool ascii =
        std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        item.value = QString::fromUtf8(value);
        return;
    }
    item.value.resize(value.size());
    char16_t *wide = reinterpret_cast<char16_t *>(item.value.data());
    for (qsizetype i = 0; i < value.size(); ++i)
        wide[i] = static_cast<unsigned char>(value[i]);
}

void TSAXAttributes::removeAttribute(int index)
{
    m_items.at(index); // range check before the erase
    m_items.erase(m_items.begin() + index);
}

TVBSAXContentHandler::~TVBSAXContentHandler() = default;

void TVBSAXContentHandler::startElement(const QString &, const TSAXAttributes &)
{}

void TVBSAXContentHandler::endElement(const QString &)
{}

void TVBSAXContentHandler::utf8Characters(QByteArrayView chars)
{
    characters(QString::fromUtf8(chars));
}

void TVBSAXContentHandler::characters(const QString &)
{}

void TVBSAXContentHandler::processingInstruction(const QString &, const QString &)
{}

TVBSAXErrorHandler::~TVBSAXErrorHandler() = default;

void TVBSAXErrorHandler::error(const TSAXParseError &)
{}

void TVBSAXErrorHandler::fatalError(const TSAXParseError &)
{}

void TVBSAXErrorHandler::ignorableWarning(const TSAXParseError &)
{}
