#pragma once

#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"
#include "schema/Schema.XmlHandler.h"

#include <memory>

// Schema documents and their language files.
//
// The long layout (the schema description) wraps every list of items in a collection element named
// by the item class's plural: <Schema><Tables><Table Name="Customer"><Fields><Field .../>. It is
// built into a schema by TXmlToSchema through the schema factory, and written back by TSchemaToXml
// with a TVisitSchemaToXml. The short layout (language files, table data) nests items directly in
// their owner's element and is walked forward only by OpenShort, in the order in which a trace
// visits the schema's items.
//
// All objects are used for one document on the main thread and freed by their caller.

class TSchemaFactory;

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

// Builds a schema from a document in the long layout.
class TXmlToSchema : public TSchemaXml
{
public:
    // Creates the reader and a factory whose visitor (TVisitSchemaFromXml) reads this object's reader.
    TXmlToSchema();
    ~TXmlToSchema() override;

    TXmlReader &Reader() const { return static_cast<TXmlReader &>(Handler()); }
    TSchemaFactory &Factory() { return *FFactory; }

    // Walks the loaded document in document order and lets the factory place every element; then the
    // factory resolves, completes and sorts the schema and builds the lookup tables. All content errors
    // are raised together as one ESchema, headed "Fehler bei der Schema-Erzeugung"; a reader without a
    // document raises ESchema as well.
    std::unique_ptr<TSchema> BuildSchema();

private:
    std::unique_ptr<TSchemaFactory> FFactory;
};

// Fills each item the factory creates from the attributes of the element the reader stands on.
// References are recorded as placeholders (the referenced name followed by "%" and a number) in a help
// schema of its own, which the factory's name resolution replaces by the real items.
class TVisitSchemaFromXml : public TSchemaVisitor
{
public:
    explicit TVisitSchemaFromXml(TXmlToSchema &schemaXml);
    ~TVisitSchemaFromXml() override;

    using TSchemaVisitor::Visit;
    void Visit(TSchema &schema) override;
    void Visit(TSchemaTable &table) override;
    void Visit(TSchemaField &field) override;
    void Visit(TSchemaForeign &foreign) override;
    void Visit(TSchemaIndex &index) override;
    void Visit(TSchemaIndexField &indexField) override;
    void Visit(TSchemaValue &value) override;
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
    TXmlReader &Reader() const { return FSchemaXml.Reader(); }
    void ReadTexts(TSchemaObject &object);
    void ReadCondition(TSchemaCondition &condition);
    QString PlaceholderName(const QString &reference);
    // Placeholders of the references read from attribute tag; nullptr when the attribute is absent.
    TSchemaField *FieldRef(const QString &tag);
    TSchemaField *LocalFieldRef(const QString &name);
    TSchemaFieldClass *ClassRef(const QString &tag);
    TSchemaLookup *LookupRef(const QString &tag);
    TSchemaTable *TableRef(const QString &tag);
    TSchemaParameter *ParameterRef(const QString &tag);

    TXmlToSchema &FSchemaXml;
    std::unique_ptr<TSchema> FHelpSchema;
    TSchemaTable *FHelpTable;
    TSchemaView *FHelpView;
    int FPlaceholders = 0;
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
