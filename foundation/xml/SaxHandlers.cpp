#include "foundation/xml/SaxHandlers.h"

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
