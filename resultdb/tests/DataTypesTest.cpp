/*
 * Checks the functions that turn domain enumerations into positions in a schema, and back, against
 * a small schema built by hand. The tests that need a schema each build their own DomainSchema, so
 * none depends on what another leaves behind. Its constructor must keep its order, because
 * positions follow from the order of creation and later steps work on what earlier ones made. The
 * remaining tests cover device names, the selection path and views derived through the factory.
 */
#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"
#include "schema/tests/SchemaNames.h"

#include "box/catalog/Sensor.Info.h"
#include "box/protocol/Sensor.Types.h"
#include "schema/Schema.AutoExpand.h"
#include "schema/Schema.Factory.h"

#include <gtest/gtest.h>

namespace {

using F = TSchemaViewFactory;

// Customer and Project as entities 1 and 2, the first ten field classes, the lookups Trade and
// Guideline, completed and with their table and lookup views as the loader leaves them.
struct DomainSchema
{
    std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("Domain"));

    DomainSchema()
    {
        // The order of this list is the binding: Primary at position 0 answers as field class 1,
        // Barcode at position 9 as field class 10. The classes come before the tables because the
        // lambda below finds them by name.
        for (const char *name :
             {"Primary", "Master", "Type", "Link", "Active", "Order", "Label", "Comment", "Time", "Barcode"})
            TSchemaFieldClass::Create(QString::fromLatin1(name), schema.get());
        const auto field = [&](TSchemaTable *table, const char *name, TFieldType type,
                               const char *fieldClass) {
            TSchemaField *f = TSchemaField::Create(QString::fromLatin1(name), table);
            f->FieldType = type;
            f->SetFieldClass(schema->Classes().Find(QString::fromLatin1(fieldClass)));
            return f;
        };
        TSchemaTable *customer = TSchemaTable::Create(QStringLiteral("Customer"), schema.get());
        field(customer, "Id", ftAutoInc, "Primary");
        field(customer, "Name", ftString, "Label");
        TSchemaTable *project = TSchemaTable::Create(QStringLiteral("Project"), schema.get());
        field(project, "Id", ftAutoInc, "Primary");
        // No foreign key is set by hand, yet the tests expect this column to point to eCustomer
        // once the completion has run.
        field(project, "Customer", ftInteger, "Master")->NotNull = true;
        field(project, "Name", ftString, "Label");
        field(project, "Barcode", ftString, "Barcode");
        // Trade is created first and so takes lookup position 0, which the next enum relies on;
        // Guideline follows at position 1.
        field(project, "Trade", ftInteger, "")
            ->SetLookup(TSchemaLookup::Create(QStringLiteral("Trade"), schema.get()));
        field(project, "Seq", ftInteger, "Order");
        TSchemaEnum::Create(QStringLiteral("trCommon"), schema->Lookups().At(0));
        TSchemaEnum::Create(QStringLiteral("richtKein"),
                            TSchemaLookup::Create(QStringLiteral("Guideline"), schema.get()));
        // The completion walks the model as it stands, so it runs after the last table, field and
        // lookup has been added.
        TSchemaCompletion completion;
        schema->Trace(completion);
        TSchemaLutFactory(schema.get()).BuildLUTs();
        TSchemaCreate create;
        create.SetSchema(schema.get());
        create.BuildTableViews();
        // The only native view, hence view id 1. Its entity comes from the unique table set on the
        // next line.
        TSchemaView *list = TSchemaView::Create(QStringLiteral("ProjectList"), schema.get());
        list->SetUnique(project);
    }
    TSchemaView *View(TEntity entity) const { return GetEntityView(schema.get(), entity); }
};

} // namespace

TEST(DataTypes, EntitiesOfViewsAndColumns)
{
    DomainSchema s;
    const TSchemaView *customer = s.View(eCustomer);
    const TSchemaView *project = s.View(eProject);
    const TSchemaView *trade = GetLookupView(s.schema.get(), lutTrade);
    EXPECT_EQ(customer->Name(), QStringLiteral("Customer"));
    EXPECT_EQ(GetViewEntity(customer), eCustomer);
    EXPECT_EQ(GetViewEntity(trade), eNone);
    EXPECT_EQ(GetViewEntity(GetSchemaView(s.schema.get(), 1)), eProject);
    EXPECT_EQ(GetViewEntity(nullptr), eNone);
    // A lookup view has columns too, but their table is no entity.
    EXPECT_EQ(GetColumnEntity(trade->Columns().At(0)), eNone);
    EXPECT_EQ(GetColumnEntity(project->Columns().At(0)), eProject);
    const TSchemaColumn *master = project->Columns().Find(QStringLiteral("Customer"));
    EXPECT_EQ(GetForeignEntity(master), eCustomer);
    // Trade refers to a lookup, not to an entity.
    EXPECT_EQ(GetForeignEntity(project->Columns().Find(QStringLiteral("Trade"))), eNone);
    EXPECT_EQ(GetColumnFieldClass(master), fcMaster);
    EXPECT_EQ(GetColumnLookup(project->Columns().Find(QStringLiteral("Trade"))), lutTrade);
    EXPECT_EQ(GetFieldClass(s.schema->FindField(QStringLiteral("Project.Barcode"))), fcBarcode);

    EXPECT_EQ(FindForeignColumn(project, eCustomer), master);
    // Trade's foreign entity is eNone, as checked above, so a plain comparison would return a
    // column here; the none value has to be caught first.
    EXPECT_EQ(FindForeignColumn(project, eNone), nullptr);
    EXPECT_EQ(FindLookupColumn(project, lutTrade)->Name(), QStringLiteral("Trade"));
    EXPECT_EQ(FindColumnByClass(project, fcBarcode)->Name(), QStringLiteral("Barcode"));
    EXPECT_EQ(FindColumnByClass(project, fcNone), nullptr);
    EXPECT_EQ(FindColumnByEntityClass(project, eProject, fcLabel)->Name(), QStringLiteral("Name"));
    // Project has a label of its own, but the entity must match as well as the class.
    EXPECT_EQ(FindColumnByEntityClass(project, eCustomer, fcLabel), nullptr);
    EXPECT_EQ(GetEntityImage(customer), 2);
    EXPECT_EQ(GetCategoryImage(customer), 3);
    EXPECT_EQ(GetEntityImage(trade), -1);
}

TEST(DataTypes, PositionsAndTheirRange)
{
    DomainSchema s;
    EXPECT_EQ(GetSchemaView(s.schema.get(), 0), nullptr);
    EXPECT_EQ(GetViewId(GetSchemaView(s.schema.get(), 1)), 1);
    // One native view exists, so id 2 means position 1, just past the end.
    EXPECT_THROW(GetSchemaView(s.schema.get(), 2), ERangeError);
    EXPECT_EQ(GetEntityTableName(s.schema.get(), eProject), QStringLiteral("Project"));
    EXPECT_EQ(GetEntityTableName(s.schema.get(), eNone), QString());
    // eBodyType is entity 3, position 2 in a list of two tables. Unlike eNone above, this is an
    // error and not an empty answer.
    EXPECT_THROW(GetEntityTableName(s.schema.get(), eBodyType), ERangeError);
    EXPECT_EQ(GetSchemaLookup(s.schema.get(), lutGuideline)->Name(), QStringLiteral("Guideline"));
    EXPECT_THROW(GetSchemaLookup(s.schema.get(), lutNone), ERangeError);
    EXPECT_EQ(GetEntityView(s.schema.get(), eNone), nullptr);
}

TEST(DataTypes, IdentNames)
{
    TSensorInfo sensors;
    EXPECT_EQ(GetIdentName(eProject, 5, QStringLiteral("Projekt 5"), sensors), QStringLiteral("Projekt 5"));
    EXPECT_EQ(GetIdentName(eBox, 0, QStringLiteral("x"), sensors), IdNrToBoxName(0));
    // 65535 is the largest 16-bit number: it passes the range check but yields the placeholder
    // name.
    EXPECT_EQ(GetIdentName(eBox, 65535, QStringLiteral("x"), sensors), QStringLiteral("???"));
    EXPECT_EQ(GetIdentName(eSensor, 4711, QStringLiteral("x"), sensors), sensors.Name(uint16_t(4711)));
    // The range is checked even for eProject, whose name is just the text passed in.
    EXPECT_THROW(GetIdentName(eProject, 65536, QStringLiteral("x"), sensors), ERangeError);
}

TEST(DataTypes, SelectPathClearAndAssign)
{
    TSelectPath path;
    path.SetItems(eProject, 7);
    path.SetSelection(eProject, true, false, QStringLiteral("P7"));
    EXPECT_EQ(path.ID(), 7);
    path.Clear();
    EXPECT_EQ(path.Items(eProject), 0);
    EXPECT_EQ(path.Entity, eNone);
    EXPECT_TRUE(path.CanSelect());
    // Still true from SetSelection, since Clear leaves the children flag and the name alone.
    EXPECT_TRUE(path.HasChilds());
    EXPECT_EQ(path.Name(), QStringLiteral("P7"));

    TSelectPath other;
    other.SetItems(eCustomer, 3);
    other.SetSelection(eCustomer, false, false, QStringLiteral("C3"));
    path.Assign(other);
    // ID reads the id of the current entity, so 3 shows that both the ids and Entity were taken
    // over.
    EXPECT_EQ(path.ID(), 3);
    EXPECT_FALSE(path.CanSelect());
    EXPECT_EQ(path.Name(), QStringLiteral("C3"));
    // The other path says false here; Assign keeps the target's own flag.
    EXPECT_TRUE(path.HasChilds());
}

TEST(DataTypes, DerivedViewsByDomainSteps)
{
    DomainSchema s;
    F factory;
    TSchemaView *project = s.View(eProject);
    // The barcode assignment's view: the key columns in class order, then the barcode, n rows.
    TSchemaView *barcode = factory.BuildView(
        QStringLiteral("Barcode"), project,
        F::Build(F::Merge(F::Select(TSchemaStdFieldClasses{sfcPrimary, sfcMaster, sfcType, sfcLabel}),
                          Select(fcBarcode)),
                 F::Limit(20)));
    // Project has no field of class Type, so that class adds no column and raises no error.
    EXPECT_EQ(Names(barcode->Columns()), QStringList({"Id", "Customer", "Name", "Barcode"}));
    EXPECT_EQ(barcode->Limit, 20);

    // The order is given as Barcode, Label but comes out as Label (7) before Barcode (10). Its
    // fields need not be columns of the view.
    TSchemaView *picks = factory.BuildView(QStringLiteral("Picks"), project,
                                           F::Build(F::Merge(Select(eCustomer), Select(lutTrade)), lmNone,
                                                    false, FieldOrder(TFieldClasses{fcBarcode, fcLabel})));
    EXPECT_EQ(Names(picks->Columns()), QStringList({"Customer", "Trade"}));
    // The field order stands instead of the default order; classes in ordinal order.
    EXPECT_EQ(Names(picks->Orders()), QStringList({"Name", "Barcode"}));
    TSchemaView *byClasses = factory.BuildView(QStringLiteral("Classes"), project,
                                               F::Build(Select(TFieldClasses{fcBarcode, fcPrimary, fcTime})));
    // fcTime matches no field and drops out; Id comes first although fcBarcode is listed before
    // fcPrimary.
    EXPECT_EQ(Names(byClasses->Columns()), QStringList({"Id", "Barcode"}));
    EXPECT_EQ(GetViewEntity(byClasses), eProject);
}
