/*
 * Checks on several database systems that Boolean fields keep their value from writing to reading.
 * For each table with such fields RowOf makes one row, together with the rows it depends on, and
 * the test then edits that row again and again. Every written value is read by a fresh data set
 * and by a fresh stock, so that nothing held by the writing data set can answer instead of the
 * database.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.DataStock.h"
#include "dbaccess/Db.SchemaDataSet.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<const TSchemaField *> BooleanFields(const TSchemaTable &table)
{
    std::vector<const TSchemaField *> fields;
    for (const TSchemaField *field : table.Fields()) {
        if (field->FieldType == ftBoolean)
            fields.push_back(field);
    }
    return fields;
}

// Every Boolean field of the result database's schema, written false and true through the data set of
// its table and read back through a new one and through the stock: the drivers hand Booleans out in
// forms of their own.
class BooleanFieldsTest : public testing::TestWithParam<TTestSystem>
{
protected:
    void SetUp() override
    {
        Created = CreateMorvelDatabase(GetParam());
        // A system that is not available here skips its tests; failures while creating the
        // database end them as errors, before the test body runs.
        if (!Created.Database.Connection)
            GTEST_SKIP() << Created.Database.Skipped.toStdString();
        ASSERT_TRUE(Created.Failures.isEmpty()) << Created.Failures.join(u'\n').toStdString();
    }

    TAdoConnection &Connection() { return *Created.Database.Connection; }

    std::unique_ptr<TSchemaAdoDataSet> Opened(const TSchemaTable &table)
    {
        auto set = std::make_unique<TSchemaAdoDataSet>(Connection(), table.Name());
        TSchemaView *view = Created.Schema->TableViews().Find(table.Name());
        if (!view)
            throw EDatabase(QStringLiteral("Keine Tabellensicht für ") + table.Name());
        // SetView comes before Open, as it makes the SELECT that Open runs.
        set->SetView(view);
        set->Open();
        return set;
    }

    // The key of a row of the table with each required field filled; the rows it needs in other tables
    // are made once.
    int RowOf(const TSchemaTable &table)
    {
        // Each table gets at most one row, so two tables that need the same target share it.
        if (const auto made = Rows.find(&table); made != Rows.end())
            return made->second;
        TSqlParams values;
        for (const TSchemaField *field : table.Fields()) {
            // Left out are fields that may be empty, that the database numbers itself or that have
            // a default.
            if (!field->NotNull || field->FieldType == ftAutoInc || !field->DefaultValue.isNull())
                continue;
            // A required foreign key needs a row to point to: entry 1 of a lookup table, or a row
            // made by recursion. The recursion ends only because required keys form no circle,
            // since a table enters Rows after its own row is posted.
            const TSchemaForeign *foreign = field->Foreign();
            const TSchemaTable *target = foreign && foreign->Target ? foreign->Target->Table() : nullptr;
            // A lookup table holds its entries from the creation on.
            values.emplace_back(field->Name(), !target           ? SampleValue(*field)
                                               : target->IsLUT() ? QVariant(1)
                                                                 : QVariant(RowOf(*target)));
        }
        const std::unique_ptr<TSchemaAdoDataSet> set = Opened(table);
        set->Append();
        for (const auto &[name, value] : values)
            set->SetFieldValue(name, value);
        set->Post();
        // Read after Post, when the data set stands on the new record and its key is known.
        return Rows[&table] = set->GetLocation();
    }

    TMorvelDatabase Created;
    // Keyed by the address of the table, which stays valid as long as the schema in Created.
    std::map<const TSchemaTable *, int> Rows;
};

} // namespace

TEST_P(BooleanFieldsTest, EveryBooleanFieldOfTheSchemaReadsBackAsWritten)
{
    int tables = 0;
    for (const TSchemaTable *table : Created.Schema->Tables()) {
        const std::vector<const TSchemaField *> fields = BooleanFields(*table);
        if (fields.empty())
            continue;
        ++tables;
        const int key = RowOf(*table);
        // Both directions of change are covered. The first false may equal what the row held from
        // the start; the last one has to replace a true.
        for (const bool written : {false, true, false}) {
            {
                // The inner block destroys the writing data set before the reading one is opened.
                const std::unique_ptr<TSchemaAdoDataSet> set = Opened(*table);
                set->SetLocation(key);
                set->Edit();
                for (const TSchemaField *field : fields)
                    set->SetFieldValue(field->Name(), written);
                set->Post();
            }
            const std::unique_ptr<TSchemaAdoDataSet> set = Opened(*table);
            set->SetLocation(key);
            // Without this check a row that was not found would let the comparisons below run on
            // some other record.
            ASSERT_EQ(set->GetLocation(), key) << table->Name().toStdString();
            TSchemaGetDataStock stock(*Created.Schema, Connection());
            stock.Execute();
            const TSchemaExample *example = nullptr;
            // The examples are searched by their first value, which is compared with the key of
            // the row.
            for (const TSchemaExample *row : table->Examples()) {
                if (row->Values().At(0)->Value.toInt() == key)
                    example = row;
            }
            for (const TSchemaField *field : fields) {
                const std::string name = field->FullName().toStdString();
                EXPECT_EQ(set->GetFieldValue(field->Name()), QVariant(written)) << name << " in the data set";
                // Lookup and header tables are checked through the data set only.
                if (table->TableClass == tcLookup || table->TableClass == tcHeader)
                    continue;
                ASSERT_NE(example, nullptr) << name;
                const TSchemaValue *value = example->Values().Find(field->Name());
                ASSERT_NE(value, nullptr) << name;
                EXPECT_EQ(value->Value, QVariant(written)) << name << " in the stock";
            }
        }
    }
    // Guards against an empty pass: a schema without Boolean fields would run no comparison at all
    // and still succeed.
    EXPECT_GT(tables, 0);
}

INSTANTIATE_TEST_SUITE_P(Systems, BooleanFieldsTest,
                         testing::Values(TTestSystem::SQLite, TTestSystem::MariaDB, TTestSystem::OdbcMariaDB),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             return SystemName(info.param);
                         });
