#pragma once

#include <QString>
#include <vector>

// The attributes of one start tag, in document order: what the reader hands to a content handler and
// what the writer collects for its next start tag. Names are qualified names as written in the
// document; namespace declarations are ordinary attributes here, so a copied element keeps them.
class TSAXAttributes
{
public:
    int length() const { return static_cast<int>(m_items.size()); }
    const QString &getQName(int index) const { return m_items.at(index).qName; }
    const QString &getValue(int index) const { return m_items.at(index).value; }
    // Index of the first attribute with this qualified name, -1 when there is none.
    int getIndexFromQName(const QString &qName) const;

    void addAttribute(const QString &qName, const QString &value);
    // The reader's way of filling the list for each element: resize to the element's count, then
    // setUtf8 for every item. The items keep the room of their values from element to element, so that
    // a run of elements of the same shape costs no allocation.
    void resize(int count) { m_items.resize(static_cast<std::size_t>(count)); }
    void setUtf8(int index, const QString &qName, QByteArrayView value);
    void setValue(int index, const QString &value) { m_items.at(index).value = value; }
    void removeAttribute(int index);
    void clear() { m_items.clear(); }

private:
    struct TItem
    {
        QString qName;
        QString value;
    };
    std::vector<TItem> m_items;
};

// Where the reader stands when it reports a fault: 1-based line and column, the parser's own error
// code and its message.
struct TSAXParseError
{
    QString message;
    int code = 0;
    int line = 0;
    int column = 0;
};

// Receiver of the document events of the reader. Every event does nothing here; descendants override
// what they need. An event may throw: the reader stops the parse and raises the exception again once
// the parser has let go, so no exception ever travels through the parser's own code.
class TVBSAXContentHandler
{
public:
    virtual ~TVBSAXContentHandler();

    virtual void startDocument() {}
    virtual void endDocument() {}
    virtual void startElement(const QString &qName, const TSAXAttributes &attributes);
    virtual void endElement(const QString &qName);
    virtual void characters(const QString &chars);
    // The same text as the parser holds it. A handler that keeps long texts as bytes overrides this and
    // saves the conversion to UTF-16; by default it goes on to characters().
    virtual void utf8Characters(QByteArrayView chars);
    virtual void processingInstruction(const QString &target, const QString &data);
};

// Receiver of the reader's faults. A fatal error ends the parse; after an error the parser goes on.
class TVBSAXErrorHandler
{
public:
    virtual ~TVBSAXErrorHandler();

    virtual void error(const TSAXParseError &fault);
    virtual void fatalError(const TSAXParseError &fault);
    virtual void ignorableWarning(const TSAXParseError &fault);
};
