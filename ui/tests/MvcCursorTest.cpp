/*
 * Pins down the data cursors that records are read from: list cursors over a row vector, one
 * computed cursor, and the variant and format helpers. A list cursor addresses a row by id, and
 * fields are read and written in the current row. Ids are one-based positions until the first
 * change, after which they stay with their rows until the cursor is closed or emptied. Location 0
 * stands for no current row, and a walk with GetRecords ends in that state, so a test that lists
 * names or ids must choose a row again before it uses one.
 */
#include "ui/tests/MvcRows.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.Data.Void.h"
#include "uicore/mvc/MVC.Types.h"

#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

using TCursor = TListCursor<TTestRow>;

std::unique_ptr<TTestRow> Row(const QString &name, int count = 0)
{
    auto row = std::make_unique<TTestRow>();
    row->Name = name;
    row->Count = count;
    return row;
}

// A cursor over rows "a", "b", "c" with counts 1, 2, 3, opened.
struct ThreeRows : ::testing::Test
{
    ThreeRows()
    {
        // The count is worked out before the row is added: the first sees size 0 and gets 1, the
        // third gets 3.
        for (const char *name : {"a", "b", "c"})
            rows.push_back(Row(QString::fromLatin1(name), int(rows.size()) + 1));
        cursor.Open();
    }

    // Reads the captions in list order through GetRecords, which leaves the cursor without a
    // current row.
    QStringList Names()
    {
        QStringList names;
        cursor.GetRecords([&](IDataSet &set) { names << set.GetCaption(); });
        return names;
    }
    QList<int> Ids()
    {
        QList<int> ids;
        cursor.GetRecords([&](IDataSet &set) { ids << set.GetLocation(); });
        return ids;
    }

    TCursor::TList rows;
    // Works on the vector above by address, so rows must outlive it and is declared first.
    TCursor cursor{&rows};
};

// Deleting id 2 leaves the ids 1 and 3, and the next row gets 4, not the freed 2. IndexFromId
// answers -1 for an unknown id and IdFromIndex answers 0 for an index out of range, 0 being no
// valid id.
TEST_F(ThreeRows, IdsArePositionsUntilTheFirstChangeThenStayWithTheirRows)
{
    EXPECT_EQ(Ids(), (QList<int>{1, 2, 3}));
    cursor.SetLocation(2);
    cursor.Delete();
    EXPECT_EQ(Ids(), (QList<int>{1, 3}));
    EXPECT_EQ(Names(), (QStringList{"a", "c"}));
    cursor.Append(Row("d"));
    EXPECT_EQ(cursor.GetLocation(), 4);
    EXPECT_TRUE(cursor.IsEditing());
    EXPECT_EQ(Ids(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(cursor.IndexFromId(3), 1);
    EXPECT_EQ(cursor.IndexFromId(2), -1);
    EXPECT_EQ(cursor.IdFromIndex(2), 4);
    EXPECT_EQ(cursor.IdFromIndex(3), 0);
    EXPECT_EQ(cursor.IdFromIndex(-1), 0);
}

// Order is one-based: deleting row 3 makes row 2 current, with id 2 and order 2. Two more deletes
// empty the list, and a fourth finds no current row and changes nothing.
TEST_F(ThreeRows, DeletingTheLastRowMovesToTheNewLastAndAnEmptyListHasNoCurrentRow)
{
    cursor.SetLocation(3);
    cursor.Delete();
    EXPECT_EQ(cursor.GetLocation(), 2);
    EXPECT_EQ(cursor.GetOrder(), 2);
    cursor.Delete();
    cursor.Delete();
    EXPECT_EQ(cursor.GetLocation(), 0);
    EXPECT_EQ(cursor.GetOrder(), 0);
    cursor.Delete();
    EXPECT_EQ(rows.size(), 0u);
}

// The new row takes id 4 but stands second, so ids no longer follow the order: 1, 4, 2, 3. Id 99
// does not exist, which leaves no current row for the second Insert.
TEST_F(ThreeRows, InsertGoesBeforeTheCurrentRowWithTheNextId)
{
    cursor.SetLocation(2);
    cursor.Insert(Row("x"));
    EXPECT_EQ(cursor.GetLocation(), 4);
    EXPECT_EQ(cursor.GetOrder(), 2);
    EXPECT_EQ(cursor.Data()->Name, "x");
    EXPECT_EQ(Names(), (QStringList{"a", "x", "b", "c"}));
    EXPECT_EQ(Ids(), (QList<int>{1, 4, 2, 3}));
    cursor.SetLocation(99);
    cursor.Insert();
    EXPECT_EQ(cursor.GetOrder(), 5) << "without a current row Insert appends";
    EXPECT_EQ(cursor.GetLocation(), 5);
}

// Orders are one-based and clamped to the list: 0 puts id 3 first, 99 puts id 1 last, and 2 leaves
// row 2 where it is. The moved row stays current under its old id.
TEST_F(ThreeRows, SetOrderClampsToTheRowsAndMovesTheIdAlong)
{
    const struct
    {
        int from, order;
        QStringList names;
        QList<int> ids;
    } cases[] = {{3, 0, {"c", "a", "b"}, {3, 1, 2}},
                 {1, 99, {"b", "c", "a"}, {2, 3, 1}},
                 {2, 2, {"a", "b", "c"}, {1, 2, 3}}};
    for (const auto &c : cases) {
        TCursor::TList list;
        for (const char *name : {"a", "b", "c"})
            list.push_back(Row(QString::fromLatin1(name)));
        TCursor other(&list);
        other.Open();
        other.SetLocation(c.from);
        other.SetOrder(c.order);
        EXPECT_EQ(other.GetLocation(), c.from);
        QStringList names;
        QList<int> ids;
        other.GetRecords([&](IDataSet &set) {
            names << set.GetCaption();
            ids << set.GetLocation();
        });
        EXPECT_EQ(names, c.names) << c.order;
        EXPECT_EQ(ids, c.ids) << c.order;
    }
}

// Without a current row, reading gives Null and SetOrder does nothing, but writing a field throws,
// so a value is not lost silently.
TEST_F(ThreeRows, AnUnknownIdLeavesNoCurrentRowAndItsFieldsAreNull)
{
    cursor.SetLocation(7);
    EXPECT_EQ(cursor.GetLocation(), 0);
    EXPECT_EQ(cursor.GetOrder(), 0);
    EXPECT_TRUE(VarIsNull(cursor.GetFieldValue("Count")));
    EXPECT_FALSE(cursor.GetActiveRec());
    cursor.SetOrder(1);
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));
    const auto error = Caught<EMvcError>([&] { cursor.SetFieldValue("Count", 5); });
    EXPECT_EQ(error.message(), "Datensatz nicht gefunden");
}

// An empty text and an empty byte array both mean no value but read back differently, and callers
// can tell them apart with VarIsNull and VarIsEmpty. Writing converts to the field's type, so the
// text 42 is stored as a number.
TEST_F(ThreeRows, FieldValuesKeepNullAndUnassignedApart)
{
    cursor.SetLocation(1);
    rows[0]->Name.clear();
    EXPECT_TRUE(VarIsNull(cursor.GetFieldValue("Name"))) << "an empty text reads as Null";
    EXPECT_TRUE(VarIsEmpty(cursor.GetFieldValue("Bytes"))) << "an empty byte array reads as Unassigned";
    cursor.SetFieldValue("Bytes", QByteArray("\x01\xAB", 2));
    EXPECT_EQ(cursor.GetFieldValue("Bytes").toByteArray(), QByteArray("\x01\xAB", 2));
    EXPECT_EQ(cursor.GetFieldValue("count").toInt(), 1) << "field names ignore case";
    cursor.SetFieldValue("Count", QStringLiteral("42"));
    EXPECT_EQ(rows[0]->Count, 42);
    cursor.SetFieldValue("Weight", 2.5);
    EXPECT_EQ(cursor.GetFieldValue("Weight").toDouble(), 2.5);
}

// Enumerations are written and read as ordinals; the text 2 is converted first, while a name such
// as laut is refused.
TEST_F(ThreeRows, EnumerationsAndBooleansTakeOrdinals)
{
    cursor.SetLocation(2);
    cursor.SetFieldValue("Kind", QStringLiteral("2"));
    EXPECT_EQ(rows[1]->Kind, TTestRow::kindLoud);
    EXPECT_EQ(cursor.GetFieldValue("Kind"), QVariant(2));
    cursor.SetFieldValue("Active", 0);
    EXPECT_FALSE(cursor.GetActiveRec());
    cursor.SetActiveRec(true);
    EXPECT_TRUE(rows[1]->Active);
    const auto error = Caught<EMvcError>([&] { cursor.SetFieldValue("Kind", QStringLiteral("laut")); });
    EXPECT_EQ(error.message(), "'laut' ist kein gültiger Integerwert");
}

TEST_F(ThreeRows, FieldNameFaults)
{
    EXPECT_EQ(Caught<EMvcError>([&] { cursor.GetFieldValue("Farbe"); }).message(),
              "Das Feld 'Farbe' wurde nicht gefunden");
    EXPECT_EQ(Caught<EMvcError>([&] { cursor.SetFieldValue("", 1); }).message(), "Feldname fehlt");
    EXPECT_EQ(Caught<EMvcError>([&] { cursor.SetFieldValue("Count", QStringLiteral("viele")); }).message(),
              "Der Wert 'viele' passt nicht zum Feld 'Count'");
}

TEST_F(ThreeRows, CaptionActiveAndTimeComeFromTheirFields)
{
    cursor.SetLocation(3);
    cursor.SetCaption("neu");
    EXPECT_EQ(rows[2]->Name, "neu");
    const QDateTime time(QDate(2024, 5, 6), QTime(7, 8, 9));
    cursor.SetTime(time);
    EXPECT_EQ(cursor.GetTime(), time);
    EXPECT_TRUE(cursor.GetActiveRec());
}

TEST(ListCursor, WithoutAnActivePropertyEveryRowIsActive)
{
    TListCursor<TPlainRow> cursor;
    cursor.Open();
    cursor.Append();
    cursor.Append();
    QList<bool> active;
    cursor.GetRecords([&](IDataSet &set) { active << set.GetActiveRec(); });
    EXPECT_EQ(active, (QList<bool>{true, true}));
}

TEST(ListCursor, ObjectRowsAreReadThroughTheirProperties)
{
    TListCursor<TObjectRow> cursor;
    cursor.Open();
    cursor.Append();
    cursor.SetCaption("Tür");
    cursor.SetActiveRec(false);
    EXPECT_EQ(cursor.Data()->Name, "Tür");
    EXPECT_FALSE(cursor.GetActiveRec());
}

TEST_F(ThreeRows, GetRecordsLeavesNoCurrentRow)
{
    cursor.Edit();
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(cursor.GetLocation(), 0);
    EXPECT_FALSE(cursor.IsEditing());
    EXPECT_EQ(cursor.Data(), nullptr);
}

// Deleting row 2 first leaves the ids 1 and 3, so the ids 1 and 2 after reopening show that
// closing dropped them. Among the calls tried here, GetRecordCount alone answers on a closed
// cursor, with 0.
TEST_F(ThreeRows, AClosedCursorRefusesAccessButKeepsItsRows)
{
    cursor.SetLocation(2);
    cursor.Delete();
    cursor.Close();
    EXPECT_EQ(cursor.GetRecordCount(), 0);
    for (const auto &access : std::vector<std::function<void()>>{
             [&] { cursor.GetLocation(); }, [&] { cursor.SetLocation(1); },
             [&] { cursor.GetFieldValue("Name"); }, [&] { cursor.Append(); }, [&] { cursor.Delete(); },
             [&] { cursor.HasRecords(); }, [&] { cursor.GetRecords([](IDataSet &) {}); },
             [&] { cursor.Data(); }})
        EXPECT_EQ(Caught<EMvcError>(access).message(),
                  "Operation bei geschlossener Datenmenge nicht ausführbar");
    cursor.Open();
    EXPECT_EQ(Ids(), (QList<int>{1, 2})) << "closing forgot the fixed ids";
    // Open chose the first row, but Ids has walked the records since.
    EXPECT_EQ(cursor.GetLocation(), 0);
    EXPECT_EQ(cursor.GetRecordCount(), 2);
}

TEST(ListCursor, OpenMovesToTheFirstRow)
{
    TCursor cursor;
    cursor.Open();
    EXPECT_EQ(cursor.GetLocation(), 0);
    EXPECT_FALSE(cursor.HasRecords());
    cursor.Append(Row("a"));
    cursor.Append(Row("b"));
    cursor.Close();
    cursor.Open();
    EXPECT_EQ(cursor.GetLocation(), 1);
    EXPECT_EQ(cursor.Data()->Name, "a");
}

// A null element is a row without an object: reading gives Null, and writing is refused until
// SetAutoValue lets the write create the object.
TEST(ListCursor, AutoValueCreatesTheObjectOfAnEmptyRow)
{
    TCursor::TList rows;
    rows.push_back(nullptr);
    TCursor cursor(&rows);
    cursor.Open();
    EXPECT_TRUE(VarIsNull(cursor.GetFieldValue("Name")));
    EXPECT_EQ(Caught<EMvcError>([&] { cursor.SetCaption("x"); }).message(), "Datensatz nicht gefunden");
    cursor.SetAutoValue(true);
    cursor.SetCaption("x");
    ASSERT_NE(rows[0], nullptr);
    EXPECT_EQ(rows[0]->Name, "x");
}

TEST(ListCursor, DataReplacesTheCurrentObject)
{
    TCursor cursor;
    cursor.Open();
    EXPECT_EQ(Caught<EMvcError>([&] { cursor.SetData(Row("x")); }).message(), "Datensatz nicht gefunden");
    cursor.Append(Row("a"));
    cursor.SetData(Row("b"));
    EXPECT_EQ(cursor.GetCaption(), "b");
    EXPECT_EQ(cursor.DataList().size(), 1u);
}

// Deleting id 1 first fixes the ids, so the next row would get 4; the 1 it gets shows that the
// numbering began again.
TEST_F(ThreeRows, DeleteRecordsEmptiesTheListAndStartsIdsAgain)
{
    cursor.SetLocation(1);
    cursor.Delete();
    cursor.DeleteRecords();
    EXPECT_EQ(cursor.GetRecordCount(), 0);
    cursor.Append(Row("n"));
    EXPECT_EQ(cursor.GetLocation(), 1);
}

// A cursor that computes its one record.
class TAnswerCursor final : public TBaseCursor
{
public:
    QVariant GetFieldValue(const QString &name) override
    {
        return name == "Antwort" ? QVariant(42) : QVariant();
    }
    void SetFieldValue(const QString &, const QVariant &) override {}
};

// SetLocation(9) is accepted without effect: the location stays 1, while the order is 0.
TEST(BaseCursor, IsOneRecordWithLocationOne)
{
    TAnswerCursor cursor;
    cursor.SetEntity(5);
    EXPECT_EQ(cursor.GetEntity(), 5);
    EXPECT_EQ(cursor.GetRecordCount(), 1);
    EXPECT_TRUE(cursor.HasRecords());
    cursor.SetLocation(9);
    EXPECT_EQ(cursor.GetLocation(), 1);
    EXPECT_TRUE(cursor.GetActiveRec());
    EXPECT_EQ(cursor.GetOrder(), 0);
    EXPECT_EQ(cursor.GetFieldValue("Antwort"), QVariant(42));
}

TEST(DataSetTexts, CurrentTextAndAccessModes)
{
    EXPECT_EQ(CurrentText("Bild", genNEU), "aktuelles Bild");
    EXPECT_EQ(CurrentText("Datensatz", genMAL), "aktueller Datensatz");
    EXPECT_EQ(CurrentText("Zeile", genFEM), "aktuelle Zeile");
    EXPECT_EQ(TAccModeStrings::AsString(amUpdate), "Update");
    EXPECT_EQ(TAccModeStrings::AsString(amErase), "Erase");
}

// VarSameValue also compares the types, so the integer 1 differs from the double 1.0; lists are
// compared by their content.
TEST(Variants, NullAndUnassignedStayApart)
{
    EXPECT_TRUE(VarIsNull(VarNull()));
    EXPECT_FALSE(VarIsEmpty(VarNull()));
    EXPECT_TRUE(VarIsEmpty(QVariant()));
    EXPECT_FALSE(VarIsNull(QVariant()));
    EXPECT_FALSE(VarSameValue(VarNull(), QVariant()));
    EXPECT_TRUE(VarSameValue(VarNull(), VarNull()));
    EXPECT_FALSE(VarSameValue(QVariant(1), QVariant(1.0))) << "another type is another value";
    EXPECT_TRUE(VarSameValue(QVariantList{true, false}, QVariantList{true, false}));
    EXPECT_FALSE(VarSameValue(QVariantList{true, false}, QVariantList{true, true}));
}

// The width counts the sign, so -42 in five places becomes -0042, and precision 4 pads the
// hexadecimal form of 255 to 00FF. A format must take the one value: a second placeholder or an
// unknown letter throws.
TEST(Variants, FormatValueOfOneArgument)
{
    const struct
    {
        const char *format;
        QVariant value;
        const char *text;
    } cases[] = {{"<%s>", "Bild", "<Bild>"},     {"%5d mm", 42, "   42 mm"}, {"%-4s|", "ab", "ab  |"},
                 {"0x%.4X", 255, "0x00FF"},      {"%05d", -42, "-0042"},     {"%.2f", 2.346, "2.35"},
                 {"100 %%: %s", "x", "100 %: x"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatValue(c.format, c.value), QString::fromUtf8(c.text)) << c.format;
    EXPECT_EQ(Caught<EMvcError>([] { FormatValue("%s %s", 1); }).message(), "Ungültiges Format '%s %s'");
    EXPECT_EQ(Caught<EMvcError>([] { FormatValue("%q", 1); }).message(), "Ungültiges Format '%q'");
}

} // namespace
