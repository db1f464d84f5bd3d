/*
 * Feeds small hand-written element trees to the schema factory and checks the finished schema:
 * generated indexes and foreign keys, lookup tables, collected reports, header records and table
 * views. Several tests share ProjectSchema, and their expected lists depend on the order of its
 * tables, fields and values. Build hands the schema over to the test, while the factory stays in
 * the builder and can be given the schema again through SetSchema. The link-depth test needs no
 * reading, so it creates tables and keys directly and runs the walk on them.
 */
#include "SchemaElements.h"
#include "SchemaNames.h"

#include "schema/Schema.AutoExpand.h"
#include "schema/Schema.Traverse.h"

#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

using Attrs = QMap<QString, QString>;

// An attribute whose argument is empty or false is left out altogether, so the factory meets a
// missing attribute and not an empty one. Field("Seq", "Integer", "Order") carries Type and Class
// but no NotNull.
TElement Field(const QString &name, const QString &type, const QString &fieldClass = QString(),
               bool notNull = false)
{
    Attrs attrs{{"Type", type}};
    if (!fieldClass.isEmpty())
        attrs.insert("Class", fieldClass);
    if (notNull)
        attrs.insert("NotNull", "T");
    return {"Field", name, attrs, {}};
}

// In both trees that use it this element stands after Tables, so a field names its class before
// that class has been read. The link can therefore be made only after reading.
TElement Classes()
{
    TElement classes{"Classes", {}, {}, {}};
    for (const char *name : {"Primary", "Master", "Order", "Label", "User"})
        classes.Children.push_back({"Class", name, {}, {}});
    return classes;
}

// Customer and Project (with a master field, an order field, a user field, a lookup field and one unnamed
// index), the classes, and the lookup Trade with three values.
TElement ProjectSchema(bool customerNotNull = true)
{
    // Field has no argument for a lookup, so this one is built apart. The tree below takes a copy,
    // so the attribute has to be inserted before the return statement.
    TElement trade = Field("Trade", "Integer");
    trade.Attrs.insert("Lookup", "Trade");
    // Order matters to the tests: Customer is table 0 and Project table 1, and Project's fields
    // are Id 0, Customer 1, Seq 2, Who 3, Trade 4 and Memo 5. Moving a field changes the expected
    // order of indexes and view columns.
    return {
        "Schema",
        "Test",
        {},
        {{"Tables",
          {},
          {},
          {{"Table",
            "Customer",
            {},
            {{"Fields", {}, {}, {Field("Id", "AutoInc", "Primary", true), Field("Name", "String", "Label")}},
             {"Properties", {}, {}, {{"Property", "Diagram.V", {{"Value", "1"}}, {}}}}}},
           {"Table",
            "Project",
            {},
            {{"Fields",
              {},
              {},
              {Field("Id", "AutoInc", "Primary", true),
               Field("Customer", "Integer", "Master", customerNotNull), Field("Seq", "Integer", "Order"),
               Field("Who", "String", "User"), trade, Field("Memo", "String", "User")}},
             {"Indices",
              {},
              {},
              {{"Index", {}, {}, {{"IxFields", {}, {}, {{"IxField", "Who", {}, {}}}}}}}}}}}},
         Classes(),
         {"Lookups",
          {},
          {},
          {{"Lookup",
            "Trade",
            {},
            {{"Enums",
              {},
              {},
              {{"Enum", "trCommon", {}, {}}, {"Enum", "trRoom", {}, {}}, {"Enum", "trRail", {}, {}}}}}}}}}};
}

} // namespace

TEST(SchemaFactory, BuildsCompletesAndAddsLookupTables)
{
    TElementBuild build;
    const std::unique_ptr<TSchema> schema = build.Build(ProjectSchema());
    // Stops the test here on null, since the lines below dereference the schema without asking
    // again.
    ASSERT_NE(schema, nullptr);
    // A build without reports gives a null list, not an empty one. ErrorText is printed only if
    // the check fails.
    EXPECT_EQ(build.Factory().Errors(), nullptr) << build.Factory().ErrorText().toStdString();
    const TSchemaTable *project = schema->Tables().Find(QStringLiteral("Project"));
    const TSchemaTable *customer = schema->Tables().Find(QStringLiteral("Customer"));
    EXPECT_EQ(customer->Property(QStringLiteral("Diagram.V")), QVariant(QStringLiteral("1")));

    // The unnamed index took its field's name; automatic indexes for the key, the master, the order
    // and the lookup field, none for the user fields; sorted by field position.
    EXPECT_EQ(Names(project->Indices()), QStringList({"Id", "Customer", "Seq", "Who", "Trade"}));
    const TSchemaIndex *id = project->Indices().Find(QStringLiteral("Id"));
    // The Primary class of the field is enough for both options; the description holds no index
    // for Id.
    EXPECT_EQ(id->Options, (TSchemaIndexOptions{ixPrimary, ixUnique}));
    const TSchemaIndex *seq = project->Indices().Find(QStringLiteral("Seq"));
    EXPECT_TRUE(seq->Options.IsEmpty());
    // Auto tells generated indexes from described ones. Seq came from the Order class, while Who
    // below stands in the description and stays false although its name was supplied by the
    // factory.
    EXPECT_TRUE(seq->Auto);
    EXPECT_FALSE(project->Indices().Find(QStringLiteral("Who"))->Auto);
    // The master field is NotNull here, so its index field gets no ioIgnoreNull; the nullable
    // variant in the next test does.
    EXPECT_TRUE(project->Indices().Find(QStringLiteral("Customer"))->IndexFields().At(0)->Options.IsEmpty());

    // The master field refers to Customer; the lookup's key comes after the sorted ones.
    EXPECT_EQ(Names(project->Foreigns()), QStringList({"ProjectCustomer", "ProjectTrade"}));
    const TSchemaForeign *master = project->Foreigns().At(0);
    // Compares the objects, not the names, because Project has a field called Id as well.
    EXPECT_EQ(master->Target, customer->Fields().Find(QStringLiteral("Id")));
    // A master field that is NotNull cannot be emptied when its master goes, so the detail records
    // are deleted with it.
    EXPECT_EQ(master->Delete, faCascade);
    EXPECT_EQ(master->Update, faNoAction);
    // Key and field refer to each other; both directions have to be set.
    EXPECT_EQ(master->Field->Foreign(), master);
    EXPECT_TRUE(master->Field->IsStdClass(sfcMaster));

    // The lookup table: Id and Name, one record per value with its Index.
    const TSchemaTable *lut = schema->LUTs().Find(QStringLiteral("Trade"));
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(Names(lut->Fields()), QStringList({"Id", "Name"}));
    EXPECT_TRUE(IsPrimary(lut->Fields().First()));
    // Guards the At(i) calls in the loop, which need three records.
    ASSERT_EQ(lut->Records().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TSchemaRecord *record = lut->Records().At(i);
        EXPECT_EQ(record->Index(), i);
        // The Enum elements carry no index of their own, so they are numbered by place: trCommon
        // 0, trRoom 1, trRail 2. That number serves as the record's Index and as its Id value.
        EXPECT_EQ(record->Values().Find(QStringLiteral("Id"))->Value, QVariant(i));
    }
    EXPECT_EQ(lut->Records().At(2)->Values().Find(QStringLiteral("Name"))->Value,
              QVariant(QStringLiteral("trRail")));
    const TSchemaForeign *lutKey = project->Foreigns().At(1);
    EXPECT_EQ(lutKey->Target, lut->Fields().First());
    // Trade has no NotNull attribute, so deleting a lookup record empties the reference instead of
    // deleting projects.
    EXPECT_EQ(lutKey->Delete, faSetNull);
}

// Only the NotNull attribute of Project.Customer differs from the test above, and it decides two
// things at once: the delete action of the key and the option of the index field.
TEST(SchemaFactory, ANullableMasterFieldSetsNullAndIgnoresNullInItsIndex)
{
    TElementBuild build;
    const std::unique_ptr<TSchema> schema = build.Build(ProjectSchema(false));
    const TSchemaTable *project = schema->Tables().Find(QStringLiteral("Project"));
    EXPECT_EQ(project->Foreigns().Find(QStringLiteral("ProjectCustomer"))->Delete, faSetNull);
    EXPECT_EQ(project->Indices().Find(QStringLiteral("Customer"))->IndexFields().At(0)->Options,
              TSchemaIndexFieldOptions{ioIgnoreNull});
}

// One build gathers all the reports instead of ending at the first. Problems met while reading
// come first, in document order; unresolved references follow, because they can be judged only
// when the whole tree is known.
TEST(SchemaFactory, NamesAndPlacesAreCheckedAndReportedTogether)
{
    // Plain letters throughout, so it is the length that is refused. At the other end X is too
    // short with one letter, while Lk with two passes.
    const QString long33(33, QLatin1Char('a'));
    TElement root{
        "Schema",
        "Test",
        {},
        {{"Tables",
          {},
          {},
          {{"Table",
            "Tab",
            {},
            {{"Fields",
              {},
              {},
              {{"Field", {}, {}, {}},
               {"Field", "X", {}, {}},
               {"Field", long33, {}, {}},
               {"Column", "C", {}, {}},
               {"Field", "a b", {}, {}},
               {"Field", "Good", {{"Type", "Str"}}, {}}}},
             {"Foreigns", {}, {}, {{"Foreign", {}, {{"Field", "Good"}, {"Target", "Tab.Nope"}}, {}}}},
             {"Indices",
              {},
              {},
              {{"Index", {}, {}, {{"IxFields", {}, {}, {{"IxField", "Missing", {}, {}}}}}}}},
             {"Gadget", {}, {}, {}}}},
           {"Table", "Two", {}, {}}}},
         {"Lookups",
          {},
          {},
          {{"Lookup", "Lk", {}, {{"Enums", {}, {}, {{"Enum", "1st", {}, {}}, {"Enum", "2", {}, {}}}}}}}}}};
    TElementBuild build;
    const std::unique_ptr<TSchema> schema = build.Build(root);
    // The first entry is a heading. Unnamed items get a provisional name from one shared counter:
    // the foreign key is AUTONAME_0, the index AUTONAME_1. Gadget is reported at the item read
    // last, that index. When its reference is checked later, the index has already taken its
    // field's name and appears as Missing.
    const QStringList expected = {
        "Fehler bei der Schema-Erzeugung",
        "Ein Feld von Schema.Table[Tab].Fields hat keinen Namen",
        "Das Feld von Schema.Table[Tab].Fields verletzt mit \"X\" Namens Konventionen",
        "Das Feld von Schema.Table[Tab].Fields verletzt mit \"" + long33 + "\" Namens Konventionen",
        "Eine Spalte \"C\" wird in Schema.Table[Tab] nicht erwartet",
        "Das Feld von Schema.Table[Tab].Fields verletzt mit \"a b\" Namens Konventionen",
        "Setzen von Field.Type in Schema.Table[Tab].Field[Good]:\r\n  Enum-String \"Str\" nicht vorhanden",
        "Das Element \"Gadget\" bei Schema.Table[Tab].Index[AUTONAME_1] ist nicht definiert",
        "Die Enumeration von Schema.Lookup[Lk].Enums verletzt mit \"2\" Namens Konventionen",
        "Setzen von Foreign.Target in Schema.Table[Tab].Foreign[AUTONAME_0]:\r\n"
        "  Das Feld \"Tab.Nope\" kommt in Schema.Table[*].Fields nicht vor",
        "Setzen von IxField.Field in Schema.Table[Tab].Index[Missing].IxField[Missing]:\r\n"
        "  Das Feld \"Missing\" kommt in Schema.Table[Tab].Fields nicht vor",
    };
    // Joined into one text, so number, order and wording of the reports are compared in one step.
    EXPECT_EQ(build.Errors().join(QStringLiteral("\n")).toStdString(),
              expected.join(QStringLiteral("\n")).toStdString());
    const TSchemaTable *t = schema->Tables().Find(QStringLiteral("Tab"));
    // Created despite the reports, and the field after the misplaced column is still in T.
    EXPECT_EQ(Names(t->Fields()), QStringList({"X", long33, "a b", "Good"}));
    // The key and the index whose references led nowhere are taken out again, and with its only
    // item each list goes too.
    EXPECT_TRUE(t->Foreigns().IsAbsent());
    EXPECT_TRUE(t->Indices().IsAbsent());
    EXPECT_NE(schema->Tables().Find(QStringLiteral("Two")), nullptr);
    // The value "2" counts although its name was reported, while "1st" passed the name check.
    EXPECT_EQ(schema->Lookups().At(0)->Enums().Count(), 2);
}

// Holder has neither class nor lookup, so its key comes solely from the Foreigns element. The
// missing name is made up of table and field, Sensor and Holder.
TEST(SchemaFactory, AnUnnamedForeignKeyIsNamedAfterTableAndField)
{
    TElement root{
        "Schema",
        "Test",
        {},
        {{"Tables",
          {},
          {},
          {{"Table", "Box", {}, {{"Fields", {}, {}, {Field("Id", "AutoInc", "Primary", true)}}}},
           {"Table",
            "Sensor",
            {},
            {{"Fields", {}, {}, {Field("Id", "AutoInc", "Primary", true), Field("Holder", "Integer")}},
             {"Foreigns",
              {},
              {},
              {{"Foreign", {}, {{"Field", "Holder"}, {"Target", "Box.Id"}, {"Delete", "NoAction"}}, {}}}},
             {"Records", {}, {}, {{"Record", {}, {}, {}}}}}}}},
         Classes()}};
    TElementBuild build;
    const std::unique_ptr<TSchema> schema = build.Build(root);
    EXPECT_EQ(build.Factory().Errors(), nullptr) << build.Factory().ErrorText().toStdString();
    const TSchemaTable *sensor = schema->Tables().Find(QStringLiteral("Sensor"));
    // Guards At(0), and also shows that no second key was generated for the same field.
    ASSERT_EQ(sensor->Foreigns().Count(), 1);
    const TSchemaForeign *key = sensor->Foreigns().At(0);
    EXPECT_EQ(key->Name(), QStringLiteral("SensorHolder"));
    // The Delete attribute is kept as given, although Holder is nullable and the generated keys of
    // nullable fields above use faSetNull.
    EXPECT_EQ(key->Delete, faNoAction);
    EXPECT_FALSE(key->Auto);
    EXPECT_EQ(key->Field->Foreign(), key);
    // With no class and no lookup to refer to, the field delegates to the table its key points at.
    EXPECT_EQ(key->Field->Delegate(), schema->Tables().Find(QStringLiteral("Box")));
    // A record without values does not survive the build.
    EXPECT_TRUE(sensor->Records().IsAbsent());
}

TEST(SchemaFactory, AutoNameAndPlainName)
{
    TSchemaCreate create;
    EXPECT_EQ(create.AutoName(QStringLiteral("Customer")), QStringLiteral("Customer%0"));
    // The counter is shared by all names and written in hexadecimal. Customer took 0 and these
    // nine calls take 1 to 9, so the next name gets 10, which is A.
    for (int i = 1; i < 10; ++i)
        create.AutoName(QStringLiteral("x"));
    EXPECT_EQ(create.AutoName(QStringLiteral("Id")), QStringLiteral("Id%A"));
    // Cuts the name at the percent sign and keeps the dot before it; a name without the sign comes
    // back unchanged.
    EXPECT_EQ(TSchemaCreation::PlainName(QStringLiteral("Customer.Id%1F")), QStringLiteral("Customer.Id"));
    EXPECT_EQ(TSchemaCreation::PlainName(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

TEST(SchemaFactory, HeaderRecordGoesToTheHeaderTableOnly)
{
    TElementBuild build;
    std::unique_ptr<TSchema> schema = build.Build(ProjectSchema());
    build.Factory().SetSchema(schema.get());
    // There is no header table yet, so this call sets AppVersion and adds no record anywhere.
    build.Factory().AutoHeader(QStringLiteral("2.1"));
    EXPECT_EQ(schema->AppVersion, QStringLiteral("2.1"));
    for (const TSchemaTable *table : schema->Tables())
        EXPECT_TRUE(table->Records().IsAbsent()) << table->Name().toStdString();

    TSchemaTable *header = TSchemaTable::Create(QStringLiteral("Header"), schema.get());
    header->TableClass = tcHeader;
    for (const char *name : {"Id", "Signature", "SchemaVersion", "InstallDate"})
        TSchemaField::Create(QString::fromLatin1(name), header);
    // Has to be set before AutoHeader runs, which copies the number into the SchemaVersion value.
    schema->Version = 26;
    build.Factory().AutoHeader(QStringLiteral("2.2"));
    // Exactly one record, since the first call left none behind.
    ASSERT_EQ(header->Records().Count(), 1);
    const TSchemaRecord *record = header->Records().At(0);
    // InstallDate is checked for its presence only; the other three values are compared below.
    EXPECT_EQ(Names(record->Values()), QStringList({"Id", "Signature", "SchemaVersion", "InstallDate"}));
    EXPECT_EQ(record->Values().Find(QStringLiteral("Id"))->Value, QVariant(0));
    // The signature is the name of the schema, which the root element gave as Test.
    EXPECT_EQ(record->Values().Find(QStringLiteral("Signature"))->Value, QVariant(QStringLiteral("Test")));
    EXPECT_EQ(record->Values().Find(QStringLiteral("SchemaVersion"))->Value, QVariant(26));
}

TEST(SchemaFactory, TableViewsAreBuiltOnceAndSelectAllColumnsExpanded)
{
    TElementBuild build;
    std::unique_ptr<TSchema> schema = build.Build(ProjectSchema());
    TSchemaView *list = TSchemaView::Create(QStringLiteral("ProjectList"), schema.get());
    TSchemaColumn *all = TSchemaColumn::Create(QStringLiteral("Id"), list);
    all->SetField(schema->FindField(QStringLiteral("Project.Id")));
    // Makes this column stand for all the fields of Project, not just for Id.
    all->SelectAll = true;
    TSchemaColumn::Create(QStringLiteral("Name"), list)
        ->SetField(schema->FindField(QStringLiteral("Customer.Name")));

    TSchemaCreate create;
    create.SetSchema(schema.get());
    create.ExpandViews();
    // Id is already there, so the five other fields of Project are appended behind Name in field
    // order: 2 + 5 = 7 columns.
    EXPECT_EQ(Names(list->Columns()), QStringList({"Id", "Name", "Customer", "Seq", "Who", "Trade", "Memo"}));
    // Asserts that SelectAll is true, so an added column carries the mark of the column it was
    // expanded from.
    EXPECT_FALSE(list->Columns().Find(QStringLiteral("Customer"))->SelectAll == false);
    create.BuildTableViews();
    // The repeated call must find the views of the first one and add nothing; otherwise the names
    // below would appear twice.
    create.BuildTableViews();
    EXPECT_EQ(Names(schema->TableViews()), QStringList({"Customer", "Project"}));
    EXPECT_EQ(Names(schema->LutViews()), QStringList({"Trade"}));
    // Table views follow the order of the tables, so position 1 is Project in both lists.
    const TSchemaView *projectView = schema->TableViews().At(1);
    EXPECT_EQ(projectView->Unique(), schema->Tables().At(1));
    EXPECT_EQ(projectView->Columns().Count(), 6);
    // The column is found through the class of its field, not by its name.
    EXPECT_EQ(projectView->FindColumn(sfcMaster)->Name(), QStringLiteral("Customer"));
    EXPECT_TRUE(projectView->Options.contains(voCanUpdate));
}

namespace {
// Collects table names in the order of the walk and merely counts fields. The using declaration
// keeps the other Visit overloads of the base visible, which the two declared here would otherwise
// hide.
class TableOrder : public TSchemaVisitor
{
public:
    using TSchemaVisitor::Visit;
    QStringList Tables;
    int Fields = 0;
    void Visit(TSchemaTable &table) override { Tables << table.Name(); }
    void Visit(TSchemaField &) override { ++Fields; }
};
} // namespace

TEST(SchemaFactory, LinkDepthVisitsReferencedTablesFirstAndReportsCycles)
{
    auto schema = TSchema::Create(QStringLiteral("Depth"));
    // Each table gets a single field, which link uses both as the referring field and as the
    // target.
    const auto table = [&](const char *name) {
        TSchemaTable *t = TSchemaTable::Create(QString::fromLatin1(name), schema.get());
        TSchemaField::Create(QStringLiteral("Id"), t);
        return t;
    };
    // Created with the referring tables first and the lookup table last, the reverse of the
    // expected order, so a walk by position would fail the test.
    TSchemaTable *pass = table("Pass");
    TSchemaTable *project = table("Project");
    TSchemaTable *customer = table("Customer");
    TSchemaTable *lut = TSchemaTable::CreateLUT(QStringLiteral("Trade"), schema.get(), nullptr);
    TSchemaField::Create(QStringLiteral("Id"), lut);
    // Field and Target are all the walk needs to follow a key. The name joins both tables, as in
    // PassProject.
    const auto link = [](TSchemaTable *from, TSchemaTable *to) {
        TSchemaForeign *key = TSchemaForeign::Create(from->Name() + to->Name(), from);
        key->Field = from->Fields().First();
        key->Target = to->Fields().First();
    };
    link(pass, project);
    link(project, customer);
    link(customer, lut);
    TableOrder inner;
    TSchemaTraceDepth(schema.get(), &inner).Execute();
    EXPECT_EQ(inner.Tables, QStringList({"Trade", "Customer", "Project", "Pass"}));
    // Four tables with one field each: a table visited twice would raise the count.
    EXPECT_EQ(inner.Fields, 4);

    // Closes the ring from Customer back to Pass. Customer now has two keys, and the one to Trade
    // stays out of the message because it leads to no cycle.
    link(customer, pass);
    // A fresh visitor, since the first one still holds the names of the earlier walk.
    TableOrder again;
    EXPECT_EQ(Caught<ESchema>([&] { TSchemaTraceDepth(schema.get(), &again).Execute(); }).message(),
              QStringLiteral("Die Fremdschlüssel bilden einen Zyklus: Pass -> Project -> Customer -> Pass"));
}

// A lookup without Enums is dropped without a report. The field that names it must lose its
// reference too, or it would point at an item that is gone.
TEST(SchemaFactory, ALookupWithoutValuesGoesAndNoFieldKeepsIt)
{
    TElement field = Field("Kind", "Integer");
    field.Attrs.insert("Lookup", "Empty");
    TElement root{"Schema",
                  "Test",
                  {},
                  {{"Tables", {}, {}, {{"Table", "Box", {}, {{"Fields", {}, {}, {field}}}}}},
                   {"Lookups", {}, {}, {{"Lookup", "Empty", {}, {}}}}}};
    TElementBuild build;
    const std::unique_ptr<TSchema> schema = build.Build(root);
    EXPECT_EQ(build.Factory().Errors(), nullptr) << build.Factory().ErrorText().toStdString();
    EXPECT_TRUE(schema->Lookups().IsAbsent());
    EXPECT_TRUE(schema->LUTs().IsAbsent());
    const TSchemaField *kind = schema->FindField(QStringLiteral("Box.Kind"));
    EXPECT_EQ(kind->Lookup(), nullptr);
    EXPECT_EQ(kind->Delegate(), nullptr);
    // With atDelegate the caption is fetched through the delegate, so a reference left behind
    // would be followed here. Without one the caption is empty and does not fall back to the name
    // Kind.
    schema->AutoTitle = atDelegate;
    EXPECT_EQ(kind->Caption(), QString());
}
