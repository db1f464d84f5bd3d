/*
 * Checks the schema that TSchemaLoader builds and how language files change its texts. A test
 * writes a small XML file beside the program through TLanguageFile, has the texts loaded for a
 * locale, and reads the caption of the Customer table to see which language is in force. Two tests
 * use a loader of their own; the last one goes through TDataMain and the program's shared schema.
 */
#include "database/Data.Main.h"
#include "foundation/base/Global.h"
#include "foundation/diagnostics/Language.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Tables.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t English = 1033;
constexpr std::uint32_t French = 1036;

QString CustomerCaption(const TSchema &schema)
{
    return schema.FindTable(QStringLiteral("Customer"))->Caption();
}

// A language file beside the program for as long as it lives.
class TLanguageFile
{
public:
    // The local QFile closes at the end of the constructor, so the whole text is on disk before a
    // loader reads it.
    TLanguageFile(std::uint32_t locale, const QByteArray &text) : FName(TSchemaLoader::LocalFileName(locale))
    {
        QFile file(FName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Removed at the end of the scope, so that tests that follow do not pick up these captions.
    ~TLanguageFile() { QFile::remove(FName); }

private:
    QString FName;
};

TEST(SchemaLoader, TheSchemaHasItsHeaderRecordViewsAndGermanTexts)
{
    TSchemaLoader loader;
    TSchema &schema = loader.Schema();
    EXPECT_EQ(schema.Name(), QStringLiteral("MorvelData"));
    EXPECT_EQ(schema.Version, 26);
    EXPECT_EQ(schema.AppVersion, QStringLiteral("Morvellant V") + ProgramVersionText());
    EXPECT_EQ(schema.AutoTitle, atAll);
    EXPECT_EQ(schema.TableViews().Count(), schema.Tables().Count());
    EXPECT_EQ(schema.FindTable(QStringLiteral("Properties"))->Records().Count(), 1);
    EXPECT_EQ(CustomerCaption(schema), QStringLiteral("Kunde"));
}

TEST(SchemaLoader, ALanguageFileBesideTheProgramChangesTheTexts)
{
    EXPECT_TRUE(TSchemaLoader::LocalFileName(English).endsWith(QStringLiteral("/MorvelData.Local_EN.xml")));
    EXPECT_TRUE(TSchemaLoader::LocalFileName(English).startsWith(ProgramFolder()));
    TSchemaLoader loader;
    TLanguageFile file(English,
                       R"(<Schema Name="MorvelData"><Table Name="Customer" Caption="Customer"/></Schema>)");
    // Without a file for the locale the texts stay.
    loader.LoadLocal(French);
    EXPECT_EQ(CustomerCaption(loader.Schema()), QStringLiteral("Kunde"));
    loader.LoadLocal(English);
    EXPECT_EQ(CustomerCaption(loader.Schema()), QStringLiteral("Customer"));
    // Without a file the last texts loaded stay, here the English ones; the schema does not return
    // to German.
    loader.LoadLocal(French);
    EXPECT_EQ(CustomerCaption(loader.Schema()), QStringLiteral("Customer"));
}

TEST(SchemaLoader, TheProgramsSchemaFollowsTheLanguageSwitch)
{
    // The schema exists before the switch, so SetLanguage has to change the texts of an object
    // already in use.
    GetSchema();
    {
        TLanguageFile file(English,
                           R"(<Schema Name="MorvelData"><Table Name="Customer" Caption="Client"/></Schema>)");
        TDataMain::SetLanguage(English);
        EXPECT_EQ(CustomerCaption(GetSchema()), QStringLiteral("Client"));
    }
    // The English file is gone by now and French has none, so the caption in the shared schema is
    // still "Client" when the test ends.
    TDataMain::SetLanguage(French);
    EXPECT_EQ(CustomerCaption(GetSchema()), QStringLiteral("Client"));
}

} // namespace
