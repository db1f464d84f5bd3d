/*
 * Checks how rating results travel between a rule's result array, the table built from it and the
 * set that summarises several tables. Tables are created from a standard, synchronised results, a
 * rule or a complete measurement, then filled, rated, exported and read back. Two numberings meet
 * throughout: in the result array entry 0 is the summary and measured rows start at 1, while table
 * rows start at 0 with the final row last. Cells are addressed as column, then row. The set tests
 * combine several tables into one summary entry and compare it with what the standard's rule
 * computes.
 */
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Result.h"
#include "measurement/tests/RuleEvalSupport.h"

#include <gtest/gtest.h>

namespace {

// Results with the peak force of each given row (NaN rows are measured but give no value); item 0
// holds the peak of the last row, as a stand-in summary.
TRes PeakResults(TRichtlinie standard, const std::vector<double> &peaks)
{
    // Entry 0 is reserved for the summary, so peak i goes to entry i + 1: {100, 200} fills entries
    // 1 and 2 and puts 200 into entry 0.
    TRes res = DefaultResults(standard);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        res[i + 1].Exists = true;
        res[i + 1].None.Fmax = peaks[i];
    }
    res[0].Exists = true;
    // The list must hold at least one peak, because back() on an empty vector is undefined.
    res[0].None.Fmax = peaks.back();
    return res;
}

QStringList Captions(const TResults &table)
{
    QStringList list;
    for (int c = 0; c < table.ColCount(); ++c)
        list << table.Col(c).FCaption;
    return list;
}

QStringList RowNames(const TResults &table)
{
    QStringList list;
    for (int r = 0; r < table.RowCount(); ++r)
        list << table.Row(r).FName;
    return list;
}

} // namespace

TEST(ResultTable, ColumnsAndCaptionsPerStandard)
{
    // The order matters as well as the text, since other tests address cells by column index. The
    // standard selects both the set of columns and the units in the captions.
    const struct
    {
        TRichtlinie standard;
        QStringList captions;
    } cases[] = {
        {richtKfz1, {"Fmax / N", "Feff / N", "Tp / s"}},
        {richtApta, {"Fmax / lbf", "Feff / lbf", "Tp / s"}},
        {richtKein, {"Fmax / N", "Feff / N", "Tp / s", "E / J", "V / (m/s)"}},
        {richtKom, {"Fmax / N", "Feff / N", "Tp / s", "Fstat / N"}},
        {richtTutX, {"Fmax / N", "Fstat / N", "Tdyn / s", "Ttot / s"}},
        {richtAufz, {"Fmax / N", "Fstat / N", "E / J", "V / (m/s)"}},
        {richtAuf3, {"Fmax / lbf", "Fstat / lbf", QString::fromUtf8("E / ft·lbf"), "V / (in/s)"}},
        {richtBaX, {"Fmax / N", "Tp / s", "E / J"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Captions(*TResults::CreateFromRicht(c.standard)), c.captions) << c.standard;

    // The lift table has no final row: one measured entry gives exactly one row, captioned without
    // a number. Its value comes from the Aufz variant of the result, and Fstat is column 1.
    auto lift = TResults::CreateFromRicht(richtAufz);
    TRes res = DefaultResults(richtAufz);
    res[1].Exists = true;
    res[1].Aufz.Fstat = 120;
    lift->WriteResults(res, fGood);
    ASSERT_EQ(lift->RowCount(), 1);
    EXPECT_EQ(lift->Row(0).FCaption, "Messung");
    EXPECT_EQ(lift->Cell(1, 0).FValue, 120);
}

TEST(ResultTable, RowsFollowPositionsAndReadBack)
{
    // Rows 1 and 3 measured.
    TRes res = DefaultResults(richtKfz1);
    // Entry 2 stays unmeasured, which leaves a gap that the table has to close.
    res[0].Exists = res[1].Exists = res[3].Exists = true;
    res[1].None.Fmax = 90;
    res[1].None.FmVal = true;
    res[3].None.Fmax = 130;
    res[3].None.FmVal = false;
    res[0].None.Fmax = 130;
    auto table = TResults::CreateFromSync(richtKfz1, fBad, res);
    // Rows are numbered by position, not by entry: entry 3 becomes the second row and is called
    // Meas2.
    EXPECT_EQ(RowNames(*table), (QStringList{"Meas1", "Meas2", "Max"}));
    EXPECT_EQ(table->Row(1).FCaption, "Messung 2");
    // The rating of a cell comes from the flag beside its value, so FmVal = false in entry 3 shows
    // up as fBad in row 1.
    EXPECT_EQ(table->Cell(0, 1).FValid, fBad);
    EXPECT_EQ(table->Cell(2, 0).FValid, fGood); // Tp with TpVal
    // Synchronised results carry no limits, so the limit stays NaN until something enters one.
    EXPECT_TRUE(std::isnan(table->Cell(0, 0).FLimit));

    TRes back = DefaultResults(richtKfz1);
    // Reading back returns the rating of the whole table, here the fBad given at creation, and
    // fills the entries without the gap. The values of entry 3 therefore arrive in entry 2, and
    // entry 3 stays unmeasured.
    EXPECT_EQ(table->ReadResults(back), fBad);
    EXPECT_TRUE(back[1].Exists && back[2].Exists && back[0].Exists);
    EXPECT_FALSE(back[3].Exists);
    EXPECT_EQ(back[2].None.Fmax, 130);
    EXPECT_FALSE(back[2].None.FmVal);
    EXPECT_EQ(back[0].None.Fmax, 130);
}

TEST(ResultTable, FeInvIsShownAsRating)
{
    TRes res = PeakResults(richtKein, {100});
    // FeInv has the opposite sense of flags such as FmVal: true means a bad rating. Both
    // directions have to invert it, or a failed effective force would come back as good.
    res[1].None.FeInv = true;
    auto table = TResults::CreateFromSync(richtKein, fBad, res);
    EXPECT_EQ(table->Cell(1, 0).FValid, fBad);
    TRes back = DefaultResults(richtKein);
    table->ReadResults(back);
    EXPECT_TRUE(back[1].None.FeInv);
}

TEST(ResultTable, LimitsOfTheRule)
{
    PRule rail = TRule::CreateRule(richtBahn);
    rail->LoadDefLimits();
    // Two peaks give three table rows: 0 and 1 are measurements, 2 is the final row.
    rail->Res = PeakResults(richtBahn, {100, 100});
    auto table = TResults::CreateFromRule(*rail);
    table->EnterLimits(*rail);
    // For this standard the limit depends on the row: the first measurement uses Feff1, while the
    // second and the final row use FeffA.
    EXPECT_EQ(table->Cell(1, 0).FLimit, rail->Limit.Bahn.Feff1);
    EXPECT_EQ(table->Cell(1, 1).FLimit, rail->Limit.Bahn.FeffA);
    EXPECT_EQ(table->Cell(1, 2).FLimit, rail->Limit.Bahn.FeffA);
    EXPECT_EQ(table->Cell(0, 0).FComp, cmpLT);
    // The pulse time in column 2 is not compared for this standard, in contrast to the two force
    // columns.
    EXPECT_EQ(table->Cell(2, 0).FComp, cmpNA);

    PRule vehicle = TRule::CreateRule(richtKfz1);
    vehicle->LoadDefLimits();
    vehicle->Res = PeakResults(richtKfz1, {100});
    auto kfz = TResults::CreateFromRule(*vehicle);
    kfz->EnterLimits(*vehicle);
    // The vehicle standard accepts a force equal to its limit (cmpLE), whereas the rail standard
    // above demands a smaller one (cmpLT).
    EXPECT_EQ(kfz->Cell(0, 0).FComp, cmpLE);
    EXPECT_EQ(kfz->Cell(2, 0).FLimit, vehicle->Limit.None.Ttot);

    // Without a second point limit the effective force is not compared.
    PRule user = TRule::CreateRule(richtKein);
    user->LoadDefLimits();
    user->Limit.None.Feff = 0;
    user->Res = PeakResults(richtKein, {100});
    auto kein = TResults::CreateFromRule(*user);
    kein->EnterLimits(*user);
    EXPECT_EQ(kein->Cell(1, 0).FComp, cmpNA);
    user->Limit.None.Feff = 80;
    // Limits can be entered again into the same table. The second call replaces the earlier cmpNA,
    // so no new table is needed after a limit changes.
    kein->EnterLimits(*user);
    EXPECT_EQ(kein->Cell(1, 0).FComp, cmpLE);
    EXPECT_EQ(kein->Cell(1, 0).FLimit, 80);
}

TEST(ResultTable, UnratedTableIsRatedByItsCells)
{
    // With fUndef the table has no rating of its own. SetToRule then derives one from the cells,
    // and a single bad cell in the final row is enough to make the rule bad.
    auto table = TResults::CreateFromSync(richtKfz1, fUndef, PeakResults(richtKfz1, {90}));
    table->Cell(0, table->FinalRow()).FValid = fBad;
    PRule rule = TRule::CreateRule(richtKfz1);
    table->SetToRule(*rule);
    EXPECT_EQ(rule->Valid, fBad);
    EXPECT_EQ(rule->Res[1].None.Fmax, 90);
}

namespace {

// Box slot i measured by the box with serial number serial at 2024-05-17 13:45:0i.
void MeasuredIn(TRule &rule, int slot, std::uint16_t serial, bool validTime = true)
{
    // The slot doubles as the seconds of the time stamp, so each slot used here can be recognised
    // in the expected texts. It must not be negative, because it is converted to an unsigned
    // index.
    TSenItem &sen = rule.Sen[static_cast<std::size_t>(slot)];
    sen.Info.Present = true;
    // The displayed ID puts the serial number second and pads both numbers to four digits: {412,
    // 'B', 3, 10} reads 0412.0010.B-3.
    sen.Info.Version.BoxID = {412, 'B', 3, serial};
    sen.Ergebnis.Zeitpunkt = {2024, 5, 17, 13, 45, static_cast<std::uint8_t>(slot), 0};
    // Month 13 makes the time invalid while the box ID remains, so the date cell must come out
    // empty and the device cell filled.
    if (!validTime)
        sen.Ergebnis.Zeitpunkt.Monat = 13;
}

} // namespace

TEST(ResultTable, DateAndBoxOfTheMeasurement)
{
    const QString dates[] = {"2024-05-17T13:45:00", "2024-05-17T13:45:01", "2024-05-17T13:45:02"};
    // In these cases evaluated row n belongs to slot n - 1, and the final row repeats the stamp
    // and box of the last measured row. With rows 1 and 3 the second table row therefore takes
    // slot 2, with serial number 12.
    const struct
    {
        const char *name;
        TRichtlinie standard;
        std::vector<int> rows;    // evaluated rows (1 to 5)
        std::vector<int> present; // box slots with a record, -1: one without a valid time
        QStringList stamps;       // per table row, the final row last
        QStringList devices;
    } cases[] = {
        {"every row",
         richtKfz1,
         {1, 2},
         {0, 1},
         {dates[0], dates[1], dates[1]},
         {"0412.0010.B-3", "0412.0011.B-3", "0412.0011.B-3"}},
        // Rows take the slot of the row they came from, not of their position.
        {"second row left out",
         richtKfz1,
         {1, 3},
         {0, 2},
         {dates[0], dates[2], dates[2]},
         {"0412.0010.B-3", "0412.0012.B-3", "0412.0012.B-3"}},
        {"slot without record",
         richtTutX,
         {1, 2, 3},
         {0, 2},
         {dates[0], "", dates[2], dates[2]},
         {"0412.0010.B-3", "", "0412.0012.B-3", "0412.0012.B-3"}},
        {"invalid time", richtKom, {1}, {-1}, {"", ""}, {"0412.0010.B-3", "0412.0010.B-3"}},
        {"single lift row", richtAufz, {1}, {0}, {dates[0]}, {"0412.0010.B-3"}},
        {"no box data", richtKfz1, {1}, {}, {"", ""}, {"", ""}},
    };
    TExportOptions stamp;
    // The stamp form is needed here, since the date alone would be the same for all slots.
    stamp.DateForm = edStamp;
    for (const auto &c : cases) {
        PRule rule = TRule::CreateRule(c.standard);
        rule->Res = DefaultResults(c.standard);
        rule->Res[0].Exists = true;
        for (int row : c.rows)
            rule->Res[static_cast<std::size_t>(row)].Exists = true;
        // A slot of -1 is turned into slot 0 with serial number 10, and only the validity of its
        // time differs.
        for (int slot : c.present)
            MeasuredIn(*rule, std::max(slot, 0), static_cast<std::uint16_t>(10 + std::max(slot, 0)),
                       slot >= 0);

        auto table = TResults::CreateFromMeas(QStringLiteral("Tür 7"), *rule);
        EXPECT_EQ(table->FMeasName, QStringLiteral("Tür 7"));
        // Tables made from a measurement end with the date and device columns, so they are found
        // by counting back from the column count, which varies with the standard.
        const int date = table->ColCount() - 2;
        const int device = table->ColCount() - 1;
        EXPECT_EQ(table->Col(date).FCaption, QStringLiteral("Messzeitpunkt")) << c.name;
        EXPECT_EQ(table->Col(date).FKey, rkDate);
        EXPECT_EQ(table->Col(device).FCaption, QStringLiteral("Box ID"));
        EXPECT_EQ(table->Col(device).FKey, rkDevice);
        // Stop here on a wrong row count, because the expected lists are indexed by table row
        // below.
        ASSERT_EQ(table->RowCount(), c.stamps.size()) << c.name;
        for (int r = 0; r < table->RowCount(); ++r) {
            EXPECT_EQ(table->Cell(date, r).ExportText(stamp), c.stamps[r]) << c.name << " row " << r;
            EXPECT_EQ(table->Cell(device, r).Text(), c.devices[r]) << c.name << " row " << r;
            // The export row holds pointers to the table's own cells, hence the comparison of
            // addresses. They must not be used after the table is gone.
            const auto values = table->RowExportValues(r);
            EXPECT_EQ(values[7], &table->Cell(date, r));   // "Date"
            EXPECT_EQ(values[8], &table->Cell(device, r)); // "Device"
        }
    }
}

TEST(ResultTable, ExportTextOfTheCells)
{
    TGridDateValue date;
    // The fraction is the part of the day: 0.5730324074 times 86400 gives 49510 seconds, which is
    // 13:45:10.
    date.FValue = 45429.5730324074; // 2024-05-17 13:45:10
    // A date cell that was never given a value must export an empty text, not the zero day of the
    // calendar.
    TGridDateValue empty;
    TGridStringValue box;
    box.FString = QStringLiteral("0412.0010.B-3");
    TGridValue force;
    force.FValue = 123.456;
    const struct
    {
        TExportFormat format;
        TExportDate form;
        const char *date;
    } cases[] = {
        {expCSV, edDate, "2024-05-17"},
        {expQDAS, edDate, "2024-05-17"},
        {expCSV, edStamp, "2024-05-17T13:45:10"},
        {expQDAS, edStamp, "2024-05-17/13:45:10"},
    };
    for (const auto &c : cases) {
        TExportOptions options;
        options.Format = c.format;
        options.DateForm = c.form;
        EXPECT_EQ(date.ExportText(options), QString::fromLatin1(c.date)) << c.format << c.form;
        EXPECT_EQ(empty.ExportText(options), QString());
        EXPECT_EQ(box.ExportText(options), box.FString);
        // Neither the format nor the date form affects a number, which exports the same text that
        // is displayed.
        EXPECT_EQ(force.ExportText(options), force.Text());
    }
    EXPECT_EQ(date.Text(), QStringLiteral("2024-05-17"));
    // A text cell does not count as having a value, even when its string is filled.
    EXPECT_FALSE(box.Exist());
}

TEST(ResultTable, RowsAddedLaterGetCellsOfTheirColumns)
{
    PRule rule = TRule::CreateRule(richtTutX);
    auto table = TResults::CreateFromMeas(QString(), *rule); // not evaluated: no rows
    ASSERT_EQ(table->RowCount(), 0);
    // Writing to a table without rows creates them. The new rows need cells of the class their
    // column requires, otherwise dates and box IDs would be treated as plain numbers.
    table->Write(2, {"PeakForce", 320, 400, cmpLE, fGood, puNewton});
    ASSERT_GT(table->RowCount(), 0);
    for (int r = 0; r < table->RowCount(); ++r) {
        // The cast gives a null pointer when the cell has another class, so this checks the type
        // and not the content.
        EXPECT_NE(dynamic_cast<TGridDateValue *>(&table->Cell(table->ColCount() - 2, r)), nullptr);
        EXPECT_NE(dynamic_cast<TGridStringValue *>(&table->Cell(table->ColCount() - 1, r)), nullptr);
    }
}

TEST(ResultTable, EmptyLiftTableReadsNoResult)
{
    auto table = TResults::CreateFromRicht(richtAufz);
    TRes res = DefaultResults(richtAufz);
    // The entry is filled on purpose: reading an empty table must clear the old Exists flag
    // instead of leaving a stale result behind.
    res[1].Exists = true;
    res[1].Aufz.Fstat = 120;
    table->ReadResults(res);
    EXPECT_FALSE(res[1].Exists);
}

TEST(ResultItems, WrittenByKeyNameInAnyOrder)
{
    auto table = TResults::CreateFromRicht(richtTutX);
    // The final row first, then the rows.
    table->Write(0, {"PeakForce", 300, 400, cmpLE, fGood, puNewton});
    // Several key names can lead to one column: this name and PeakForce both end up in column 0.
    table->Write(1, {"impactPeriodMaxForce", 280, 400, cmpLE, fGood, puNewton});
    table->Write(2, {"PeakForce", 320, 400, cmpLE, fGood, puNewton});
    table->Write(2, {"staticPeriodMaxForce", 90, 150, cmpLE, fGood, puNewton});
    // An unknown name is ignored, and the row and column checks below show that nothing was added
    // for it.
    table->Write(2, {"NoSuchResult", 1, 1, cmpLE, fGood, puNewton});
    EXPECT_EQ(RowNames(*table), (QStringList{"Meas1", "Meas2", "Mean"}));
    EXPECT_EQ(table->Cell(0, 2).FValue, 300);
    EXPECT_EQ(table->Cell(0, 0).FValue, 280);
    EXPECT_EQ(table->Cell(1, 1).FValue, 90);

    TResultItem item;
    // Read takes a column counted from 0 and a row numbered as in Write, so (1, 2) is the cell (1,
    // 1). The name returned is the column's own key name, not the one used for writing.
    table->Read(1, 2, item);
    EXPECT_EQ(item.Name, "StaticForce");
    EXPECT_EQ(item.Value, 90);
    EXPECT_EQ(item.Limit, 150);

    auto bus = TResults::CreateFromRicht(richtKfz1);
    // The same kind of key depends on the columns available: a mean static force lands in the
    // effective force of this standard.
    bus->Write(1, {"staticPeriodMeanForce", 80, NoValue, cmpNA, fUndef, puNewton});
    bus->Read(1, 1, item);
    EXPECT_EQ(item.Name, "EffectiveForce");
    EXPECT_EQ(item.Value, 80);
    EXPECT_EQ(TKeyStrings::Decode(""), rkUnknown);
    EXPECT_EQ(TKeyStrings::Decode("TotalTime"), rkTotalDuration);
}

TEST(ResultTable, SameExportFieldsForEveryStandard)
{
    TRes res = DefaultResults(richtKom);
    res[1].Exists = true;
    res[1].Kom.Frest = 42;
    res[1].Kom.Tp = 0.5;
    auto bus = TResults::CreateFromSync(richtKom, fGood, res);
    const auto values = bus->RowExportValues(0);
    // The export row has one place per header field whatever the standard, and a field the table
    // has no column for is a null pointer.
    ASSERT_EQ(values.size(), TResults::GetHeader().size());
    ASSERT_NE(values[2], nullptr); // Fstat: the residual force
    EXPECT_EQ(values[2]->FValue, 42);
    EXPECT_EQ(values[4], nullptr);     // Ttot
    EXPECT_EQ(values[3]->FValue, 0.5); // Tdyn: the pulse duration
}

TEST(ResultSet, SummaryOfTheEntries)
{
    // Each peak becomes a separate entry with one row. A missing value must make the maximum
    // missing too, rather than being skipped, and the door mean is 295 / 3.
    const struct
    {
        const char *name;
        TRichtlinie standard;
        std::vector<double> peaks;
        double expected;
    } cases[] = {
        {"vehicle maximum", richtKfz1, {90, 110, 95}, 110},
        {"vehicle with a missing value", richtKfz1, {90, 110, NoValue}, NoValue},
        {"door mean", richtTutX, {90, 110, 95}, 98.333333333333333},
    };
    for (const auto &c : cases) {
        TResultSet set(c.standard);
        for (double peak : c.peaks) {
            TRes res = DefaultResults(c.standard);
            res[1].Exists = res[0].Exists = true;
            res[1].None.Fmax = res[0].None.Fmax = peak; // Fmax leads every variant
            set.Add("M", "P", res, 0, fGood, "Punkt");
        }
        const TResults &summary = set.AddSetResult();
        const double value = summary.Cell(0, summary.FinalRow()).FValue;
        // NaN compares unequal to everything, itself included, so a missing value needs its own
        // check.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << c.name;
        else
            EXPECT_NEAR(value, c.expected, 1e-9) << c.name;
        EXPECT_TRUE(summary.FCalculated) << c.name;
        // The summary entry is named Max or Avg, and the search finds it in lower case as well.
        EXPECT_EQ(set.Find(c.standard == richtKfz1 ? "max" : "avg"), &summary) << c.name;
    }
    // The summary's name follows the standard even when no entry takes part.
    TResultSet empty(richtKfz1);
    // The identifier comes from the standard alone, so it is set before any values are known.
    EXPECT_EQ(empty.AddSetResult().FPointID, QStringLiteral("Max"));
}

// The final row of a table and the summary entry of a set are named after, and combine like, the
// summary the standard's rule computes: peaks 90, 110 and 95 give 110 as maximum, 98.33 as mean.
TEST(ResultSet, FinalRowAndSummaryFollowTheRulesSummary)
{
    const struct
    {
        TRichtlinie standard;
        bool maximum;
    } cases[] = {
        {richtKein, false}, {richtKfz1, true},  {richtKfz3, true},  {richtApta, true},
        {richtKom, false},  {richtTutX, false}, {richtTutA, false}, {richtBahn, false},
        {richtBaX, false},  {richtBaX3, true},  {richtBaX6, true},
    };
    const std::vector<double> peaks = {90, 110, 95};
    for (const auto &c : cases) {
        SCOPED_TRACE(StandardName(c.standard).toStdString());
        const double expected = c.maximum ? 110 : (90 + 110 + 95) / 3.0;
        PRule rule = TRule::CreateRule(c.standard);
        rule->Res = DefaultResults(c.standard);
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            rule->Res[i + 1].Exists = true;
            rule->Res[i + 1].None.Fmax = peaks[i]; // Fmax leads every variant
        }
        // The rule computes entry 0 from the measured entries. Exists is set by hand afterwards so
        // that the table gets its final row.
        rule->CalcAverage();
        EXPECT_NEAR(rule->Res[0].None.Fmax, expected, 1e-9);

        rule->Res[0].Exists = true;
        auto table = TResults::CreateFromSync(c.standard, fGood, rule->Res);
        const TGridRow &final = table->Row(table->FinalRow());
        EXPECT_EQ(final.FName, c.maximum ? "Max" : "Mean");
        EXPECT_EQ(final.FCaption, c.maximum ? "Maximalwerte" : "Mittelwerte");
        EXPECT_NEAR(table->Cell(0, table->FinalRow()).FValue, expected, 1e-9);

        TResultSet set(c.standard);
        // Every peak is an entry of its own, so the set combines across entries what the rule
        // above combined across rows.
        for (double peak : peaks)
            set.Add("M", "P", PeakResults(c.standard, {peak}), 0, fGood, "Punkt");
        const TResults &summary = set.AddSetResult();
        // For a mean the identifiers differ: the table row is called Mean, the set entry Avg.
        EXPECT_EQ(summary.FPointID, c.maximum ? "Max" : "Avg");
        EXPECT_EQ(summary.FPointName, c.maximum ? "Maximalwerte" : "Mittelwerte");
        EXPECT_NEAR(summary.Cell(0, summary.FinalRow()).FValue, expected, 1e-9);
    }
}

TEST(ResultSet, RowsAreCombinedByMeaningWhenCountsDiffer)
{
    TResultSet set(richtTutX);
    // Entry A has the rows 100 and 200 with final value 200, B has 300, 400 and 500 with final
    // value 500. By plain position A's final row would meet B's third row. Combined by meaning,
    // row 1 is (100 + 300) / 2 = 200 and the final row (200 + 500) / 2 = 350.
    set.Add("A", "P1", PeakResults(richtTutX, {100, 200}), 0, fGood, "1");
    set.Add("B", "P2", PeakResults(richtTutX, {300, 400, 500}), 0, fGood, "2");
    set.Add("P3", "3"); // no results: takes no part
    const TResults &summary = set.AddSetResult();
    EXPECT_EQ(RowNames(summary), (QStringList{"Meas1", "Meas2", "Meas3", "Mean"}));
    EXPECT_DOUBLE_EQ(summary.Cell(0, 0).FValue, 200);
    EXPECT_DOUBLE_EQ(summary.Cell(0, 1).FValue, 300);
    EXPECT_DOUBLE_EQ(summary.Cell(0, 2).FValue, 500); // only B has a third row
    EXPECT_DOUBLE_EQ(summary.Cell(0, 3).FValue, (200 + 500) / 2.0);
    // One measuring kind: rated with the standard's limits.
    EXPECT_NE(summary.Cell(0, 3).FValid, fUndef);
}

TEST(ResultSet, DifferentMeasuringKindsLeaveTheSummaryUnrated)
{
    TResultSet set(richtTutX);
    // The entries differ in the fourth argument, the measuring kind, 0 against 1. No single set of
    // limits fits both, so the summary stays unrated in every column.
    set.Add("A", "P1", PeakResults(richtTutX, {100}), 0, fGood, "1");
    set.Add("B", "P2", PeakResults(richtTutX, {300}), 1, fGood, "2");
    const TResults &summary = set.AddSetResult();
    for (int c = 0; c < summary.ColCount(); ++c)
        EXPECT_EQ(summary.Cell(c, summary.FinalRow()).FValid, fUndef) << c;
    // The set takes its columns from its first entry, which is why an empty set has none to offer
    // and throws.
    EXPECT_EQ(&set.Columns(), &set[0]);
    EXPECT_THROW(TResultSet(richtKfz1).Columns(), EListError);
}
