/*
 * Builds the embedded database schema from its XML and checks it from four sides: its contents,
 * its match with the domain enumerations, a round trip through XML, and the replacement of its
 * texts by a language file. BuildFrom turns a document into a model and WriteLong turns a model
 * into a document, while TDump flattens a model into text lines that can be compared. Each test
 * builds its own schema, because some of them change it by adding views or replacing texts.
 */
#include "resultdb/Data.SchemaXml.h"

#include "foundation/base/Global.h"
#include "measurement/Data.Enums.h"
#include "measurement/Rule.Types.h"
#include "schema/Schema.EnumStrings.h"
#include "schema/Schema.Factory.h"
#include "schema/Schema.XmlBuild.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TFieldClassNames = TEnumStrings<TFieldClass, TEnumFilterPrefix>;
using TLookupTypeNames = TEnumStrings<TLookupType, TEnumFilterPrefix>;
using TRichtlinieNames = TEnumStrings<TRichtlinie, TEnumFilterPrefix>;
using TPointTypeNames = TEnumStrings<TPointType, TEnumFilterPrefix>;

// The embedded schema as the database loader builds it.
std::unique_ptr<TSchema> BuildFrom(const QByteArray &xml)
{
    // The document must be loaded before BuildSchema is called. The builder ends with this
    // function, and the caller owns the schema it returns.
    TXmlToSchema toSchema;
    toSchema.Reader().LoadXml(xml);
    return toSchema.BuildSchema();
}

QByteArray WriteLong(TSchema &schema)
{
    // The visitor writes through the same toXml that takes ownership of it, and it must be set
    // before WriteXmlDoc starts.
    TSchemaToXml toXml;
    toXml.SetVisitor(std::make_unique<TVisitSchemaToXml>(toXml));
    toXml.WriteXmlDoc(schema);
    return toXml.Writer().Xml();
}

// A missing reference becomes "-", so it neither crashes the dump nor shifts the other values in
// the line, and a reference lost on one side shows up as a difference.
QString NameOf(const TSchemaItem *item)
{
    return item ? item->Name() : QStringLiteral("-");
}

// The full name includes the table, as in "Customer.Id", because a bare field name such as Id does
// not say which table it belongs to.
QString FullNameOf(const TSchemaField *field)
{
    return field ? field->FullName() : QStringLiteral("-");
}

// One line per item of the model, with everything the item holds; references by name. Two schemas are
// equal item by item when their dumps are.
class TDump : public TSchemaVisitor
{
public:
    // Filled in the order in which the schema is walked, so two dumps also differ when the same
    // items stand in another order.
    QStringList Lines;

    using TSchemaVisitor::Visit;
    // The using declaration above keeps the base class overloads visible that the overrides here
    // would otherwise hide.
    void Visit(TSchema &schema) override
    {
        // The two numbers are filled in first and the free texts together in the last call.
        // QString replaces the markers of one such call in a single pass, so a percent sign inside
        // a subject or author is not taken for a marker.
        Add(schema, QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(schema.Version)
                        .arg(schema.Build)
                        .arg(schema.Subject, schema.Author, schema.DesignDate.toString(Qt::ISODate)));
    }
    void Visit(TSchemaTable &table) override
    {
        Add(table, QStringLiteral("%1 %2").arg(TSchemaTableClassStrings::AsString(table.TableClass),
                                               table.OwnEntity()));
    }
    void Visit(TSchemaField &field) override
    {
        // Stays "-" for a field without number details, which keeps it distinct from a field whose
        // details are all zero.
        QString number = QStringLiteral("-");
        if (const TSchemaNumber *n = field.Number.get())
            number = QStringLiteral("%1..%2 %3 %4 %5 %6")
                         .arg(n->MinValue.toString(), n->MaxValue.toString(),
                              TSchemaPhysUnitStrings::AsString(n->PhysUnit),
                              TSchemaPrefixStrings::AsString(n->Prefix))
                         .arg(n->Precision)
                         .arg(n->Digits);
        // Each arg call fills the lowest markers still open: type and class take %1 and %2, size
        // and NotNull take %3 and %4, and the last call takes %5 to %8.
        Add(field,
            QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                .arg(TSchemaFieldTypeStrings::AsString(field.FieldType), NameOf(field.FieldClass()))
                .arg(field.FieldSize)
                .arg(field.NotNull)
                .arg(field.DefaultValue.toString(), NameOf(field.Lookup()), NameOf(field.Foreign()), number));
    }
    // Auto is part of the line, so a declared key that came back as an automatic one would count
    // as a difference.
    void Visit(TSchemaForeign &foreign) override
    {
        Line(foreign, QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(FullNameOf(foreign.Field), FullNameOf(foreign.Target),
                               TSchemaForeignActionStrings::AsString(foreign.Delete),
                               TSchemaForeignActionStrings::AsString(foreign.Update))
                          .arg(foreign.Auto));
    }
    // Only the options appear here; the fields of the index get lines of their own from the next
    // overload.
    void Visit(TSchemaIndex &index) override
    {
        Line(index,
             QStringLiteral("%1 %2").arg(TSchemaIndexOptionStrings::AsString(index.Options)).arg(index.Auto));
    }
    void Visit(TSchemaIndexField &field) override
    {
        Line(field, QStringLiteral("%1 %2").arg(FullNameOf(field.Field),
                                                TSchemaIndexFieldOptionStrings::AsString(field.Options)));
    }
    // A record shows just its position; its contents follow as one line per value.
    void Visit(TSchemaRecord &record) override { Line(record, QString::number(record.Index())); }
    void Visit(TSchemaValue &value) override
    {
        Line(value, FullNameOf(value.Field) + QLatin1Char('=') + value.Value.toString());
    }
    void Visit(TSchemaView &view) override
    {
        Add(view, QStringLiteral("%1 %2 %3")
                      .arg(NameOf(view.Unique()))
                      .arg(view.Limit)
                      .arg(TSchemaViewOptionStrings::AsString(view.Options)));
    }
    // Uses all nine markers. A column without a field or a class shows "-" in that place.
    void Visit(TSchemaColumn &column) override
    {
        Add(column,
            QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                .arg(FullNameOf(column.Field()))
                .arg(column.Alias)
                .arg(column.SelectAll)
                .arg(TSchemaAggregateStrings::AsString(column.Aggregate),
                     TSchemaFunctionStrings::AsString(column.Function_))
                .arg(column.Calculated)
                .arg(column.Masked)
                .arg(TSchemaFieldTypeStrings::AsString(column.ColumnType), NameOf(column.ColumnClass)));
    }
    void Visit(TSchemaJoin &join) override
    {
        Line(join, FullNameOf(join.LeftField) + QLatin1Char('=') + FullNameOf(join.RightField) +
                       QLatin1Char(' ') + TSchemaJoinTypeStrings::AsString(join.JoinType));
    }
    void Visit(TSchemaParameter &parameter) override
    {
        Line(parameter, TSchemaFieldTypeStrings::AsString(parameter.DataType) + QLatin1Char(' ') +
                            parameter.Value.toString());
    }
    void Visit(TSchemaWhere &where) override { Line(where, Condition(where)); }
    // Same text as a where condition, plus the aggregate. Condition ends with a blank, so the two
    // do not run together.
    void Visit(TSchemaHaving &having) override
    {
        Line(having, Condition(having) + TSchemaAggregateStrings::AsString(having.Aggregate));
    }
    void Visit(TSchemaGroup &group) override { Line(group, FullNameOf(group.Field)); }
    // Ascending order adds nothing to the line; only the inverse order is marked.
    void Visit(TSchemaOrder &order) override
    {
        Line(order, FullNameOf(order.Field) + (order.Invers ? QStringLiteral(" desc") : QString()));
    }
    void Visit(TSchemaFieldClass &fieldClass) override { Add(fieldClass, QString()); }
    void Visit(TSchemaLookup &lookup) override
    {
        Add(lookup, QStringLiteral("%1 %2 %3").arg(lookup.OwnTypeName(), lookup.Prefix).arg(lookup.Alias));
    }
    // The ordinal is dumped as well as the name, since the domain enumerations are bound to it and
    // a shifted value must not pass as equal.
    void Visit(TSchemaEnum &value) override { Add(value, QString::number(value.Index)); }
    void Visit(TSchemaHelpObject &object) override { Add(object, QString()); }
    void Visit(TSchemaPropItem &property) override { Line(property, property.Value.toString()); }

private:
    // Shared by where and having. The parameter appears by name only; its type and value are in
    // the parameter's own line.
    static QString Condition(const TSchemaCondition &condition)
    {
        return FullNameOf(condition.Field) + QLatin1Char(' ') +
               TSchemaCompareStrings::AsString(condition.Compare) + QLatin1Char(' ') +
               NameOf(condition.Parameter) + QLatin1Char(' ');
    }
    // The path comes first, so items of the same name under different parents give different
    // lines, and a failed comparison tells where in the model it happened.
    void Line(const TSchemaItem &item, const QString &text)
    {
        Lines << item.Path() + QLatin1Char(' ') + text;
    }
    // For items that also carry display texts and a remark; those without them go straight to
    // Line.
    void Add(const TSchemaObject &object, const QString &text)
    {
        // The arg call binds to the literal only, not to the sum, so a percent sign in the text
        // passed in is left untouched.
        Line(object, text + QStringLiteral(" | %1|%2|%3|%4|%5|%6|%7")
                                .arg(object.OwnCaption(), object.OwnPlural(),
                                     TSchemaGenderStrings::AsString(object.OwnGender()), object.OwnHint(),
                                     object.OwnNote(), object.OwnHelp(), object.Remark));
    }
};

// Trace leads the visitor through the whole model. It needs a schema that is not const because the
// Visit overloads take references that are not const.
QStringList Dump(TSchema &schema)
{
    TDump dump;
    schema.Trace(dump);
    return dump.Lines;
}

TEST(MorvelData, BuildsWithoutErrorIntoTheDescribedSchema)
{
    const std::unique_ptr<TSchema> schema = BuildFrom(MorvelDataSchemaXml());
    EXPECT_EQ(schema->Name(), QStringLiteral("MorvelData"));
    EXPECT_EQ(schema->Version, 26);
    EXPECT_EQ(schema->Build, 104);
    EXPECT_EQ(schema->DesignDate, QDateTime(QDate(2020, 5, 24), QTime(0, 0)));
    EXPECT_EQ(schema->Tables().Count(), 22);
    EXPECT_EQ(schema->Views().Count(), 20);
    EXPECT_EQ(schema->Classes().Count(), 33);
    EXPECT_EQ(schema->Lookups().Count(), 11);
    EXPECT_EQ(schema->LUTs().Count(), 11);
    EXPECT_EQ(schema->Objects().Count(), 5);

    // Declared keys and indexes, named by the factory.
    const TSchemaForeign *resultUnit =
        schema->FindTable(QStringLiteral("Result"))->Foreigns().Find(QStringLiteral("ResultUnit"));
    // ASSERT ends the test here if the key is missing, before the pointer is used below.
    ASSERT_TRUE(resultUnit);
    // This key is declared in the document, so it must not be marked as an automatic one.
    EXPECT_FALSE(resultUnit->Auto);
    EXPECT_EQ(resultUnit->Delete, faTryCascade);
    const TSchemaIndex *boxType =
        schema->FindTable(QStringLiteral("Box"))->Indices().Find(QStringLiteral("Type"));
    ASSERT_TRUE(boxType);
    // Compares the whole set: any option beside ixUnique would fail too.
    EXPECT_EQ(boxType->Options, TSchemaIndexOptions{ixUnique});
    EXPECT_EQ(boxType->IndexFields().Count(), 2);
    const TSchemaField *openWidth = schema->FindField(QStringLiteral("Point.OpenWidth"));
    // Checks both the field and its number details, as the next lines reach through both.
    ASSERT_TRUE(openWidth && openWidth->Number);
    // Unit and prefix are held apart: metre with milli makes the width a value in millimetres.
    EXPECT_EQ(openWidth->Number->PhysUnit, puMeter);
    EXPECT_EQ(openWidth->Number->Prefix, pfMilli);

    // The table views are made in this separate step and kept apart from the 20 native views
    // counted above: one for each of the 22 tables. The lookup tables already exist at this point,
    // as their count above shows.
    TSchemaCreate create;
    create.SetSchema(schema.get());
    create.ExpandViews();
    create.BuildTableViews();
    EXPECT_EQ(schema->TableViews().Count(), 22);
    EXPECT_EQ(schema->LutViews().Count(), 11);
}

// Table i is TEntity i, class i TFieldClass i, lookup i TLookupType i; the guideline values carry the
// ordinals of TRichtlinie and the point types those of TPointType.
TEST(MorvelData, IsBoundToTheDomainEnumerations)
{
    const std::unique_ptr<TSchema> schema = BuildFrom(MorvelDataSchemaXml());
    // Written out by hand rather than derived from the enumeration, because some names differ:
    // eMeasure is Measurement, eAttachm is Attachment and eProps is Properties.
    const std::pair<TEntity, const char *> tables[] = {{eCustomer, "Customer"},
                                                       {eProject, "Project"},
                                                       {eBodyType, "BodyType"},
                                                       {eBody, "Body"},
                                                       {eLocation, "Location"},
                                                       {eUnitType, "UnitType"},
                                                       {eUnit, "Unit"},
                                                       {eInspection, "Inspection"},
                                                       {eUsed, "Used"},
                                                       {ePoint, "Point"},
                                                       {eBox, "Box"},
                                                       {eSensor, "Sensor"},
                                                       {eCompany, "Company"},
                                                       {eOperator, "Operator"},
                                                       {eApp, "App"},
                                                       {ePass, "Pass"},
                                                       {eResult, "Result"},
                                                       {eMeasure, "Measurement"},
                                                       {eValue, "Value"},
                                                       {eProfile, "Profile"},
                                                       {eAttachm, "Attachment"},
                                                       {eProps, "Properties"}};
    ASSERT_EQ(std::size(tables), std::size_t(schema->Tables().Count()));
    // The list, the tables and the highest entity must all come to 22. A new table or entity
    // therefore fails here until all three agree, and the loop below cannot run past the end.
    ASSERT_EQ(int(std::size(tables)), int(TEnumInfo<TEntity>::MaxValue()));
    // eNone takes ordinal 0, so eCustomer (1) is read at position 0 and eProps (22) at position
    // 21.
    for (const auto &[entity, name] : tables)
        EXPECT_EQ(schema->Tables().At(int(entity) - 1)->Name().toStdString(), name);

    // No list is needed here: the enumerator without its prefix is the name in the schema, so
    // fcPrimary must meet the class Primary. The loop starts at 1 to leave out the none value.
    ASSERT_EQ(schema->Classes().Count(), int(TEnumInfo<TFieldClass>::MaxValue()));
    for (int i = 1; i <= int(TEnumInfo<TFieldClass>::MaxValue()); ++i)
        EXPECT_EQ(schema->Classes().At(i - 1)->Name().toStdString(),
                  TFieldClassNames::AsString(TFieldClass(i)).toStdString());

    ASSERT_EQ(schema->Lookups().Count(), int(TEnumInfo<TLookupType>::MaxValue()));
    for (int i = 1; i <= int(TEnumInfo<TLookupType>::MaxValue()); ++i)
        EXPECT_EQ(schema->Lookups().At(i - 1)->Name().toStdString(),
                  TLookupTypeNames::AsString(TLookupType(i)).toStdString());

    // Every standard but the reserved gaps and "no standard" has its value at its own ordinal.
    const TSchemaLookup *guideline = schema->Lookups().Find(QStringLiteral("Guideline"));
    int standards = 0;
    // Starts at 0, unlike the loops above, because the values are found by their own ordinal and
    // not by position plus one.
    for (int i = 0; i <= int(TEnumInfo<TRichtlinie>::MaxValue()); ++i) {
        const QString name = TRichtlinieNames::AsString(TRichtlinie(i));
        const TSchemaEnum *value = guideline->Enums().Find(i);
        if (name.startsWith(QStringLiteral("Gap")) || name == QStringLiteral("Nil") ||
            name == QStringLiteral("TutJ")) {
            // These ordinals must stay free in the schema; a value stored under one of them is an
            // error.
            EXPECT_FALSE(value) << name.toStdString();
            continue;
        }
        ASSERT_TRUE(value) << name.toStdString();
        // Upper and lower case may differ between the schema and the enumerator; the spelling may
        // not.
        EXPECT_EQ(value->Name().compare(name, Qt::CaseInsensitive), 0) << name.toStdString();
        ++standards;
    }
    // The loop shows that each expected standard is in the lookup; the equal count shows that the
    // lookup holds nothing more.
    EXPECT_EQ(standards, guideline->Enums().Count());
    // The database's windows name the user-defined standard in German, as the measurement's do.
    EXPECT_EQ(guideline->Enums().Find(int(richtKein))->Caption().toStdString(), "Benutzerdefiniert");
    // The same text comes from two places, the schema's caption and StandardName, and a change to
    // one must be made in the other.
    EXPECT_EQ(StandardName(richtKein).toStdString(), "Benutzerdefiniert");

    const TSchemaLookup *pointTypes = schema->Lookups().Find(QStringLiteral("PointType"));
    // Point types count from 0 and include the value 0, so there is one more of them than the
    // highest ordinal.
    ASSERT_EQ(pointTypes->Enums().Count(), int(TEnumInfo<TPointType>::MaxValue()) + 1);
    // The name is looked up by the value's own Index, so the order of the list does not matter.
    for (const TSchemaEnum *value : pointTypes->Enums())
        EXPECT_EQ(value->Name().toStdString(),
                  TPointTypeNames::AsString(TPointType(value->Index)).toStdString());
}

TEST(MorvelData, WrittenBackInTheLongLayoutItReadsAsTheSameModel)
{
    const std::unique_ptr<TSchema> schema = BuildFrom(MorvelDataSchemaXml());
    const QByteArray written = WriteLong(*schema);
    const std::unique_ptr<TSchema> again = BuildFrom(written);
    const QStringList first = Dump(*schema);
    const QStringList second = Dump(*again);
    // Guards against a walk that visits next to nothing, where two almost empty dumps would agree
    // without proving much.
    EXPECT_GT(first.size(), 600);
    // Must hold before the loop, which uses the index of the first list on the second.
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first difference and prints its position, instead of reporting every line that
    // follows from it.
    for (int i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i].toStdString(), second[i].toStdString()) << "item " << i;
    // And the written document is stable.
    EXPECT_EQ(WriteLong(*again), written);
}

TEST(MorvelData, AnEnglishLanguageFileReplacesTheTextsItNames)
{
    const std::unique_ptr<TSchema> schema = BuildFrom(MorvelDataSchemaXml());
    // The directory and the file in it are removed when the test ends.
    QTemporaryDir dir;
    // The name is asked from the same module that provides the schema, so the test does not fix
    // its pattern.
    const QString fileName = dir.filePath(MorvelDataLocalFileName(QStringLiteral("en")));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Names at least one item of each kind checked below: table, field, view, class, lookup, enum
    // value and object. The Name attributes are the keys and must match the schema; the other
    // attributes are the new texts.
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<Schema Name="MorvelData">
  <Table Name="Customer" Caption="Customer" Plural="Customers" Gender="MAL" Hint="Customer with projects">
    <Field Name="Label" Caption="Label" Hint="Name of the customer"/>
    <Field Name="Address" Caption="Address"/>
  </Table>
  <Table Name="Body" Caption="Test object" Plural="Test objects"/>
  <View Name="BodyToPasses" Caption="Passes" Hint="Passes of a body"/>
  <Class Name="Primary" Caption="Primary key"/>
  <Lookup Name="Trade" Caption="Trade"><Enum Name="Rail" Caption="Rail vehicles"/></Lookup>
  <Object Name="BodyCar" Caption="Vehicle" Plural="Vehicles"/>
</Schema>)");
    // Closing writes out what is still buffered. The file is opened again by name in the next
    // line, which could otherwise find it empty or cut short.
    file.close();
    // Changes the schema in place, so the lookups below see the new texts.
    ReadSchemaLocal(*schema, fileName);

    const TSchemaTable *customer = schema->FindTable(QStringLiteral("Customer"));
    EXPECT_EQ(customer->OwnCaption(), QStringLiteral("Customer"));
    EXPECT_EQ(customer->OwnPlural(), QStringLiteral("Customers"));
    EXPECT_EQ(customer->OwnHint(), QStringLiteral("Customer with projects"));
    // The file gives no help text: the German one goes.
    EXPECT_EQ(customer->OwnHelp(), QString());
    // Fields are named inside their table and enum values inside their lookup, so their texts are
    // reached through the parent.
    EXPECT_EQ(schema->FindField(QStringLiteral("Customer.Label"))->OwnHint(),
              QStringLiteral("Name of the customer"));
    EXPECT_EQ(schema->FindField(QStringLiteral("Customer.Address"))->OwnCaption(), QStringLiteral("Address"));
    EXPECT_EQ(schema->FindTable(QStringLiteral("Body"))->OwnCaption(), QStringLiteral("Test object"));
    EXPECT_EQ(schema->Views().Find(QStringLiteral("BodyToPasses"))->OwnHint(),
              QStringLiteral("Passes of a body"));
    EXPECT_EQ(schema->Classes().Find(QStringLiteral("Primary"))->OwnCaption(), QStringLiteral("Primary key"));
    EXPECT_EQ(
        schema->Lookups().Find(QStringLiteral("Trade"))->Enums().Find(QStringLiteral("Rail"))->OwnCaption(),
        QStringLiteral("Rail vehicles"));
    EXPECT_EQ(schema->Objects().Find(QStringLiteral("BodyCar"))->OwnPlural(), QStringLiteral("Vehicles"));

    // What the file does not name stays German.
    EXPECT_EQ(schema->FindField(QStringLiteral("Customer.Id"))->OwnHint(),
              QStringLiteral("Primärschlüssel von Kunde"));
    EXPECT_EQ(schema->FindTable(QStringLiteral("Project"))->OwnCaption(), QStringLiteral("Projekt"));
    EXPECT_EQ(schema->FindTable(QStringLiteral("Pass"))->OwnHint(),
              QStringLiteral("Messdurchgang für ein Objekt"));
    EXPECT_EQ(schema->Views().Find(QStringLiteral("FileList"))->OwnHint(),
              QStringLiteral("Dateien von einem Durchgang"));
    EXPECT_EQ(schema->Classes().Find(QStringLiteral("Master"))->OwnCaption(),
              QStringLiteral("Detailbeziehung"));
    // Likewise Car keeps its text although both its lookup Trade and the value Rail beside it were
    // replaced.
    EXPECT_EQ(
        schema->Lookups().Find(QStringLiteral("Trade"))->Enums().Find(QStringLiteral("Car"))->OwnCaption(),
        QStringLiteral("Kraftfahrzeuge"));
}

} // namespace
