#include "schema/Schema.XmlBuild.h"

#include "schema/Schema.Factory.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TSchema> Build(const QByteArray &xml)
{
    TXmlToSchema toSchema;
    toSchema.Reader().LoadXml(xml);
    return toSchema.BuildSchema();
}

// Every kind of item once, a reference to a lookup before the lookup's definition, a field with a
// precision alone, an enumeration value with an index of its own, properties on a table and on the schema.
const char *const SmallSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- comment before the root -->
<Schema Name="Shop" Caption="Laden" Version="3" Build="17" Author="A" Date="2020-05-24">
  <Tables>
    <Table Name="Customer" Class="Root" Caption="Kunde" Plural="Kunden" Gender="MAL" Hint="H" Help="Hilfe" Remark="R">
      <Fields>
        <Field Name="Id" Type="AutoInc" Class="Primary" NotNull="T"/>
        <Field Name="Label" Type="String" Class="Label" Size="50" NotNull="Ja" Caption="Name"/>
      </Fields>
      <Properties><Property Name="Diagram.Column" Value="2"/></Properties>
    </Table>
    <Table Name="Project">
      <Fields>
        <Field Name="Id" Type="AutoInc" Class="Primary" NotNull="1"/>
        <Field Name="Customer" Type="Integer" Class="Master" NotNull="true"/>
        <Field Name="Trade" Type="Integer" Class="Type" Lookup="Trade" Default="2"/>
        <Field Name="Rate" Type="Float" Prec="2"/>
        <Field Name="Width" Type="Integer" Unit="Meter" Prefix="Milli" Min="0" Max="900" NotNull="F"/>
      </Fields>
      <Foreigns>
        <Foreign Field="Customer" Target="Customer.Id" Delete="TryCascade" Update="SetNull"/>
      </Foreigns>
      <Indices>
        <Index Options="Unique"><IxFields><IxField Name="Rate" Options="IgnoreNull"/></IxFields></Index>
      </Indices>
      <Records>
        <Record><Values><Value Name="Id" Value="7"/><Value Name="Rate" Value="1.5"/></Values></Record>
      </Records>
    </Table>
  </Tables>
  <Views>
    <View Name="Projects" Unique="Project" Limit="5" Options="CanUpdate" Hint="Projekte">
      <Columns>
        <Column Name="Id" Field="Project.Id"/>
        <Column Name="Client" Field="Customer.Label" Alias="T" Class="Label" Caption="Kunde"/>
        <Column Name="Total" Field="Project.Rate" Aggregate="Sum" Type="Float" Calculated="T"/>
      </Columns>
      <Joins><Join Left="Project.Customer" Right="Customer.Id" Type="Left"/></Joins>
      <Parameters><Parameter Name="Customer"/><Parameter Name="Kind" Type="Integer" Value="1"/></Parameters>
      <Wheres><Where Field="Project.Customer" Compare="EQ" Parameter="Customer"/></Wheres>
      <Groups><Group Field="Project.Id"/></Groups>
      <Havings><Having Field="Project.Rate" Compare="GT" Parameter="Kind" Aggregate="Max"/></Havings>
      <Orders><Order Field="Customer.Label" Invers="T"/></Orders>
    </View>
  </Views>
  <Classes>
    <Class Name="Primary" Caption="Primärschlüssel" Gender="MAL"/>
    <Class Name="Master"/>
    <Class Name="Type"/>
    <Class Name="Label" Caption="Bezeichnung" Gender="FEM"/>
  </Classes>
  <Lookups>
    <Lookup Name="Trade" Prefix="tr" Alias="T" Caption="Anwendungsbereich">
      <Enums>
        <Enum Name="Common" Caption="Allgemein"/>
        <Enum Name="Rail" Index="5" Caption="Schiene" Hint="Schienenfahrzeuge"/>
        <Enum Name="Car" Caption="Kraftfahrzeuge"/>
      </Enums>
    </Lookup>
  </Lookups>
  <Objects><Object Name="Types" Caption="Typ" Plural="Typen" Gender="MAL"/></Objects>
  <Properties><Property Name="Diagram.LabelTop" Value="41"/></Properties>
</Schema>)";

TEST(SchemaXmlBuild, ReadsEveryKindOfItemWithItsAttributes)
{
    const std::unique_ptr<TSchema> schema = Build(SmallSchema);
    EXPECT_EQ(schema->Name(), QStringLiteral("Shop"));
    EXPECT_EQ(schema->OwnCaption(), QStringLiteral("Laden"));
    EXPECT_EQ(schema->Version, 3);
    EXPECT_EQ(schema->Build, 17);
    EXPECT_EQ(schema->Author, QStringLiteral("A"));
    EXPECT_EQ(schema->DesignDate, QDateTime(QDate(2020, 5, 24), QTime(0, 0)));
    EXPECT_EQ(schema->Property(QStringLiteral("Diagram.LabelTop")).toString(), QStringLiteral("41"));

    const TSchemaTable *customer = schema->FindTable(QStringLiteral("Customer"));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->TableClass, tcRoot);
    EXPECT_EQ(customer->OwnCaption(), QStringLiteral("Kunde"));
    EXPECT_EQ(customer->OwnPlural(), QStringLiteral("Kunden"));
    EXPECT_EQ(customer->OwnGender(), genMAL);
    EXPECT_EQ(customer->OwnHint(), QStringLiteral("H"));
    EXPECT_EQ(customer->OwnHelp(), QStringLiteral("Hilfe"));
    EXPECT_EQ(customer->Remark, QStringLiteral("R"));
    EXPECT_EQ(customer->Property(QStringLiteral("Diagram.Column")).toString(), QStringLiteral("2"));
    const TSchemaField *label = schema->FindField(QStringLiteral("Customer.Label"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->FieldType, ftString);
    EXPECT_EQ(label->FieldSize, 50);
    EXPECT_TRUE(label->NotNull);
    EXPECT_EQ(label->FieldClass(), schema->Classes().Find(QStringLiteral("Label")));
    EXPECT_EQ(label->OwnCaption(), QStringLiteral("Name"));
    EXPECT_FALSE(label->Number);

    const TSchemaTable *project = schema->FindTable(QStringLiteral("Project"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->TableClass, tcEntity);
    const TSchemaField *trade = schema->FindField(QStringLiteral("Project.Trade"));
    ASSERT_TRUE(trade);
    // Named before the Lookups that define it.
    EXPECT_EQ(trade->Lookup(), schema->Lookups().Find(QStringLiteral("Trade")));
    EXPECT_EQ(trade->DefaultValue.toString(), QStringLiteral("2"));
    const TSchemaField *rate = schema->FindField(QStringLiteral("Project.Rate"));
    ASSERT_TRUE(rate && rate->Number);
    EXPECT_EQ(rate->Number->Precision, 2);
    EXPECT_EQ(rate->Number->PhysUnit, pu_Kein);
    EXPECT_TRUE(rate->Number->MinValue.isNull());
    const TSchemaField *width = schema->FindField(QStringLiteral("Project.Width"));
    ASSERT_TRUE(width && width->Number);
    EXPECT_EQ(width->Number->PhysUnit, puMeter);
    EXPECT_EQ(width->Number->Prefix, pfMilli);
    EXPECT_EQ(width->Number->MinValue.toString(), QStringLiteral("0"));
    EXPECT_EQ(width->Number->MaxValue.toString(), QStringLiteral("900"));
    EXPECT_FALSE(width->NotNull);
    for (const char *name : {"Project.Id", "Project.Customer"})
        EXPECT_TRUE(schema->FindField(QString::fromUtf8(name))->NotNull) << name;

    const TSchemaForeign *foreign = project->Foreigns().Find(QStringLiteral("ProjectCustomer"));
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(foreign->Auto);
    EXPECT_EQ(foreign->Field, schema->FindField(QStringLiteral("Project.Customer")));
    EXPECT_EQ(foreign->Target, schema->FindField(QStringLiteral("Customer.Id")));
    EXPECT_EQ(foreign->Delete, faTryCascade);
    EXPECT_EQ(foreign->Update, faSetNull);
    const TSchemaIndex *index = project->Indices().Find(QStringLiteral("Rate"));
    ASSERT_TRUE(index);
    EXPECT_FALSE(index->Auto);
    EXPECT_EQ(index->Options, TSchemaIndexOptions{ixUnique});
    ASSERT_EQ(index->IndexFields().Count(), 1);
    EXPECT_EQ(index->IndexFields().First()->Field, rate);
    EXPECT_EQ(index->IndexFields().First()->Options, TSchemaIndexFieldOptions{ioIgnoreNull});
    ASSERT_EQ(project->Records().Count(), 1);
    const TSchemaRecord *record = project->Records().First();
    ASSERT_EQ(record->Values().Count(), 2);
    EXPECT_EQ(record->Values().Find(QStringLiteral("Rate"))->Field, rate);
    EXPECT_EQ(record->Values().Find(QStringLiteral("Rate"))->Value.toString(), QStringLiteral("1.5"));

    ASSERT_EQ(schema->Views().Count(), 1);
    const TSchemaView *view = schema->Views().First();
    EXPECT_EQ(view->Unique(), project);
    EXPECT_EQ(view->Limit, 5);
    EXPECT_EQ(view->Options, TSchemaViewOptions{voCanUpdate});
    EXPECT_EQ(view->OwnHint(), QStringLiteral("Projekte"));
    const TSchemaColumn *client = view->Columns().Find(QStringLiteral("Client"));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->Field(), label);
    EXPECT_TRUE(client->Alias);
    EXPECT_EQ(client->ColumnClass, schema->Classes().Find(QStringLiteral("Label")));
    EXPECT_EQ(client->OwnCaption(), QStringLiteral("Kunde"));
    const TSchemaColumn *total = view->Columns().Find(QStringLiteral("Total"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->Aggregate, aggSum);
    EXPECT_EQ(total->ColumnType, ftFloat);
    EXPECT_TRUE(total->Calculated);
    ASSERT_EQ(view->Joins().Count(), 1);
    EXPECT_EQ(view->Joins().First()->LeftField, schema->FindField(QStringLiteral("Project.Customer")));
    EXPECT_EQ(view->Joins().First()->RightField, schema->FindField(QStringLiteral("Customer.Id")));
    EXPECT_EQ(view->Joins().First()->JoinType, jtLeft);
    const TSchemaParameter *kind = view->Parameters().Find(QStringLiteral("Kind"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->DataType, ftInteger);
    EXPECT_EQ(kind->Value.toString(), QStringLiteral("1"));
    ASSERT_EQ(view->Wheres().Count(), 1);
    EXPECT_EQ(view->Wheres().First()->Parameter, view->Parameters().Find(QStringLiteral("Customer")));
    EXPECT_EQ(view->Wheres().First()->Compare, coEQ);
    ASSERT_EQ(view->Havings().Count(), 1);
    EXPECT_EQ(view->Havings().First()->Parameter, kind);
    EXPECT_EQ(view->Havings().First()->Compare, coGT);
    EXPECT_EQ(view->Havings().First()->Aggregate, aggMax);
    ASSERT_EQ(view->Groups().Count(), 1);
    EXPECT_EQ(view->Groups().First()->Field, schema->FindField(QStringLiteral("Project.Id")));
    ASSERT_EQ(view->Orders().Count(), 1);
    EXPECT_EQ(view->Orders().First()->Field, label);
    EXPECT_TRUE(view->Orders().First()->Invers);

    const TSchemaLookup *lookup = schema->Lookups().Find(QStringLiteral("Trade"));
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->Prefix, QStringLiteral("tr"));
    EXPECT_TRUE(lookup->Alias);
    QList<int> indexes;
    for (const TSchemaEnum *value : lookup->Enums())
        indexes << value->Index;
    EXPECT_EQ(indexes, (QList<int>{0, 5, 6}));
    EXPECT_EQ(lookup->Enums().Find(QStringLiteral("Rail"))->OwnHint(), QStringLiteral("Schienenfahrzeuge"));
    EXPECT_EQ(schema->Classes().Find(QStringLiteral("Primary"))->OwnGender(), genMAL);
    const TSchemaHelpObject *types = schema->Objects().Find(QStringLiteral("Types"));
    ASSERT_TRUE(types);
    EXPECT_EQ(types->OwnPlural(), QStringLiteral("Typen"));
}

TEST(SchemaXmlBuild, DatesOutsideTheDocumentFormatGiveNoDate)
{
    EXPECT_FALSE(Build(R"(<Schema Name="Shop" Date="24.05.2020"/>)")->DesignDate.isValid());
    EXPECT_EQ(Build(R"(<Schema Name="Shop" Date="2020-05-24T08:30"/>)")->DesignDate,
              QDateTime(QDate(2020, 5, 24), QTime(8, 30)));
}

TEST(SchemaXmlBuild, CollectsEveryContentErrorIntoOneException)
{
    const ESchema error = Caught<ESchema>([] {
        Build(R"(<Schema Name="S"><Tables>
            <Tabel Name="X"/>
            <Table Name="T"><Fields>
              <Field Name="Id" Type="Strng"/>
              <Field Type="Integer"/>
              <Field Name="Size" Type="Integer" Size="gross"/>
            </Fields></Table>
          </Tables></Schema>)");
    });
    const QStringList lines = error.message().split(QStringLiteral("\r\n"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Fehler bei der Schema-Erzeugung"));
    const QString text = error.message();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Tabel\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Enum-String \"Strng\" nicht vorhanden"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("hat keinen Namen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("gross"))) << text.toStdString();
}

TEST(SchemaXmlBuild, AReaderWithoutDocumentIsAnError)
{
    TXmlToSchema toSchema;
    const ESchema error = Caught<ESchema>([&] { toSchema.BuildSchema(); });
    EXPECT_TRUE(error.message().contains(QStringLiteral("leer"))) << error.message().toStdString();
}

} // namespace
