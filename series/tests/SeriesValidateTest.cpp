/*
 * Checks how a series judges its measurements as a whole: whether they can be synchronised, which
 * hint is shown, the overall rating and the block number. OpenWith() hands prepared measurements
 * to the agents and starts the series; the tests then read the result from the validation object,
 * from the reviews and from the cells. Each measurement carries its own state, and the worst one
 * decides the hint. The last test uses the reviews alone, without a series.
 */
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "series/Series.Validate.h"
#include "series/tests/SeriesAgentsFixture.h"

#include "uicore/mvc/MVC.Entry.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Adds to the fixture a way to open a series with measurements that differ from each other, such
// as rated, unreadable or foreign ones, where Open() makes them all alike.
class SeriesValidate : public SeriesAgentsFixture
{
protected:
    // Opens the series with points of measuring kind 0 for the measurements given.
    void OpenWith(const std::vector<PSyncItem> &items, int points = 0)
    {
        common->Agents()->Close();
        TPunkteList pointList;
        for (int k = 0; k < points; ++k)
            pointList.Add(Point(QStringLiteral("P%1").arg(k + 1), false, 0));
        Points().SetPunkte(pointList);
        TSyncList list;
        for (const PSyncItem &item : items)
            list.Add(item);
        Mess().SetMessungen(list);
        common->Start();
    }
    PSyncItem Rated(const QString &name, TValid valid)
    {
        PSyncItem item = Item(name);
        // The rating is set before the item enters a list, so it is already there when the series
        // starts.
        item->SetValid(valid);
        return item;
    }
    // A file the loader cannot read.
    PSyncItem Broken(const QString &name)
    {
        QFile file(folder.Path(name + QStringLiteral(".qzdx")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kein XML");
        // Closing writes the buffered text out, so the loader meets the bad content and not an
        // empty file.
        file.close();
        // A failed load still gives an item; the failure shows in its state, sLoad.
        return TSyncItem::CreateAndLoad(file.fileName());
    }
    TSyncValidate &Validate() const { return *common->Validate(); }
};

} // namespace

TEST_F(SeriesValidate, AnEmptySeriesCannotBeSynchronised)
{
    QList<TReview> updates;
    // Hooked up before OpenWith(), so that the updates sent while the series is closed and started
    // are collected too.
    common->Reviews().OnUpdate = [&](TReviews &, TReview review) { updates << review; };
    OpenWith({});
    EXPECT_FALSE(Validate().Valid());
    EXPECT_EQ(Validate().FileCount(), 0);
    EXPECT_EQ(Validate().ValidationHint(), "Abgleich nicht möglich: Keine Messungen vorhanden");
    EXPECT_EQ(Validate().AllGoodHint(), "");
    const TReviewItem &sync = common->Reviews().GetItem(revSync);
    EXPECT_TRUE(sync.Error);
    EXPECT_TRUE(sync.Refusal) << "the hint says itself that synchronising is not possible";
    EXPECT_EQ(sync.Msg, Validate().ValidationHint());
    EXPECT_TRUE(updates.contains(revSync));
}

// A single bad rating wins wherever it stands. Undefined ratings are passed over as long as one
// good one exists: good, undefined, good gives "Ja". With nothing but undefined ratings there is
// no hint at all.
TEST_F(SeriesValidate, OneBadRatingAnywhereDecidesTheOverallRating)
{
    struct Case
    {
        std::vector<TValid> ratings;
        const char *hint;
    } cases[] = {{{fGood, fUndef, fGood}, "Alle i.O.: Ja"},
                 {{fBad, fGood, fGood}, "Alle i.O.: Nein"},
                 {{fGood, fGood, fBad}, "Alle i.O.: Nein"},
                 {{fUndef, fUndef}, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        std::vector<PSyncItem> items;
        // The number of items so far goes into the name (r0, r1, ...), so each measurement of a
        // case has its own file.
        for (TValid valid : c.ratings)
            items.push_back(Rated(QStringLiteral("r%1").arg(items.size()), valid));
        OpenWith(items);
        EXPECT_EQ(Validate().AllGoodHint(), c.hint);
        EXPECT_EQ(Validate().FileCount(), int(c.ratings.size()));
    }
}

TEST_F(SeriesValidate, ALimitConflictIsNoErrorWhenTheOptionsSaySo)
{
    common->Agents()->Close();
    TPunkteList points;
    // The point asks for measuring kind 1 while the sample file has kind 0; this difference alone
    // produces the state sLimit.
    points.Add(Point(QStringLiteral("P1"), false, 1));
    Points().SetPunkte(points);
    TSyncList list;
    list.Add(Item(QStringLiteral("kind0")));
    Mess().SetMessungen(list);
    common->Start();
    ASSERT_EQ(Mess().Messungen()[0]->State(), TState::sLimit);
    EXPECT_FALSE(Validate().Valid());
    EXPECT_TRUE(Validate().Conflict());
    EXPECT_GT(Entry(Mess(), 0, "State")->Error(), 0) << "the cell of the failing measurement";

    // The option takes effect at once, without a new start. The conflict itself remains reported;
    // it merely no longer counts as an error for the series, the cell or the review.
    Validate().SetOptions({roNoLimitError});
    EXPECT_TRUE(Validate().Valid());
    EXPECT_TRUE(Validate().Conflict());
    EXPECT_EQ(Entry(Mess(), 0, "State")->Error(), 0);
    EXPECT_FALSE(common->Reviews().GetItem(revSync).Error);
}

TEST_F(SeriesValidate, TheHintNamesTheWorstErrorAndTheBlockIsTheSmallestOfTheValidOnes)
{
    // The first file was measured to another standard than the points, which gives sRule; the
    // second cannot be read, which gives sLoad. The load error ranks higher, so the hint is the
    // one for sLoad although it stands in the second row.
    OpenWith(
        {Item(QStringLiteral("other"), {.Block = 3, .Standard = richtKom}), Broken(QStringLiteral("broken"))},
        2);
    ASSERT_EQ(Mess().Messungen()[0]->State(), TState::sRule);
    ASSERT_EQ(Mess().Messungen()[1]->State(), TState::sLoad);
    EXPECT_FALSE(Validate().Valid());
    EXPECT_EQ(Validate().ValidationHint(), TSyncItem::GetSyncHint(TState::sLoad));
    EXPECT_EQ(Validate().ValidationHint(), "Fehler beim Laden aufgetreten");
    EXPECT_FALSE(common->Reviews().GetItem(revSync).Refusal) << "a reason, which a window introduces";
    EXPECT_EQ(Validate().BlockNr(), 0) << "no valid measurement";

    // Block 5 is the smallest number but belongs to the file of the other standard. Of the valid
    // blocks 12 and 7 the smaller is taken, hence 7, while the file count includes all three.
    OpenWith({Item(QStringLiteral("b12"), {.Block = 12, .Standard = Standard}),
              Item(QStringLiteral("b5"), {.Block = 5, .Standard = richtKom}),
              Item(QStringLiteral("b7"), {.Block = 7, .MessNum = 2, .Standard = Standard})},
             3);
    EXPECT_EQ(Validate().BlockNr(), 7);
    EXPECT_EQ(Validate().FileCount(), 3);
}

TEST_F(SeriesValidate, TheOpenDatabasePassLocksTheMeasurements)
{
    // Any number other than 0 stands for an open pass here; going back to 0 releases the
    // measurements again.
    Validate().SetDurchgang(4);
    EXPECT_FALSE(Mess().CanChange());
    Validate().SetDurchgang(0);
    EXPECT_TRUE(Mess().CanChange());
}

// GetReview() looks only at the reviews in the set it is given. A flagged one comes first, then
// one that merely has a message; with neither, the answer is revSync with an empty text.
TEST(SeriesReviews, TheFirstFlaggedReviewComesBeforeMessages)
{
    TReviews reviews;
    const TReviewSet allButScanner{revTreeNode, revProperty, revSelection, revDataset, revSync};
    EXPECT_EQ(reviews.GetReview(allButScanner).Review, revSync);
    EXPECT_TRUE(reviews.GetReview(allButScanner).Msg.isEmpty());

    reviews.SetReview(revProperty, false, QStringLiteral("Prüfer fehlt"));
    // Flagged, but not in the set asked for, so the unflagged message of revProperty is still the
    // answer.
    reviews.SetReview(revScanner, true, QStringLiteral("Scanner fehlt"));
    EXPECT_EQ(reviews.GetReview(allButScanner).Review, revProperty) << "a message without flag";

    reviews.SetReview(revSync, true, QStringLiteral("Datei defekt"));
    const TReviewItem item = reviews.GetReview(allButScanner);
    EXPECT_EQ(item.Review, revSync);
    EXPECT_TRUE(item.Error);
    EXPECT_EQ(item.Msg, "Datei defekt");

    // With the flagged review gone, the message set earlier for revProperty comes up again.
    reviews.DelReview(revSync);
    EXPECT_EQ(reviews.GetReview(allButScanner).Review, revProperty);
    reviews.Clear();
    EXPECT_TRUE(reviews.GetItem(revProperty).Msg.isEmpty());
    // After Clear() an item can still be asked for and carries its own review number.
    EXPECT_EQ(reviews.GetItem(revScanner).Review, revScanner);
}
