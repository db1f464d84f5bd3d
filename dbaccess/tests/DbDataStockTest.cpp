/*
 * Tests the data stock against a database built from the schema: fetching the rows into the
 * schema's tables as examples, writing them to XML and reading them back, storing them as a full
 * replacement, and importing a file straight into the database. The fixture fills the target with
 * one old customer, project and body type; a successful run must replace them and a failed run
 * must leave them. Keys are assigned anew on the way in, so the tests follow references through
 * the new keys instead of expecting the old ones. The target's schema object serves both as the
 * description of the database and as the holder of fetched or loaded rows.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.CreateDatabase.h"
#include "dbaccess/Db.DataImport.h"
#include "dbaccess/Db.DataStock.h"
#include "dbaccess/Db.DataXml.h"
#include "testsupport/Caught.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// A result database of the system, created from the schema.
struct TStockDatabase
{
    // Its Connection is null when the system cannot be reached; Skipped then holds the text the
    // fixture shows.
    TTestDatabase Database;
    std::unique_ptr<TSchema> Schema;

    // The adaptation runs before the tables are created, so a changed rule ends up both in the
    // database and in the Schema object the tests go on using. Without a connection the
    // constructor stops early: the object exists, but no tables were created.
    explicit TStockDatabase(TTestSystem system, const std::function<void(TSchema &)> &adapt = {})
        : Database(OpenTestDatabase(system)), Schema(MorvelData())
    {
        if (!Database.Connection)
            return;
        if (adapt)
            adapt(*Schema);
        // CreateDatabase reports its failures as a list instead of throwing; joining them into one
        // EDatabase makes a half-created database fail the test at once with all its messages.
        const QStringList failures = CreateDatabase(Connection(), *Schema, Database.Name);
        if (!failures.isEmpty())
            throw EDatabase(failures.join(u'\n'));
    }
    // Dereferences the connection without a check, so callers must first make sure that
    // Database.Connection is set, as SetUp does.
    TAdoConnection &Connection() const { return *Database.Connection; }

    // Inserts the row and answers its key.
    qint64 Insert(const QString &table, const TSqlParams &row) const
    {
        QSqlQuery &query = Connection().Run(InsertSql(Connection(), table, row), row, false);
        return Connection().LastInsertId(query).toLongLong();
    }
    // Reads one column of the whole table as text. The ORDER BY makes the list comparable by
    // position; tests that must not depend on newly assigned keys pass another field to sort by.
    QStringList Values(const QString &table, const QString &field,
                       const QString &order = QStringLiteral("Id"))
    {
        const TSchemaSql &sql = Connection().Sql();
        return Column(Connection(),
                      QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                          .arg(sql.QuoteName(field), sql.QuoteName(table), sql.QuoteName(order)));
    }
};

// Keeps the order in which the pairs are written. Names go through fromLatin1, so they have to
// stay within Latin-1; texts with other characters belong in the values as QString.
TSqlParams Row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    TSqlParams row;
    for (const auto &[name, value] : values)
        row.emplace_back(QString::fromLatin1(name), value);
    return row;
}

// The bytes run from 255 down to 156. All lie above 127 and the first can never occur in UTF-8, so
// a step that treated the image as text on its way through the database or XML would change it and
// fail the comparison.
QByteArray Logo()
{
    QByteArray logo(100, '\0');
    for (int i = 0; i < logo.size(); ++i)
        logo[i] = char(255 - i);
    return logo;
}

// A SQLite database holding customers 5 (inactive, no address) and 7 (with a logo of 100 bytes) and a
// project of customer 7.
std::unique_ptr<TStockDatabase> SourceDatabase()
{
    // The source is SQLite whichever system the test runs for, so with the other parameters the
    // data also moves from one system to another.
    auto source = std::make_unique<TStockDatabase>(TTestSystem::SQLite);
    source->Insert(QStringLiteral("Customer"),
                   Row({{"Id", 5}, {"Label", QStringLiteral("Alpha")}, {"Active", false}}));
    source->Insert(QStringLiteral("Customer"),
                   Row({{"Id", 7}, {"Label", QStringLiteral("Beta")}, {"Logo", Logo()}}));
    // Comes after the customers because it refers to customer 7. The umlaut in the label checks
    // the encoding along the whole way, and Trade 2 points to a lookup row whose key must not be
    // changed.
    source->Insert(QStringLiteral("Project"),
                   Row({{"Id", 3}, {"Customer", 7}, {"Label", QStringLiteral("Tür")}, {"Trade", 2}}));
    return source;
}

// Answers null when the row holds no value of that name, which is how a database null appears
// after a fetch. Callers that dereference the result directly must know that the value is there.
TSchemaValue *ValueOf(const TSchemaExample &example, const char *name)
{
    return example.Values().Find(QString::fromLatin1(name));
}

// Each test runs once per system and starts from a new target object filled by SetUp.
class DataStock : public testing::TestWithParam<TTestSystem>
{
protected:
    // GTEST_SKIP returns from here and keeps the test body from running, so the check has to stand
    // before the first Insert, which needs the connection.
    void SetUp() override
    {
        // Project's key to its customer has no delete rule here: emptying parents first would fail.
        Target = std::make_unique<TStockDatabase>(GetParam(), [](TSchema &schema) {
            schema.FindField(QStringLiteral("Project.Customer"))->Foreign()->Delete = faNoAction;
        });
        if (!Target->Database.Connection)
            GTEST_SKIP() << Target->Database.Skipped.toStdString();
        // The customer's new key is needed for the project's reference, which is why the customer
        // goes in first. These rows are the "before" state that the failure tests compare with:
        // Alt, Alt and Typ.
        const qint64 old =
            Target->Insert(QStringLiteral("Customer"), Row({{"Label", QStringLiteral("Alt")}}));
        Target->Insert(QStringLiteral("Project"), Row({{"Customer", old}, {"Label", QStringLiteral("Alt")}}));
        // The documents in these tests give no BodyType rows, so this row shows whether a table
        // without new data is emptied on success and kept on failure.
        Target->Insert(QStringLiteral("BodyType"), Row({{"Label", QStringLiteral("Typ")}}));
    }

    // A table-data document of the result database's version holding the tables' elements, as a file.
    QString Document(const QString &tables)
    {
        // Counting up first gives Daten1.xml, Daten2.xml and so on, so a test that writes a
        // document per case never reuses a name.
        const QString file = Folder.filePath(QStringLiteral("Daten%1.xml").arg(++Documents));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The tables are filled in by the last arg call, so a percent sign followed by a digit
        // inside them would not be taken for a placeholder. The text is written as UTF-8 to match
        // the declaration in its header.
        out.write(
            QStringLiteral(
                R"(<?xml version="1.0" encoding="UTF-8"?><Schema Name="MorvelData" Version="%1">%2</Schema>)")
                .arg(Target->Schema->Version)
                .arg(tables)
                .toUtf8());
        // The file is closed and flushed when out goes out of scope here, so the caller can open
        // it by name right away.
        return file;
    }

    // Empty until SetUp has run. Its Schema is changed by fetching, loading and storing, so rows
    // left there by one step are seen by the next.
    std::unique_ptr<TStockDatabase> Target;
    // Removes the documents together with the directory when the fixture is destroyed.
    QTemporaryDir Folder;
    int Documents = 0;
};

} // namespace

TEST_P(DataStock, AllDataGoesThroughADocumentIntoAnotherDatabaseWithNewKeys)
{
    const std::unique_ptr<TStockDatabase> source = SourceDatabase();
    // The fetch puts its rows into the schema it is given, as examples of the matching table. The
    // three records are two customers and one project; the lookup rows that Trade refers to are
    // not counted.
    TSchemaGetDataStock fetch(*source->Schema, source->Connection());
    fetch.Execute();
    EXPECT_EQ(fetch.Records, 3);
    const TSchemaTable *customers = source->Schema->Tables().Find(QStringLiteral("Customer"));
    // An ASSERT rather than an EXPECT, because the lines below take the examples at positions 0
    // and 1 and dereference them.
    ASSERT_EQ(customers->Examples().Count(), 2);
    const TSchemaExample *alpha = customers->Examples().At(0);
    EXPECT_EQ(ValueOf(*alpha, "Id")->Value.toInt(), 5);
    EXPECT_EQ(ValueOf(*alpha, "Address"), nullptr) << "a null is no value";
    EXPECT_EQ(ValueOf(*alpha, "Active")->Value, QVariant(false));
    EXPECT_EQ(ValueOf(*customers->Examples().At(1), "Logo")->Value.toByteArray(), Logo());

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Daten.xml"));
    TSchemaToXml toXml;
    // The visitor decides what the writer puts out, here the data, and must be set before
    // WriteXmlDoc runs.
    toXml.SetVisitor(std::make_unique<TVisitSchemaDataToXml>(toXml));
    toXml.WriteXmlDoc(*source->Schema);
    toXml.Writer().SaveToFile(file);

    TSchema &schema = *Target->Schema;
    // Loads the rows into the target's own schema, which already describes its tables; from here
    // on it holds what the store below writes.
    TVisitSchemaDataFromXml(schema).LoadFromFile(file);
    // A null value keeps the field's default: Alpha becomes active.
    ValueOf(*schema.Tables().Find(QStringLiteral("Customer"))->Examples().At(0), "Active")->Remove();

    TSchemaSetDataStock store(schema, Target->Connection());
    store.Execute();
    EXPECT_EQ(store.Records, 3);

    // Every data table was emptied, also those without rows in the document.
    EXPECT_EQ(Target->Values(QStringLiteral("BodyType"), QStringLiteral("Label")), QStringList());
    EXPECT_EQ(Target->Values(QStringLiteral("Customer"), QStringLiteral("Label")),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Sorted by Id, so position 0 is Alpha and position 1 is Beta, as the labels just checked
    // show. The project referred to 7, Beta's old key, and must now refer to customerKeys[1].
    const QStringList customerKeys = Target->Values(QStringLiteral("Customer"), QStringLiteral("Id"));
    EXPECT_NE(customerKeys, (QStringList{QStringLiteral("5"), QStringLiteral("7")})) << "new keys";
    EXPECT_EQ(Target->Values(QStringLiteral("Project"), QStringLiteral("Customer")),
              QStringList{customerKeys[1]});
    EXPECT_EQ(Target->Values(QStringLiteral("Project"), QStringLiteral("Label")),
              QStringList{QStringLiteral("Tür")});
    EXPECT_EQ(Target->Values(QStringLiteral("Project"), QStringLiteral("Trade")),
              QStringList{QStringLiteral("2")})
        << "lookup values stay";
    QSqlQuery &logo =
        Target->Connection().Run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL")
                                     .arg(Target->Connection().Sql().QuoteName(QStringLiteral("Logo")),
                                          Target->Connection().Sql().QuoteName(QStringLiteral("Customer")),
                                          Target->Connection().Sql().QuoteName(QStringLiteral("Logo"))),
                                 {}, false);
    ASSERT_TRUE(logo.next());
    EXPECT_EQ(logo.value(0).toByteArray(), Logo());
    // Ends the open result before the same connection is used for the next fetch.
    logo.finish();

    // Fetches from the target into the source's schema, so customers now shows what was really
    // stored. If Alpha's earlier row with false stayed in the stock, the loop below would fail on
    // it.
    TSchemaGetDataStock again(*source->Schema, Target->Connection());
    again.Execute();
    for (const TSchemaExample *customer : customers->Examples())
        EXPECT_EQ(ValueOf(*customer, "Active")->Value, QVariant(true)) << "the default";

    // Each row keeps its old key as its index and holds its new key.
    const TSchemaExample *beta = schema.Tables().Find(QStringLiteral("Customer"))->Examples().At(1);
    // The index remains 7, the key from the document, while the Id value is replaced by the one
    // the database assigned. References can be translated through this pair: look up 7, write the
    // new key.
    EXPECT_EQ(beta->Index(), 7);
    EXPECT_EQ(ValueOf(*beta, "Id")->Value.toString(), customerKeys[1]);
}

// Both cases run against the same target. That works only because each one is rolled back
// completely, which the comparisons at the end of the loop check before the next case starts.
TEST_P(DataStock, AFailingRowRollsBackTheWholeReplacement)
{
    const struct
    {
        // Zero stands for a row that is given no customer value, see the branch below; any other
        // number is written as the reference.
        qint64 customer;
        const char *message;
    } cases[] = {
        // A key the stock does not hold.
        {9, "Der Wert 9 von Project.Customer in Zeile 2 verweist auf keine Zeile der Tabelle \"Customer\""},
        // No customer at all: the database refuses the row.
        {0, ""},
    };
    for (const auto &entry : cases) {
        TSchema &schema = *Target->Schema;
        TSchemaTable *customer = schema.Tables().Find(QStringLiteral("Customer"));
        TSchemaTable *project = schema.Tables().Find(QStringLiteral("Project"));
        // The stock still holds the rows of the previous case; without clearing, the second case
        // would contain the reference to 9 again and fail for the wrong reason.
        customer->ClearExamples();
        project->ClearExamples();
        // Builds a row by hand, as no document is loaded here. Each value is also linked to the
        // field of its name, so the names have to be those of the table's fields.
        const auto addRow = [](TSchemaTable *table,
                               std::initializer_list<std::pair<const char *, QVariant>> values) {
            TSchemaExample *example = TSchemaExample::Create(table);
            for (const auto &[name, value] : values) {
                TSchemaValue *item = TSchemaValue::Create(QString::fromLatin1(name), example);
                item->Field = table->Fields().Find(item->Name());
                item->Value = value;
            }
        };
        // The customer and the first project are correct, so the fault lies in row 2 and the
        // rollback has good rows to undo as well as the deleted old ones to bring back.
        addRow(customer, {{"Id", 1}, {"Label", QStringLiteral("Kunde")}});
        addRow(project, {{"Id", 1}, {"Customer", 1}, {"Label", QStringLiteral("gut")}});
        // The stock's only customer has key 1, so 9 finds no partner.
        if (entry.customer)
            addRow(project, {{"Id", 2}, {"Customer", entry.customer}});
        else
            addRow(project, {{"Id", 2}, {"Label", QStringLiteral("ohne Kunde")}});

        TSchemaSetDataStock store(schema, Target->Connection());
        const EDatabase error = Caught<EDatabase>([&] { store.Execute(); });
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(entry.message)))
            << error.message().toStdString();
        EXPECT_EQ(Target->Values(QStringLiteral("Customer"), QStringLiteral("Label")),
                  QStringList{QStringLiteral("Alt")});
        EXPECT_EQ(Target->Values(QStringLiteral("Project"), QStringLiteral("Label")),
                  QStringList{QStringLiteral("Alt")});
        // BodyType has no part in the failing rows; its old row shows that the emptying of the
        // other tables is undone too.
        EXPECT_EQ(Target->Values(QStringLiteral("BodyType"), QStringLiteral("Label")),
                  QStringList{QStringLiteral("Typ")});
    }
}

TEST_P(DataStock, AnImportStoresTheRowsOfTheFileWhateverOrderItsTablesAndValuesHave)
{
    // The projects come before the customers they refer to, and the boxes last. A row's key is the value of
    // its key field wherever the row gives it: here the customers' first values are positions that name the
    // other customer's key.
    const QString file = Document(QStringLiteral(R"(
        <Table Name="Project">
          <Example><Value Name="Customer" Value="8"/><Value Name="Id" Value="3"/><Value Name="Label" Value="P3"/></Example>
          <Example><Value Name="Id" Value="4"/><Value Name="Customer" Value="5"/><Value Name="Label" Value="P4"/></Example>
        </Table>
        <Table Name="Customer">
          <Example><Value Name="Position" Value="8"/><Value Name="Id" Value="5"/><Value Name="Label" Value="K5"/><Value Name="Active" Value="False"/></Example>
          <Example><Value Name="Position" Value="5"/><Value Name="Label" Value="K8"/><Value Name="Id" Value="8"/></Example>
        </Table>
        <Table Name="Box">
          <Example><Value Name="Id" Value="1"/><Value Name="Type" Value="2"/><Value Name="SerialNumber" Value="10"/></Example>
        </Table>)"));
    TSchemaImportDataStock import(*Target->Schema, Target->Connection(), file);
    import.Execute();
    // Two projects, two customers and one box.
    EXPECT_EQ(import.Records, 5);
    EXPECT_EQ(Target->Values(QStringLiteral("Customer"), QStringLiteral("Label")),
              (QStringList{QStringLiteral("K5"), QStringLiteral("K8")}));
    const QStringList customers = Target->Values(QStringLiteral("Customer"), QStringLiteral("Id"));
    // Sorted by label: P3 refers to 8, which is K8 and so customers[1]; P4 refers to 5, which is
    // K5 and so customers[0]. Taking each customer's first value as its key would swap the two and
    // turn this list around.
    EXPECT_EQ(Target->Values(QStringLiteral("Project"), QStringLiteral("Customer"), QStringLiteral("Label")),
              (QStringList{customers[1], customers[0]}));
    EXPECT_EQ(Target->Values(QStringLiteral("BodyType"), QStringLiteral("Label")), QStringList())
        << "a table the file lacks is emptied";
    EXPECT_EQ(Target->Values(QStringLiteral("Box"), QStringLiteral("SerialNumber")),
              QStringList{QStringLiteral("10")});
    EXPECT_EQ(Target->Schema->Tables().Find(QStringLiteral("Customer"))->Examples().Count(), 0)
        << "the rows went through, not into the stock";
}

// Whatever stops an import, a file that does not fit the database or a row the database refuses, leaves the
// database as it was; what the import's own check finds is named in German before anything is deleted.
TEST_P(DataStock, AnImportThatFailsLeavesTheDatabaseAsItWas)
{
    // Correct customers 5 and 8 that most cases start with, so that the fault under test is the
    // only one in the document.
    const std::string customers = (R"(
        <Table Name="Customer">
          <Example><Value Name="Id" Value="5"/><Value Name="Label" Value="K5"/></Example>
          <Example><Value Name="Id" Value="8"/><Value Name="Label" Value="K8"/></Example>
        </Table>)");
    // A correct first project, so the faulty one after it is row 2; the messages count rows from
    // 1. Given twice, it makes the case of the repeated key 3.
    const std::string firstProject =
        R"(<Example><Value Name="Id" Value="3"/><Value Name="Customer" Value="8"/><Value Name="Label" Value="P3"/></Example>)";
    const struct
    {
        // Names the case in the output, since all cases share one loop.
        const char *fault;
        // The limits are missed by exactly one: 51 characters for a field of 50, and -2147483649
        // and 2147483648 for a 32-bit range of -2147483648 to 2147483647.
        std::string tables;
        // A part the error text must contain, not the whole of it; it is read as UTF-8 because of
        // the umlauts.
        const char *message;
    } cases[] = {
        {"a value of another type",
         customers + R"(<Table Name="Project">)" + firstProject +
             R"(<Example><Value Name="Id" Value="4"/><Value Name="Customer" Value="5"/><Value Name="Trade" Value="zwei"/></Example></Table>)",
         "Der Wert \"zwei\" passt nicht zum Typ des Feldes Project.Trade"},
        {"a reference to no row",
         customers + R"(<Table Name="Project">)" + firstProject +
             R"(<Example><Value Name="Id" Value="4"/><Value Name="Customer" Value="9"/></Example></Table>)",
         "Der Wert 9 von Project.Customer in Zeile 2 verweist auf keine Zeile der Tabelle \"Customer\""},
        {"a required value missing",
         customers + R"(<Table Name="Project">)" + firstProject +
             R"(<Example><Value Name="Id" Value="4"/><Value Name="Label" Value="ohne"/></Example></Table>)",
         "Der Zeile 2 der Tabelle \"Project\" fehlt der Wert von Project.Customer"},
        {"a key twice", customers + R"(<Table Name="Project">)" + firstProject + firstProject + "</Table>",
         "Der Schlüssel 3 kommt in der Tabelle \"Project\" mehrfach vor (Zeile 2)"},
        {"a table twice", customers + customers, "Die Tabelle \"Customer\" kommt im Dokument zweimal vor"},
        // Keys where the rows give them, whatever comes first.
        {"a key twice after another value",
         R"(<Table Name="Customer">
              <Example><Value Name="Position" Value="1"/><Value Name="Id" Value="5"/></Example>
              <Example><Value Name="Position" Value="2"/><Value Name="Id" Value="5"/></Example></Table>)",
         "Der Schlüssel 5 kommt in der Tabelle \"Customer\" mehrfach vor (Zeile 2)"},
        {"a row without its key",
         customers + R"(<Table Name="Project">)" + firstProject +
             R"(<Example><Value Name="Customer" Value="5"/><Value Name="Label" Value="P4"/></Example></Table>)",
         "Der Zeile 2 der Tabelle \"Project\" fehlt der Wert von Project.Id"},
        {"a key given twice in a row",
         R"(<Table Name="Customer"><Example><Value Name="Id" Value="5"/><Value Name="Id" Value="6"/></Example></Table>)",
         "Die Zeile 1 der Tabelle \"Customer\" nennt das Feld Customer.Id zweimal"},
        {"a reference given twice in a row",
         customers + R"(<Table Name="Project">)" + firstProject +
             R"(<Example><Value Name="Id" Value="4"/><Value Name="Customer" Value="5"/><Value Name="Customer" Value="8"/></Example></Table>)",
         "Die Zeile 2 der Tabelle \"Project\" nennt das Feld Project.Customer zweimal"},
        {"a broken document", customers + R"(<Table Name="Project">)" + firstProject + "<Example>", ""},
        // Files that name no table of the database, or one beside those it has: nothing of them is taken.
        {"no table of the database",
         R"(<Table Name="Nope"><Example><Value Name="Id" Value="1"/></Example></Table>)",
         "Das Dokument enthält die Tabelle \"Nope\", die es in der Datenbank nicht gibt"},
        {"a misspelt table",
         R"(<Table Name="Costumer"><Example><Value Name="Id" Value="5"/></Example></Table>)",
         "Das Dokument enthält die Tabelle \"Costumer\", die es in der Datenbank nicht gibt"},
        {"a table named with SQL",
         R"(<Table Name='Customer"; DROP TABLE Customer; --'><Example><Value Name="Id" Value="5"/></Example></Table>)",
         "Das Dokument enthält die Tabelle \"Customer\"; DROP TABLE Customer; --\", die es in der Datenbank "
         "nicht gibt"},
        {"a table beside those of the database",
         customers + R"(<Table Name="Nope"><Example><Value Name="Id" Value="1"/></Example></Table>)",
         "Das Dokument enthält die Tabelle \"Nope\", die es in der Datenbank nicht gibt"},
        {"another element where a table belongs",
         R"(<Tabelle Name="Customer"><Example><Value Name="Id" Value="5"/></Example></Tabelle>)",
         "Das Dokument enthält das Element \"Tabelle\" statt \"Table\""},
        {"the header table",
         customers +
             R"(<Table Name="Properties"><Example><Value Name="Id" Value="7"/><Value Name="Signature" Value="Fremd"/>)" +
             R"(<Value Name="SchemaVersion" Value="26"/><Value Name="AppVersion" Value="1.0"/>)" +
             R"(<Value Name="InstallDate" Value="2026-12-15 09:58"/></Example></Table>)",
         "Die Tabelle \"Properties\" lässt sich nicht importieren: das Programm pflegt sie selbst"},
        {"a lookup table",
         customers +
             R"(<Table Name="Trade"><Example><Value Name="Id" Value="9"/><Value Name="Name" Value="Neu"/></Example></Table>)",
         "Die Tabelle \"Trade\" lässt sich nicht importieren: das Programm pflegt sie selbst"},
        // Values their fields cannot hold, which a server would refuse in its own words and SQLite would
        // keep.
        {"a text longer than its field",
         customers + R"(<Table Name="Project">)" + firstProject +
             R"(<Example><Value Name="Id" Value="4"/><Value Name="Customer" Value="5"/><Value Name="Label" Value=")" +
             std::string(51, 'x') + R"("/></Example></Table>)",
         "Das Feld \"Label\" in Zeile 2 der Tabelle \"Project\" fasst höchstens 50 Zeichen, der Text des "
         "Dokuments hat 51"},
        {"a key below the range of its field",
         R"(<Table Name="Customer"><Example><Value Name="Id" Value="-2147483649"/></Example></Table>)",
         "Das Feld \"Id\" in Zeile 1 der Tabelle \"Customer\" fasst ganze Zahlen von -2147483648 bis "
         "2147483647, der Wert des Dokuments ist -2147483649"},
        {"a number above the range of its field",
         customers + R"(<Table Name="Project">)" + firstProject +
             R"(<Example><Value Name="Id" Value="4"/><Value Name="Customer" Value="5"/><Value Name="Position" Value="2147483648"/></Example></Table>)",
         "Das Feld \"Position\" in Zeile 2 der Tabelle \"Project\" fasst ganze Zahlen von -2147483648 bis "
         "2147483647, der Wert des Dokuments ist 2147483648"},
        // Only the database knows: its unique index on type and serial number.
        {"a row the database refuses", customers + R"(<Table Name="Box">
             <Example><Value Name="Id" Value="1"/><Value Name="Type" Value="2"/><Value Name="SerialNumber" Value="10"/></Example>
             <Example><Value Name="Id" Value="2"/><Value Name="Type" Value="2"/><Value Name="SerialNumber" Value="10"/></Example>
           </Table>)",
         ""},
    };
    for (const auto &entry : cases) {
        // Each case gets an import and a file of its own, while the target stays the same, so an
        // import that went through by mistake would also upset the cases after it.
        TSchemaImportDataStock import(*Target->Schema, Target->Connection(),
                                      Document(QString::fromStdString(entry.tables)));
        // A failure may arrive as either of two exception types, depending on what stops the
        // import. The lambda reduces both to their message; no value means that the import went
        // through.
        const std::optional<QString> message = [&]() -> std::optional<QString> {
            try {
                import.Execute();
            } catch (const EDatabase &error) {
                return error.message();
            } catch (const ESchema &error) {
                return error.message();
            }
            return std::nullopt;
        }();
        // The else belongs to this if although there are no braces, because the gtest macros are
        // built to be used as single statements. ADD_FAILURE does not leave the test, so the
        // remaining cases still run.
        if (message)
            EXPECT_TRUE(message->contains(QString::fromUtf8(entry.message)))
                << entry.fault << ": " << message->toStdString();
        else
            ADD_FAILURE() << entry.fault << ": imported";
        // Reading Customer also shows that the table still exists after the case whose table name
        // carries a DROP TABLE.
        EXPECT_EQ(Target->Values(QStringLiteral("Customer"), QStringLiteral("Label")),
                  QStringList{QStringLiteral("Alt")})
            << entry.fault;
        EXPECT_EQ(Target->Values(QStringLiteral("Project"), QStringLiteral("Label")),
                  QStringList{QStringLiteral("Alt")})
            << entry.fault;
        EXPECT_EQ(Target->Values(QStringLiteral("BodyType"), QStringLiteral("Label")),
                  QStringList{QStringLiteral("Typ")})
            << entry.fault;
        // Box was empty from the start. In the case of the two boxes with type 2 and serial number
        // 10, the first is acceptable by itself and must still not remain.
        EXPECT_EQ(Target->Values(QStringLiteral("Box"), QStringLiteral("Id")), QStringList()) << entry.fault;
    }
}

TEST_P(DataStock, AnImportTakesTextsAndNumbersUpToTheLimitsOfTheirFields)
{
    // 50 characters, the last outside the Basic Multilingual Plane (two UTF-16 units): the field holds them.
    const QString label = QString(49, u'ü') + QString::fromUtf8("\xF0\x9F\x9A\xAA");
    // Each row pairs one end of the 32-bit range as key with the other end as position, so both
    // limits are tried in both fields.
    const QString file = Document(QStringLiteral(R"(
        <Table Name="Customer">
          <Example><Value Name="Id" Value="-2147483648"/><Value Name="Position" Value="2147483647"/><Value Name="Label" Value="%1"/></Example>
          <Example><Value Name="Id" Value="2147483647"/><Value Name="Position" Value="-2147483648"/></Example>
        </Table>)")
                                      .arg(label));
    TSchemaImportDataStock import(*Target->Schema, Target->Connection(), file);
    import.Execute();
    EXPECT_EQ(import.Records, 2);
    // Sorting by position makes the expected order independent of the keys the database assigns:
    // the second row of the document, with the lowest position, comes first.
    EXPECT_EQ(
        Target->Values(QStringLiteral("Customer"), QStringLiteral("Position"), QStringLiteral("Position")),
        (QStringList{QStringLiteral("-2147483648"), QStringLiteral("2147483647")}));
    // The row with the lowest position gives no label and reads as an empty text. QString treats
    // null and empty as equal, so the comparison does not tell which of them was stored.
    EXPECT_EQ(Target->Values(QStringLiteral("Customer"), QStringLiteral("Label"), QStringLiteral("Position")),
              (QStringList{QString(), label}));
}

// SQLite has no column types of its own for booleans and times, so what its driver returns can
// differ from what was stored; the fetch has to go by the type of the schema's field.
TEST_P(DataStock, BooleansAndTimesAreFetchedInTheTypesOfTheirFields)
{
    const QDateTime time(QDate(2026, 12, 15), QTime(10, 30, 15));
    Target->Insert(QStringLiteral("Customer"), Row({{"Label", QStringLiteral("Aus")}, {"Active", false}}));
    Target->Insert(QStringLiteral("Pass"), Row({{"Time", time}}));
    TSchemaGetDataStock fetch(*Target->Schema, Target->Connection());
    fetch.Execute();
    // Three rows from SetUp plus the customer and the pass added here.
    EXPECT_EQ(fetch.Records, 5);
    // Position 0 is the customer Alt from SetUp, so the one just inserted is at position 1.
    const TSchemaExample *inactive =
        Target->Schema->Tables().Find(QStringLiteral("Customer"))->Examples().At(1);
    EXPECT_EQ(ValueOf(*inactive, "Active")->Value, QVariant(false));
    EXPECT_EQ(
        ValueOf(*Target->Schema->Tables().Find(QStringLiteral("Pass"))->Examples().At(0), "Time")->Value,
        QVariant(time));
}

// A column that the schema lacks could not be carried into the stock, so the fetch has to stop and
// name it instead of dropping its data silently.
TEST_P(DataStock, AColumnTheSchemaDoesNotKnowStopsTheFetch)
{
    const TSchemaSql &sql = Target->Connection().Sql();
    // Changes only the database; the Schema object keeps its old description, and this difference
    // is what the fetch must notice.
    Target->Connection().Execute(
        QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER")
            .arg(sql.QuoteName(QStringLiteral("BodyType")), sql.QuoteName(QStringLiteral("Farbe"))));
    TSchemaGetDataStock fetch(*Target->Schema, Target->Connection());
    // Compares the whole message, so table and column must both be named exactly.
    EXPECT_EQ(
        Caught<EDatabase>([&] { fetch.Execute(); }).message(),
        QStringLiteral("Die Spalte \"Farbe\" der Tabelle \"BodyType\" ist im Schema nicht beschrieben"));
}

// Every test above runs for each of the three systems, and one that cannot be reached is skipped
// in SetUp. The names become part of the test names, so SystemName has to give distinct ones made
// of characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Systems, DataStock,
                         testing::Values(TTestSystem::SQLite, TTestSystem::MariaDB, TTestSystem::OdbcMariaDB),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             return SystemName(info.param);
                         });
