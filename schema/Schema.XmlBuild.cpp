/*
 * Builds a new schema from a document in the long layout. TXmlToSchema walks the elements and
 * passes each one's tag, name and parent tag to the factory, whose visitor TVisitSchemaFromXml
 * fills the items from the attributes of the element the reader stands on. A reference to another
 * item is entered as a placeholder that carries a name, since its target may come later in the
 * document. Errors gathered by the factory are raised together as one ESchema after the walk.
 */
#include "schema/Schema.XmlBuild.h"

#include "schema/Schema.EnumStrings.h"

#include <QCoreApplication>

namespace {

// Looks the text up in the context "Schema.XmlBuild"; Qt returns the source text itself when no
// translation is found, so changing the text also changes the key of its translation.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Schema.XmlBuild", text);
}

} // namespace

// TXmlToSchema -------------------------------------------------------------------------------------

TXmlToSchema::TXmlToSchema() : TSchemaXml(std::make_unique<TXmlReader>())
{
    // The factory owns the visitor, and the visitor refers back to this object. The reader it
    // works on already exists, as the base class is constructed first.
    FFactory = std::make_unique<TSchemaFactory>(std::make_unique<TVisitSchemaFromXml>(*this));
}

TXmlToSchema::~TXmlToSchema() = default;

std::unique_ptr<TSchema> TXmlToSchema::BuildSchema()
{
    // An unloaded reader would otherwise give a schema without anything in it.
    if (!Reader().Document().DocumentElement())
        throw ESchema(Tr("Das Schema-Dokument ist leer"));
    // Has to come before the factory starts, because Visit(TSchema) reads from the element the
    // reader stands on. No tag or name is asked for here.
    Reader().OpenSchema(QString(), QString());
    // The factory receives the walk as a callback and so decides when it runs. The answer of
    // AddSchemaItem for an element goes straight back to Traverse.
    std::unique_ptr<TSchema> schema = FFactory->BuildSchema([this] {
        Reader().Traverse([this] {
            return FFactory->AddSchemaItem(Reader().Cursor().NodeName(), Reader().ElementName(),
                                           Reader().ParentName());
        });
    });
    // Tested only after the whole walk, so that one exception can report everything the factory
    // has gathered. The unique_ptr frees the schema when this throws, so a caller never gets one
    // built with errors.
    if (FFactory->Errors())
        throw ESchema(FFactory->ErrorText());
    return schema;
}

// TVisitSchemaFromXml ------------------------------------------------------------------------------

TVisitSchemaFromXml::TVisitSchemaFromXml(TXmlToSchema &schemaXml) : FSchemaXml(schemaXml)
{
    // The schema, table and view for placeholders are made in the constructor, in the order of
    // ownership, so they exist before the first reference is read.
    FCreate.Add(TSchema::ClassType(), QStringLiteral("Help-Schema"));
    FCreate.Add(TSchemaTable::ClassType(), QStringLiteral("Help-Table"));
    FCreate.Add(TSchemaView::ClassType(), QStringLiteral("Help-View"));
}

TVisitSchemaFromXml::~TVisitSchemaFromXml() = default;

// Makes a new item of class T in FCreate, apart from the schema being built, with a name that
// AutoName derives from the reference. The Visit overloads store this pointer where the real item
// belongs, so they must not read more from it than its name. An empty reference gives null, which
// leaves the link unset. The cast relies on Add making an item of exactly the class it is given.
template <class T>
T *TVisitSchemaFromXml::Placeholder(const QString &reference)
{
    if (reference.isEmpty())
        return nullptr;
    return static_cast<T *>(FCreate.Add(T::ClassType(), FCreate.AutoName(reference)));
}

// For references held in an attribute. Index fields and values call Placeholder directly, because
// their own name is the reference.
template <class T>
T *TVisitSchemaFromXml::Reference(const QString &tag)
{
    return Placeholder<T>(Reader().GetString(tag));
}

void TVisitSchemaFromXml::ReadTexts(TSchemaObject &object)
{
    ReadDisplayTexts(Reader(), object);
    // Remark is read only from a schema document; the visitor for language files uses
    // ReadDisplayTexts alone and leaves it unchanged.
    object.Remark = Reader().GetString(QStringLiteral("Remark"));
}

void TVisitSchemaFromXml::Visit(TSchema &schema)
{
    TXmlReader &reader = Reader();
    ReadTexts(schema);
    schema.Version = reader.GetInteger(QStringLiteral("Version"));
    schema.Build = reader.GetInteger(QStringLiteral("Build"));
    schema.Author = reader.GetString(QStringLiteral("Author"));
    schema.Company = reader.GetString(QStringLiteral("Company"));
    schema.Subject = reader.GetString(QStringLiteral("Subject"));
    schema.Copyright = reader.GetString(QStringLiteral("Copyright"));
    schema.DesignDate = reader.GetDateTime(QStringLiteral("Date"));
}

void TVisitSchemaFromXml::Visit(TSchemaTable &table)
{
    ReadTexts(table);
    table.SetEntity(Reader().GetString(QStringLiteral("Entity")));
    table.TableClass = TSchemaTableClassStrings::Decode(Reader().GetString(QStringLiteral("Class")),
                                                        QStringLiteral("Class"));
}

void TVisitSchemaFromXml::Visit(TSchemaField &field)
{
    TXmlReader &reader = Reader();
    ReadTexts(field);
    field.FieldType =
        TSchemaFieldTypeStrings::Decode(reader.GetString(QStringLiteral("Type")), QStringLiteral("Type"));
    // The field class, like the lookup below, may be defined further on in the document, so only a
    // placeholder is set here, or null without the attribute.
    field.SetFieldClass(Reference<TSchemaFieldClass>(QStringLiteral("Class")));
    field.FieldSize = reader.GetInteger(QStringLiteral("Size"));
    field.NotNull = reader.GetBoolean(QStringLiteral("NotNull"));
    field.DefaultValue = reader.GetValue(QStringLiteral("Default"));
    field.SetLookup(Reference<TSchemaLookup>(QStringLiteral("Lookup")));

    // Filled first and judged afterwards, as a single attribute is enough to need the object.
    auto number = std::make_unique<TSchemaNumber>();
    number->MinValue = reader.GetValue(QStringLiteral("Min"));
    number->MaxValue = reader.GetValue(QStringLiteral("Max"));
    number->PhysUnit =
        TSchemaPhysUnitStrings::Decode(reader.GetString(QStringLiteral("Unit")), QStringLiteral("Unit"));
    number->Prefix =
        TSchemaPrefixStrings::Decode(reader.GetString(QStringLiteral("Prefix")), QStringLiteral("Prefix"));
    number->Precision = reader.GetInteger(QStringLiteral("Prec"));
    number->Digits = reader.GetInteger(QStringLiteral("Digits"));
    // Min and Max are tested for null, not for zero, so a field with just a minimum of 0 keeps its
    // TSchemaNumber, while Precision and Digits count as absent at 0. When none of the six values
    // is set, the object is dropped and field.Number stays as it was.
    if (!number->MinValue.isNull() || !number->MaxValue.isNull() || number->PhysUnit != pu_Kein ||
        number->Prefix != pfNone || number->Precision != 0 || number->Digits != 0)
        field.Number = std::move(number);
}

void TVisitSchemaFromXml::Visit(TSchemaForeign &foreign)
{
    TXmlReader &reader = Reader();
    foreign.Field = Reference<TSchemaField>(QStringLiteral("Field"));
    // The target can be a field of a table that the walk has not reached yet, so it cannot be
    // looked up here.
    foreign.Target = Reference<TSchemaField>(QStringLiteral("Target"));
    foreign.Delete = TSchemaForeignActionStrings::Decode(reader.GetString(QStringLiteral("Delete")),
                                                         QStringLiteral("Delete"));
    foreign.Update = TSchemaForeignActionStrings::Decode(reader.GetString(QStringLiteral("Update")),
                                                         QStringLiteral("Update"));
}

void TVisitSchemaFromXml::Visit(TSchemaIndex &index)
{
    index.Options = TSchemaIndexOptionStrings::DecodeSet(Reader().GetString(QStringLiteral("Options")),
                                                         QStringLiteral("Options"));
}

void TVisitSchemaFromXml::Visit(TSchemaIndexField &indexField)
{
    // There is no Field attribute to read: the element's own name is the name of the indexed
    // field, which is also how the writer leaves it.
    indexField.Field = Placeholder<TSchemaField>(indexField.Name());
    indexField.Options = TSchemaIndexFieldOptionStrings::DecodeSet(
        Reader().GetString(QStringLiteral("Options")), QStringLiteral("Options"));
}

void TVisitSchemaFromXml::Visit(TSchemaValue &value)
{
    // As with an index field, the name of the value tells which field it is for.
    value.Field = Placeholder<TSchemaField>(value.Name());
    value.Value = Reader().GetValue(QStringLiteral("Value"));
}

void TVisitSchemaFromXml::Visit(TSchemaView &view)
{
    ReadTexts(view);
    view.Options = TSchemaViewOptionStrings::DecodeSet(Reader().GetString(QStringLiteral("Options")),
                                                       QStringLiteral("Options"));
    // Unique is the one reference here that leads to a table; the others lead to fields, field
    // classes, lookups or parameters.
    view.SetUnique(Reference<TSchemaTable>(QStringLiteral("Unique")));
    view.Limit = Reader().GetInteger(QStringLiteral("Limit"));
}

void TVisitSchemaFromXml::Visit(TSchemaColumn &column)
{
    TXmlReader &reader = Reader();
    ReadTexts(column);
    // A column need not have a field: without the attribute SetField receives null, and the writer
    // leaves the attribute out in the same case.
    column.SetField(Reference<TSchemaField>(QStringLiteral("Field")));
    column.SelectAll = reader.GetBoolean(QStringLiteral("SelAll"));
    column.Alias = reader.GetBoolean(QStringLiteral("Alias"));
    column.Aggregate = TSchemaAggregateStrings::Decode(reader.GetString(QStringLiteral("Aggregate")),
                                                       QStringLiteral("Aggregate"));
    column.Function_ = TSchemaFunctionStrings::Decode(reader.GetString(QStringLiteral("Function")),
                                                      QStringLiteral("Function"));
    column.Calculated = reader.GetBoolean(QStringLiteral("Calculated"));
    column.ColumnType =
        TSchemaFieldTypeStrings::Decode(reader.GetString(QStringLiteral("Type")), QStringLiteral("Type"));
    column.Masked = reader.GetBoolean(QStringLiteral("Masked"));
    column.Value = reader.GetValue(QStringLiteral("Value"));
    column.ColumnClass = Reference<TSchemaFieldClass>(QStringLiteral("Class"));
}

void TVisitSchemaFromXml::Visit(TSchemaJoin &join)
{
    // The two sides are separate placeholders, even when both name fields of the same table.
    join.LeftField = Reference<TSchemaField>(QStringLiteral("Left"));
    join.RightField = Reference<TSchemaField>(QStringLiteral("Right"));
    join.JoinType =
        TSchemaJoinTypeStrings::Decode(Reader().GetString(QStringLiteral("Type")), QStringLiteral("Type"));
}

void TVisitSchemaFromXml::Visit(TSchemaParameter &parameter)
{
    parameter.DataType =
        TSchemaFieldTypeStrings::Decode(Reader().GetString(QStringLiteral("Type")), QStringLiteral("Type"));
    parameter.Value = Reader().GetValue(QStringLiteral("Value"));
}

// Reads what where and having share. The parameter is a placeholder too, so a condition does not
// depend on its parameter having been read before; either link is null when its attribute is
// missing.
void TVisitSchemaFromXml::ReadCondition(TSchemaCondition &condition)
{
    condition.Field = Reference<TSchemaField>(QStringLiteral("Field"));
    condition.Parameter = Reference<TSchemaParameter>(QStringLiteral("Parameter"));
    condition.Compare = TSchemaCompareStrings::Decode(Reader().GetString(QStringLiteral("Compare")),
                                                      QStringLiteral("Compare"));
}

void TVisitSchemaFromXml::Visit(TSchemaWhere &where)
{
    ReadCondition(where);
}

void TVisitSchemaFromXml::Visit(TSchemaGroup &group)
{
    group.Field = Reference<TSchemaField>(QStringLiteral("Field"));
}

void TVisitSchemaFromXml::Visit(TSchemaHaving &having)
{
    ReadCondition(having);
    // The aggregate is the part that a having has beyond a where, so it is read after the shared
    // condition.
    having.Aggregate = TSchemaAggregateStrings::Decode(Reader().GetString(QStringLiteral("Aggregate")),
                                                       QStringLiteral("Aggregate"));
}

void TVisitSchemaFromXml::Visit(TSchemaOrder &order)
{
    order.Field = Reference<TSchemaField>(QStringLiteral("Field"));
    order.Invers = Reader().GetBoolean(QStringLiteral("Invers"));
}

void TVisitSchemaFromXml::Visit(TSchemaFieldClass &fieldClass)
{
    ReadTexts(fieldClass);
}

void TVisitSchemaFromXml::Visit(TSchemaLookup &lookup)
{
    ReadTexts(lookup);
    lookup.SetTypeName(Reader().GetString(QStringLiteral("Type")));
    lookup.Prefix = Reader().GetString(QStringLiteral("Prefix"));
    lookup.Alias = Reader().GetBoolean(QStringLiteral("Alias"));
}

void TVisitSchemaFromXml::Visit(TSchemaEnum &value)
{
    ReadTexts(value);
    // Index is set only when the attribute is there; otherwise the value keeps the one it already
    // has. This matches the writer, which for the indexes 0, 1, 5 and 6 states only 5.
    if (!Reader().GetValue(QStringLiteral("Index")).isNull())
        value.Index = Reader().GetInteger(QStringLiteral("Index"));
}

void TVisitSchemaFromXml::Visit(TSchemaHelpObject &object)
{
    ReadTexts(object);
}

void TVisitSchemaFromXml::Visit(TSchemaPropItem &property)
{
    // The value goes by name to the object behind the item through SetProperty and not into the
    // item itself; an item without such an object is passed over.
    if (TSchemaObject *object = property.SchemaObject())
        object->SetProperty(property.Name(), Reader().GetValue(QStringLiteral("Value")));
}
