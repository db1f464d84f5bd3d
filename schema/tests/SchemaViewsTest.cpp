/*
 * Checks which columns, conditions, orders, parameters and row limit TSchemaViewFactory gives to a
 * view derived from another one. ViewSchema sets up two tables whose fields carry roles such as
 * key, master or label, and lets TSchemaCreate make a view for each table. BuildView then takes a
 * source view, a suffix for the new name and the description put together by F::Build. Fields are
 * selected by role, and the result is kept among the generic views of the schema, where a later
 * request with the same name finds it again.
 */
#include "SchemaNames.h"
#include "schema/Schema.Factory.h"
#include "schema/Schema.Views.h"

#include <gtest/gtest.h>

namespace {

using F = TSchemaViewFactory;

// Customer (Id, Name, Seq) and Project (Id, Customer as master, Name, Active, Seq) with their table views.
struct ViewSchema
{
    std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("Views"));
    TSchemaView *customer = nullptr;
    TSchemaView *project = nullptr;
    F factory;

    ViewSchema()
    {
        // The field classes have to exist before the fields, because the lambda below looks them
        // up in the schema by role.
        for (const char *name : {"Primary", "Master", "Active", "Order", "Label"})
            TSchemaFieldClass::Create(QString::fromLatin1(name), schema.get());
        const auto field = [&](TSchemaTable *table, const char *name, TFieldType type,
                               TSchemaStdFieldClass role) {
            TSchemaField *f = TSchemaField::Create(QString::fromLatin1(name), table);
            f->FieldType = type;
            f->SetFieldClass(schema->FindClass(role));
        };
        TSchemaTable *c = TSchemaTable::Create(QStringLiteral("Customer"), schema.get());
        field(c, "Id", ftAutoInc, sfcPrimary);
        field(c, "Name", ftString, sfcLabel);
        field(c, "Seq", ftInteger, sfcOrder);
        TSchemaTable *p = TSchemaTable::Create(QStringLiteral("Project"), schema.get());
        field(p, "Id", ftAutoInc, sfcPrimary);
        field(p, "Customer", ftInteger, sfcMaster);
        field(p, "Name", ftString, sfcLabel);
        field(p, "Active", ftBoolean, sfcActive);
        field(p, "Seq", ftInteger, sfcOrder);
        TSchemaCreate create;
        create.SetSchema(schema.get());
        // Runs after all fields are in place, since the views take their columns from them. The
        // views come in the order of the tables, so index 0 is Customer and 1 is Project.
        create.BuildTableViews();
        customer = schema->TableViews().At(0);
        project = schema->TableViews().At(1);
    }
};

} // namespace

TEST(SchemaViews, AllColumnsWithAnExistenceLimit)
{
    ViewSchema s;
    TSchemaView *view =
        s.factory.BuildView(QStringLiteral("Exists"), s.project, F::Build(fsAll, LmExists, false, false));
    // The new name is the source's name plus the suffix. The lookup below ignores case:
    // projectexists finds ProjectExists.
    EXPECT_EQ(view->Name(), QStringLiteral("ProjectExists"));
    EXPECT_EQ(view->Source(), vsGeneric);
    EXPECT_EQ(s.schema->GenericViews().Find(QStringLiteral("projectexists")), view);
    // One row is enough to show that something exists.
    EXPECT_EQ(view->Limit, 1);
    EXPECT_EQ(view->Unique(), s.project->Unique());
    EXPECT_TRUE(view->Options.contains(voCanUpdate));
    EXPECT_EQ(Names(view->Columns()), Names(s.project->Columns()));
    for (const TSchemaColumn *column : view->Columns())
        EXPECT_TRUE(column->SelectAll);
    EXPECT_TRUE(view->Wheres().IsAbsent());
    EXPECT_TRUE(view->Orders().IsAbsent());
}

TEST(SchemaViews, CountIsTheKeyColumnCounted)
{
    ViewSchema s;
    TSchemaView *view =
        s.factory.BuildView(QStringLiteral("Count"), s.project, F::Build(fsCount, lmNone, false, false));
    ASSERT_EQ(view->Columns().Count(), 1);
    EXPECT_EQ(view->Columns().At(0)->Name(), QStringLiteral("Id"));
    EXPECT_EQ(view->Columns().At(0)->Aggregate, aggCount);
    // The key itself is ftAutoInc, but its count is a plain number, so the aggregate decides the
    // type of the column.
    EXPECT_EQ(view->Columns().At(0)->FieldType(), ftInteger);
    EXPECT_EQ(view->Limit, 0);
}

TEST(SchemaViews, MasterAndActiveConditionsWithParameters)
{
    ViewSchema s;
    TSchemaView *view =
        s.factory.BuildView(QStringLiteral("Master"), s.project,
                            F::Build(F::Select(sfcLabel), F::Limit(5), F::Where(smMaster, asParam)));
    EXPECT_EQ(Names(view->Columns()), QStringList({"Name"}));
    EXPECT_EQ(view->Limit, 5);
    // One Where call gives two conditions, the master first and then the active one, each with a
    // parameter named after its field and typed like it.
    ASSERT_EQ(view->Wheres().Count(), 2);
    const TSchemaWhere *master = view->Wheres().At(0);
    const TSchemaWhere *active = view->Wheres().At(1);
    EXPECT_EQ(master->Name(), QStringLiteral("Customer"));
    EXPECT_EQ(master->Compare, coEQ);
    ASSERT_NE(master->Parameter, nullptr);
    EXPECT_EQ(master->Parameter->DataType, ftInteger);
    EXPECT_EQ(active->Field, s.schema->FindField(QStringLiteral("Project.Active")));
    // OR makes the parameter a switch: false returns only active projects, true returns them all.
    EXPECT_EQ(active->Compare, coOR);
    ASSERT_NE(active->Parameter, nullptr);
    EXPECT_EQ(active->Parameter->DataType, ftBoolean);
    EXPECT_EQ(Names(view->Parameters()), QStringList({"Customer", "Active"}));

    TSchemaView *single = s.factory.BuildView(QStringLiteral("Single"), s.customer,
                                              F::Build(fsAll, lmNone, F::Where(smSingle, asActive)));
    // Customer has no active column: only the key condition.
    EXPECT_EQ(Names(single->Wheres()), QStringList({"Id"}));
}

// ListViewOrder leaves the decision to the source view: Project has a master column and stays
// unordered, Customer has none and is sorted by Seq. A plain true orders in either case, as the
// last view shows.
TEST(SchemaViews, ListOrderOnlyWithoutAMasterColumn)
{
    ViewSchema s;
    TSchemaView *projects = s.factory.BuildView(QStringLiteral("List"), s.project,
                                                F::Build(fsAll, lmNone, false, F::ListViewOrder()));
    EXPECT_TRUE(projects->Orders().IsAbsent());
    // The suffix List can be used again because the source differs: this view is CustomerList, the
    // one above ProjectList.
    TSchemaView *customers = s.factory.BuildView(QStringLiteral("List"), s.customer,
                                                 F::Build(fsAll, lmNone, false, F::ListViewOrder()));
    ASSERT_EQ(customers->Orders().Count(), 1);
    EXPECT_EQ(customers->Orders().At(0)->Field, s.schema->FindField(QStringLiteral("Customer.Seq")));
    EXPECT_FALSE(customers->Orders().At(0)->Invers);
    TSchemaView *ordered =
        s.factory.BuildView(QStringLiteral("Ordered"), s.project, F::Build(fsAll, lmNone, false, true));
    EXPECT_EQ(Names(ordered->Orders()), QStringList({"Seq"}));
}

TEST(SchemaViews, MergeKeepsTheOrderOfItsArguments)
{
    ViewSchema s;
    // The order in which the roles are written here has no effect: label, primary, master still
    // gives Id, Customer, Name. Only the order of the arguments to Merge counts, which the two
    // views below show by swapping them.
    const auto keys = F::Select(TSchemaStdFieldClasses{sfcLabel, sfcPrimary, sfcMaster});
    TSchemaView *first =
        s.factory.BuildView(QStringLiteral("A"), s.project, F::Build(F::Merge(keys, F::Select(sfcActive))));
    EXPECT_EQ(Names(first->Columns()), QStringList({"Id", "Customer", "Name", "Active"}));
    TSchemaView *second =
        s.factory.BuildView(QStringLiteral("B"), s.project, F::Build(F::Merge(F::Select(sfcActive), keys)));
    EXPECT_EQ(Names(second->Columns()), QStringList({"Active", "Id", "Customer", "Name"}));
    // All columns merged with a selection remain all columns, as the selection cannot add
    // anything.
    EXPECT_EQ(F::Merge(fsAll, F::Select(sfcActive)).Kind, fsAll);
}

TEST(SchemaViews, TheSameDerivedViewIsBuiltOnce)
{
    ViewSchema s;
    TSchemaView *view =
        s.factory.BuildView(QStringLiteral("Key"), s.project, F::Build(F::Select(sfcPrimary)));
    // The name alone decides. The second call asks for other columns, a limit, a condition and an
    // order, yet gets the first view back unchanged. Callers that need a different build must
    // therefore choose a different suffix.
    TSchemaView *again = s.factory.BuildView(QStringLiteral("Key"), s.project,
                                             F::Build(fsAll, F::Limit(3), F::Where(smSingle, asAll), true));
    EXPECT_EQ(again, view);
    EXPECT_EQ(Names(view->Columns()), QStringList({"Id"}));
    EXPECT_EQ(view->Limit, 0);
    EXPECT_TRUE(view->Wheres().IsAbsent());
    EXPECT_EQ(s.schema->GenericViews().Count(), 1);
    // A derived view serves as source of the next one.
    TSchemaView *derived = s.factory.BuildView(QStringLiteral("Count"), view, F::Build(fsCount));
    // The suffixes add up along the chain: Project, then Key, then Count.
    EXPECT_EQ(derived->Name(), QStringLiteral("ProjectKeyCount"));
    EXPECT_EQ(derived->Columns().At(0)->Aggregate, aggCount);
}
