/*
 * Runs the data sets of the result database against a small SQLite file: captions, order values,
 * locating by entity, view parameters, copying and closing. The fixture fills a new file for each
 * test and opens it with the program's connection; TTableSets then hands out a data set for an
 * entity, and the test opens it itself or lets GetRecords and GetSingleRecord open and close it
 * around a handler. The handler gets the data set itself, standing on the current record. The
 * numbers in the expectations are those of the rows inserted in SetUp.
 */
#include "DataTestSupport.h"

#include "box/protocol/Sensor.Types.h"
#include "database/Data.DataSetName.h"
#include "foundation/base/Global.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.ViewItems.h"

#include <QSqlQuery>

#include <limits>

namespace {

// The data set of each entity's table view.
class TTableSets : public TDataSetList<TSchemaDataSet>
{
public:
    TTableSets() : TDataSetList(GetDataBaseSystem(), ltdModel) {}
    using TDataSets::ViewDataSet;

protected:
    // Supplies the data set for an entity by way of the entity's table view in the schema, so an
    // entity without such a view has no place in this list.
    TSchemaDataSet *CreateEntityDataSet(TEntity entity) override
    {
        return CreateDataSet(GetEntityView(&Schema(), entity));
    }
};

// A result database on SQLite with one customer, project, body type, body, location, unit, inspection,
// point and pass, opened by the program's connection.
class DataSets : public DataBusTest
{
protected:
    void SetUp() override
    {
        DataBusTest::SetUp();
        // Counts through the whole run, giving Sets1, Sets2 and so on, so that no test meets the
        // file of another.
        static int number = 0;
        const TConnectInfo info = CreatedSQLite(QStringLiteral("Sets%1").arg(++number));
        File = info.Source;
        for (const char *sql : {
                 "INSERT INTO Customer (Id, Label) VALUES (1, 'Kunde')",
                 "INSERT INTO Project (Id, Customer, Label) VALUES (1, 1, 'Projekt')",
                 "INSERT INTO BodyType (Id, Label) VALUES (1, 'Waggon')",
                 "INSERT INTO Body (Id, Project, BodyType, Label, ScannerCode, SerialNumber, Description) "
                 "VALUES (1, 1, 1, 'Wagen 1', 'B-0001', 'SN-1', 'vorne')",
                 "INSERT INTO Location (Id, BodyType, Label) VALUES (1, 1, 'Tür 1'), (2, 1, 'Tür 2')",
                 "INSERT INTO Unit (Id, Body, Location, Label) VALUES (1, 1, 1, 'U1'), (2, 1, 2, 'U2')",
                 "INSERT INTO Inspection (Id, Project, Label, Comment) VALUES (1, 1, 'Prüfung', 'Bemerkung')",
                 "INSERT INTO Point (Id, Inspection, Label) VALUES (1, 1, 'P1')",
                 "INSERT INTO Pass (Id, Time, Comment) VALUES (7, '2026-03-01 10:00:00', 'Bemerkung')",
                 "INSERT INTO Result (Id, Pass, Unit, Point) VALUES (1, 7, 1, 1)",
             })
            RunOnFile(File, QString::fromUtf8(sql));
        GetDataBuild().Open(info, QString());
    }

    // Goes through the program's open connection, unlike RunOnFile, which writes rows that this
    // connection would refuse.
    void Run(const QString &sql) { GetDataBuild().Connection().Execute(sql); }

    QString File;
    // A member of the derived fixture, so it is built before SetUp opens the database and
    // destroyed after TearDown, but before the members of DataBusTest.
    TTableSets Sets;
};

TEST_F(DataSets, ABoxIsNamedByModelAndSerialNumber)
{
    Run(QStringLiteral("INSERT INTO Box (Id, Type, SerialNumber) VALUES (3, 2, 1234)"));
    TSchemaDataSet *box = Sets.GetDataSet(eBox);
    QString caption;
    // Type 2 and serial number 1234 give the model name followed by "(2.1234)".
    EXPECT_TRUE(box->GetSingleRecord([&](TSchemaDataSet &record) { caption = record.GetCaption(); }));
    EXPECT_EQ(caption, IdNrToBoxName(2) + QStringLiteral(" (2.1234)"));
}

TEST_F(DataSets, DatedRecordsAreOrderedNewestFirstFromTheYear2000)
{
    // The order is the negative number of seconds since the start of 2000, so an ascending sort
    // puts the newest first. Ten seconds after gives -10; a date before 2000 or no date gives 0.
    const struct
    {
        const char *time;
        qint64 order;
    } cases[] = {
        {"2000-01-01 00:00:10", -10},
        {"2000-01-01 00:00:00", 0},
        {"1999-12-31 23:59:59", 0},
        {nullptr, 0},
        // Beyond the range of 32 bits.
        {"2070-01-01 00:00:00",
         -QDateTime(QDate(2000, 1, 1), QTime()).secsTo(QDateTime(QDate(2070, 1, 1), QTime()))},
    };
    int id = 10;
    for (const auto &test : cases) {
        // The first arg fills both places of %1, so the number serves as Id and as serial number.
        // The ids rise from 11 in the order of the cases, and the comparison by index below relies
        // on the records coming back in that order.
        Run(QStringLiteral("INSERT INTO Box (Id, Type, SerialNumber, FabricationDate) VALUES (%1, 2, %1, %2)")
                .arg(++id)
                .arg(test.time ? QStringLiteral("'%1'").arg(QString::fromLatin1(test.time))
                               : QStringLiteral("NULL")));
    }
    TSchemaDataSet *boxes = Sets.GetDataSet(eBox);
    std::vector<qint64> orders;
    boxes->GetRecords([&](TSchemaDataSet &record) {
        orders.push_back(record.Order());
        // GetOrder is the same value cut to the range of int. For 2070 the order is about -2.2
        // thousand million, so GetOrder stops at -2147483648.
        EXPECT_EQ(record.GetOrder(),
                  int(std::clamp<qint64>(record.Order(), std::numeric_limits<int>::min(), 0)));
    });
    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(orders.size(), std::size(cases));
    for (std::size_t i = 0; i < orders.size(); ++i)
        EXPECT_EQ(orders[i], cases[i].order) << (cases[i].time ? cases[i].time : "null");
    EXPECT_LT(orders.back(), qint64(std::numeric_limits<int>::min()));

    TSchemaDataSet *passes = Sets.GetDataSet(ePass);
    // A pass is not ordered by its time, although it has one: the value is its Id, 7.
    EXPECT_TRUE(passes->GetSingleRecord([](TSchemaDataSet &pass) { EXPECT_EQ(pass.Order(), 7); }));
}

TEST_F(DataSets, ASingleRecordOfAnEmptyResultCallsNothingAndCloses)
{
    TSchemaDataSet *sensors = Sets.GetDataSet(eSensor);
    int calls = 0;
    EXPECT_FALSE(sensors->GetSingleRecord([&](TSchemaDataSet &) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(sensors->GetActive());

    // A failing handler closes the data set too.
    TSchemaDataSet *bodies = Sets.GetDataSet(eBody);
    // The exception must reach the caller unchanged, and the data set must still be closed
    // afterwards.
    EXPECT_THROW(bodies->GetRecords([](TSchemaDataSet &) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_FALSE(bodies->GetActive());
}

TEST_F(DataSets, LocatingByTypeUsesTheForeignKeysOfTheEntities)
{
    TSchemaDataSet *units = Sets.GetDataSet(eUnit);
    EXPECT_EQ(units->LocateFields({eBody, eLocation}),
              (QStringList{QStringLiteral("Body"), QStringLiteral("Location")}));
    units->Open();
    // The values match the entities by position: body 1 and location 2 are unit 2, whose Id
    // GetLocation then returns. No unit has location 3, so the second search fails.
    EXPECT_TRUE(units->LocateWithType({eBody, eLocation}, {1, 2}));
    EXPECT_EQ(units->GetLocation(), 2);
    EXPECT_FALSE(units->LocateWithType({eBody, eLocation}, {1, 3}));
    units->Close();
}

TEST_F(DataSets, ParametersAreNamedAfterTheEntitiesTables)
{
    TSchemaView *view = GetSchema().Views().Find(QStringLiteral("BodyToPasses"));
    ASSERT_TRUE(view);
    TSchemaDataSet *passes = Sets.ViewDataSet(GetViewId(view));
    // The name of a parameter is "p" and the name of the entity's table, and the values follow the
    // order of the entities. A field constant such as fcActive gives its name in the same way.
    passes->SetParameter({eBody, eInspection}, QVariantList{1, 1});
    EXPECT_EQ(passes->ParamValue(QStringLiteral("pBody")), 1);
    EXPECT_EQ(passes->ParamValue(QStringLiteral("pInspection")), 1);
    passes->SetParameter(fcActive, true);
    EXPECT_EQ(passes->ParamValue(QStringLiteral("pActive")), true);
    std::vector<int> ids;
    passes->GetRecords([&](TSchemaDataSet &pass) { ids.push_back(pass.GetLocation()); });
    // Pass 7 holds neither body nor inspection itself. Its result links it to unit 1 of body 1 and
    // to point 1 of inspection 1, so it fits both parameters.
    EXPECT_EQ(ids, std::vector<int>{7});

    // Closed, the declared view's data set leaves the table: the next one is new.
    EXPECT_NE(Sets.ViewDataSet(GetViewId(view)), passes);
}

TEST_F(DataSets, CopiesLeaveCommentBarcodeAndSerialNumberEmpty)
{
    TSchemaDataSet *bodies = Sets.GetDataSet(eBody);
    bodies->Open();
    // Copy only prepares the new record from the one with Id 1; Post writes it.
    bodies->Copy(1, 0);
    bodies->Post();
    bodies->Close();
    QSqlQuery query(GetDataBuild().Connection().Database());
    ASSERT_TRUE(query.exec(
        QStringLiteral("SELECT Label, Description, ScannerCode, SerialNumber FROM Body WHERE Id <> 1")));
    ASSERT_TRUE(query.next());
    // Label and description are taken over, while the two values that identify a single body are
    // NULL in the copy and not empty texts.
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Wagen 1"));
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("vorne"));
    EXPECT_TRUE(query.value(2).isNull());
    EXPECT_TRUE(query.value(3).isNull());
    query.finish();

    TSchemaDataSet *inspections = Sets.GetDataSet(eInspection);
    inspections->Open();
    inspections->Copy(1, 0);
    inspections->Post();
    inspections->Close();
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT Label, Comment FROM Inspection WHERE Id <> 1")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QString::fromUtf8("Prüfung"));
    EXPECT_TRUE(query.value(1).isNull());
}

TEST_F(DataSets, ALookupValueOutsideItsLookupReadsAsNone)
{
    // Written past the foreign keys, as an older program might have left it.
    RunOnFile(File,
              QStringLiteral("INSERT INTO Measurement (Id, Result, \"Index\") VALUES (1, 1, 2), (2, 1, 99)"));
    QStringList captions;
    Sets.GetDataSet(eMeasure)->GetRecords([&](TSchemaDataSet &record) { captions << record.GetCaption(); });
    // The record with 99 is still delivered, only with an empty caption, so the list has two
    // entries.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Messung 2"), QString()}));
}

TEST_F(DataSets, TheConnectionClosesTheDataSetsOfTheLayer)
{
    TSchemaDataSet *bodies = Sets.GetDataSet(eBody);
    TSchemaDataSet *units = Sets.GetDataSet(eUnit);
    bodies->Open();
    units->Open();
    // Made directly on the same connection and not by a list, so CloseDataSets must leave it open.
    TSchemaAdoDataSet other(GetDataBuild().Connection(), QStringLiteral("Console"));
    other.CommandText = QStringLiteral("SELECT Id FROM Body");
    other.Open();
    GetDataBuild().CloseDataSets();
    EXPECT_FALSE(bodies->GetActive());
    EXPECT_FALSE(units->GetActive());
    EXPECT_TRUE(other.GetActive());
}

TEST_F(DataSets, TheNameOfARecordIsItsLabelOrTheDateOfAPass)
{
    TDataSetName names(GetDataBaseSystem(), ltdNode);
    EXPECT_EQ(names.Caption(eBody, 1), QStringLiteral("Wagen 1"));
    // The expected text is built with the default locale as well, so the test does not depend on
    // the language of the machine.
    EXPECT_EQ(names.Caption(ePass, 7), QLocale().toString(QDate(2026, 3, 1), QLocale::ShortFormat));
    // An Id without a record gives an empty name and no error.
    EXPECT_EQ(names.Caption(eBody, 99), QString());
    EXPECT_EQ(names.GetDataSet(eBody)->Request(), QStringLiteral("Label"));
    EXPECT_EQ(names.objectName(), QStringLiteral("Node"));
}

} // namespace
