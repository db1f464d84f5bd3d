// The table of contents of a box's measurement memory and the list of its stored results: columns from
// the embedded symbol description, the validity rules of a repair, and reading, repairing and writing
// back against an older box played by the fake box over a pseudo-terminal.
#include "box/drivers/Sensor.API.h"
#include "foundation/registry/tests/TempHives.h"
#include "servicetools/Debugger.Memory.h"
#include "servicetools/Debugger.Model.h"
#include "servicetools/tests/DebugRig.h"
#include "servicetools/tests/TocEntries.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>

#include <map>

namespace {
// Works on the columns alone, with no box. Members are initialised in declaration order, so
// embedded must stay above columns, whose initialiser calls it.
class TocTable : public testing::Test
{
protected:
    TempHives hives;
    EmbeddedSymbols embedded;
    std::vector<TTocColumn> columns = TocColumns(embedded.Entry());
};

// Plays a box with its table of contents in RAM: usedSlots says which slots are reported as used,
// Entry puts their bytes in place, and LoadToc and Ids read them back through the model.
class TocBox : public testing::Test
{
protected:
    TocBox()
    {
        // The handler reads usedSlots on each request, so a test can fill it after construction as
        // long as it does so before loading.
        rig.rig.box.StandingWith(jobBelegung, [this](TFakeBox &peer, const TSegment &) {
            TBelegung table;
            // Slots count from 0 and IDs from 1, so slot 4 is reported with ID 5.
            for (const int slot : usedSlots)
                table.Items[std::size_t(slot)] = {{uint8_t(slot + 1), 0}, 100};
            return peer.Frame(jobBelegung, RecordBytes(table));
        });
        model = rig.Open<TDebugModel>(embedded.symbols);
        columns = TocColumns(embedded.Entry());
    }
    void Entry(int slot, const TFields &fields)
    {
        // Slot 2, for example, starts at 24 + 2 * 56 = 136.
        rig.ram.Poke(dvRAM, TocAddress + uint32_t(slot) * EntrySize, EntryBytes(columns, fields));
    }
    // Gives false if the model has not reported the end of the load within 30 seconds.
    bool LoadToc(bool alle)
    {
        bool loaded = false;
        model->LoadToc(alle, [&] { loaded = true; });
        return WaitFor([&] { return loaded; }, 30000);
    }
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        model->TocCursor()->GetRecords([&](IDataSet &toc) { ids.push_back(toc.GetLocation()); });
        return ids;
    }

    // Members are destroyed from the bottom up, so the fixture lets go of the model before the
    // symbols and the rig it was opened with.
    DebugRig rig;
    EmbeddedSymbols embedded;
    std::vector<int> usedSlots;
    std::shared_ptr<TDebugModel> model;
    std::vector<TTocColumn> columns;
};
} // namespace

TEST_F(TocTable, TheEntryRecordGivesThirtyNineColumnsOverFiftySixBytes)
{
    ASSERT_EQ(columns.size(), 39u);
    // The last column has to end exactly at byte 56, because the tests step from slot to slot by
    // EntrySize.
    EXPECT_EQ(columns.back().Offset + columns.back().Size(), EntrySize);
    const std::map<QString, unsigned> offsets{
        {"Id.Num", 0},   {"Id.Sub", 1},  {"SensId.SN", 8},        {"Clock.Year", 16}, {"Data", 24},
        {"Length1", 30}, {"Codec1", 33}, {"Result.MaxForce", 40}, {"Hardware", 50},   {"Stiffness", 54}};
    for (const auto &[name, offset] : offsets) {
        const auto it =
            std::find_if(columns.begin(), columns.end(), [&](const TTocColumn &c) { return c.Name == name; });
        ASSERT_NE(it, columns.end()) << name.toStdString();
        EXPECT_EQ(it->Offset, offset) << name.toStdString();
    }
    const auto codec =
        std::find_if(columns.begin(), columns.end(), [](const TTocColumn &c) { return c.Name == "Codec0"; });
    EXPECT_EQ(codec->DataType, dtByte) << "an enumeration counts as a byte";
    ASSERT_NE(codec->Enum, nullptr);
    EXPECT_EQ(codec->Caption, QStringLiteral("Codec0"));
}

TEST_F(TocTable, FieldsAreReadBigEndianAndOnlyChangedOnesAreWritten)
{
    TTocCursor toc(columns, EntrySize, 256);
    // ID 7 goes in before ID 3, so position and ID run in opposite order: position 0 is the record
    // with ID 7.
    toc.AddRecord(7, Direct(EntryBytes(columns, Stored(DataStart, 0x1234, 0))));
    toc.AddRecord(3, Direct(EntryBytes(columns, Stored(DataStart + 0x1234, 8, 0))));
    EXPECT_EQ(toc.GetRecordCount(), 2);
    toc.SetLocation(7);
    // Length0 sits at bytes 28 and 29, high byte first.
    EXPECT_EQ(toc.RecordBytes(0).mid(28, 2), QByteArray::fromHex("1234"));
    EXPECT_EQ(toc.GetFieldValue("Length0").toLongLong(), 0x1234);
    EXPECT_TRUE(toc.GetFieldValue("Nonsense").isNull());
    // Setting an unknown name has no effect; otherwise HasChanges below would report it.
    toc.SetFieldValue("Nonsense", 5);
    toc.SetFieldValue("Length0", 0x1234);
    EXPECT_FALSE(toc.HasChanges()) << "the same value is no change";

    toc.SetLocation(3);
    toc.SetFieldValue("Length1", 0x0102);
    std::vector<std::pair<int, TDirekt>> written;
    // Direct sets only the length in the address, so a write carries the bare column offset, 30
    // for Length1, and just that field's two bytes.
    toc.OnWrite = [&](int id, const TDirekt &field) { written.emplace_back(id, field); };
    toc.WriteRecords();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, 3);
    EXPECT_EQ(written[0].second.Adresse.Stelle, 30u);
    EXPECT_EQ(written[0].second.GetBytes(), QByteArray::fromHex("0102"));
    // Writing clears the change marks, so a second call without a new change reports nothing.
    toc.WriteRecords();
    EXPECT_EQ(written.size(), 1u) << "written once";

    // No record has ID 4, ID 3 is taken, and 257 is above the 256 the cursor was made for.
    EXPECT_THROW(toc.SetLocation(4), EMorvellant);
    EXPECT_THROW(toc.AddRecord(3, {}), EMorvellant) << "an ID has one record";
    EXPECT_THROW(toc.AddRecord(257, {}), EMorvellant);
}

TEST_F(TocTable, ValidityRulesOfARepair)
{
    // Taking the year from the clock keeps the next-year case in the future whenever the test
    // runs.
    const int year = QDate::currentDate().year();
    struct Case
    {
        const char *what;
        TFields change;
        std::int64_t dataEnd;
        bool valid;
    };
    // With Data at DataLimit - 10 the lengths 100 and 50 need 150 bytes where 10 are left, while a
    // dataEnd of DataLimit - 60 is no obstacle. Hardware 0x25 is 37, below 64, so it is refused
    // for its low digit 5; 0x44 has the accepted low digit 4 but is 68.
    const Case cases[] = {
        {"a stored measurement", {}, DataStart, true},
        {"no data at all", {{"Length0", 0}, {"Length1", 0}}, DataStart, false},
        {"data behind the previous record only", {}, DataStart + 1, false},
        {"data past the area", {{"Data", DataLimit + 1}}, DataStart, false},
        {"a length longer than the room left", {{"Data", DataLimit - 10}}, DataLimit - 60, false},
        {"hardware 0x25: model bits 5", {{"Hardware", 0x25}}, DataStart, false},
        {"hardware 0x14", {{"Hardware", 0x14}}, DataStart, true},
        {"hardware 0x44: not below 64", {{"Hardware", 0x44}}, DataStart, false},
        {"month 13", {{"Clock.Month", 13}}, DataStart, false},
        {"day 0", {{"Clock.Day", 0}}, DataStart, false},
        {"next year", {{"Clock.Year", year + 1}}, DataStart, false},
        {"codec 5", {{"Codec1", 5}}, DataStart, false},
        {"automatic kind 6", {{"Auto", 6}}, DataStart, false},
        {"rating 3", {{"Result.Valid", 3}}, DataStart, false},
        {"standard 36", {{"Result.Rule", 36}}, DataStart, false},
        {"standard 35", {{"Result.Rule", 35}}, DataStart, true},
    };
    for (const Case &c : cases) {
        // Each case starts from the same valid entry with 150 bytes of data, so a refusal comes
        // from the change or from dataEnd.
        TFields fields = Stored(DataStart, 100, 50);
        for (const auto &[name, value] : c.change)
            fields[name] = value;
        TTocCursor toc(columns, EntrySize, 1);
        toc.AddRecord(1, Direct(EntryBytes(columns, fields)));
        EXPECT_EQ(TocEntryValid(toc, {c.dataEnd, DataLimit, year}), c.valid) << c.what;
    }
    // A table without a length column has no length to check.
    std::vector<TTocColumn> lean;
    for (const TTocColumn &column : columns)
        if (!column.Name.startsWith(QStringLiteral("Length")))
            lean.push_back(column);
    TTocCursor toc(lean, EntrySize, 1);
    // The bytes are laid out with the full columns. Those in lean keep their offsets, so the
    // remaining fields are still read from the right places.
    toc.AddRecord(1, Direct(EntryBytes(columns, Stored(DataStart, 0, 0))));
    EXPECT_FALSE(TocEntryValid(toc, {DataStart, DataLimit, year})) << "no length is no measurement";
}

// Entry 0 takes 200 bytes and entry 1 the next 60, so the good data ends at DataStart + 260. Entry
// 2 starts at DataStart + 250, ten bytes too early, and stops the repair.
TEST_F(TocBox, ADamagedEntryIsRepairedAndWrittenBack)
{
    usedSlots = {0, 1, 2};
    Entry(0, Stored(DataStart, 100, 100));
    TFields damaged = Stored(DataStart + 200, 60, 0);
    // Slot 1 has to carry number 2; this 0 is what the repair mends.
    damaged["Id.Num"] = 0;
    Entry(1, damaged);
    Entry(2, Stored(DataStart + 250, 10, 0));             // overlaps the entry before
    rig.ram.Poke(dvRAM, 16, QByteArray::fromHex("0001")); // TocIndex
    const QByteArray third = rig.ram.Peek(dvRAM, TocAddress + 2 * EntrySize, EntrySize);

    ASSERT_TRUE(LoadToc(false));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
    // RecoverToc returns how many entries it changed, Recovered how many are good, including the
    // untouched first one.
    EXPECT_EQ(model->RecoverToc(rSingle), 1);
    EXPECT_EQ(model->Recovered(), 2) << "the overlapping entry ends the repair's reach";
    EXPECT_EQ(model->DataEnd(), DataStart + 260);
    // Two entries are good, so the next index is 3.
    EXPECT_EQ(model->RecoveredIndex(), (TMessIndex{3, 0}));
    model->TocCursor()->SetLocation(2);
    EXPECT_EQ(model->TocCursor()->GetFieldValue("Id.Num").toInt(), 2);

    // Remembered so that the requests made while loading are skipped in the search for writes
    // below.
    const std::size_t writesBefore = rig.rig.box.Requests(jobDirekt).size();
    bool saved = false;
    model->SaveToc([&] { saved = true; });
    ASSERT_TRUE(WaitFor([&] { return saved; }));
    EXPECT_EQ(rig.ram.Peek(dvRAM, TocAddress + EntrySize, 2), QByteArray::fromHex("0200"));
    EXPECT_EQ(rig.ram.Peek(dvRAM, TocAddress + 2 * EntrySize, EntrySize), third) << "an invalid entry stays";
    EXPECT_EQ(rig.ram.Peek(dvRAM, 16, 2), QByteArray::fromHex("0002")) << "TocIndex";
    EXPECT_EQ(rig.ram.Peek(dvRAM, 18, 2), QByteArray::fromHex("0300")) << "MeasId";
    const std::vector<TAnweisung> commands = rig.rig.older->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), cmReady), commands.end());
    // Of the entries only the one changed field went to the box.
    std::vector<TAdresse> entryWrites;
    const std::vector<TSegment> requests = rig.rig.box.Requests(jobDirekt);
    for (std::size_t i = writesBefore; i < requests.size(); ++i) {
        const TAdresse adresse = requests[i].Get<TAdresse>(1);
        // The operation byte is followed by the address. TocIndex at 16 and MeasId at 18 lie below
        // TocAddress, so this condition drops their writes.
        if (requests[i].Dat[0] == opSchreiben && adresse.Stelle >= TocAddress)
            entryWrites.push_back(adresse);
    }
    // Id.Num of slot 1 is the single byte at 24 + 56 = 80.
    EXPECT_EQ(entryWrites, (std::vector<TAdresse>{{dvRAM, TocAddress + EntrySize, 1}}));
}

TEST_F(TocBox, ARepairWithEveryIndexSetChangesNothingButTheIndex)
{
    usedSlots = {0, 1};
    Entry(0, Stored(DataStart, 100, 0));
    TFields second = Stored(DataStart + 100, 20, 0);
    // Stored numbers each entry 1, which fits slot 0 only; slot 1 needs 2 for the repair to find
    // nothing to change.
    second["Id.Num"] = 2;
    Entry(1, second);
    ASSERT_TRUE(LoadToc(false));
    EXPECT_EQ(model->RecoverToc(rSingle), 0);
    EXPECT_EQ(model->Recovered(), 2);
    EXPECT_FALSE(model->TocCursor()->HasChanges());
    bool saved = false;
    // Saving writes the index even though no field of an entry has changed.
    model->SaveToc([&] { saved = true; });
    ASSERT_TRUE(WaitFor([&] { return saved; }));
    EXPECT_EQ(rig.ram.Peek(dvRAM, 16, 2), QByteArray::fromHex("0002")) << "the box's lower TocIndex follows";
}

TEST_F(TocBox, LoadingListsTheUsedSlotsOrEveryEntry)
{
    usedSlots = {1, 4};
    ASSERT_TRUE(LoadToc(false));
    EXPECT_EQ(Ids(), (std::vector<int>{2, 5}));
    // With alle set the used slots no longer matter and the whole table is read.
    ASSERT_TRUE(LoadToc(true));
    EXPECT_EQ(model->TocCursor()->GetRecordCount(), 256);
    // The last read is slot 255 at 24 + 255 * 56 = 14304; its 56 bytes end at 14360, which is
    // DataStart.
    EXPECT_EQ(rig.rig.box.Requests(jobDirekt).back().Get<TAdresse>(1),
              (TAdresse{dvRAM, TocAddress + 255 * EntrySize, EntrySize}));
}

TEST_F(TocBox, TheResultsListHoldsTheStoredResults)
{
    usedSlots = {0, 2};
    // The request's first byte is the slot, and both the ID and the volume of the reply are
    // derived from it. Slot 2 gives 3 and 102, so an answer put in the wrong row would show.
    rig.rig.box.StandingWith(jobErgebnis, [](TFakeBox &peer, const TSegment &request) {
        TErgebnis ergebnis;
        ergebnis.ID = {uint8_t(request.Dat[0] + 1), 0};
        ergebnis.Vol = uint16_t(100 + request.Dat[0]);
        return peer.Frame(jobErgebnis, RecordBytes(ergebnis));
    });
    bool loaded = false;
    model->LoadErgebnisse([&] { loaded = true; });
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    TDebugModel::TErgebCursor &results = *model->ErgebCursor();
    results.Open();
    std::vector<std::pair<int, int>> rows;
    results.GetRecords([&](IDataSet &row) {
        rows.emplace_back(row.GetFieldValue("Ident").toInt(), row.GetFieldValue("Volumen").toInt());
    });
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{1, 100}, {3, 102}}));
}
