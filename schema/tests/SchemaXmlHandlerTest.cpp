#include "schema/Schema.XmlHandler.h"

#include "schema/Schema.Types.h"
#include "testsupport/Caught.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A reader standing on the single Field element of the document.
struct FieldReader
{
    explicit FieldReader(const QString &attributes)
    {
        reader.LoadXml(QStringLiteral("<Schema><Field Name=\"F\" %1/></Schema>").arg(attributes).toUtf8());
        EXPECT_TRUE(reader.OpenSchema(QStringLiteral("Schema"), QString()));
        EXPECT_TRUE(reader.OpenChild(QStringLiteral("Field"), QStringLiteral("F")));
    }
    TXmlReader reader;
};

struct BooleanCase
{
    const char *attributes;
    bool expected;
};

TEST(SchemaXmlValues, BooleanTakesTheFirstLetterOnly)
{
    const BooleanCase cases[] = {
        {"NotNull=\"T\"", true},     {"NotNull=\"true\"", true},   {"NotNull=\"Ja\"", true},
        {"NotNull=\"1\"", true},     {"NotNull=\"  yes\"", true},  {"NotNull=\"wahr\"", true},
        {"NotNull=\"F\"", false},    {"NotNull=\"false\"", false}, {"NotNull=\"0\"", false},
        {"NotNull=\"Nein\"", false}, {"NotNull=\"\"", false},      {"", false},
    };
    for (const BooleanCase &c : cases)
        EXPECT_EQ(FieldReader(QString::fromUtf8(c.attributes)).reader.GetBoolean(QStringLiteral("NotNull")),
                  c.expected)
            << c.attributes;
}

struct DateCase
{
    const char *text;
    QDateTime expected;
};

TEST(SchemaXmlValues, DatesAreReadInTheDocumentFormatOnly)
{
    const QDate day(2020, 5, 24);
    const DateCase cases[] = {
        {"2020-05-24", QDateTime(day, QTime(0, 0))},
        {"2020-05-24 13:45", QDateTime(day, QTime(13, 45))},
        {"2020-05-24T13:45:10", QDateTime(day, QTime(13, 45, 10))},
        {"2020-05-24 13:45:10.250", QDateTime(day, QTime(13, 45, 10, 250))},
        {"24.05.2020", QDateTime()},
        {"2020-05-24 13.45", QDateTime()},
        {"2020-13-24", QDateTime()},
        {"2020-05-24 25:00", QDateTime()},
        {"", QDateTime()},
    };
    for (const DateCase &c : cases) {
        FieldReader field(QStringLiteral("Date=\"%1\"").arg(QString::fromUtf8(c.text)));
        EXPECT_EQ(field.reader.GetDateTime(QStringLiteral("Date")), c.expected) << c.text;
    }
    EXPECT_FALSE(FieldReader(QString()).reader.GetDateTime(QStringLiteral("Date")).isValid());
}

TEST(SchemaXmlValues, AbsentAttributesGiveTheEmptyValues)
{
    FieldReader field(QStringLiteral("Size=\"50\" Default=\"\""));
    TXmlReader &reader = field.reader;
    EXPECT_EQ(reader.GetInteger(QStringLiteral("Size")), 50);
    EXPECT_EQ(reader.GetInteger(QStringLiteral("Prec")), 0);
    EXPECT_TRUE(reader.GetValue(QStringLiteral("Min")).isNull());
    // Present but empty is a value, not Null: an empty default differs from none.
    const QVariant empty = reader.GetValue(QStringLiteral("Default"));
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_EQ(reader.GetString(QStringLiteral("Caption")), QString());
}

TEST(SchemaXmlValues, AnIntegerThatIsNoNumberNamesItsAttribute)
{
    FieldReader field(QStringLiteral("Size=\"fünfzig\""));
    const ESchema error = Caught<ESchema>([&] { field.reader.GetInteger(QStringLiteral("Size")); });
    EXPECT_TRUE(error.message().contains(QStringLiteral("fünfzig"))) << error.message().toStdString();
    EXPECT_TRUE(error.message().contains(QStringLiteral("Size"))) << error.message().toStdString();
}

const char *const NavigationDocument = R"(<?xml version="1.0"?>
<!-- leading comment -->
<Schema Name="S">
  <Tables>
    <!-- comment between elements -->
    <Table Name="A"><Fields><Field Name="Id"/><Field Name="Label"/></Fields></Table>
    <Table Name="B"/>
  </Tables>
  <Views/>
</Schema>)";

TEST(SchemaXmlReader, OpensOnlyMatchingElementsAndStaysPutOtherwise)
{
    TXmlReader reader;
    reader.LoadXml(NavigationDocument);
    EXPECT_FALSE(reader.OpenSchema(QStringLiteral("Schema"), QStringLiteral("Other")));
    ASSERT_TRUE(reader.OpenSchema(QStringLiteral("Schema"), QStringLiteral("S")));
    EXPECT_EQ(reader.ParentName(), QString());

    EXPECT_FALSE(reader.OpenChild(QStringLiteral("Views"), QString()));
    EXPECT_EQ(reader.Cursor().NodeName(), QStringLiteral("Schema"));
    EXPECT_FALSE(reader.HasParent());

    ASSERT_TRUE(reader.OpenChild(QStringLiteral("Tables"), QString()));
    ASSERT_TRUE(reader.OpenChild(QStringLiteral("Table"), QString()));
    EXPECT_EQ(reader.ElementName(), QStringLiteral("A"));
    EXPECT_EQ(reader.ParentName(), QStringLiteral("Tables"));
    EXPECT_TRUE(reader.HasSibling());

    EXPECT_FALSE(reader.OpenSibling(QStringLiteral("Table"), QStringLiteral("C")));
    EXPECT_EQ(reader.ElementName(), QStringLiteral("A"));
    ASSERT_TRUE(reader.OpenSibling(QStringLiteral("Table"), QStringLiteral("B")));
    EXPECT_FALSE(reader.HasSibling());
    EXPECT_FALSE(reader.OpenSibling(QString(), QString()));
    EXPECT_EQ(reader.ElementName(), QStringLiteral("B"));
    EXPECT_FALSE(reader.OpenChild(QString(), QString()));

    reader.CloseChild();
    EXPECT_EQ(reader.Cursor().NodeName(), QStringLiteral("Tables"));
    ASSERT_TRUE(reader.OpenSibling(QStringLiteral("Views"), QString()));
    reader.CloseSchema();
    EXPECT_EQ(reader.Cursor().NodeName(), QStringLiteral("Schema"));
}

TEST(SchemaXmlReader, TraverseWalksElementsInDocumentOrderAndSkipsRefusedChildren)
{
    TXmlReader reader;
    reader.LoadXml(NavigationDocument);
    QStringList seen;
    reader.Traverse([&] {
        const QString tag = reader.Cursor().NodeName();
        seen << QStringLiteral("%1:%2<%3").arg(tag, reader.ElementName(), reader.ParentName());
        return reader.ElementName() != QStringLiteral("A") || tag != QStringLiteral("Table");
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Schema:S<"), QStringLiteral("Tables:<Schema"),
                                 QStringLiteral("Table:A<Tables"), QStringLiteral("Table:B<Tables"),
                                 QStringLiteral("Views:<Schema")}));
    EXPECT_EQ(reader.Statistics().ElementCount, 5);
}

TEST(SchemaXmlReader, AnEmptyDocumentIsTraversedWithoutACall)
{
    TXmlReader reader;
    int calls = 0;
    reader.Traverse([&] { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(reader.OpenSchema(QString(), QString()));
}

TEST(SchemaXmlReader, ADocumentThatDoesNotParseIsReportedWithLineAndColumn)
{
    TXmlReader reader;
    const ESchema error = Caught<ESchema>([&] {
        reader.LoadXml("<Schema Name=\"S\">\n  <Tables>\n    <Table Name=\"A\">\n  </Tables>\n</Schema>");
    });
    EXPECT_TRUE(error.message().contains(QStringLiteral("Zeile 4, Spalte"))) << error.message().toStdString();

    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("MorvelData.Local_en.xml"));
    const ESchema fileError = Caught<ESchema>([&] { reader.LoadFromFile(missing); });
    EXPECT_TRUE(fileError.message().contains(missing)) << fileError.message().toStdString();
}

TEST(SchemaXmlWriter, DropsElementsWithoutContentAndSkipsEmptyValues)
{
    TXmlWriter writer;
    writer.OpenSchema(QStringLiteral("Schema"), QStringLiteral("S"));
    writer.OpenChild(QStringLiteral("Table"), QStringLiteral("Empty"));
    writer.Enter(QStringLiteral("Caption"), QString());
    writer.Enter(QStringLiteral("Size"), 0);
    writer.Enter(QStringLiteral("NotNull"), false);
    writer.Enter(QStringLiteral("Default"), QVariant());
    writer.Enter(QStringLiteral("Min"), QVariant(QString()));
    writer.Enter(QStringLiteral("Date"), QDateTime());
    EXPECT_FALSE(writer.Cursor().FHasContent);
    writer.OpenSibling(QStringLiteral("Table"), QStringLiteral("Full"));
    writer.Enter(QStringLiteral("Caption"), QStringLiteral("Kunde"));
    writer.Enter(QStringLiteral("Size"), 50);
    writer.Enter(QStringLiteral("NotNull"), true);
    writer.Enter(QStringLiteral("Default"), QVariant(25));
    EXPECT_TRUE(writer.Cursor().FHasContent);
    writer.OpenChild(QStringLiteral("Field"), QStringLiteral("NameOnly"));
    writer.CloseSchema();

    TXmlReader reader;
    reader.LoadXml(writer.Xml());
    ASSERT_TRUE(reader.OpenSchema(QStringLiteral("Schema"), QStringLiteral("S")));
    ASSERT_TRUE(reader.OpenChild(QStringLiteral("Table"), QString()));
    EXPECT_EQ(reader.ElementName(), QStringLiteral("Full"));
    EXPECT_FALSE(reader.HasSibling());
    EXPECT_EQ(reader.GetString(QStringLiteral("Caption")), QStringLiteral("Kunde"));
    EXPECT_EQ(reader.GetInteger(QStringLiteral("Size")), 50);
    EXPECT_TRUE(reader.GetBoolean(QStringLiteral("NotNull")));
    EXPECT_EQ(reader.GetString(QStringLiteral("Default")), QStringLiteral("25"));
    EXPECT_FALSE(reader.OpenChild(QString(), QString()));
}

TEST(SchemaXmlWriter, DatesAreWrittenWithColonsWhateverTheLocale)
{
    const QLocale previous;
    // Finnish separates hours and minutes by a full stop.
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    TXmlWriter writer;
    writer.OpenSchema(QStringLiteral("Schema"), QStringLiteral("S"));
    const QDateTime stamps[] = {
        QDateTime(QDate(2020, 5, 24), QTime(0, 0)), QDateTime(QDate(2020, 5, 24), QTime(9, 5)),
        QDateTime(QDate(2020, 5, 24), QTime(9, 5, 7)), QDateTime(QDate(2020, 5, 24), QTime(9, 5, 7, 30))};
    int i = 0;
    for (const QDateTime &stamp : stamps)
        writer.Enter(QStringLiteral("D%1").arg(i++), stamp);
    QLocale::setDefault(previous);

    EXPECT_EQ(GetAttributeValue(writer.Cursor().XmlElement, QStringLiteral("D0")),
              QStringLiteral("2020-05-24 00:00"));
    EXPECT_EQ(GetAttributeValue(writer.Cursor().XmlElement, QStringLiteral("D1")),
              QStringLiteral("2020-05-24 09:05"));
    TXmlReader reader;
    reader.LoadXml(writer.Xml());
    ASSERT_TRUE(reader.OpenSchema(QString(), QString()));
    i = 0;
    for (const QDateTime &stamp : stamps)
        EXPECT_EQ(reader.GetDateTime(QStringLiteral("D%1").arg(i++)), stamp);
}

} // namespace
