// The window "Details": the box data of the present slots of a measurement, one column per slot, the
// lines that depend on the box model and its firmware, and the window opened with F4 from the main
// window, following the main window's measurement.
#include "app/main/Main.Form.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "boxwindows/Upload.Details.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/NumberFormat.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
// A slot as an older box (OTR2, firmware build 60) delivers it.
TSenItem OlderSlot(uint8_t ident)
{
    // A complete record that the tests take as it is or change in single fields. The ident comes
    // back as "Mess ID" and tells the slots apart.
    TSenItem item;
    item.Info.Present = true;
    item.Info.BlockNr = 12;
    item.Info.Version = {2, 1, 2, 3, 0, 60, {272, 'C', 19, 354}};
    TErgebnis &e = item.Ergebnis;
    e.ID = {ident, 0};
    e.Vol = 300;
    e.Bewertung = fGood;
    e.Messtyp = {uint8_t(richtKfz1), 1};
    e.Zeitpunkt = {2024, 5, 17, 14, 30, 15, 0};
    e.Sensor = {4321, 0, 1, 99};
    e.CalDate = {2024, 1, 15};
    e.Rate = 3;
    e.Interleave = 2;
    e.Incr = 1;
    // Offset and stiffness are given in sixteenths, as the expected texts show: 32 / 16 = 2.0 N
    // for "Vorlast" and 400 / 16 = 25.0 for "Steifigkeit".
    e.Offset = 32;
    e.Stiffness = 400;
    e.Auto = aTriple;
    e.CalTime = 12;
    // The first value is the peak force and the last the effective force, both in sixteenths of a
    // newton: 2400 gives 150 N, 1700 gives 106.25 N. The 330 between them is the pulse duration,
    // counted in samples.
    item.Resultat.Values = {2400, 0, 330, 0, 1700};
    return item;
}

// Rows of force samples; those named in withTravel also carry travel.
TRows RowsOf(int count, std::initializer_list<int> withTravel)
{
    TRows rows;
    // withTravel holds row indexes counted from 0, so {0} gives travel to the row of the first
    // slot.
    for (int r = 0; r < count; ++r) {
        TRow &row = rows.Add();
        TRowData data;
        // 0.002 s per sample is 500 Hz, the rate at which the 330 samples of OlderSlot last 0.66
        // s.
        data.Form.Delta = 0.002;
        data.Form.Physic = puNewton;
        data.Pack = TSamples(300, 16);
        row.SetData_F(data);
        if (std::find(withTravel.begin(), withTravel.end(), r) != withTravel.end()) {
            data.Form.Physic = puMeter;
            // Travel is sampled more thinly than force: 150 samples with a Skew of 2 cover the
            // same stretch as the 300 force samples, and "Kraft und Weg" reads "300 + 300". Delta
            // stays as set for the force.
            data.Form.Skew = 2;
            data.Pack = TSamples(150, 256);
            row.SetData_S(data);
        }
    }
    return rows;
}

// Gives a pointer into the caller's vector, valid only as long as that vector lives and is not
// changed, or null if no line has exactly this caption. The tests use null to check that a line is
// left out.
const TDetailsLine *LineOf(const std::vector<TDetailsLine> &lines, const char *caption)
{
    for (const TDetailsLine &line : lines)
        if (line.Caption == QString::fromUtf8(caption))
            return &line;
    return nullptr;
}

// The captions in the order of the lines, for checking where a line stands.
QStringList Captions(const std::vector<TDetailsLine> &lines)
{
    QStringList captions;
    for (const TDetailsLine &line : lines)
        captions.append(line.Caption);
    return captions;
}

// A gap between two present slots must not move the later one to the left: the columns reach up to
// the last present slot, so slots 1 and 3 give three cells per line, the middle one empty.
TEST(DetailsLines, SlotsOneAndThreeLeaveTheSecondColumnEmpty)
{
    TSen sen{};
    sen[0] = OlderSlot(7);
    sen[2] = OlderSlot(9);
    // An instance number is appended to the block number, so 12 becomes "12  -2-]" in the third
    // column, while the first slot, which sets none, shows the bare "12".
    sen[2].Info.Instance = 2;
    const TRows rows = RowsOf(3, {0});
    const std::vector<TDetailsLine> lines = DetailsLines(sen, rows);
    ASSERT_FALSE(lines.empty());
    for (const TDetailsLine &line : lines) {
        ASSERT_EQ(line.Cells.size(), 3) << line.Caption.toStdString();
        EXPECT_TRUE(line.Cells[1].isEmpty()) << line.Caption.toStdString();
    }
    EXPECT_EQ(LineOf(lines, "Mess ID")->Cells, (QStringList{"7", "", "9"}));
    EXPECT_EQ(LineOf(lines, "Blocknummer")->Cells, (QStringList{"12", "", "12  -2-]"}));
    // Only the first slot's row has travel: the line is there, with an empty cell for slot 3.
    EXPECT_EQ(LineOf(lines, "Kraft und Weg")->Cells, (QStringList{"300 + 300", "", ""}));
    EXPECT_EQ(Captions(lines).indexOf(QStringLiteral("Kraft und Weg")),
              Captions(lines).indexOf(QStringLiteral("Verlaufswerte")) + 1)
        << "a line keeps its place among the others";
}

TEST(DetailsLines, TheValuesOfAnOlderBoxInTheirUnits)
{
    TSen sen{};
    sen[0] = OlderSlot(7);
    const std::vector<TDetailsLine> lines = DetailsLines(sen, RowsOf(1, {0}));
    const auto cell = [&lines](const char *caption) {
        const TDetailsLine *line = LineOf(lines, caption);
        return line ? line->Cells.value(0) : QStringLiteral("<none>");
    };
    EXPECT_EQ(cell("Protokoll Version"), QStringLiteral("2.1"));
    EXPECT_EQ(cell("Software Version"), QStringLiteral("2.3.0.60"));
    EXPECT_EQ(cell("Box ID"), QStringLiteral("0272.0354.C-19"));
    EXPECT_EQ(cell("Sensor ID"), QStringLiteral("4321.0099-1"));
    // OlderSlot sets no upload time; the line stays and says that it is unknown.
    EXPECT_EQ(cell("Upload-Zeitpunkt"), QStringLiteral("<unbekannt>"));
    EXPECT_EQ(cell("Bewertung d. Box"), QStringLiteral("i.O."));
    EXPECT_EQ(cell("Richtlinie"), StandardName(richtKfz1));
    EXPECT_EQ(cell("Abtastrate"), TSensorParamOTR2().Rate2Str(3));
    EXPECT_EQ(cell("Wegdaten-Versatz"), QStringLiteral("2"));
    EXPECT_EQ(cell("Inkremental-Geber"), QStringLiteral("1 : 2"));
    // The expected numbers go through FloatToStrPrec themselves, so these checks cover the
    // conversion from the raw values and the number of digits, not how a number is written.
    EXPECT_EQ(cell("Spitzenkraft"), FloatToStrPrec(4, 1, 150.0) + QStringLiteral(" N"));
    EXPECT_EQ(cell("Effektivkraft"), FloatToStrPrec(4, 1, 106.25) + QStringLiteral(" N"));
    EXPECT_EQ(cell("Pulsdauer"), FloatToStrPrec(3, 2, 0.66) + QStringLiteral(" s"))
        << "330 samples at 500 Hz";
    EXPECT_EQ(cell("Vorlast"), FloatToStrPrec(3, 1, 2.0) + QStringLiteral(" N"));
    EXPECT_EQ(cell("Steifigkeit"), FloatToStrPrec(3, 9, 25.0) + u' ' + StiffnessUnitSymbol(richtKfz1));
    EXPECT_EQ(cell("Auto-Sequenz"), QStringLiteral("Triple"));
    EXPECT_EQ(cell("Simulation"), QStringLiteral("<none>"));

    // With this flag the pulse duration is shown as its bare sample count, 330 instead of 0.66 s.
    // The flags are cleared right after the call and before the check, so that they do not reach
    // other tests.
    SetDebugFlags(TDebugFlags{debugPulsdauerAlsAnzahl});
    const std::vector<TDetailsLine> counted = DetailsLines(sen, RowsOf(1, {}));
    SetDebugFlags({});
    EXPECT_EQ(LineOf(counted, "Pulsdauer")->Cells, QStringList{QStringLiteral("330")});
}

TEST(DetailsLines, TheLinesFollowTheBoxModelAndItsFirmware)
{
    // The cases pin down on which side of a firmware limit a build lies, not the limit itself: box
    // 272 shows "Effektivkraft" with build 60 but not with 36, and "Pulsdauer" with 36 but not
    // with 28. Build 1 of btOT3 still has "Auto-Sequenz", so the model decides as well as the
    // number. The btSim model shows "Simulation" even with the flag off.
    const struct
    {
        uint16_t IdNr;
        uint16_t Build;
        bool Simulation;
        std::vector<const char *> Shown, Hidden;
    } cases[] = {
        {272, 60, false, {"Bewertung d. Box", "Effektivkraft", "Pulsdauer", "Auto-Sequenz"}, {"Simulation"}},
        {510, 54, false, {"Bewertung d. Box", "Effektivkraft", "Pulsdauer"}, {"Auto-Sequenz"}},
        {272, 36, false, {"Pulsdauer", "Inkremental-Geber"}, {"Effektivkraft", "Auto-Sequenz"}},
        {272, 28, false, {"Wegdaten-Versatz"}, {"Pulsdauer", "Effektivkraft"}},
        {BoxModel(btOT3).IdNr,
         1,
         false,
         {"Auto-Sequenz"},
         {"Bewertung d. Box", "Wegdaten-Versatz", "Inkremental-Geber", "Effektivkraft", "Pulsdauer"}},
        {BoxModel(btOT3).IdNr, 1, true, {"Simulation"}, {}},
        {BoxModel(btSim).IdNr, 1, false, {"Simulation", "Auto-Sequenz"}, {"Bewertung d. Box"}},
    };
    for (const auto &c : cases) {
        TSen sen{};
        sen[0] = OlderSlot(1);
        // Only these three fields differ from OlderSlot. The measured values are the same in each
        // case, so a hidden line is due to the model or the firmware and not to lacking data.
        sen[0].Info.Version.BoxID.IdNr = c.IdNr;
        sen[0].Info.Version.SoftBuild = c.Build;
        sen[0].Info.Simulation = c.Simulation;
        const std::vector<TDetailsLine> lines = DetailsLines(sen, RowsOf(1, {}));
        const std::string name = std::to_string(c.IdNr) + "/" + std::to_string(c.Build);
        // Captions named in neither list are not checked; a new line in the window needs its own
        // entry here.
        for (const char *caption : c.Shown)
            EXPECT_NE(LineOf(lines, caption), nullptr) << name << ": " << caption;
        for (const char *caption : c.Hidden)
            EXPECT_EQ(LineOf(lines, caption), nullptr) << name << ": " << caption;
    }
}

TEST(DetailsLines, OddBoxRecordsGiveTextsNotFailures)
{
    TSen sen{};
    sen[0] = OlderSlot(1);
    // Each value here lies outside its range: no standard has the number 200, and there is no
    // month 13 or day 40. An unknown standard falls back to the name of richtNil, an unknown
    // rating or sequence to the range error text with its number.
    sen[0].Ergebnis.Messtyp.Richtlinie = 200;
    sen[0].Ergebnis.Bewertung = 9;
    sen[0].Ergebnis.Zeitpunkt = {2024, 13, 40, 0, 0, 0, 0};
    // A date of zeros, as in a record that was not filled, counts as invalid too.
    sen[0].Ergebnis.CalDate = {};
    sen[0].Ergebnis.Auto = TAuto(77);
    const std::vector<TDetailsLine> lines = DetailsLines(sen, TRows());
    EXPECT_EQ(LineOf(lines, "Richtlinie")->Cells[0], StandardName(richtNil));
    EXPECT_EQ(LineOf(lines, "Bewertung d. Box")->Cells[0], RangeErrorStr(9));
    EXPECT_EQ(LineOf(lines, "Messzeitpunkt")->Cells[0], QStringLiteral("<ungültig>"));
    EXPECT_EQ(LineOf(lines, "Kalibrierung")->Cells[0], QStringLiteral("<ungültig>"));
    EXPECT_EQ(LineOf(lines, "Auto-Sequenz")->Cells[0], RangeErrorStr(77));
    EXPECT_EQ(LineOf(lines, "Komprimierung"), nullptr) << "no row, no row lines";
    // With no slot present there are no lines at all, not lines without cells.
    EXPECT_TRUE(DetailsLines(TSen{}, TRows()).empty());
}

// The main window opens "Details" with F4; the window follows the main window's measurement.
TEST(DetailsWindow, OpenedWithF4AndFollowingTheMeasurement)
{
    BoxRig rig;
    // The start window would hold the keys of the main window's first show.
    rig.options.DisplFlags.exclude(dfShowLogo);
    auto main = std::make_unique<TFormMain>(rig.options, QStringList{QStringLiteral("Morvellant")});
    // The main window's idle actions are let run out first, so that none of them interferes with
    // the steps below.
    ASSERT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0; }));
    // Replaces the rig's box windows by ones that work on the main window's measurement. Only then
    // does "Details", registered next, show the slots set below and not those of the rig's own
    // measurement.
    rig.windows = std::make_unique<TBoxWindows>(rig.options, main->Meas());
    RegisterBoxForms(*TFormManager::Instance(), *rig.windows);
    // A reference into the main window's measurement: writing to it changes the slots at once, but
    // the open window shows them only after UpdateView with uvDetails.
    TSen &sen = main->Meas().Rule().Sen;
    sen[0] = OlderSlot(7);
    sen[2] = OlderSlot(9);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    // The key goes to the main window, which has to be exposed by now to take it.
    QTest::keySequence(main.get(), QKeySequence(Qt::Key_F4));
    QPointer<TFormSenData> form =
        qobject_cast<TFormSenData *>(TFormManager::Instance()->FormLook(QStringLiteral("Details")).Form());
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Details"));
    QTreeWidget &list = *form->ListView();
    // One column for the captions and three for the slots; slot 2 is empty but keeps its column.
    ASSERT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.headerItem()->text(3), QStringLiteral("Messung 3"));
    // Searches the caption column anew at each call. Filling the list again replaces its items, so
    // an item kept from before UpdateView must not be used after it.
    const auto row = [&list](const QString &caption) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = list.findItems(caption, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_TRUE(row(QStringLiteral("Mess ID")));
    EXPECT_EQ(row(QStringLiteral("Mess ID"))->text(1), QStringLiteral("7"));
    EXPECT_EQ(row(QStringLiteral("Mess ID"))->text(2), QString());
    EXPECT_EQ(row(QStringLiteral("Mess ID"))->text(3), QStringLiteral("9"));
    Keep(*form, "Details");

    // The slots are now 1 and 2, so the last column goes: the captions and two slots make three.
    sen[1] = OlderSlot(8);
    sen[2] = {};
    main->UpdateView(TUpdateFlags{uvDetails});
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(row(QStringLiteral("Mess ID"))->text(2), QStringLiteral("8"));
    EXPECT_EQ(list.topLevelItemCount(), int(DetailsLines(sen, main->Meas().Rows()).size()))
        << "the list is filled afresh, not appended to";

    form->close();
    EXPECT_TRUE(WaitFor([&] { return !form; })) << "freed on close";
    // No check follows: the update itself must get by without the window that has just been closed
    // and freed.
    main->UpdateView(TUpdateFlags{uvDetails});
}

// Filled anew for each measurement, the window takes the size its lines need: the same lines again leave
// it as it is, fewer slots narrow it again, and a size its user gave it stays. Every column can be read
// without scrolling.
TEST(DetailsWindow, FitsItsLinesAndKeepsTheSizeItsUserGaveIt)
{
    BoxRig rig;
    TMeas &meas = *rig.meas;
    TSen &sen = meas.Rule().Sen;
    sen[0] = OlderSlot(7);
    sen[2] = OlderSlot(9);
    // Built directly, without the form manager, and filled through UpdateMeas, so the test alone
    // decides when the window is filled.
    TFormSenData form(nullptr, meas);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Two conditions: no horizontal scroll bar is shown, and the columns together are no wider
    // than the visible part of the list.
    const auto readable = [&form] {
        const QTreeWidget &list = *form.ListView();
        return !list.horizontalScrollBar()->isVisible() &&
               list.header()->length() <= list.viewport()->width();
    };
    // The size for slots 1 and 3, which the later steps must leave or return to.
    const QSize three = form.size();
    // The list takes its new width with the window's next layout.
    EXPECT_TRUE(WaitFor(readable));
    // Several rounds, because a window that grew a little with each filling would show it here.
    for (int again = 1; again <= 3; ++again) {
        form.UpdateMeas(meas);
        EXPECT_EQ(form.size(), three) << "shown again " << again << " times";
    }

    // The steps build on one another: each starts with the slots and the size the one before left.
    // The last one therefore begins with the third slot present, sets a size of its own and then
    // loses the slot.
    const struct
    {
        const char *Step;
        bool ThirdSlot;
        QSize Resized;
        bool Narrower;
    } steps[] = {{"one slot less", false, {}, true},
                 {"the slot back", true, {}, false},
                 {"sized by its user, then one slot less", false, three + QSize(120, 40), false}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Step);
        // A default QSize is invalid, so {} in the table means that the user does not resize in
        // this step.
        if (step.Resized.isValid())
            form.resize(step.Resized);
        // Taken after the resize and before the new filling, so the comparison below shows what
        // the filling alone did.
        const QSize before = form.size();
        // An empty item is a slot that is not present, which removes the third column.
        sen[2] = step.ThirdSlot ? OlderSlot(9) : TSenItem();
        form.UpdateMeas(meas);
        EXPECT_TRUE(WaitFor(readable));
        // A size given by the user is compared exactly, although the lines now need less width.
        // Without one, losing a slot must only make the window narrower, and getting it back must
        // restore the first size exactly.
        if (step.Resized.isValid())
            EXPECT_EQ(form.size(), step.Resized);
        else if (step.Narrower)
            EXPECT_LT(form.width(), before.width());
        else
            EXPECT_EQ(form.size(), three);
    }
    Keep(form, "DetailsSizedByItsUser");
}
} // namespace
