// The live measuring model: smoothing, travel, index comparison, the measuring kind asked for last and
// the commands on the thread "Command", against the simulated box and an older box over a pty.
#include "box/service/Sensor.Service.h"
#include "boxwindows/Measure.Model.h"
#include "boxwindows/tests/BoxRig.h"
#include "boxwindows/tests/RecordingForm.h"
#include "foundation/base/DebugFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Fixture for the live model with a recording window, by default on the simulated box. The model
// works with the rig's options themselves: a test changes rig.options after the model is made and
// the next calculation follows. The members are declared so that the model goes before the window
// and the box it uses.
class MeasureModelTest : public testing::Test
{
protected:
    explicit MeasureModelTest(BoxRig::TKind kind = BoxRig::bkSim) : rig(kind) {}
    // Closing the model first ends its work while the window it reports to still exists.
    void TearDown() override { model->Close(); }
    bool WaitOnline()
    {
        TSensorServer::Current().FormReady(*model);
        return WaitFor([&] { return form.Online; }, 20000);
    }

    BoxRig rig;
    RecordingForm form;
    std::shared_ptr<TMeasureModel> model = TSensorModel::Make<TMeasureModel>(form, rig.options);
};

// The base factor is gap / 350, or gap / 80 for a box that averages itself, and the extra factor
// is gap / averaging time, where a time below 350 counts as 350. Neither exceeds 1: a gap of 3000
// gives 1 for both. A gap of 40 with a time of 100 therefore gives 40 / 350 twice.
TEST_F(MeasureModelTest, SmoothingFactorsFollowTheGapAndTheAveragingTime)
{
    const struct
    {
        double Gap;
        bool BoxAverages;
        quint32 Mittelzeit;
        double Grund, Mittel;
    } table[] = {
        {40, false, 2000, 40.0 / 350, 40.0 / 2000}, // a box without averaging
        {400, false, 2000, 1.0, 400.0 / 2000},      // a gap beyond the base period: the sample replaces
        {40, true, 2000, 0.5, 40.0 / 2000},         // a box that averages itself over 80 ms
        {40, false, 350, 40.0 / 350, 40.0 / 350},   // averaging time at the base period: one factor
        {40, false, 100, 40.0 / 350, 40.0 / 350},   {3000, false, 2000, 1.0, 1.0},
    };
    for (const auto &row : table) {
        rig.options.Mittelzeit = row.Mittelzeit;
        model->CalcFactors(row.Gap, row.BoxAverages);
        EXPECT_DOUBLE_EQ(model->Grundmittel(), row.Grund) << row.Gap << " " << row.Mittelzeit;
        EXPECT_DOUBLE_EQ(model->Mittelung(), row.Mittel) << row.Gap << " " << row.Mittelzeit;
    }
    // The loop left other factors behind, so they are computed afresh for the steps below.
    rig.options.Mittelzeit = 2000;
    model->CalcFactors(40, false);
    double value = 0;
    // A step adds factor x (sample - value): 0 + 40 / 350 x (350 - 0) = 40.
    model->Smooth(value, 350);
    EXPECT_DOUBLE_EQ(value, 40.0);
    // Now the slower factor applies: 40 + 40 / 2000 x (2040 - 40) = 80.
    model->SetExtraAverage(true);
    model->Smooth(value, 2040);
    EXPECT_DOUBLE_EQ(value, 40.0 + 2000 * 40.0 / 2000);
    // The flag takes effect in Smooth without calculating the factors again. The extra average
    // must be off as well, since it would use its own factor.
    SetDebugFlags(TDebugFlags{debugKeineGrundmittelung});
    model->SetExtraAverage(false);
    model->Smooth(value, 7);
    EXPECT_EQ(value, 7.0) << "without base averaging the sample replaces the value";
}

// A nonzero first value means measured travel, whatever the stiffness, even NaN. Without it,
// travel is computed only from a stiffness above zero; zero, a negative value and NaN give none.
TEST(TravelKindTest, MeasuredComputedOrNone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        uint8_t Interl;
        double Stiffness;
        bool HasWeg, SimWeg;
    } table[] = {
        {0, 0.0, false, false},  {1, 0.0, true, false},  {0, 2.5, true, true},
        {0, -1.0, false, false}, {0, nan, false, false}, {1, nan, true, false},
    };
    for (const auto &row : table) {
        const TTravelKind kind = TravelKind(row.Interl, row.Stiffness);
        EXPECT_EQ(kind.HasWeg, row.HasWeg) << int(row.Interl) << " " << row.Stiffness;
        EXPECT_EQ(kind.SimWeg, row.SimWeg) << int(row.Interl) << " " << row.Stiffness;
    }
}

// The first number that differs decides. Upload 5 against block 4 has advanced although the ident
// falls from 9 to 1, and 4 against 5 has not although it rises from 1 to 9. With equal numbers,
// 3.2 to 4.1 is an advance, because the ident outweighs the measurement. Equal throughout is no
// advance.
TEST(IndexAdvancedTest, ComparesTheUploadNumberThenIdentThenMeasurement)
{
    const struct
    {
        int Upload, Block;
        TMessIndex Before, Now;
        bool Advanced;
    } table[] = {
        {5, 4, {9, 0}, {1, 0}, true},  {4, 5, {1, 0}, {9, 0}, false}, {4, 4, {3, 0}, {4, 0}, true},
        {4, 4, {3, 2}, {4, 1}, true},  {4, 4, {4, 1}, {3, 2}, false}, {4, 4, {4, 1}, {4, 2}, true},
        {4, 4, {4, 2}, {4, 2}, false},
    };
    for (const auto &row : table)
        EXPECT_EQ(IndexAdvanced(row.Upload, row.Block, row.Before, row.Now), row.Advanced)
            << row.Upload << " " << int(row.Before.Ident) << "." << int(row.Before.Messung) << " -> "
            << int(row.Now.Ident) << "." << int(row.Now.Messung);
}

TEST_F(MeasureModelTest, TheKindAskedForLastIsTheOneTheBoxKeeps)
{
    ASSERT_TRUE(WaitOnline());
    // The test needs this starting point: only from 0 is the sequence 1, 0 a change and its
    // return.
    ASSERT_EQ(model->Messart(), 0);
    model->SetMessart(1);
    model->SetMessart(0);
    ASSERT_TRUE(WaitFor([&] { return model->PendingTasks() == 0; }));
    int boxKind = -1;
    // The box itself is asked through a login of its own, as the model's value would only repeat
    // the request. AddTaskAndWait returns after the task has run, so boxKind is set when it is
    // compared.
    model->AddTaskAndWait([&] {
        auto measure = TSensorServer::Current().Login<IMeasure>(*model, snMain, ltConfig);
        boxKind = measure->GetMessart();
    });
    EXPECT_EQ(boxKind, 0) << "0, 1, 0 in quick succession leaves the box at 0";
    // The number of tasks must stay the same, which shows that no new task was queued for a kind
    // already asked for.
    const int tasks = model->PendingTasks();
    model->SetMessart(0);
    EXPECT_EQ(model->PendingTasks(), tasks) << "the kind asked for last is not sent again";
}

// The older box is needed because it keeps a list of the commands it received.
class MeasureModelOlder : public MeasureModelTest
{
protected:
    MeasureModelOlder() : MeasureModelTest(BoxRig::bkOlder) {}
};

TEST_F(MeasureModelOlder, CommandsSetWhileOneWaitsReachTheBoxAsTheLast)
{
    ASSERT_TRUE(WaitOnline());
    // Connecting may already have sent commands, so only those after this count belong to the
    // test.
    const std::size_t before = rig.older->Commands().size();
    {
        // The slot is held: the command thread waits for it with what it took.
        const TSensorLogin hold = TSensorServer::Current().Login(*model, snMain, ltNormal);
        model->Command(cmTara);
        model->Command(cmTrigger);
        model->Command(cmNewMeas);
    }
    // The size is tested too, because an older cmNewMeas could already stand at the end of the
    // list.
    ASSERT_TRUE(WaitFor([&] {
        const auto commands = rig.older->Commands();
        return commands.size() > before && commands.back() == cmNewMeas;
    }));
    const auto commands = rig.older->Commands();
    const std::vector<TAnweisung> sent(commands.begin() + std::ptrdiff_t(before), commands.end());
    // The box may see cmNewMeas alone, or one of cmTara and cmTrigger followed by cmNewMeas: one
    // command in flight and one waiting, where a later command replaces the waiting one.
    EXPECT_LT(sent.size(), 3u) << "three commands set in quick succession are not queued";
    // The thread may have taken the first or the second command before the slot held it; the one it did
    // not take was replaced and is never sent.
    EXPECT_LE(std::count(sent.begin(), sent.end(), cmTara) + std::count(sent.begin(), sent.end(), cmTrigger),
              1)
        << "only the command in flight is sent before the last";
}
} // namespace
