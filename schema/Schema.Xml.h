#pragma once

#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"
#include "schema/Schema.XmlHandler.h"

#include <memory>
#include <vector>

// Schema documents and their language files.
//
// The long layout (the schema description) wraps every list of items in a collection element named
// by the item class's plural: <Schema><Tables><Table Name="Customer"><Fields><Field .../>. It is
// built into a schema by TXmlToSchema (Schema.XmlBuild.h) through the schema factory, and written
// back by TSchemaToXml with a TVisitSchemaToXml. The short layout (language files, table data) nests items
// directly in their owner's element and is walked forward only by OpenShort, in the order in which a trace
// visits the schema's items.
//
// All objects are used for one document on the main thread and freed by their caller.

// One handler (owned) seen through the schema's item classes.
class TSchemaXml
{
public:
    explicit TSchemaXml(std::unique_ptr<TXmlHandler> handler);
    virtual ~TSchemaXml();
    TSchemaXml(const TSchemaXml &) = delete;
    TSchemaXml &operator=(const TSchemaXml &) = delete;

    // The root element "Schema" with that Name.
    bool OpenSchema(const QString &name);
    // The element of an item in the short layout: a child of the owner's element, or a sibling of the
    // item opened before. An empty name matches any element of the tag. Reading walks forward only;
    // an element that matches none of the items that follow it blocks all matching after it.
    bool OpenShort(const TSchemaClass &itemClass, const QString &name);
    bool OpenShort(const TSchemaItem &item);

    TXmlHandler &Handler() const { return *FHandler; }

private:
    std::unique_ptr<TXmlHandler> FHandler;
};

// Writes a schema with the visitor the caller sets (a TVisitSchemaToXml for the long layout).
class TSchemaToXml : public TSchemaXml
{
public:
    TSchemaToXml();
    ~TSchemaToXml() override;

    TXmlWriter &Writer() const { return static_cast<TXmlWriter &>(Handler()); }
    void SetVisitor(std::unique_ptr<TSchemaVisitor> visitor) { FVisitor = std::move(visitor); }
    // Traces the schema with the visitor, then closes every open element.
    void WriteXmlDoc(TSchema &schema);

private:
    std::unique_ptr<TSchemaVisitor> FVisitor;
};

// Reads a document into an existing schema with the visitor the caller sets (a TVisitSchemaFromLocal
// for a language file).
class TSchemaFromXML : public TSchemaXml
{
public:
    TSchemaFromXML();
    ~TSchemaFromXML() override;

    TXmlReader &Reader() const { return static_cast<TXmlReader &>(Handler()); }
    void SetVisitor(std::unique_ptr<TSchemaVisitor> visitor) { FVisitor = std::move(visitor); }
    // Traces the schema with the visitor.
    void ReadXmlDoc(TSchema &schema);

private:
    std::unique_ptr<TSchemaVisitor> FVisitor;
};

// Writes a schema in the long layout. Lookup tables, table views and derived views are left out, and
// so are the foreign keys and indexes that the completion makes: building the document again makes
// them anew.
class TVisitSchemaToXml : public TSchemaVisitor
{
public:
    explicit TVisitSchemaToXml(TSchemaToXml &schemaXml);

    using TSchemaVisitor::Visit;
    void Visit(TSchema &schema) override;
    void Visit(TSchemaTable &table) override;
    void Visit(TSchemaField &field) override;
    void Visit(TSchemaForeign &foreign) override;
    void Visit(TSchemaIndex &index) override;
    void Visit(TSchemaIndexField &indexField) override;
    void Visit(TSchemaValue &value) override;
    void Visit(TSchemaRecord &record) override;
    void Visit(TSchemaExample &example) override;
    void Visit(TSchemaView &view) override;
    void Visit(TSchemaColumn &column) override;
    void Visit(TSchemaJoin &join) override;
    void Visit(TSchemaParameter &parameter) override;
    void Visit(TSchemaWhere &where) override;
    void Visit(TSchemaGroup &group) override;
    void Visit(TSchemaHaving &having) override;
    void Visit(TSchemaOrder &order) override;
    void Visit(TSchemaFieldClass &fieldClass) override;
    void Visit(TSchemaLookup &lookup) override;
    void Visit(TSchemaEnum &value) override;
    void Visit(TSchemaHelpObject &object) override;
    void Visit(TSchemaPropItem &property) override;

private:
    // The element of item, inside the collection element of its class under its owner's element.
    void Open(const TSchemaItem &item);
    void WriteTexts(const TSchemaObject &object);
    void WriteCondition(const TSchemaCondition &condition);
    TXmlWriter &Writer() const { return FSchemaXml.Writer(); }

    // An open item element and the collection element open inside it (empty: none).
    struct TFrame
    {
        const TSchemaItem *Item;
        QString Collection;
    };

    TSchemaToXml &FSchemaXml;
    std::vector<TFrame> FFrames;
    // The index the next value of the current lookup gets without an Index attribute.
    int FNextEnumIndex = 0;
};

// Caption, Gender, Plural, Hint, Note and Help of object from the element the reader stands on; an
// absent attribute gives the empty text and the gender NEU.
void ReadDisplayTexts(TXmlReader &reader, TSchemaObject &object);

// Replaces the display texts of the schema's items by those of a language file (short layout).
class TVisitSchemaLocal : public TSchemaVisitor
{
public:
    explicit TVisitSchemaLocal(TSchemaXml &schemaXml);

    using TSchemaVisitor::Visit;
    void Visit(TSchema &schema) override;
    void Visit(TSchemaTable &table) override;
    void Visit(TSchemaField &field) override;
    void Visit(TSchemaView &view) override;
    void Visit(TSchemaColumn &column) override;
    void Visit(TSchemaFieldClass &fieldClass) override;
    void Visit(TSchemaLookup &lookup) override;
    void Visit(TSchemaEnum &value) override;
    void Visit(TSchemaHelpObject &object) override;

protected:
    // Takes the texts of the element the handler stands on.
    virtual void ReadLocal(TSchemaObject &item) = 0;

private:
    // Opens the item's element and, when found, reads it; answers whether it was found.
    bool Localise(TSchemaObject &item);

    TSchemaXml &FSchemaXml;
    bool FSchemaFound = false;
};

class TVisitSchemaFromLocal : public TVisitSchemaLocal
{
public:
    explicit TVisitSchemaFromLocal(TSchemaFromXML &schemaFromXml);

protected:
    // Caption, Gender, Plural, Hint, Note and Help from the element; an absent attribute gives the
    // empty text and the gender NEU.
    void ReadLocal(TSchemaObject &item) override;

private:
    TSchemaFromXML &FSchemaFromXml;
};

// Reads the language file fileName into schema. A file that cannot be read or parsed raises ESchema
// (with line and column) and changes nothing.
void ReadSchemaLocal(TSchema &schema, const QString &fileName);
