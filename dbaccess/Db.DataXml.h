#pragma once

#include "schema/Schema.Xml.h"

#include <QByteArray>
#include <QVariant>

#include <utility>
#include <vector>

// Table-data documents: the example rows of a schema's tables as XML in the short layout, and back.
//
//   <Schema Name="MorvelData" Version="26" Date="2020-05-24 00:00">
//     <Table Name="Customer">
//       <Example><Value Name="Id" Value="7"/><Value Name="Label" Value="Alpha"/></Example>
//
// One Table element per table with rows, in the schema's table order (lookup tables never); one Value
// per non-null value. Blob values are Base64 in lines of 76 characters separated by CR LF; other values
// are written in a form that reads back to the field's type. To write, the caller creates the converter,
// sets the visitor and saves the document. Main thread only.

// What the writing walks: the schema, its tables, their example rows and values.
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

// A row of a table-data document: each value with its field, in the order of the document; a value
// the document leaves empty is Null.
using TTableDataRow = std::vector<std::pair<TSchemaField *, QVariant>>;

// What the reading of a table-data document hands on, in the order of the document.
class ITableDataRows
{
public:
    virtual ~ITableDataRows() = default;
    // A table of the schema begins (not a lookup table).
    virtual void Table(TSchemaTable &table) = 0;
    // A row of it, numbered from 1 in its table.
    virtual void Row(TSchemaTable &table, const TTableDataRow &values, int number) = 0;
    // An element where a table belongs whose rows are not read: another element (its tag), a table the
    // schema does not have or a lookup table (its name). Passed over with its content unless this raises.
    virtual void Passed([[maybe_unused]] const QString &element, [[maybe_unused]] const QString &name) {}
};

// Streams the document's tables and rows to rows, checking what TVisitSchemaDataFromXml checks; ESchema
// on the first fault, after the rows before it were handed on.
void ReadTableData(TSchema &schema, ITableDataRows &rows, const QString &fileName);

// Reads the rows of every table the document holds into the table's example rows (replacing those it
// had); a table the document lacks keeps its rows, and so does a lookup table or a table the schema
// does not have. Values take the type of their field. The document is streamed, not built as a tree
// first: a database's rows take the room of the schema's items only. ESchema for a document that
// cannot be read, of another schema version ("Versionskonflikt: ...", before any table is touched), a
// value named after no field of its table, a row without values, an element where a row or a value
// belongs, and a value that is no value of its field's type; the tables read before stay read.
class TVisitSchemaDataFromXml
{
public:
    explicit TVisitSchemaDataFromXml(TSchema &schema) : FSchema(schema) {}

    void LoadFromFile(const QString &fileName);
    void LoadXml(const QByteArray &xml);

private:
    TSchema &FSchema;
};

// The Base64 text of bytes in lines of 76 characters, separated by CR LF.
QString Base64Lines(const QByteArray &bytes);
