/*
 * Checks what happens to the data around a connection: which lookup rows Open rewrites, how
 * TRedirect words names and hints from the trade of a project and from the selection, what
 * TDataAdaption answers, and how TDataReply carries the rows of one database through an XML file
 * into another. The tests prepare a SQLite file with RunOnFile before the program opens it, then
 * read the result through Column on the program's own connection. Column therefore needs an open
 * connection, and the replication test has to reopen it because TDataReply leaves it closed.
 */
#include "DataTestSupport.h"

#include "database/Data.Adaption.h"
#include "database/Data.Redirect.h"
#include "database/Data.Reply.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "testsupport/Caught.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using LookupsAndNames = DataBusTest;
using Replication = DataBusTest;

// The first column of the query on the program's open connection, as texts.
QStringList Column(const QString &sql)
{
    // A failed query is reported by the expectation and still returns an empty list, since next()
    // then finds nothing. A comparison with an empty list alone would not notice the failure.
    QSqlQuery query(GetDataBuild().Connection().Database());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

} // namespace

TEST_F(LookupsAndNames, TheGuidelinesAndPointTypesAreBroughtInLineAtEveryConnect)
{
    const TConnectInfo info = CreatedSQLite(QStringLiteral("Luts"));
    // Two tables that Open must correct, once by a changed name and once by a missing row, and two
    // that it must leave alone, damaged in the same two ways.
    RunOnFile(info.Source, QStringLiteral("UPDATE Guideline SET Name = 'alt' WHERE Id = 1"));
    RunOnFile(info.Source, QStringLiteral("DELETE FROM PointType WHERE Id = 3"));
    RunOnFile(info.Source, QStringLiteral("UPDATE Trade SET Name = 'anders' WHERE Id = 2"));
    RunOnFile(info.Source, QStringLiteral("DELETE FROM TestType WHERE Id = 1"));

    TDataBuild &build = GetDataBuild();
    build.Open(info, QString());
    TSchema &schema = GetSchema();
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Guideline WHERE Id = 1")),
              QStringList{GetSchemaLookup(&schema, lutGuideline)->Enums().At(1)->Caption()});
    // The point types keep their names, as a new database has them.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM PointType WHERE Id = 3")),
              QStringList{QStringLiteral("Main")});
    // The missing row must come back without doubling the others, so the count has to equal that
    // of the schema's lookup.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PointType")),
              QStringList{QString::number(GetSchemaLookup(&schema, lutPointType)->Enums().Count())});
    // Other lookup tables stay as they are.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Trade WHERE Id = 2")),
              QStringList{QStringLiteral("anders")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM TestType WHERE Id = 1")),
              QStringList{QStringLiteral("0")});
}

TEST_F(LookupsAndNames, ABodyIsNamedAfterItsProjectsTrade)
{
    const TConnectInfo info = CreatedSQLite(QStringLiteral("Names"));
    // Project 3 holds a trade outside the lookup, which the program's connection would refuse.
    RunOnFile(info.Source, QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (1, 'K')"));
    RunOnFile(info.Source, QStringLiteral("INSERT INTO Project (Id, Customer, Label, Trade) VALUES "
                                          "(1, 1, 'Bahn', 2), (2, 1, 'Allgemein', 0), (3, 1, 'Fremd', 9)"));
    GetDataBuild().Open(info, QString());

    TRedirect redirect(GetDataBaseSystem());
    // Project 1 has trade 2 and turns a body into a "Waggon". Trade 0, the unknown trade 9 and the
    // missing project 99 all fall back to "Prüfobjekt". The unit is still a "Messstelle" in
    // project 1, and eNone has a name of its own.
    const struct
    {
        TEntity entity;
        int project;
        const char *caption;
        const char *plural;
    } cases[] = {
        {eBody, 1, "Waggon", "Waggons"},         {eBody, 2, "Prüfobjekt", "Prüfobjekte"},
        {eBody, 3, "Prüfobjekt", "Prüfobjekte"}, {eBody, 99, "Prüfobjekt", "Prüfobjekte"},
        {eUnit, 1, "Messstelle", "Messstellen"}, {eNone, 1, "Typ", "Typen"},
    };
    for (const auto &test : cases) {
        EXPECT_EQ(redirect.NodeName(test.entity, test.project, false), QString::fromUtf8(test.caption))
            << test.entity << "/" << test.project;
        EXPECT_EQ(redirect.NodeName(test.entity, test.project, true), QString::fromUtf8(test.plural));
    }
    EXPECT_EQ(redirect.GetTrade(eBody, 1), trRail);
    // The number 1 is the same as in the line before, but for eProject it does not lead to the
    // trade of project 1.
    EXPECT_EQ(redirect.GetTrade(eProject, 1), trCommon);
    // The hint joins the singular name of the body, which follows the trade, with the plural name
    // of the units.
    EXPECT_EQ(redirect.NodeHint(eBody, 1), QStringLiteral("Waggon mit Messstellen"));

    // The trades stay read until they are said to have changed.
    RunOnFile(info.Source, QStringLiteral("UPDATE Project SET Trade = 4 WHERE Id = 1"));
    // The file already says 4, but the answer is still the 2 read earlier. Only after TradeChanged
    // is the table read again, and 4 gives trBus.
    EXPECT_EQ(redirect.GetTrade(eBody, 1), trRail);
    redirect.TradeChanged();
    EXPECT_EQ(redirect.GetTrade(eBody, 1), trBus);
}

TEST_F(LookupsAndNames, HintsOfTheSelection)
{
    GetDataBuild().Open(CreatedSQLite(QStringLiteral("Hints")), QString());
    TRedirect redirect(GetDataBaseSystem());
    TSelectPath selection;
    selection.SetSelection(eProps, false, true, QStringLiteral("Datenbank"));
    EXPECT_EQ(redirect.PropHint(selection), QStringLiteral("Eigenschaften von Datenbank"));

    selection.SetSelection(eCustomer, false, true, QStringLiteral("Kunden"));
    EXPECT_EQ(redirect.PropHint(selection), QStringLiteral("Kunden"));
    // With the same entity and text, the first flag of SetSelection decides between asking the
    // user to create a customer and asking to choose one.
    EXPECT_EQ(redirect.NodeHint(selection), QStringLiteral("Bitte erstellen Sie einen Kunde"));
    selection.SetSelection(eCustomer, true, true, QStringLiteral("Kunden"));
    EXPECT_EQ(redirect.NodeHint(selection), QStringLiteral("Bitte wählen Sie einen Kunde aus"));

    selection.SetItems(eCustomer, 4);
    selection.SetSelection(eCustomer, false, true, QStringLiteral("Alpha"));
    // With an item set for the entity, the text given to SetSelection is taken as the name of that
    // one record and put in quotes.
    EXPECT_EQ(redirect.PropHint(selection), QStringLiteral("Eigenschaften für Kunde \"Alpha\""));
    EXPECT_EQ(redirect.NodeHint(selection), GetEntityView(&GetSchema(), eCustomer)->Help());
}

TEST(DataAdaption, AnswersAreFixedAndOnlyCategoriesDependOnTheTree)
{
    TDataAdaption definition(acDefinition);
    TDataAdaption synchronize(acSynchronize);
    EXPECT_TRUE(definition.HasCat(eBody));
    EXPECT_FALSE(synchronize.HasCat(eBody));
    // Both trees must give the same answers here, although HasCat above tells them apart.
    for (const TDataAdaption *adaption : {&definition, &synchronize}) {
        EXPECT_TRUE(adaption->CanShow(eUnit) && adaption->CanSkip(eUnit) &&
                    adaption->HasReport(eUnit, "Label"));
        EXPECT_TRUE(adaption->CanShow(eUnit, "Label") && adaption->CanEdit(eUnit, "Label"));
        EXPECT_FALSE(adaption->IsMandatory(eUnit, "Label"));
        EXPECT_EQ(adaption->SkipLevel(eUnit), 6);
    }
    EXPECT_TRUE(definition.DelQuery(eUnit));
    // The switch is kept for one entity: turning it off for eUnit leaves eBody at its initial
    // true.
    definition.SetDelQuery(eUnit, false);
    EXPECT_FALSE(definition.DelQuery(eUnit));
    EXPECT_TRUE(definition.DelQuery(eBody));
    definition.SetDelQuery(eUnit, true);
    EXPECT_TRUE(definition.DelQuery(eUnit));
}

TEST_F(Replication, AllDataGoesToAFileAndIntoAnotherDatabaseAndTheConnectionEndsClosed)
{
    const TConnectInfo source = CreatedSQLite(QStringLiteral("Quelle"));
    RunOnFile(source.Source, QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (7, 'Sieben')"));
    RunOnFile(source.Source, QStringLiteral("INSERT INTO Project (Id, Customer, Label) VALUES (4, 7, 'P')"));
    const TConnectInfo target = CreatedSQLite(QStringLiteral("Ziel"));
    RunOnFile(target.Source, QStringLiteral("INSERT INTO BodyType (Label) VALUES ('weg')"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Daten.xml"));

    TDataBuild &build = GetDataBuild();
    TDataReply reply(build, GetDataBaseSystem());
    // Open: the open database's data.
    build.Open(source, QString());
    // The 2 stands for one customer and one project. The rows that a new database brings with it
    // are not counted, as the 0 for the untouched database further down shows.
    EXPECT_EQ(reply.SaveDataToXml(file), 2);
    EXPECT_FALSE(build.Connected());
    // The schema object is shared by the whole program, so the save must not leave the customer
    // behind in it as an example.
    EXPECT_EQ(GetSchema().Tables().Find(QStringLiteral("Customer"))->Examples().Count(), 0);

    // Closed: the stored connection's, which is now the target.
    build.Open(target, QString());
    // Opening the target and closing it again makes it the stored connection, which the load then
    // opens by itself. Without this the source would still be the stored one.
    build.Close();
    EXPECT_EQ(reply.LoadDataFromXml(file), 2);
    EXPECT_FALSE(build.Connected());
    build.Open();
    // The file has no body types, yet the row 'weg' is gone: the load empties tables for which it
    // brings no rows.
    EXPECT_EQ(Column(QStringLiteral("SELECT Label FROM BodyType")), QStringList());
    const QStringList customers = Column(QStringLiteral("SELECT Id FROM Customer"));
    ASSERT_EQ(customers.size(), 1);
    // The customer's number may change on the way, but the project must still point to it. If
    // customer 7 became 1, the project would have to read "1P"; if it stayed 7, "7P".
    EXPECT_EQ(Column(QStringLiteral("SELECT Customer || Label FROM Project")),
              QStringList{customers[0] + u'P'});
    build.Close();

    // An empty database gives a document without rows, which empties the target.
    const QString empty = folder.filePath(QStringLiteral("Leer.xml"));
    build.Open(CreatedSQLite(QStringLiteral("Leer")), QString());
    EXPECT_EQ(reply.SaveDataToXml(empty), 0);
    // This time the target is open when the load begins, so both starting states are covered.
    build.Open(target, QString());
    EXPECT_EQ(reply.LoadDataFromXml(empty), 0);
    // Open without arguments takes the stored connection, here the target, which the load has just
    // closed.
    build.Open();
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Project")), QStringList{QStringLiteral("0")});
    build.Close();

    // A failure leaves the connection closed as well.
    Caught<ESchema>([&] { reply.LoadDataFromXml(folder.filePath(QStringLiteral("fehlt.xml"))); });
    EXPECT_FALSE(build.Connected());
}
