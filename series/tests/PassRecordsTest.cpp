/*
 * Checks the records around a pass: the free time it is stored under, its life from new to
 * finished, the names and properties of the points measured in it, and how ratings are stored.
 * PassTimes runs on both database systems, PassRecords on SQLite only. TPassData keeps hold of one
 * new pass from SetNewPass until FinishNewPass or DeleteNewPass, and SetNewPass writes the pass's
 * id into the selection that the tests share with it.
 */
#include "series/Series.LocationPoint.h"
#include "series/Series.PassRecords.h"
#include "series/Series.PassTime.h"

#include "foundation/base/PropList.h"
#include "measurement/Rule.Classes.h"
#include "series/tests/PassTestSupport.h"

namespace {

class PassRecords : public PassDataBase
{
protected:
    void SetUp() override
    {
        PassDataBase::SetUp();
        // SQLite has to be available, so a failure here is an error and not a skip as with
        // MariaDB.
        ASSERT_TRUE(MakeDataBase(false));
    }
};

// Pass times on both kinds of database: SQLite keeps fractions of seconds, MariaDB whole seconds.
class PassTimes : public PassDataBase, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PassDataBase::SetUp();
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
    }
    // The pass's time as the database gives it back.
    QDateTime StoredTime(int pass)
    {
        return Scalar(QStringLiteral("SELECT Time FROM Pass WHERE Id = %1").arg(pass)).toDateTime();
    }
};

INSTANTIATE_TEST_SUITE_P(Systems, PassTimes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("MariaDB") : std::string("SQLite");
                         });

} // namespace

TEST_P(PassTimes, AWantedTimeIsTakenAtWholeSecondsOrMovedPastTheTakenOnes)
{
    // Times written as the program writes them: SQLite compares them as text.
    const QDate day(2026, 3, 4);
    // The seconds 0, 1 and 3 after ten o'clock are taken, which leaves a gap at 2.
    for (const auto &[id, time] : {std::pair{1, QTime(10, 0, 0)}, {2, QTime(10, 0, 1)}, {3, QTime(10, 0, 3)}})
        Run(QStringLiteral("INSERT INTO Pass (Id, Time) VALUES (%1, '%2')")
                .arg(id)
                .arg(QDateTime(day, time).toString(Qt::ISODateWithMs)));
    TDataSetsOf<TSchemaDataSet> group(GetDataBaseSystem(), ltdPass);
    TSchemaDataSet &passes = *group.CreateViewDataSet(ePass, QStringLiteral("AtTime"), PassTimeView());
    // Pass is the pass that wants the time, 0 for one without a record yet; a pass does not stand
    // in its own way. For 10:00:00.700 the fraction is dropped, seconds 0 and 1 are found taken
    // and 10:00:02 is the answer.
    const struct
    {
        const char *Case;
        int Pass;
        QTime Wanted;
        QTime Free;
    } cases[] = {
        {"a free second, its fraction dropped", 0, QTime(9, 59, 59, 900), QTime(9, 59, 59)},
        {"two taken seconds in a row", 0, QTime(10, 0, 0, 700), QTime(10, 0, 2)},
        {"one taken second", 0, QTime(10, 0, 3), QTime(10, 0, 4)},
        {"a pass keeps its own second", 1, QTime(10, 0, 0, 500), QTime(10, 0, 0)},
        {"but not another's", 1, QTime(10, 0, 1), QTime(10, 0, 2)},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Case);
        // The same data set serves all rows, so each call has to look up its times anew.
        EXPECT_EQ(FreePassTime(passes, row.Pass, QDateTime(day, row.Wanted)), QDateTime(day, row.Free));
    }
}

TEST_P(PassTimes, NewPassesMadeAndFinishedInOneSecondEachGetTheirOwnTime)
{
    TPassData pass(GetDataBaseSystem(), ltdPass);
    QList<int> passes;
    // The loop usually runs within one second, so the passes ask for the same time and have to be
    // moved apart.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_THROW(pass.SetNewPass(Selection)) << "pass " << i;
        passes << pass.PassId();
        ASSERT_NO_THROW(pass.FinishNewPass()) << "pass " << i;
    }
    ASSERT_NO_THROW(pass.SetNewPass(Selection)) << "the next new pass beside the finished ones";
    passes << pass.PassId();
    // The set drops equal times, so its size matches the number of passes only if all times
    // differ.
    QSet<QDateTime> times;
    for (const int id : passes) {
        const QDateTime time = StoredTime(id);
        EXPECT_EQ(time.time().msec(), 0) << "whole seconds on every database";
        times << time;
    }
    EXPECT_EQ(times.size(), passes.size());
    // Moving past taken seconds shifts a time by a few seconds at most here; ten leave room for
    // that and for a slow run.
    EXPECT_LE(qAbs(StoredTime(passes.first()).secsTo(QDateTime::currentDateTime())), 10)
        << "still the time of the pass";
}

TEST_F(PassRecords, ANewPassIsMadeOnceAndStaysNewUntilFinished)
{
    TPassData pass(GetDataBaseSystem(), ltdPass);
    EXPECT_TRUE(pass.IsNew(Selection)) << "a selection without pass";

    pass.SetNewPass(Selection);
    const int first = pass.PassId();
    EXPECT_GT(first, 0);
    // The id goes into the selection, which is how the later calls recognise the pass.
    EXPECT_EQ(Selection.Items(ePass), first);
    pass.SetNewPass(Selection);
    EXPECT_EQ(pass.PassId(), first) << "the second call reuses the pass";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Pass")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Active FROM Pass")).toInt(), 1);
    EXPECT_TRUE(pass.IsNew(Selection));

    TSelectPath older;
    // A copy, so that Selection stays on the new pass while the older one is asked about.
    older.Assign(Selection);
    Run(QStringLiteral("INSERT INTO Pass (Id, Time) VALUES (99, '2026-01-01 10:00:00')"));
    older.SetItems(ePass, 99);
    EXPECT_FALSE(pass.IsNew(older));

    pass.FinishNewPass();
    EXPECT_FALSE(pass.IsNew(Selection)) << "a finished pass is an older one";
    // Finishing also takes the active mark from the pass, which was 1 while it was new.
    EXPECT_FALSE(pass.PassDataSet()->GetActive());
    pass.SetNewPass(Selection);
    EXPECT_NE(pass.PassId(), first) << "after finishing, the next series makes a new pass";
    // Only the unfinished pass is deleted: the first pass and pass 99 remain, which makes two.
    pass.DeleteNewPass();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Pass")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Pass WHERE Id = %1").arg(first)).toInt(), 1);

    pass.SetPass(older);
    EXPECT_EQ(pass.PassId(), 99);
    // Pass 99 was inserted without a value for Active, yet it reads as active once it is set.
    EXPECT_TRUE(pass.PassDataSet()->GetActive());
}

TEST_F(PassRecords, PointsAreNamedByLocationUnitAndPointWithFallBacks)
{
    // Without its label, unit 2 can be named only by its location, and by nothing in a view that
    // has no location.
    Run(QStringLiteral("UPDATE Unit SET Label = NULL WHERE Id = 2"));
    // The entity and the answer to OnDataNotEmpty decide which view the points are opened with;
    // the names follow from the columns that view has.
    const struct
    {
        const char *view;
        bool noData;
        TEntity entity;
        QStringList unitNames;
        QStringList pointNames;
        bool hasLocation;
    } cases[] = {
        // The points of every unit of the body; the unit without label has the location's name alone.
        {"UnitLocPoints",
         false,
         eBody,
         {"Tür 1, U1", "Tür 1, U1", "Tür 2", "Tür 2"},
         {"Tür 1: P1", "Tür 1: P2", "Tür 2: P1", "Tür 2: P2"},
         true},
        // A view without location column: the point's own label, location id 0.
        {"UnitPoints", true, eBody, {"U1", "U1", "", ""}, {"P1", "P2", "P1", "P2"}, false},
        {"LocationPoints",
         false,
         eInspection,
         {"Tür 1", "Tür 1", "Tür 2", "Tür 2"},
         {"Tür 1: P1", "Tür 1: P2", "Tür 2: P1", "Tür 2: P2"},
         true},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.view);
        TSelectPath selection;
        selection.Assign(Selection);
        selection.Entity = test.entity;
        if (test.noData)
            selection.OnDataNotEmpty = [](int) { return false; };
        TLocationPoint points(GetDataBaseSystem(), ltdPoint);
        points.Open(selection);
        TLocPointDataSet &set = *points.DataSet();
        EXPECT_EQ(set.View()->Name(), QString::fromLatin1(test.view));
        QStringList unitNames, pointNames;
        for (set.First(); !set.Eof(); set.Next()) {
            unitNames << set.UnitName();
            pointNames << set.LocPointName();
            // A location id of 0 means that the view has no location.
            EXPECT_EQ(set.LocId() != 0, test.hasLocation);
            EXPECT_GT(set.PointId(), 0);
        }
        set.Close();
        EXPECT_EQ(unitNames, test.unitNames);
        EXPECT_EQ(pointNames, test.pointNames);
    }
}

TEST_F(PassRecords, LoadedPointsCarryKeyTitleLocationAndFlags)
{
    // Only point 2 is changed. Both units use the same two points, so the change shows at the last
    // of the four entries, which is P2 of the second unit.
    Run(QStringLiteral("UPDATE Point SET Optional = 1, Manual = 0, Type = %1 WHERE Id = 2").arg(int(ptHigh)));
    PRule rule = TRule::CreateRule(richtKfz1);
    // A copy of the rule's limit, so LoadPoints works on this one and not on the rule's own.
    TLimit limit = rule->Limit;
    TLocationPoint points(GetDataBaseSystem(), ltdPoint);
    TPunkteList list;
    points.LoadPoints(Selection, list, &rule->Point(), limit);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0]->Name(), "K1");
    EXPECT_EQ(list[0]->Messpunkt(), "P1");
    EXPECT_EQ(list[0]->Messort(), "Tür 1, U1");
    EXPECT_FALSE(list[0]->Optional());
    EXPECT_EQ(list[3]->Name(), "K2");
    EXPECT_TRUE(list[3]->Optional());
    EXPECT_EQ(list[3]->PointType(), ptHigh);

    TPropList props;
    // The list has one property for each point, in the order of the loaded points; index 1 is P2
    // of the first unit, with its details in a nested list.
    points.GetPropList(Selection, props, rule->Point());
    ASSERT_EQ(props.Count(), 4);
    EXPECT_EQ(props[1].Name(), "Items");
    ASSERT_NE(props[1].List(), nullptr);
    EXPECT_EQ(props[1].List()->Value(QStringLiteral("System")), "Tür 1, U1");
    EXPECT_EQ(props[1].List()->Value(QStringLiteral("Point")), "P2");
}

TEST_F(PassRecords, AnUndefinedRatingIsNullAndReadsBackUndefined)
{
    // A rating has three states but the column holds true or false, so undefined is stored as null
    // and must not come back as bad.
    const struct
    {
        TValid valid;
        QVariant stored;
    } cases[] = {{fUndef, QVariant()}, {fGood, true}, {fBad, false}};
    for (const auto &test : cases) {
        EXPECT_EQ(ValidToVariant(test.valid), test.stored);
        EXPECT_EQ(VariantToValid(ValidToVariant(test.valid)), test.valid);
    }
    // MySQL's BIT(1) as the driver hands it over.
    EXPECT_EQ(VariantToValid(QString(QChar(0))), fBad);
    // The character's code counts, not whether the string is empty: both strings have one
    // character, code 0 is bad and code 1 is good.
    EXPECT_EQ(VariantToValid(QString(QChar(1))), fGood);
    // A plain QVariant::toBool() would take this one zero byte for true, because the array is
    // neither empty nor the text "0" or "false".
    EXPECT_EQ(VariantToValid(QByteArray(1, '\0')), fBad);
    EXPECT_EQ(VariantToValid(qlonglong(0)), fBad);
}
