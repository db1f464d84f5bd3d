/*
 * Checks how the two agents keep their lists in step and what their popup actions and edits do to
 * them. The tests open a series through the fixture, act on selected rows and compare the list
 * content with the view's cells. Points and measurements belong together by row number, which is
 * why row counts, gaps after a removal and the order after a reset matter here. Editing points has
 * to be allowed explicitly before a test can change them.
 */
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "series/Series.Template.h"
#include "series/tests/SeriesAgentsFixture.h"

#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/Remote.Entries.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTreeView>

namespace {

using SeriesAgents = SeriesAgentsFixture;

} // namespace

// The row count is the larger of points plus one and measurements. With 3 points and 2
// measurements that is max(4, 2) = 4; with 5 and 7 it is max(6, 7) = 7, so two rows without a
// point remain and no further one is added.
TEST_F(SeriesAgents, BothListsGetTheRowsOfTheLongerOneAndAFreeRowForANewPoint)
{
    struct Case
    {
        int points;
        int measurements;
        int rows;
    } cases[] = {{0, 0, 1}, {3, 0, 4}, {3, 2, 4}, {5, 7, 7}, {2, 5, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, " << c.measurements << " measurements");
        Open(c.points, c.measurements);
        EXPECT_EQ(Points().Punkte().Count(), c.rows);
        EXPECT_EQ(Mess().Messungen().Count(), c.rows);
        EXPECT_EQ(pointsView.model()->rowCount(), c.rows);
        EXPECT_EQ(messView.model()->rowCount(), c.rows);
        // The position column numbers the rows that hold a point.
        QStringList positions;
        for (int row = 0; row < c.rows; ++row)
            positions << Cell(pointsView, row, "Pos");
        QStringList expected;
        for (int row = 0; row < c.rows; ++row)
            expected << (row < c.points ? QString::number(row + 1) : QString());
        EXPECT_EQ(positions, expected);
        common->Agents()->Close();
    }
}

// The database mode shows two columns more than the express mode: "Messstelle" with the points and
// "Scan-Code" with the measurements.
TEST_F(SeriesAgents, TheListsShowTheColumnsOfTheirModeAndRegisterForRemoteAccess)
{
    Open(1, 1);
    EXPECT_EQ(Captions(pointsView), (QStringList{"Pos", "Messpunkt", "Grenzwert"}));
    EXPECT_EQ(Captions(messView), (QStringList{"Messung", "i.O.", "Abgleich"}));
    for (const char *name : {"Points", "Measurements"})
        EXPECT_NE(TRemoteEntries::Instance().FindAgent(QString::fromLatin1(name)), nullptr) << name;

    // The views outlive the agents that show the lists in them.
    QTreeView points;
    QTreeView mess;
    // Declared after its two views and therefore destroyed before them. It runs beside the
    // fixture's express series, which stays open.
    TSerialCommon database(tmDatabase, false, *schema);
    TListFactory::AttachTable(&database.Agents()->PunktAgent(), &points);
    TListFactory::AttachTable(&database.Agents()->MessAgent(), &mess);
    database.Start();
    EXPECT_EQ(Captions(points), (QStringList{"Pos", "Messstelle", "Messpunkt", "Grenzwert"}));
    EXPECT_EQ(Captions(mess), (QStringList{"Messung", "i.O.", "Abgleich", "Scan-Code"}));
}

// A remote client reads the rating and the state of a measurement as the list shows them.
TEST_F(SeriesAgents, RemoteReadsOfTheRatingAndTheStateGiveTheListsTexts)
{
    Open(2, 2);
    IRemoteAgent *agent = TRemoteEntries::Instance().FindAgent(QStringLiteral("Measurements"))->Agent();
    for (int row = 0; row < 2; ++row) {
        for (const auto &[field, caption] : {std::pair{"Valid", "i.O."}, std::pair{"State", "Abgleich"}}) {
            SCOPED_TRACE(testing::Message() << field << " of row " << row);
            const QString shown = Cell(messView, row, QString::fromLatin1(caption));
            EXPECT_FALSE(shown.isEmpty());
            QVariant read;
            ASSERT_TRUE(
                agent->GetEntry(QStringLiteral("Measurements"), QString::fromLatin1(field), row, read));
            // The type is checked as well, since a bool or an enum value could also convert to
            // some text.
            EXPECT_EQ(read.metaType(), QMetaType::fromType<QString>());
            EXPECT_EQ(read.toString(), shown);
        }
    }
}

// Without an assignment the rows below the deleted one move up: m1, m3. With one, the row is only
// emptied, so m3 stays in row 2 and keeps the point it was assigned to.
TEST_F(SeriesAgents, DeletingARowAfterABarcodeAssignmentKeepsThePairingOfTheOthers)
{
    for (bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "assigned" : "not assigned");
        Open(0, 3, assigned);
        Select(messView, {1});
        Trigger(Mess(), "MvcListRemove");
        EXPECT_EQ(Names(), assigned ? (QStringList{"m1", "", "m3"}) : (QStringList{"m1", "m3"}));
        EXPECT_TRUE(Mess().Dirty());
        common->Agents()->Close();
    }
}

TEST_F(SeriesAgents, RemovingTheUnselectedKeepsTheSelectedMeasurementsInTheirOrder)
{
    for (bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "assigned" : "not assigned");
        Open(0, 6, assigned);
        Select(messView, {0, 2, 4});
        // This action removes the rows that are not selected. With an assignment rows 1 and 3
        // become empty, while row 5 lies behind the last kept measurement and disappears, which
        // leaves five entries instead of six.
        Trigger(Mess(), "MvcListAgent1");
        EXPECT_EQ(Names(),
                  assigned ? (QStringList{"m1", "", "m3", "", "m5"}) : (QStringList{"m1", "m3", "m5"}));
        EXPECT_TRUE(Mess().Dirty());
        common->Agents()->Close();
    }
}

TEST_F(SeriesAgents, ResetAfterTwoEditsBringsBackTheListBeforeTheFirst)
{
    Open(3, 0);
    // Without this the cells refuse editing and Edit() would stop at its CanEdit() check.
    Points().SetAllowEdit(true);
    Edit(Points(), 0, "Messpunkt", "Tür links");
    Edit(Points(), 1, "Messpunkt", "Tür rechts");
    ASSERT_EQ(Points().Punkte()[1]->Messpunkt(), "Tür rechts");
    EXPECT_TRUE(Points().Dirty());
    // Row 2 was not edited, yet the reset offered there takes back the edits of rows 0 and 1: it
    // works on the whole list and not on the selection.
    Select(pointsView, {2});
    QAction *reset = Action(Points(), "MvcListReset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), "Alles rücksetzen");
    ASSERT_TRUE(reset->isEnabled());
    reset->trigger();
    EXPECT_FALSE(Points().Dirty());
    EXPECT_EQ(Cell(pointsView, 0, "Messpunkt"), "P1");
    EXPECT_EQ(Cell(pointsView, 1, "Messpunkt"), "P2");
    EXPECT_EQ(Points().Punkte()[0]->Messpunkt(), "P1");
    Select(pointsView, {2});
    EXPECT_FALSE(Action(Points(), "MvcListReset")->isEnabled()) << "nothing left to reset";

    // The measurements come back in their rows after a removal and a move.
    Open(0, 3);
    // Removing row 0 leaves m2, m3; moving row 1 up then gives m3, m2. The reset has to undo both
    // steps at once, bringing back m1 as well as the order.
    Select(messView, {0});
    Trigger(Mess(), "MvcListRemove");
    Select(messView, {1});
    Trigger(Mess(), "MvcListMoveUp");
    ASSERT_EQ(Names(), (QStringList{"m3", "m2"}));
    Select(messView, {0});
    Trigger(Mess(), "MvcListReset");
    EXPECT_EQ(Names(), (QStringList{"m1", "m2", "m3"}));
    EXPECT_FALSE(Mess().Dirty());
}

TEST_F(SeriesAgents, TheRatingIsEditedByHandOnlyAtManualPoints)
{
    // Open() creates automatic points only, so the lists are replaced afterwards and the series is
    // started again with one point of each kind.
    Open(0, 0);
    TPunkteList points;
    points.Add(Point("Automatisch", false));
    points.Add(Point("Von Hand", true));
    Points().SetPunkte(points);
    TSyncList list;
    list.Add(Item("a"));
    list.Add(Item("b"));
    Mess().SetMessungen(list);
    common->Start();
    // The point in the same row decides: measurement "a" sits beside the automatic point, "b"
    // beside the manual one.
    EXPECT_FALSE(Entry(Mess(), 0, "Valid")->CanEdit());
    EXPECT_TRUE(Entry(Mess(), 1, "Valid")->CanEdit());
    // A pass number other than 0 locks the rating even at the manual point.
    common->Validate()->SetDurchgang(7);
    EXPECT_FALSE(Entry(Mess(), 1, "Valid")->CanEdit()) << "a database pass is open";
}

TEST_F(SeriesAgents, PointsOfAListAreEditedOnlyInTheExpressSeriesWhenAllowed)
{
    Open(2, 0);
    EXPECT_FALSE(Entry(Points(), 0, "Messpunkt")->CanEdit());
    // While editing is not allowed the insert action is missing from the popup altogether, not
    // merely disabled.
    EXPECT_EQ(Action(Points(), "MvcListInsert"), nullptr);
    Points().SetAllowEdit(true);
    EXPECT_TRUE(Entry(Points(), 0, "Messpunkt")->CanEdit());
    EXPECT_NE(Action(Points(), "MvcListInsert"), nullptr);

    // A title typed into the free row makes a new point, and a new free row follows.
    Edit(Points(), 2, "Messpunkt", "Neu");
    // ActiveCount() leaves out the free row: two points and the new one make 3, while both views
    // show 4 rows.
    ASSERT_EQ(Points().Punkte().ActiveCount(), 3);
    EXPECT_EQ(Points().Punkte()[2]->Messpunkt(), "Neu");
    EXPECT_EQ(pointsView.model()->rowCount(), 4);
    EXPECT_EQ(messView.model()->rowCount(), 4);
}
