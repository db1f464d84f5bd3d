/*
 * Checks the route property list of a series: once a body is selected in the tree, the list must
 * name the rule, the client, the object, the target file, today's date and the points.
 */
#include "dbtree/tests/DbSeriesTestSupport.h"

#include "dbtree/DbTree.Agent.h"
#include "foundation/base/PropList.h"
#include "measurement/Rule.Classes.h"

#include <QDate>
#include <QLocale>

namespace {

int CountOf(const TPropList &list, const QString &name)
{
    int count = 0;
    for (const auto &item : list)
        count += item->Name() == name;
    return count;
}

TEST_P(DbSeriesTest, TheRoutingListNamesClientObjectFileAndEveryPoint)
{
    // A second customer: the tree shows the customers' level instead of skipping it.
    Run(QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (2, 'Anderer')"));
    // The row went straight into the database, so the series is closed and opened again before its
    // files are loaded and the tree is used.
    Series->CloseSeries();
    Series->OpenSeries();
    Series->LoadMeasures(Files(2));
    TNodePath body;
    body.Assign(Selection);
    Series->TreeAgent().Select(body, false);
    ASSERT_EQ(Series->Selection().Entity, eBody);
    TPropList list;
    Series->GetRoutePropList(list, QStringLiteral("/tmp/Weg.html"));
    EXPECT_EQ(list.Value(QStringLiteral("Rule")), Series->Rule()->Law) << list.ToString().toStdString();
    EXPECT_EQ(list.Find(QStringLiteral("Rule"))->Caption(), QStringLiteral("Richtlinie:"));
    EXPECT_EQ(list.Value(QStringLiteral("Client")), QStringLiteral("Kunde"));
    EXPECT_EQ(list.Value(QStringLiteral("Object")), QStringLiteral("Wagen 1"));
    // The two levels are listed as Client and Object, so a search for Customer or Body has to find
    // nothing.
    EXPECT_EQ(list.Find(QStringLiteral("Customer")), nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("Body")), nullptr);
    EXPECT_EQ(list.Value(QStringLiteral("File")), QStringLiteral("/tmp/Weg.html"));
    EXPECT_EQ(list.Value(QStringLiteral("Date")),
              QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // The points share one name, so a single lookup cannot show that all are there; they are
    // counted instead.
    EXPECT_EQ(CountOf(list, QStringLiteral("Items")), 4) << list.ToString().toStdString();
}

} // namespace
