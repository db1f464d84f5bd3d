#include "schema/Schema.Xml.h"

#include "schema/Schema.EnumStrings.h"
#include "testsupport/Caught.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tables A, B and C with two fields each, captioned in lower case.
std::unique_ptr<TSchema> ThreeTables()
{
    std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("S"));
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        TSchemaTable *table = TSchemaTable::Create(name, schema.get());
        table->SetCaption(name.toLower() + name.toLower());
        table->SetGender(genFEM);
        for (int i = 1; i <= 2; ++i)
            TSchemaField::Create(name + QString::number(i), table)
                ->SetCaption(name.toLower() + QString::number(i));
    }
    return schema;
}

// The own caption of each table and field, in trace order.
QStringList Captions(const TSchema &schema)
{
    QStringList captions;
    for (const TSchemaTable *table : schema.Tables()) {
        captions << table->OwnCaption();
        for (const TSchemaField *field : table->Fields())
            captions << field->OwnCaption();
    }
    return captions;
}

void Localise(TSchema &schema, const QByteArray &language)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("S.Local_en.xml"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(language);
    file.close();
    ReadSchemaLocal(schema, fileName);
}

TEST(SchemaXmlLocal, AMissingTableIsSkippedAndTheFollowingOnesAreTranslated)
{
    const std::unique_ptr<TSchema> schema = ThreeTables();
    Localise(*schema, R"(<Schema Name="S">
      <Table Name="A" Caption="Ay" Hint="first"><Field Name="A2" Caption="A two"/></Table>
      <Table Name="C" Caption="See"><Field Name="C1" Caption="C one"/><Field Name="C2" Caption="C two"/></Table>
    </Schema>)");
    EXPECT_EQ(Captions(*schema),
              (QStringList{"Ay", "a1", "A two", "bb", "b1", "b2", "See", "C one", "C two"}));
    EXPECT_EQ(schema->FindTable(QStringLiteral("A"))->OwnHint(), QStringLiteral("first"));
    // What the element leaves out becomes empty, and the gender neuter.
    EXPECT_EQ(schema->FindTable(QStringLiteral("C"))->OwnGender(), genNEU);
    EXPECT_EQ(schema->FindTable(QStringLiteral("B"))->OwnGender(), genFEM);
}

TEST(SchemaXmlLocal, AnUnknownFirstTableBlocksEveryTranslation)
{
    const std::unique_ptr<TSchema> schema = ThreeTables();
    const QStringList before = Captions(*schema);
    Localise(*schema, R"(<Schema Name="S">
      <Table Name="Z" Caption="Zed"/>
      <Table Name="A" Caption="Ay"/>
      <Table Name="C" Caption="See"/>
    </Schema>)");
    EXPECT_EQ(Captions(*schema), before);
}

TEST(SchemaXmlLocal, AFileOfAnotherSchemaChangesNothing)
{
    const std::unique_ptr<TSchema> schema = ThreeTables();
    const QStringList before = Captions(*schema);
    Localise(*schema, R"(<Schema Name="Other"><Table Name="A" Caption="Ay"/></Schema>)");
    EXPECT_EQ(Captions(*schema), before);
}

// Writes the seed records in the short layout, as a table-data document does.
class TRecordWriter : public TSchemaVisitor
{
public:
    explicit TRecordWriter(TSchemaToXml &xml) : FXml(xml)
    {
        Options = {NoVisitLUTs,    NoVisitFieldDefs, NoVisitExamples, NoVisitViews,
                   NoVisitClasses, NoVisitLookups,   NoVisitObjects,  NoVisitProps};
    }
    using TSchemaVisitor::Visit;
    void Visit(TSchema &schema) override { FXml.OpenSchema(schema.Name()); }
    void Visit(TSchemaTable &table) override { FXml.OpenShort(table); }
    void Visit(TSchemaRecord &record) override { FXml.OpenShort(record); }
    void Visit(TSchemaValue &value) override
    {
        FXml.OpenShort(value);
        FXml.Writer().Enter(QStringLiteral("Value"), value.Value);
    }

private:
    TSchemaToXml &FXml;
};

TEST(SchemaXmlShort, ATableWithoutRowsLeavesNoElement)
{
    std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("S"));
    // Rows of A and C; B has none.
    for (const auto &[name, values] :
         {std::pair{QStringLiteral("A"), QList<int>{1, 2}}, std::pair{QStringLiteral("B"), QList<int>{}},
          std::pair{QStringLiteral("C"), QList<int>{3}}}) {
        TSchemaTable *table = TSchemaTable::Create(name, schema.get());
        TSchemaField *id = TSchemaField::Create(QStringLiteral("Id"), table);
        for (int v : values) {
            TSchemaValue *value = TSchemaValue::Create(QStringLiteral("Id"), TSchemaRecord::Create(table));
            value->Field = id;
            value->Value = v;
        }
    }
    TSchemaToXml toXml;
    toXml.SetVisitor(std::make_unique<TRecordWriter>(toXml));
    toXml.WriteXmlDoc(*schema);

    TXmlReader reader;
    reader.LoadXml(toXml.Writer().Xml());
    QStringList seen;
    reader.Traverse([&] {
        seen << reader.Cursor().NodeName() + QLatin1Char(':') + reader.ElementName() +
                    reader.GetString(QStringLiteral("Value"));
        return true;
    });
    EXPECT_EQ(seen, (QStringList{"Schema:S", "Table:A", "Record:", "Value:Id1", "Record:", "Value:Id2",
                                 "Table:C", "Record:", "Value:Id3"}));
}

} // namespace

namespace {

TEST(SchemaXmlLong, WritesCollectionsAndLeavesOutWhatTheCompletionMakes)
{
    std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("S"));
    schema->Version = 2;
    schema->DesignDate = QDateTime(QDate(2020, 5, 24), QTime(0, 0));
    schema->SetProperty(QStringLiteral("Diagram.LabelTop"), QStringLiteral("41"));
    TSchemaFieldClass *primary = TSchemaFieldClass::Create(QStringLiteral("Primary"), schema.get());
    TSchemaLookup *kinds = TSchemaLookup::Create(QStringLiteral("Kinds"), schema.get());
    for (const char *name : {"One", "Two", "Five", "Six"}) {
        TSchemaEnum *value = TSchemaEnum::Create(QString::fromUtf8(name), kinds);
        if (value->Name() == QStringLiteral("Five"))
            value->Index = 5;
    }

    TSchemaTable *table = TSchemaTable::Create(QStringLiteral("T"), schema.get());
    table->SetCaption(QStringLiteral("Tee"));
    table->TableClass = tcRoot;
    TSchemaField *id = TSchemaField::Create(QStringLiteral("Id"), table);
    id->FieldType = ftAutoInc;
    id->SetFieldClass(primary);
    id->NotNull = true;
    TSchemaField *kind = TSchemaField::Create(QStringLiteral("Kind"), table);
    kind->FieldType = ftInteger;
    kind->SetLookup(kinds);
    TSchemaField *rate = TSchemaField::Create(QStringLiteral("Rate"), table);
    rate->FieldType = ftFloat;
    rate->Number = std::make_unique<TSchemaNumber>();
    rate->Number->Precision = 2;

    // What the completion and the lookup tables add: an automatic index and key, a lookup table.
    TSchemaIndex *autoIndex = TSchemaIndex::Create(QStringLiteral("Id"), table);
    autoIndex->Auto = true;
    TSchemaIndexField::Create(QStringLiteral("Id"), autoIndex)->Field = id;
    TSchemaTable *lut = TSchemaTable::CreateLUT(QStringLiteral("Kinds"), schema.get(), kinds);
    TSchemaField *lutId = TSchemaField::Create(QStringLiteral("Id"), lut);
    TSchemaForeign *autoForeign = TSchemaForeign::Create(QStringLiteral("TKinds"), table);
    autoForeign->Auto = true;
    autoForeign->Field = kind;
    autoForeign->Target = lutId;
    // Declared ones.
    TSchemaIndex *index = TSchemaIndex::Create(QStringLiteral("Kind"), table);
    index->Options = {ixUnique};
    TSchemaIndexField::Create(QStringLiteral("Kind"), index)->Field = kind;

    TSchemaView *view = TSchemaView::Create(QStringLiteral("V"), schema.get());
    TSchemaParameter *parameter = TSchemaParameter::Create(QStringLiteral("P"), view);
    TSchemaWhere *where = TSchemaWhere::Create(QString(), view);
    where->Field = id;
    where->Parameter = parameter;

    TSchemaToXml toXml;
    toXml.SetVisitor(std::make_unique<TVisitSchemaToXml>(toXml));
    toXml.WriteXmlDoc(*schema);
    EXPECT_EQ(QString::fromUtf8(toXml.Writer().Xml()),
              QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Schema Name="S" Version="2" Date="2020-05-24 00:00">
  <Tables>
    <Table Name="T" Caption="Tee" Class="Root">
      <Fields>
        <Field Name="Id" Type="AutoInc" Class="Primary" NotNull="T"/>
        <Field Name="Kind" Type="Integer" Lookup="Kinds"/>
        <Field Name="Rate" Type="Float" Prec="2"/>
      </Fields>
      <Indices>
        <Index Name="Kind" Options="Unique">
          <IxFields>
            <IxField Name="Kind"/>
          </IxFields>
        </Index>
      </Indices>
    </Table>
  </Tables>
  <Views>
    <View Name="V">
      <Parameters>
        <Parameter Name="P"/>
      </Parameters>
      <Wheres>
        <Where Field="T.Id" Compare="EQ" Parameter="P"/>
      </Wheres>
    </View>
  </Views>
  <Classes>
    <Class Name="Primary"/>
  </Classes>
  <Lookups>
    <Lookup Name="Kinds">
      <Enums>
        <Enum Name="One"/>
        <Enum Name="Two"/>
        <Enum Name="Five" Index="5"/>
        <Enum Name="Six"/>
      </Enums>
    </Lookup>
  </Lookups>
  <Properties>
    <Property Name="Diagram.LabelTop" Value="41"/>
  </Properties>
</Schema>
)"));
}

} // namespace
