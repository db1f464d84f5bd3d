/*
 * Checks the columns that two factories build from the database schema, one set for the list of
 * points and one for the list of measurements. The schema is built once from its XML and shared by
 * the tests, while each test gets its own TEntryTypeBase, into which BuildTypes puts the set.
 * ExpectTypes compares the columns one by one in their order, and the tests then call the handlers
 * and choice lists of single columns.
 */
#include "series/Series.Factories.h"

#include "resultdb/Data.SchemaXml.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.XmlBuild.h"
#include "series/Series.Mess.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <gtest/gtest.h>

namespace {

// The result database's schema as the database loader builds it.
class SeriesFactories : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TXmlToSchema toSchema;
        toSchema.Reader().LoadXml(MorvelDataSchemaXml());
        // The schema is released into a static raw pointer, so TearDownTestSuite has to delete it.
        schema = toSchema.BuildSchema().release();
    }
    static void TearDownTestSuite()
    {
        delete schema;
        schema = nullptr;
    }

    // One expected column. The tables below fill the members by position, so their order must not
    // change without the tables. The icon is -1 for columns painted as text only.
    struct Row
    {
        const char *name;
        QString caption;
        QString hint;
        int icon;
        int group;
        TGender gender;
        TPaintType paint;
        TEditType edit;
        int width;
    };
    static void ExpectTypes(const TEntryTypeSet &set, const std::vector<Row> &rows)
    {
        // Guards the index into rows below. A fatal failure leaves only this function, so the
        // calling test goes on.
        ASSERT_EQ(set.Count(), int(rows.size()));
        for (int i = 0; i < set.Count(); ++i) {
            const Row &row = rows[size_t(i)];
            SCOPED_TRACE(row.name);
            const TEntryType &type = *set.Type(i);
            EXPECT_EQ(type.Name(), row.name);
            EXPECT_EQ(type.Caption(), row.caption);
            EXPECT_EQ(type.Hint(), row.hint);
            EXPECT_EQ(type.IconIndex(), row.icon);
            EXPECT_EQ(type.Group(), row.group);
            EXPECT_EQ(type.Gender(), row.gender);
            EXPECT_EQ(type.PaintType(), row.paint);
            EXPECT_EQ(type.EditType(), row.edit);
            EXPECT_EQ(type.ColWidth(), row.width);
        }
    }

    static inline TSchema *schema = nullptr;
    // New for each test, so a set built by one test is not found by another.
    TEntryTypeBase base;
};

} // namespace

TEST_F(SeriesFactories, ThePointsListsColumns)
{
    int displayed = 0;
    int filled = 0;
    // Both callbacks capture the counters by reference, so the test can tell how often the columns
    // asked for a display text or for the choices.
    TEntryTypeSet *set = TPunktFactory::BuildTypes(
        base, *schema,
        [&](TEntry *, const QVariant &value) {
            ++displayed;
            return QStringLiteral("#%1").arg(value.toInt());
        },
        [&](TIdentStrings &strings) {
            ++filled;
            strings.Clear();
            strings.Add(QStringLiteral("Hauptschließkante"), int(ptMain));
        });
    // The set can be found under entity 0, and it is the same object that BuildTypes returned.
    ASSERT_EQ(base.FindSet(0), set);
    EXPECT_EQ(set->Name(), "Points");
    EXPECT_EQ(set->Caption(), "Messpunkt");
    EXPECT_EQ(set->Plural(), "Messpunkte");
    ExpectTypes(*set, {
                          {"Pos", "Pos", "Position", 8, 0, genFEM, ptTextIcon, etPosition, 50},
                          {"Messort", "Messstelle", "Konkretes Schließsystem von einem Objekt", -1, 2, genFEM,
                           ptText, etString, 80},
                          {"Messpunkt", "Messpunkt", "Beschreibt die Lage eines Messpunktes", -1, 1, genMAL,
                           ptText, etString, 80},
                          {"PointType", "Grenzwert", "Grenzwert", -1, 1, genMAL, ptText, etList, 80},
                          {"Name", "Name", "Name vom Messpunkt", -1, 4, genMAL, ptText, etString, 80},
                      });

    TEntryType &pos = *set->FindType("Pos");
    ASSERT_TRUE(pos.OnDisplayValue);
    // The handler is the callback given above, which ignores the entry, so null will do here; the
    // value 3 becomes "#3".
    EXPECT_EQ(pos.OnDisplayValue(nullptr, 3), "#3");
    EXPECT_EQ(displayed, 1);
    TEntryType &pointType = *set->FindType("PointType");
    EXPECT_EQ(pointType.GetValueStrings().Strings(), QStringList{"Hauptschließkante"});
    EXPECT_EQ(filled, 1) << "the choices are asked for when they are needed";
}

TEST_F(SeriesFactories, TheMeasurementsListsColumns)
{
    TEntryTypeSet *set = TMessFactory::BuildTypes(base, *schema);
    // Here the set is looked up by name; its entity is 1, beside the points' 0.
    ASSERT_EQ(base.FindSet("Measurements"), set);
    EXPECT_EQ(set->Entity(), 1);
    EXPECT_EQ(set->Caption(), "Messung");
    EXPECT_EQ(set->Plural(), "Messungen");
    ExpectTypes(*set,
                {
                    {"ShortName", "Messung", "Einzelmessung", 10, 0, genFEM, ptTextIcon, etString, 80},
                    {"Valid", "i.O.", "Messung in Ordnung", 13, 3, genFEM, ptTextIcon, etList, 80},
                    {"State", "Abgleich", "Hinweis für Abgleich", -1, 0, genMAL, ptText, etList, 80},
                    {"ScanCode", "Scan-Code", "San-Code von Messstelle", -1, 2, genMAL, ptText, etString, 80},
                });
    TEntryType &valid = *set->FindType("Valid");
    EXPECT_EQ(valid.GetValueStrings().Strings(), (QStringList{"--", "Nein", "Ja"}));
    // The rating's number is the key to the text, so the list shows words for what is stored as a
    // value.
    EXPECT_EQ(valid.ValueToText(int(fBad)), "Nein");
    TEntryType &state = *set->FindType("State");
    // One choice per state, which counts on sDouble being the last state. A state added after it
    // needs a text and a row in the table below.
    ASSERT_EQ(state.GetValueStrings().Count(), int(TState::sDouble) + 1);
    // sNone and sNoSync both show an empty text, so the state cannot be told from the text alone.
    struct Case
    {
        TState state;
        const char *text;
    } cases[] = {{TState::sNone, ""},
                 {TState::sNoSync, ""},
                 {TState::sDone, "Fertig"},
                 {TState::sSync, "Abgeglichen"},
                 {TState::sDelete, "Zuordnung gelöscht"},
                 {TState::sOmitErr, "Zuordnung ignorieren"},
                 {TState::sUnsave, "Datei ungesichert"},
                 {TState::sDouble, "Messung doppelt"}};
    for (const Case &c : cases)
        EXPECT_EQ(state.ValueToText(int(c.state)), c.text) << int(c.state);
}
