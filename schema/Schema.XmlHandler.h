#pragma once

#include "foundation/xml/XmlDom.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The thin DOM layer under the schema documents and the table-data documents: a cursor on one
// element, a handler that moves it through the tree with a stack of the open ancestors, a reader
// that converts attribute texts into values and a writer that builds a document element by element.
// Main thread only; a handler is used for one document and freed by its caller.

// One position in a document.
class TCursor
{
public:
    explicit TCursor(xmlNode *element = nullptr) : XmlElement(element) {}

    // The element the cursor stands on; nullptr for none.
    xmlNode *XmlElement;
    // An attribute other than Name was written to the element.
    bool FHasContent = false;

    // The attribute Name; writing sets it when the value is not empty and clears FHasContent.
    QString ElementName() const;
    void SetElementName(const QString &name);
    // The element's tag; empty without an element.
    QString NodeName() const;
    // An element is there, and its tag and Name match those that are not empty.
    bool IsOpen(const QString &tag, const QString &name) const;
};

struct TXmlStatistics
{
    int ElementCount = 0;
    int AttributeCount = 0;
    // Kept for the documents' statistics line; nothing counts it.
    int ValueCount = 0;
};

class TXmlHandler
{
public:
    TXmlHandler();
    virtual ~TXmlHandler();
    TXmlHandler(const TXmlHandler &) = delete;
    TXmlHandler &operator=(const TXmlHandler &) = delete;

    // Places the cursor on the root element of the tag and Name given (empty texts match any).
    virtual bool OpenSchema(const QString &tag, const QString &name) = 0;
    // Moves the cursor to the following element of the same parent.
    virtual bool OpenSibling(const QString &tag, const QString &name) = 0;
    // Opens the first child element of the cursor's element; the cursor's element becomes a parent.
    virtual bool OpenChild(const QString &tag, const QString &name) = 0;
    // A further element follows the cursor's element.
    virtual bool HasSibling() const = 0;
    // Returns to the parent element.
    virtual void CloseChild() = 0;

    // Tag of the innermost open parent; empty when none is open.
    QString ParentName() const;
    bool HasParent() const { return !FStack.empty(); }
    // Closes children until no parent is open.
    void CloseSchema();

    TCursor &Cursor() { return *FCursor; }
    const TCursor &Cursor() const { return *FCursor; }
    const TXmlStatistics &Statistics() const { return FStatistics; }
    TDomDocument &Document() { return *FDocument; }
    const TDomDocument &Document() const { return *FDocument; }

protected:
    void PushCursor(xmlNode *element);
    void PopCursor();
    xmlNode *ParentElement() const;

    std::unique_ptr<TDomDocument> FDocument;
    std::unique_ptr<TCursor> FCursor;
    std::vector<std::unique_ptr<TCursor>> FStack;
    TXmlStatistics FStatistics;
};

// Decides for one element, while the reader's cursor stands on it, whether its children are read.
using THandleXmlElement = std::function<bool()>;

class TXmlReader : public TXmlHandler
{
public:
    // A document that cannot be read or parsed raises ESchema with the place of the fault (line and
    // column); the reader keeps its previous document then.
    void LoadFromFile(const QString &fileName);
    void LoadFromStream(QIODevice &stream);
    void LoadXml(const QByteArray &text);

    bool OpenSchema(const QString &tag, const QString &name) override;
    bool OpenSibling(const QString &tag, const QString &name) override;
    bool OpenChild(const QString &tag, const QString &name) override;
    bool HasSibling() const override;
    void CloseChild() override;

    QString ElementName() const { return Cursor().ElementName(); }

    // The attribute as text; a null variant when the element has no such attribute.
    QVariant GetValue(const QString &tag);
    // The attribute's text; empty when absent.
    QString GetString(const QString &tag);
    // Decimal; 0 when absent; other text raises ESchema naming the attribute.
    int GetInteger(const QString &tag);
    // True when the text, leading blanks removed, begins with 1, J, T, W or Y in either case.
    bool GetBoolean(const QString &tag);
    // "yyyy-mm-dd", optionally followed by "T" or a blank and "hh:nn", "hh:nn:ss" or
    // "hh:nn:ss.zzz"; absent or any other text gives an invalid date-time (no date).
    QDateTime GetDateTime(const QString &tag);

    // Walks the document in document order from the root element: handle is called for every
    // element with the cursor on it; the element's children follow when it answers true.
    void Traverse(const THandleXmlElement &handle);

private:
    void LoadDocument(const std::function<void(TDomDocument &)> &load, const QString &source);
    bool Counted(bool opened);
};

class TXmlWriter : public TXmlHandler
{
public:
    // Keeps elements without content, which are otherwise dropped when they are finished: a document
    // in the long layout lists items that carry nothing but their name.
    bool KeepEmpty = false;

    bool OpenSchema(const QString &tag, const QString &name) override;
    bool OpenSibling(const QString &tag, const QString &name) override;
    bool OpenChild(const QString &tag, const QString &name) override;
    bool HasSibling() const override { return false; }
    void CloseChild() override;

    // Each writes one attribute of the cursor's element and marks it as having content; nothing is
    // written for a null or empty variant, an empty text, 0, false or an invalid date-time.
    void Enter(const QString &tag, const QVariant &value);
    void Enter(const QString &tag, const QString &value);
    void Enter(const QString &tag, int value);
    void Enter(const QString &tag, bool value);
    void Enter(const QString &tag, const QDateTime &value);
    // A literal would otherwise pick the Boolean overload.
    void Enter(const QString &tag, const char *value) = delete;

    void SaveToFile(const QString &fileName) const;
    QByteArray Xml() const;

private:
    xmlNode *NewElement(const QString &tag, const QString &name);
    // Drops the cursor's element when it has no attribute besides Name and no child nodes (unless
    // KeepEmpty).
    void FinishElement();
    void SetAttribute(const QString &tag, const QString &text);
};

// "yyyy-MM-dd hh:mm", with seconds and milliseconds only where they are not zero; always ':' and '-'
// whatever the user's locale, so that GetDateTime reads it back.
QString SchemaDateTimeText(const QDateTime &value);
// The date-time of a text as GetDateTime reads it; invalid for any other text.
QDateTime SchemaDateTimeFromText(const QString &text);
