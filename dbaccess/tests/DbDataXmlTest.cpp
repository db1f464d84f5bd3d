/*
 * Checks that the example rows of a schema's tables survive being written to XML and read back,
 * and that unsuitable documents are refused. AddRow fills tables by hand, WriteData turns a schema
 * into bytes, and ReadData loads bytes into a schema in place. Rows flattens a table into text
 * with the type names in it, so one comparison covers names, order, types and values. Round trips
 * read into a second schema from MorvelData, since rows left in the first would hide what the
 * document lacks.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.DataXml.h"
#include "testsupport/Caught.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A row of example values, each bound to the table's field of its name.
TSchemaExample *AddRow(TSchemaTable *table, const std::vector<std::pair<const char *, QVariant>> &values)
{
    // Create enters the example among the table's Examples(), so callers may ignore the returned
    // pointer. The values keep the order of the list, which lookups such as At(2) below count on.
    TSchemaExample *example = TSchemaExample::Create(table);
    for (const auto &[name, value] : values) {
        TSchemaValue *item = TSchemaValue::Create(QString::fromLatin1(name), example);
        item->Field = table->Fields().Find(QString::fromLatin1(name));
        // Kept in the type the caller passed: an Id given as 4 stays an int here. Only reading
        // from XML turns it into the field's own type, so expectations say "int" for rows made
        // here and "qlonglong" for rows read back.
        item->Value = value;
    }
    return example;
}

QByteArray WriteData(TSchema &schema)
{
    TSchemaToXml toXml;
    // The visitor is built on the very object that then takes ownership of it. It has to be in
    // place before WriteXmlDoc runs, so that the rows are what gets written.
    toXml.SetVisitor(std::make_unique<TVisitSchemaDataToXml>(toXml));
    toXml.WriteXmlDoc(schema);
    return toXml.Writer().Xml();
}

void ReadData(TSchema &schema, const QByteArray &xml)
{
    // The reader lives for this one call. Its errors leave as ESchema exceptions, and by then the
    // schema may have been changed in part, except after a version conflict.
    TVisitSchemaDataFromXml(schema).LoadXml(xml);
}

// "Name=value" of every value of the table's rows, one text a row.
QStringList Rows(const TSchemaTable &table)
{
    QStringList rows;
    for (const TSchemaExample *example : table.Examples()) {
        QStringList values;
        // A read Id of 5 becomes "Id=qlonglong:5", while a null value has neither type name nor
        // text and becomes "Address=:". All three places are filled by one call of arg, so a
        // percent sign within a value is not taken for a placeholder.
        for (const TSchemaValue *value : example->Values())
            values << QStringLiteral("%1=%2:%3")
                          .arg(value->Name(), value->Value.typeName(), value->Value.toString());
        rows << values.join(u' ');
    }
    return rows;
}

class TableDataXml : public testing::Test
{
protected:
    // Each test gets its own fixture and so its own schema without the rows of other tests. The
    // pointers from Table() belong to this schema.
    std::unique_ptr<TSchema> Schema = MorvelData();
    TSchemaTable *Table(const char *name) const { return Schema->Tables().Find(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(TableDataXml, TheDocumentHoldsTablesWithRowsOnlyAndBlobsAsBase64Lines)
{
    QByteArray logo(100, '\0');
    // The cast wraps the product into one byte: i = 19 gives 133, and i = 37 gives 259, which
    // becomes 3. The blob thus holds zero, control and high bytes, none of which could be relied
    // on as plain XML text.
    for (int i = 0; i < logo.size(); ++i)
        logo[i] = char(i * 7);
    AddRow(Table("Company"), {{"Id", 4}, {"Label", QStringLiteral("Prüf & <Co>")}, {"Logo", logo}});
    // Added after the Company row on purpose: Project can then come first in the document only by
    // the schema's order, not by the order of adding.
    AddRow(Table("Project"), {{"Id", 3}, {"Customer", 7}});
    // A row whose values are all null leaves nothing behind.
    TSchemaExample::Create(Table("Body"));

    const QString xml = QString::fromUtf8(WriteData(*Schema));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<Schema Name=\"MorvelData\" Version=\"26\" Date=\"2020-05-24 00:00\">")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<Table Name=\"Customer\""))) << "no rows, no element";
    EXPECT_FALSE(xml.contains(QStringLiteral("<Table Name=\"Body\"")));
    // Drops the white space between tags, so the next check does not depend on indentation. Line
    // breaks inside attribute values stay, as the pattern needs a tag's end before them and a
    // tag's start after.
    const QString compact =
        QString(xml).replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    EXPECT_TRUE(
        compact.contains(QStringLiteral("<Table Name=\"Project\"><Example><Value Name=\"Id\" Value=\"3\"/>"
                                        "<Value Name=\"Customer\" Value=\"7\"/></Example></Table>")));
    // Tables in the schema's order.
    EXPECT_LT(xml.indexOf(QStringLiteral("\"Project\"")), xml.indexOf(QStringLiteral("\"Company\"")));

    // 100 bytes give 136 base64 characters, hence one line of 76 and one of 60. The break must
    // stand in the attribute as character references, because an XML parser turns a literal line
    // break there into a space.
    const QString base64 = QString::fromLatin1(logo.toBase64());
    EXPECT_TRUE(
        xml.contains(QStringLiteral("Value=\"%1&#13;&#10;%2\"").arg(base64.left(76), base64.mid(76))));

    const std::unique_ptr<TSchema> back = MorvelData();
    ReadData(*back, xml.toUtf8());
    TSchemaTable *company = back->Tables().Find(QStringLiteral("Company"));
    TSchemaValue *logoValue = company->Examples().At(0)->Values().At(2);
    EXPECT_EQ(logoValue->Value.toByteArray(), logo);
    // Rows would print the raw bytes as text, so the blob leaves the row once it has been
    // compared. The pointer is not used after this.
    logoValue->Remove();
    EXPECT_EQ(Rows(*company), QStringList{QStringLiteral("Id=qlonglong:4 Label=QString:Prüf & <Co>")});
}

TEST_F(TableDataXml, ValuesReadBackInTheTypesOfTheirFields)
{
    const QDateTime time(QDate(2026, 12, 15), QTime(9, 58, 7, 250));
    // False must come back as a value and not be lost as if it were null, and 0.1 must keep its
    // printed form.
    AddRow(Table("Value"), {{"Id", 1}, {"Value", 0.1}, {"Evaluation", false}});
    AddRow(Table("Measurement"), {{"Id", 2}, {"Time", time}});
    // A line break and quotation marks inside an attribute both need escaping to return unchanged.
    AddRow(Table("Result"), {{"Id", 3}, {"Comment", QStringLiteral("zwei\nZeilen \"zitiert\"")}});

    const std::unique_ptr<TSchema> back = MorvelData();
    ReadData(*back, WriteData(*Schema));
    EXPECT_EQ(Rows(*back->Tables().Find(QStringLiteral("Value"))),
              QStringList{QStringLiteral("Id=qlonglong:1 Value=double:0.1 Evaluation=bool:false")});
    const TSchemaValue *read =
        back->Tables().Find(QStringLiteral("Measurement"))->Examples().At(0)->Values().At(1);
    EXPECT_EQ(read->Value.toDateTime(), time);
    EXPECT_EQ(Rows(*back->Tables().Find(QStringLiteral("Result"))),
              QStringList{QStringLiteral("Id=qlonglong:3 Comment=QString:zwei\nZeilen \"zitiert\"")});
}

// The document calls its schema 'Anders', which does not hinder loading: the version has to match,
// the name does not. Field names match without regard to case, so 'id' finds Id.
TEST_F(TableDataXml, ReadingReplacesTheRowsOfTheTablesInTheDocumentOnly)
{
    AddRow(Table("Customer"), {{"Id", 1}, {"Label", QStringLiteral("alt")}});
    AddRow(Table("Project"), {{"Id", 2}, {"Label", QStringLiteral("bleibt")}});
    // A table the schema does not have is passed over with all it holds.
    ReadData(*Schema,
             "<Schema Name='Anders' Version='26'><Table Name='Fremd'><Zeile/></Table><Table Name='Customer'>"
             "<Example><Value Name='id' Value='5'/></Example>"
             "<Example><Value Name='Label' Value='neu'/><Value Name='Address'/><Value Name='Position' "
             "Value=''/></Example>"
             "</Table></Schema>");
    // The field's own spelling, and a value without text is null.
    EXPECT_EQ(Rows(*Table("Customer")),
              (QStringList{QStringLiteral("Id=qlonglong:5"),
                           QStringLiteral("Label=QString:neu Address=: Position=:")}));
    // The int shows that this is still the row AddRow made, not one that went through the reader.
    EXPECT_EQ(Rows(*Table("Project")), QStringList{QStringLiteral("Id=int:2 Label=QString:bleibt")});
}

TEST_F(TableDataXml, DocumentsThatDoNotFitRaiseAndTheVersionIsCheckedFirst)
{
    // Each document breaks one rule, and its message need only be contained in the one raised. A
    // missing Version counts as 0, rows are numbered from 1, and 'ID' repeats 'Id' because case
    // does not distinguish fields.
    const struct
    {
        const char *xml;
        const char *message;
    } cases[] = {
        {"<Schema Name='MorvelData' Version='25'><Table Name='Customer'><Example><Value Name='Id' Value='1'/>"
         "</Example></Table></Schema>",
         "Versionskonflikt: Version 26 erwartet, 25 vorgefunden"},
        {"<Schema Name='MorvelData'/>", "Versionskonflikt: Version 26 erwartet, 0 vorgefunden"},
        {"<Daten Version='26'/>",
         "Das Dokument enthält keine Tabellendaten: sein Wurzelelement ist nicht \"Schema\""},
        {"<Schema Version='26'><Table Name='Customer'><Example><Value Name='Farbe' "
         "Value='1'/></Example></Table>"
         "</Schema>",
         "Die Tabelle \"Customer\" hat kein Feld \"Farbe\" (Zeile 1)"},
        {"<Schema Version='26'><Table Name='Customer'><Example><Value Name='Id' "
         "Value='1'/></Example><Example/>"
         "</Table></Schema>",
         "Die Zeile 2 der Tabelle \"Customer\" hat keine Werte"},
        {"<Schema Version='26'><Table Name='Customer'><Row/></Table></Schema>",
         "Die Tabelle \"Customer\" enthält das Element \"Row\" statt \"Example\""},
        {"<Schema Version='26'><Table Name='Customer'><Example><Value Name='Id' Value='1'/><Wert/></Example>"
         "</Table></Schema>",
         "Die Zeile 1 der Tabelle \"Customer\" enthält ein anderes Element als \"Value\""},
        {"<Schema Version='26'><Table Name='Customer'><Example><Value Name='Id' Value='sieben'/></Example>"
         "</Table></Schema>",
         "Der Wert \"sieben\" passt nicht zum Typ des Feldes Customer.Id"},
        {"<Schema Version='26'><Table Name='Measurement'><Example><Value Name='Time' Value='15.12.2026'/>"
         "</Example></Table></Schema>",
         "Der Wert \"15.12.2026\" passt nicht zum Typ des Feldes Measurement.Time"},
        {"<Schema Version='26'><Table Name='Customer'><Example><Value Name='Id' Value='1'/>"
         "<Value Name='ID' Value='2'/></Example></Table></Schema>",
         "schon vorhanden"},
        {"<Schema Version='26'><Table Name='Customer'><Example><Value Name='Id' Value='1'/>",
         "Das Dokument mit Tabellendaten ist nicht lesbar: Zeile 1"},
    };
    for (const auto &entry : cases) {
        // A new schema for each case, since a document refused halfway may leave some of its rows
        // behind.
        const std::unique_ptr<TSchema> schema = MorvelData();
        TSchemaTable *customer = schema->Tables().Find(QStringLiteral("Customer"));
        AddRow(customer, {{"Id", 9}});
        const QString message = Caught<ESchema>([&] { ReadData(*schema, entry.xml); }).message();
        EXPECT_TRUE(message.contains(QString::fromUtf8(entry.message))) << entry.xml << "\n"
                                                                        << message.toStdString();
        // Only a version conflict promises that the old rows remain. For the other errors the
        // message alone is checked.
        if (QByteArray(entry.message).startsWith("Versionskonflikt")) {
            EXPECT_EQ(Rows(*customer), QStringList{QStringLiteral("Id=int:9")}) << "untouched";
        }
    }
}

// Three bytes make four characters, so 57 bytes fill one line exactly and 114 bytes fill two. A
// break after the last line would show as a size of 78 in the first case and as a third, empty
// part in the second.
TEST(Base64Lines, BreaksAfterEvery76Characters)
{
    EXPECT_EQ(Base64Lines({}), QString());
    EXPECT_EQ(Base64Lines(QByteArray(57, 'a')).size(), 76);
    const QStringList lines = Base64Lines(QByteArray(114, 'a')).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].size(), 76);
}
