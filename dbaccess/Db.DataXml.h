#pragma once

#include "schema/Schema.Xml.h"

// Table-data documents: the example rows of a schema's tables as XML in the short layout, and back.
//
//   <Schema Name="MorvelData" Version="26" Date="2020-05-24 00:00">
//     <Table Name="Customer">
//       <Example><Value Name="Id" Value="7"/><Value Name="Label" Value="Alpha"/></Example>
//
// One Table element per table with rows, in the schema's table order (lookup tables never); one Value
// per non-null value. Blob values are Base64 in lines of 76 characters separated by CR LF; other values
// are written in a form that reads back to the field's type. The caller creates the converter, sets the
// visitor and saves or loads the document. Main thread only.

// What both directions walk: the schema, its tables, their example rows and values.
class TVisitSchemaData : public TSchemaVisitor
{
public:
    explicit TVisitSchemaData(TSchemaXml &schemaXml);

protected:
    TSchemaXml &FSchemaXml;
};

class TVisitSchemaDataToXml : public TVisitSchemaData
{
public:
    explicit TVisitSchemaDataToXml(TSchemaToXml &schemaToXml);

    using TSchemaVisitor::Visit;
    void Visit(TSchema &schema) override;
    void Visit(TSchemaTable &table) override;
    void Visit(TSchemaExample &example) override;
    void Visit(TSchemaValue &value) override;

private:
    TXmlWriter &Writer() const;
};

// Reads the rows of every table the document holds into the table's example rows (replacing those it
// had); a table the document lacks keeps its rows. Values take the type of their field. ESchema for a
// document of another schema version ("Versionskonflikt: ..."), a value named after no field of its
// table, a row without values and a value that is no value of its field's type.
class TVisitSchemaDataFromXml : public TVisitSchemaData
{
public:
    explicit TVisitSchemaDataFromXml(TSchemaFromXML &schemaFromXml);

    using TSchemaVisitor::Visit;
    void Visit(TSchema &schema) override;
    void Visit(TSchemaTable &table) override;

private:
    TXmlReader &Reader() const;
    void ReadRow(TSchemaTable &table, int row);
    QVariant ReadValue(const TSchemaField &field);
};

// The Base64 text of bytes in lines of 76 characters, separated by CR LF.
QString Base64Lines(const QByteArray &bytes);
