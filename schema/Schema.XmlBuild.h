#pragma once

#include "schema/Schema.Factory.h"
#include "schema/Schema.Xml.h"

#include <memory>

// Building a schema from a document in the long layout (see Schema.Xml.h) through the schema factory.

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
    // A placeholder item of class T named after reference, or nullptr for an empty reference.
    template <class T>
    T *Placeholder(const QString &reference);
    // The placeholder of the reference in attribute tag.
    template <class T>
    T *Reference(const QString &tag);

    TXmlToSchema &FSchemaXml;
    // Owns the help schema with its help table and help view, which hold the placeholders.
    TSchemaCreate FCreate;
};
