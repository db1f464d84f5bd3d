/*
 * Checks the schema model by itself, without a factory: paths, unique names, lists that vanish
 * with their last item, delegated texts, sorting and walks by visitors. Most tests start from a
 * fresh SmallSchema, whose counts and positions they rely on. Static Create methods enter an item
 * into the list of its owner and return a plain pointer; Remove takes it out again, and the tests
 * do not touch an item after that. Visitors see the tree through Trace and may change or remove
 * what they are given.
 */
#include "schema/Schema.EnumStrings.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"

#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Customer (Id, Name) with a primary index, Box with two seed records, a lookup Trade with two values,
// a native view, the standard classes Primary and Label.
struct SmallSchema
{
    // Members are initialised in the order of their declaration, so the schema has to stay first
    // and each owner has to stand before its items. With customer below id, Create would receive
    // an uninitialised pointer.
    std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("Test"));
    TSchemaFieldClass *primary = TSchemaFieldClass::Create(QStringLiteral("Primary"), schema.get());
    TSchemaFieldClass *label = TSchemaFieldClass::Create(QStringLiteral("Label"), schema.get());
    TSchemaTable *customer = TSchemaTable::Create(QStringLiteral("Customer"), schema.get());
    TSchemaField *id = TSchemaField::Create(QStringLiteral("Id"), customer);
    TSchemaField *name = TSchemaField::Create(QStringLiteral("Name"), customer);
    TSchemaTable *box = TSchemaTable::Create(QStringLiteral("Box"), schema.get());
    TSchemaField *boxId = TSchemaField::Create(QStringLiteral("Id"), box);
    TSchemaLookup *trade = TSchemaLookup::Create(QStringLiteral("Trade"), schema.get());
    TSchemaView *view = TSchemaView::Create(QStringLiteral("CustomerList"), schema.get());

    // Links the items once they all exist: classes, index field, columns and condition refer to
    // fields created by the member initialisers above.
    SmallSchema()
    {
        id->SetFieldClass(primary);
        id->FieldType = ftAutoInc;
        name->SetFieldClass(label);
        name->FieldType = ftString;
        TSchemaIndex *index = TSchemaIndex::Create(QStringLiteral("Id"), customer);
        TSchemaIndexField::Create(QStringLiteral("Id"), index)->Field = id;
        // Records are created without a name and are told apart by position. Each gets one value
        // called Id, holding 0 in the first record and 1 in the second.
        for (int i = 0; i < 2; ++i)
            TSchemaValue::Create(QStringLiteral("Id"), TSchemaRecord::Create(box))->Value = i;
        // No index is given, so the two values are numbered 0 and 1 in the order of creation.
        TSchemaEnum::Create(QStringLiteral("trCommon"), trade);
        TSchemaEnum::Create(QStringLiteral("trRoom"), trade);
        TSchemaColumn::Create(QStringLiteral("Id"), view)->SetField(id);
        TSchemaColumn::Create(QStringLiteral("Name"), view)->SetField(name);
        // The condition has an empty name, which its list accepts.
        TSchemaWhere::Create(QString(), view)->Field = id;
        // Stored as a number, so that the visitor that doubles properties can turn 3 into 6.
        customer->SetProperty(QStringLiteral("Diagram.V"), 3);
    }
};

// Records every visited item by its path and, when asked to, removes every item that has no children (the
// others go with their last child or stay).
class RecordingVisitor : public TSchemaVisitor
{
public:
    using TSchemaVisitor::Visit;
    explicit RecordingVisitor(bool removeAll = false) : FRemoveAll(removeAll) {}
    QStringList Seen;

    // Items that hold others are only recorded, even by a removing visitor; those handed to Take
    // can be removed as well.
    void Visit(TSchema &item) override { Seen << item.Path(); }
    void Visit(TSchemaTable &item) override { Seen << item.Path(); }
    void Visit(TSchemaField &item) override { Take(item); }
    void Visit(TSchemaIndex &item) override { Seen << item.Path(); }
    void Visit(TSchemaIndexField &item) override { Take(item); }
    void Visit(TSchemaRecord &item) override { Seen << item.Path(); }
    void Visit(TSchemaValue &item) override { Take(item); }
    void Visit(TSchemaView &item) override { Seen << item.Path(); }
    void Visit(TSchemaColumn &item) override { Take(item); }
    void Visit(TSchemaWhere &item) override { Take(item); }
    void Visit(TSchemaFieldClass &item) override { Take(item); }
    void Visit(TSchemaLookup &item) override { Seen << item.Path(); }
    void Visit(TSchemaEnum &item) override { Take(item); }
    void Visit(TSchemaPropItem &item) override { Take(item); }

private:
    // The path is taken first, because it is read from the item's place in the tree. Remove must
    // stay the last step, as the item may not be used afterwards.
    void Take(TSchemaItem &item)
    {
        Seen << item.Path();
        if (FRemoveAll)
            item.Remove();
    }
    bool FRemoveAll;
};

} // namespace

TEST(SchemaModel, PathsNameEveryItemFromTheRoot)
{
    SmallSchema s;
    EXPECT_EQ(s.id->Path(), QStringLiteral("Schema.Table[Customer].Field[Id]"));
    // An unnamed record shows its position in the brackets where other items show their name.
    EXPECT_EQ(s.box->Records().At(0)->Path(), QStringLiteral("Schema.Table[Box].Record[0]"));
    EXPECT_EQ(s.box->Records().At(1)->Values().At(0)->Path(),
              QStringLiteral("Schema.Table[Box].Record[1].Value[Id]"));
    EXPECT_EQ(s.schema->Path(), QStringLiteral("Schema"));
    EXPECT_EQ(s.customer->Indices().At(0)->IndexFields().At(0)->Path(),
              QStringLiteral("Schema.Table[Customer].Index[Id].IxField[Id]"));
}

// Named lists compare names without regard to case, and the message quotes the name as the caller
// wrote it: "id" is refused because of the existing Id.
TEST(SchemaModel, NamedListsRefuseATakenNameWithoutRegardToCase)
{
    SmallSchema s;
    const ESchema index = Caught<ESchema>([&] { TSchemaIndex::Create(QStringLiteral("Id"), s.customer); });
    EXPECT_EQ(index.message(),
              QStringLiteral("Der Index \"Id\" ist in Schema.Table[Customer].Indices schon vorhanden"));
    const ESchema field = Caught<ESchema>([&] { TSchemaField::Create(QStringLiteral("id"), s.customer); });
    EXPECT_EQ(field.message(),
              QStringLiteral("Das Feld \"id\" ist in Schema.Table[Customer].Fields schon vorhanden"));
    // The refused creations left nothing behind: still Id and Name only.
    EXPECT_EQ(s.customer->Fields().Count(), 2);
    EXPECT_EQ(s.customer->Fields().Find(QStringLiteral("NAME")), s.name);
    // Plain lists take any name, also empty and repeated ones.
    for (const QString &name : {QString(), QString(), QStringLiteral("x"), QStringLiteral("X")}) {
        // Takes the empty name twice and both x and X, so neither repetition nor case matters in
        // these lists.
        EXPECT_NO_THROW(TSchemaJoin::Create(name, s.view));
        EXPECT_NO_THROW(TSchemaWhere::Create(name, s.view));
    }
    EXPECT_EQ(s.view->Joins().Count(), 4);
    // A refused first item leaves no list behind.
    TSchemaTable *empty = TSchemaTable::Create(QStringLiteral("Empty"), s.schema.get());
    TSchemaView::Create(QStringLiteral("Other"), s.schema.get());
    // Views follow the rule of the named lists: "other" is refused because of Other.
    EXPECT_THROW(TSchemaView::Create(QStringLiteral("other"), s.schema.get()), ESchema);
    EXPECT_TRUE(empty->Fields().IsAbsent());
}

TEST(SchemaModel, RenameMovesTheKey)
{
    SmallSchema s;
    // Renaming goes through the list and not through the field, because the list finds its items
    // by name and has to move the entry along.
    s.customer->Fields().List()->Rename(s.name, QStringLiteral("Label"));
    EXPECT_EQ(s.customer->Fields().Find(QStringLiteral("label")), s.name);
    EXPECT_EQ(s.customer->Fields().Find(QStringLiteral("Name")), nullptr);
    // ID clashes with the field Id when case is ignored. The exception comes before anything is
    // changed, so the field is still called Label afterwards.
    EXPECT_THROW(s.customer->Fields().List()->Rename(s.name, QStringLiteral("ID")), ESchema);
    EXPECT_EQ(s.name->Name(), QStringLiteral("Label"));
}

// Tables, lookup tables and views are kept in separate lists, yet a new lookup table or view is
// also checked against the tables.
TEST(SchemaModel, LookupTablesAndViewsClashingWithTables)
{
    SmallSchema s;
    EXPECT_EQ(Caught<ESchema>([&] {
                  TSchemaTable::CreateLUT(QStringLiteral("Box"), s.schema.get(), s.trade);
              }).message(),
              QStringLiteral("der Name der LUT \"Box\" existiert bereits als Tabelle"));
    // Accepted although a lookup called Trade exists: a lookup and its table may share a name.
    TSchemaTable *lut = TSchemaTable::CreateLUT(QStringLiteral("Trade"), s.schema.get(), s.trade);
    // Even a lookup table blocks the name for a view, again without regard to case.
    EXPECT_EQ(
        Caught<ESchema>([&] { TSchemaView::Create(QStringLiteral("trade"), s.schema.get()); }).message(),
        QStringLiteral("der Name der Sicht \"trade\" existiert bereits als Tabelle"));
    EXPECT_TRUE(lut->IsLUT());
    // FindTable searches both kinds of table, while Tables() holds the ordinary ones only.
    EXPECT_EQ(s.schema->FindTable(QStringLiteral("Trade")), lut);
    EXPECT_EQ(s.schema->Tables().Find(QStringLiteral("Trade")), nullptr);
}

TEST(SchemaModel, RemovingTheOnlyValueOfTheOnlyRecordDropsTheRecordsList)
{
    SmallSchema s;
    TSchemaTable *table = TSchemaTable::Create(QStringLiteral("Single"), s.schema.get());
    TSchemaValue *value = TSchemaValue::Create(QStringLiteral("Id"), TSchemaRecord::Create(table));
    // The removal climbs upwards: the record loses its only value and goes, then the list loses
    // its only record and goes as well.
    value->Remove();
    EXPECT_TRUE(table->Records().IsAbsent());
    // An absent list can still be asked for its count and answers 0.
    EXPECT_EQ(table->Records().Count(), 0);
    // The same cascade for index fields and enumeration values.
    s.customer->Indices().At(0)->IndexFields().At(0)->Remove();
    EXPECT_TRUE(s.customer->Indices().IsAbsent());
    // One value is left after this, so the lookup stays. Removing the last value below takes the
    // lookup along, and with it the list of lookups.
    s.trade->Enums().At(1)->Remove();
    EXPECT_EQ(s.schema->Lookups().Count(), 1);
    s.trade->Enums().At(0)->Remove();
    EXPECT_TRUE(s.schema->Lookups().IsAbsent());
}

TEST(SchemaModel, AVisitorThatRemovesEveryItemItVisitsEmptiesTheLists)
{
    SmallSchema s;
    // Gives the list a middle item, so removal during the walk is tried at the start, in the
    // middle and at the end.
    TSchemaField::Create(QStringLiteral("Third"), s.customer);
    // The plain walk has to run first, because the removing one leaves hardly anything to record.
    RecordingVisitor looker;
    s.schema->Trace(looker);
    RecordingVisitor remover(true);
    s.schema->Trace(remover);
    // The same walk: no item skipped although each one went while it was visited.
    EXPECT_EQ(remover.Seen, looker.Seen);
    // The schema makes 1; Customer with three fields, index, index field and property 7; Box with
    // a field, two records and two values 6; the classes 2; the lookup with its values 3; the view
    // with two columns and a condition 4. Together 23.
    EXPECT_EQ(looker.Seen.size(), 23);
    EXPECT_TRUE(s.customer->Fields().IsAbsent());
    EXPECT_TRUE(s.customer->Indices().IsAbsent());
    EXPECT_TRUE(s.box->Records().IsAbsent());
    EXPECT_TRUE(s.view->Columns().IsAbsent());
    EXPECT_TRUE(s.view->Wheres().IsAbsent());
    EXPECT_TRUE(s.schema->Classes().IsAbsent());
    EXPECT_TRUE(s.schema->Lookups().IsAbsent());
    // Properties are reported as a null pointer when none is left, not through IsAbsent like the
    // lists.
    EXPECT_EQ(s.customer->Properties(), nullptr);
    // Unlike an index, a record or a lookup, a table stays when its last item goes.
    EXPECT_EQ(s.schema->Tables().Count(), 2);
}

TEST(SchemaModel, FindFieldNeedsBothPartsAndAnOrdinaryTable)
{
    SmallSchema s;
    TSchemaTable *lut = TSchemaTable::CreateLUT(QStringLiteral("TradeLUT"), s.schema.get(), s.trade);
    TSchemaField::Create(QStringLiteral("Id"), lut);
    EXPECT_EQ(s.schema->FindField(QStringLiteral("customer.id")), s.id);
    // In turn: no dot, no table, no field, nothing at all, an unknown table, an unknown field and
    // a lookup table. Each yields null, not an exception.
    for (const char *text :
         {"Customer", ".Id", "Customer.", "", "Nobody.Id", "Customer.Nothing", "TradeLUT.Id"})
        EXPECT_EQ(s.schema->FindField(QString::fromLatin1(text)), nullptr) << text;
    // The lookup table itself can be found, so it is FindField that keeps to ordinary tables.
    EXPECT_EQ(s.schema->FindTable(QStringLiteral("TradeLUT")), lut);
}

TEST(SchemaModel, EnumerationValuesAreNumberedAfterTheLastOne)
{
    SmallSchema s;
    EXPECT_EQ(s.trade->Enums().At(0)->Index, 0);
    EXPECT_EQ(s.trade->Enums().At(1)->Index, 1);
    // Opens a gap, so that the last number and the number of values differ: the next value gets 10
    // + 1 = 11, where counting would give 2.
    s.trade->Enums().At(1)->Index = 10;
    TSchemaEnum *next = TSchemaEnum::Create(QStringLiteral("1st"), s.trade);
    EXPECT_EQ(next->Index, 11);
    EXPECT_EQ(s.trade->Enums().Find(11), next);
    EXPECT_EQ(s.trade->Enums().Find(10), s.trade->Enums().At(1));
    // Find takes the Index and not the position. The new value stands at position 2, but no value
    // has the number 2.
    EXPECT_EQ(s.trade->Enums().Find(2), nullptr);
}

TEST(SchemaModel, TextsComeFromTheDelegateAndFromTheNameWithAtAll)
{
    SmallSchema s;
    s.customer->SetCaption(QStringLiteral("Kunde"));
    s.customer->SetGender(genMAL);
    s.primary->SetCaption(QStringLiteral("Nummer"));
    s.primary->SetGender(genFEM);
    s.primary->SetNote(QStringLiteral("Schlüssel"));
    // The field has no texts of its own: caption, gender and note from its class, the hint composed.
    EXPECT_EQ(s.id->Caption(), QStringLiteral("Nummer"));
    EXPECT_EQ(s.id->Gender(), genFEM);
    EXPECT_EQ(s.id->Note(), QStringLiteral("Schlüssel"));
    // Composed from the caption of the field, a preposition and the caption of the table. The
    // table's gender picks the word: genMAL gives "vom", genFEM below gives "von".
    EXPECT_EQ(s.id->Hint(), QStringLiteral("Nummer vom Kunde"));
    s.customer->SetGender(genFEM);
    EXPECT_EQ(s.id->Hint(), QStringLiteral("Nummer von Kunde"));
    // A hint set on the class takes precedence over the composed one.
    s.primary->SetHint(QStringLiteral("Die Nummer"));
    EXPECT_EQ(s.id->Hint(), QStringLiteral("Die Nummer"));
    // Own texts win; atNone delegates nothing.
    s.id->SetCaption(QStringLiteral("Kennung"));
    EXPECT_EQ(s.id->Caption(), QStringLiteral("Kennung"));
    // Gender goes with the caption: since the field now has a caption of its own, its own gender
    // counts, which was not set and is genNEU, and no longer the feminine of the class.
    EXPECT_EQ(s.id->Gender(), genNEU);
    s.schema->AutoTitle = atNone;
    EXPECT_EQ(s.name->Caption(), QString());
    EXPECT_EQ(s.name->Note(), QString());
    // With atAll an object without any caption shows its name as caption, plural and hint.
    s.schema->AutoTitle = atAll;
    EXPECT_EQ(s.box->Caption(), QStringLiteral("Box"));
    EXPECT_EQ(s.box->Plural(), QStringLiteral("Box"));
    EXPECT_EQ(s.box->Hint(), QStringLiteral("Box"));
    EXPECT_EQ(s.box->Entity(), QStringLiteral("Box"));
}

TEST(SchemaModel, ClearingAReferenceDropsItAsDelegate)
{
    SmallSchema s;
    // The class was the only reference of this field, so no delegate remains.
    s.name->SetFieldClass(nullptr);
    EXPECT_EQ(s.name->Delegate(), nullptr);
    s.name->SetLookup(s.trade);
    // The class is already null here. Clearing it once more must not take away the delegate that
    // the lookup has provided.
    s.name->SetFieldClass(nullptr);
    EXPECT_EQ(s.name->Delegate(), s.trade);
}

TEST(SchemaModel, DerivedTypesOfColumnsAndFields)
{
    SmallSchema s;
    TSchemaColumn *count = TSchemaColumn::Create(QStringLiteral("Count"), s.view);
    count->ColumnType = ftString;
    count->SetField(s.name);
    // The aggregate outweighs both the column's own type and that of its field: each is ftString,
    // yet a count is an integer.
    count->Aggregate = aggCount;
    EXPECT_EQ(count->FieldType(), ftInteger);
    // As a data type an automatic number is an integer; the column on the same field below reports
    // the same.
    EXPECT_EQ(TSchemaField::DataType(s.id), ftInteger);
    EXPECT_EQ(s.view->Columns().At(0)->FieldType(), ftInteger);
    EXPECT_EQ(s.view->Columns().At(1)->FieldType(), ftString);
    // With Alias the column goes by its own name, Count, and not by that of its field, Name.
    count->Alias = true;
    EXPECT_EQ(count->FieldName(), QStringLiteral("Count"));
    EXPECT_EQ(s.view->Columns().At(1)->FieldName(), QStringLiteral("Name"));
}

TEST(SchemaModel, TheFirstStandardClassAndColumnWin)
{
    SmallSchema s;
    // Class names are unique without regard to case, so a second Primary cannot come into being.
    EXPECT_THROW(TSchemaFieldClass::Create(QStringLiteral("PRIMARY"), s.schema.get()), ESchema);
    TSchemaFieldClass *comment = TSchemaFieldClass::Create(QStringLiteral("Comment"), s.schema.get());
    EXPECT_EQ(s.schema->FindClass(sfcPrimary), s.primary);
    EXPECT_EQ(s.schema->StdClassOf(s.primary), sfcPrimary);
    EXPECT_EQ(s.schema->StdClassOf(comment), sfcNone);
    // Gives null although Comment has no standard class: sfcNone means no class and cannot be
    // searched for.
    EXPECT_EQ(s.schema->FindClass(sfcNone), nullptr);
    EXPECT_EQ(s.schema->FindClass(sfcMaster), nullptr);
    EXPECT_TRUE(IsPrimary(s.id));
    // Null is a permitted argument and counts as not primary.
    EXPECT_FALSE(IsPrimary(nullptr));
    EXPECT_FALSE(IsForeign(s.id));

    TSchemaColumn *first = s.view->Columns().At(0);
    // Now two columns show the primary field, and the earlier one keeps the place.
    TSchemaColumn::Create(QStringLiteral("Id2"), s.view)->SetField(s.id);
    EXPECT_EQ(s.view->FindColumn(sfcPrimary), first);
    EXPECT_EQ(s.view->FindColumn(sfcNone), nullptr);
    first->Remove();
    // Id2 still shows the primary field but does not move up when the first column goes. The entry
    // for the label column is not affected.
    EXPECT_EQ(s.view->FindColumn(sfcPrimary), nullptr);
    EXPECT_EQ(s.view->FindColumn(sfcLabel), s.view->Columns().Find(QStringLiteral("Name")));
}

TEST(SchemaModel, TablesAndViewsLeaveOnlyTheirOwnList)
{
    SmallSchema s;
    TSchemaTable *lut = TSchemaTable::CreateLUT(QStringLiteral("Trade"), s.schema.get(), s.trade);
    TSchemaTable *twin = TSchemaTable::Create(QStringLiteral("Twin"), s.schema.get());
    TSchemaView *tableView = TSchemaView::CreateTable(s.customer, s.schema.get());
    TSchemaView::CreateLookup(lut, s.schema.get());
    // Made from the view of the Customer table, but entered in a list of its own, so it remains
    // when that view is removed below.
    TSchemaView *generic =
        TSchemaView::CreateGeneric(QStringLiteral("Customer%0"), tableView, s.schema.get());
    lut->Remove();
    EXPECT_TRUE(s.schema->LUTs().IsAbsent());
    // Customer, Box and Twin; the lookup table was never among them.
    EXPECT_EQ(s.schema->Tables().Count(), 3);
    tableView->Remove();
    EXPECT_TRUE(s.schema->TableViews().IsAbsent());
    EXPECT_EQ(s.schema->LutViews().Count(), 1);
    EXPECT_EQ(s.schema->GenericViews().First(), generic);
    // Just CustomerList, as table, lookup and generic views are not counted here.
    EXPECT_EQ(s.schema->Views().Count(), 1);
    twin->Remove();
    EXPECT_EQ(s.schema->Tables().Find(QStringLiteral("Twin")), nullptr);
}

TEST(SchemaModel, SortOrdersByOrderAndKeepsPositions)
{
    SmallSchema s;
    TSchemaIndex *a = TSchemaIndex::Create(QStringLiteral("A"), s.customer);
    TSchemaIndex *b = TSchemaIndex::Create(QStringLiteral("B"), s.customer);
    // Id was created first and has position 0, A has 1 and B has 2. The orders 5, 3 and -1 turn
    // the sequence into B, A, Id.
    s.customer->Indices().At(0)->SetOrder(5);
    a->SetOrder(3);
    b->SetOrder(-1);
    s.customer->Indices().List()->Sort();
    EXPECT_EQ(s.customer->Indices().At(0), b);
    EXPECT_EQ(s.customer->Indices().At(1), a);
    // Sorting moves items but leaves their positions alone. B is now first and reached by At(0),
    // while Find(2) still finds it by its position.
    EXPECT_EQ(b->Pos(), 2);
    EXPECT_EQ(s.customer->Indices().Find(2), b);
    a->SetOrder(std::numeric_limits<int>::max());
    b->SetOrder(std::numeric_limits<int>::min());
    // The distance between the largest and the smallest int does not fit an int. Sorting reports
    // that with an exception instead of using a wrapped result.
    EXPECT_THROW(s.customer->Indices().List()->Sort(), EIntOverflow);
}

namespace {
// Doubles every integer property and removes the one named "Drop".
class PropertyVisitor : public TSchemaVisitor
{
public:
    using TSchemaVisitor::Visit;
    void Visit(TSchemaPropItem &item) override
    {
        // Either removes or changes, never both, as a removed item may not be written to. A value
        // that is no number would become 0, since toInt returns 0 for it.
        if (item.Name() == QStringLiteral("Drop"))
            item.Remove();
        else
            item.Value = item.Value.toInt() * 2;
    }
};
} // namespace

TEST(SchemaModel, PropertiesAreHandedToVisitorsAndTakenBack)
{
    SmallSchema s;
    s.customer->SetProperty(QStringLiteral("Drop"), 1);
    s.customer->SetProperty(QStringLiteral("Diagram.H"), 4);
    PropertyVisitor visitor;
    s.schema->Trace(visitor);
    // Guards the size check below, because Properties() is null when no property is left.
    ASSERT_NE(s.customer->Properties(), nullptr);
    // Diagram.V, Drop and Diagram.H went in and Drop was removed. The new values are written back
    // to the table: 3 becomes 6 and 4 becomes 8.
    EXPECT_EQ(s.customer->Properties()->size(), 2u);
    EXPECT_EQ(s.customer->Property(QStringLiteral("Diagram.V")), QVariant(6));
    EXPECT_EQ(s.customer->Property(QStringLiteral("Diagram.H")), QVariant(8));
    // A missing property reads as an invalid QVariant.
    EXPECT_FALSE(s.customer->Property(QStringLiteral("Drop")).isValid());
    visitor.Options.include(NoVisitProps);
    s.schema->Trace(visitor);
    // Another visit would have made it 12.
    EXPECT_EQ(s.customer->Property(QStringLiteral("Diagram.V")), QVariant(6));
    // Names that differ in case only cannot be handed out side by side.
    s.customer->SetProperty(QStringLiteral("diagram.v"), 1);
    // Properties have to be visited again, or the clash of names would not come up. The table
    // itself stores both spellings; only handing them out as named items fails.
    visitor.Options = {};
    EXPECT_THROW(s.schema->Trace(visitor), ESchema);
}

TEST(SchemaModel, WalkOptionsLeaveOutWhatTheyName)
{
    SmallSchema s;
    TSchemaTable::CreateLUT(QStringLiteral("TradeLUT"), s.schema.get(), s.trade);
    TSchemaView::CreateTable(s.box, s.schema.get());
    RecordingVisitor visitor;
    // The NoVisit options leave something out, while the two Visit options add or reorder: lookup
    // tables come first and table views are walked too.
    visitor.Options = {NoVisitFieldDefs, NoVisitRecords, NoVisitViews,   NoVisitClasses,
                       NoVisitLookups,   NoVisitProps,   VisitLUTsFirst, VisitTableViews};
    s.schema->Trace(visitor);
    // TradeLUT comes first although it was created last. CustomerList is missing because of
    // NoVisitViews, which does not hold back the table view of Box. Customer's index is not
    // visited either.
    EXPECT_EQ(visitor.Seen, QStringList({"Schema", "Schema.Table[TradeLUT]", "Schema.Table[Customer]",
                                         "Schema.Table[Box]", "Schema.View[Box]"}));
}

// The second argument only names the place for the report. Without a hook an unknown word throws;
// with one it is reported and the default value is used.
TEST(SchemaModel, WordsNamingNoValueGoToTheHookWhileOneIsInstalled)
{
    EXPECT_EQ(TSchemaForeignActionStrings::Decode(QStringLiteral("SetNull"), QStringLiteral("Delete")),
              faSetNull);
    // An empty text is no error but stands for the default action.
    EXPECT_EQ(TSchemaForeignActionStrings::Decode(QString(), QStringLiteral("Delete")), faNoAction);
    EXPECT_THROW(TSchemaForeignActionStrings::Decode(QStringLiteral("setnull"), QStringLiteral("Delete")),
                 EEnumError);
    // Declared outside the block, because the hook refers to it and it is read after the hook has
    // gone.
    QStringList reports;
    {
        TSchemaEnumReportScope scope(
            [&](const QString &text, const QString &tag) { reports << tag + "=" + text; });
        EXPECT_EQ(TSchemaForeignActionStrings::Decode(QStringLiteral("Later"), QStringLiteral("Update")),
                  faNoAction);
        // In a set the words are judged one by one: Unique is kept and only Clustered is reported.
        EXPECT_EQ(TSchemaIndexOptionStrings::DecodeSet(QStringLiteral("Unique,Clustered"),
                                                       QStringLiteral("Options")),
                  TSchemaIndexOptions{ixUnique});
    }
    EXPECT_EQ(reports, QStringList({"Update=Later", "Options=Clustered"}));
    // The hook ended with the block above, so an unknown word throws again.
    EXPECT_THROW(TSchemaCompareStrings::Decode(QStringLiteral("NE"), QStringLiteral("Compare")), EEnumError);
    // Standard classes are matched without regard to case, unlike "setnull" above, and any other
    // class name yields sfcNone without an error.
    EXPECT_EQ(TSchemaStdFieldClassStrings::Decode(QStringLiteral("maSTer")), sfcMaster);
    EXPECT_EQ(TSchemaStdFieldClassStrings::Decode(QStringLiteral("Comment")), sfcNone);
}

TEST(SchemaModel, ClassInformation)
{
    // The article follows the grammatical gender of the class: Der Index, Eine Tabelle, Ein Feld.
    EXPECT_EQ(DefiniteCaption(SchemaClass::Index), QStringLiteral("Der Index"));
    EXPECT_EQ(IndefiniteCaption(SchemaClass::Table), QStringLiteral("Eine Tabelle"));
    EXPECT_EQ(IndefiniteCaption(SchemaClass::Field), QStringLiteral("Ein Feld"));
    EXPECT_EQ(ClassItemPlural(SchemaClass::Index), QStringLiteral("Indices"));
    EXPECT_EQ(ClassItemPlural(SchemaClass::Field), QStringLiteral("Fields"));
    EXPECT_EQ(ClassItemName(SchemaClass::Condition), QString());
    // Class descriptions are compared by address, so there has to be one object for each class.
    EXPECT_EQ(SchemaClass::Field.OwnerClass(), &SchemaClass::Table);
    EXPECT_TRUE(SchemaClass::PropItem.IsOwnerClass(SchemaClass::View));
    EXPECT_FALSE(SchemaClass::PropItem.IsOwnerClass(SchemaClass::Foreign));
    // Values belong to examples as well as to records, but not directly to a table, so an owner
    // class is one of several permitted ones.
    EXPECT_TRUE(SchemaClass::Value.IsOwnerClass(SchemaClass::Example));
    EXPECT_FALSE(SchemaClass::Value.IsOwnerClass(SchemaClass::Table));
    // The schema is the root and has no owner.
    EXPECT_EQ(SchemaClass::Schema.OwnerClass(), nullptr);
}
