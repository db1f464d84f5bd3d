/*
 * Checks how a TSyncItem loads a measurement file, gives access to its values and arrives at the
 * state shown for it in a series. That state combines the load outcome, the comparison with the
 * point's standard and kind, the sync information in the file and a user's decision to ignore a
 * conflict, so the tests vary these inputs and read State() afterwards. Items are shared pointers,
 * and a static owner list can hold them in addition to their users. Tests that create this list
 * free it before they end, because it would otherwise go on registering items created by later
 * tests.
 */
#include "series/Series.Mess.h"

#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Files.Meas.h"
#include "measurement/Files.SyncFile.Tag.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/Caught.h"

#include <QDate>
#include <QFile>
#include <QMetaProperty>

#include <gtest/gtest.h>

namespace {

// Validates item alone against a point of the series.
void Validate(TSyncItem &item, TRichtlinie standard, int messart, TSyncMode mode = smExpress,
              int durchgang = 0)
{
    // An empty list has no twin of the item and no OnFindPass handler, so the outcome depends on
    // the item and the arguments alone.
    TSyncList list;
    item.ValidateSync(TState::sOk, standard, list, durchgang, messart, mode);
}

} // namespace

// ---- Loading and properties ----------------------------------------------------------------------------

TEST(SyncItemLoad, LoadOutcomeDecidesTheState)
{
    TSampleFolder folder;
    const QString good = SaveSample(folder.Path("good.qzdx"));
    const QString tagged = SaveSample(folder.Path("tagged.qzd"));
    const QString garbage = folder.Path("garbage.qzdx");
    // This file exists but cannot be read as a measurement, whereas missing.qzdx does not exist at
    // all. Both must end in lsError without an exception leaving CreateAndLoad.
    MeasSample::PutFile(garbage, "no measurement at all");
    struct Case
    {
        QString path;
        TSyncItem::TLoadState state;
        TState shown;
    } cases[] = {
        {good, TSyncItem::lsOk, TState::sOk},
        {tagged, TSyncItem::lsOk, TState::sOk},
        {garbage, TSyncItem::lsError, TState::sLoad},
        {folder.Path("missing.qzdx"), TSyncItem::lsError, TState::sLoad},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PSyncItem item = TSyncItem::CreateAndLoad(c.path);
        EXPECT_EQ(item->LoadState(), c.state);
        EXPECT_EQ(item->State(), c.shown);
    }
    EXPECT_EQ(TSyncItem::GetSyncHint(TState::sLoad), "Fehler beim Laden aufgetreten");
}

TEST(SyncItemLoad, LoadsOnlyOnceAndNeverWithAResultKey)
{
    TSampleFolder folder;
    const QString path = SaveSample(folder.Path("a.qzdx"), {.Block = 5});
    PSyncItem withKey = TSyncItem::Create(path, fGood);
    // With a result key set, LoadFile() returns without reading, although the path is valid. The
    // load state therefore stays lsNone.
    withKey->SetResultID(9);
    withKey->LoadFile();
    EXPECT_EQ(withKey->LoadState(), TSyncItem::lsNone);
    EXPECT_EQ(withKey->Valid(), fGood) << "without a rule the item's own rating counts";

    PSyncItem item = TSyncItem::CreateAndLoad(path);
    // Replaces the file under the loaded item, so that block 5 or 6 tells whether the disk was
    // read again.
    SaveSample(path, {.Block = 6});
    item->LoadFile();
    EXPECT_EQ(item->BlockNum(), 5) << "a loaded item is not read again";
    item->ReLoadFile();
    EXPECT_EQ(item->BlockNum(), 6);
    EXPECT_EQ(item->LoadState(), TSyncItem::lsOk);
}

TEST(SyncItemLoad, ReloadReadsTheRowsAnew)
{
    TSampleFolder folder;
    const QString path = SaveSample(folder.Path("a.qzdx"), {.Rows = 2});
    PSyncItem item = TSyncItem::CreateAndLoad(path);
    // The rows are asked for before the file changes on purpose: rows the item has already read
    // must be dropped by the reload too.
    EXPECT_EQ(item->Rows().Count(), 2);
    SaveSample(path, {.Rows = 4});
    item->ReLoadFile();
    EXPECT_EQ(item->Rows().Count(), 4);
}

TEST(SyncItemProperties, BoxValuesOfTheFirstSlot)
{
    TSampleFolder folder;
    // The extra dot and the umlaut test the short name: only the last extension may be cut off,
    // which leaves "Tür.7".
    const QString path = SaveSample(folder.Path("Sub/Tür.7.qzd"),
                                    {.Block = 31, .MessNum = 4, .Instance = 2, .Standard = richtKfz1});
    PSyncItem item = TSyncItem::CreateAndLoad(path);
    EXPECT_EQ(item->ShortName(), "Tür.7");
    EXPECT_EQ(item->LastFile(), path);
    EXPECT_EQ(item->PathName(), folder.Path("Sub"));
    EXPECT_EQ(item->Richtlinie(), richtKfz1);
    EXPECT_EQ(item->BlockNum(), 31);
    EXPECT_EQ(item->MessNum(), 4);
    EXPECT_EQ(item->InstNum(), 2);
    EXPECT_EQ(item->BoxVersion(), "2.5.1.300");
    EXPECT_EQ(item->CalDate(), QVariant(QDate(2024, 1, 15)));
    EXPECT_DOUBLE_EQ(item->Stiffness(), 25.0);  // 400 digits of 1/16 N/mm
    EXPECT_DOUBLE_EQ(item->Preload(), -0.3125); // -5 digits of 1/16 N
    EXPECT_EQ(item->AutoSequence(), int(aTriple));
    // The tolerance is in days: 1e-8 of a day is about 0.86 ms, so the 420 milliseconds of the
    // sample have to survive.
    EXPECT_NEAR(item->Zeitpunkt(), DateTimeToDays(QDateTime(QDate(2024, 5, 17), QTime(0, 30, 15, 420))),
                1e-8);
    EXPECT_EQ(item->Details(), "Block: 31,  Box: 1234.0567.B-2,  Sensor: 4321.0099.A-1  (1.Messung)");

    // The list views read the same through the published properties.
    const QMetaObject &meta = TSyncItem::staticMetaObject;
    // Properties are looked up by name at run time, so a renamed property would compile and fail
    // only here.
    EXPECT_EQ(meta.property(meta.indexOfProperty("BlockNum")).readOnGadget(item.get()).toInt(), 31);
    EXPECT_EQ(meta.property(meta.indexOfProperty("ShortName")).readOnGadget(item.get()).toString(), "Tür.7");
    EXPECT_EQ(meta.property(meta.indexOfProperty("State")).readOnGadget(item.get()).value<TState>(),
              TState::sOk);
}

TEST(SyncItemProperties, WritesGoToTheRuleAndAreChecked)
{
    TSampleFolder folder;
    PSyncItem item = TSyncItem::CreateAndLoad(SaveSample(folder.Path("a.qzdx")));

    // 255 is the highest number accepted. The failed call with 256 must leave it in place, which
    // the check after the two exceptions confirms.
    item->SetMessNum(255);
    EXPECT_EQ(item->MessNum(), 255);
    Caught<ERangeError>([&] { item->SetMessNum(256); });
    Caught<ERangeError>([&] { item->SetInstNum(-1); });
    EXPECT_EQ(item->MessNum(), 255);

    item->SetBoxVersion("1.2.3");
    EXPECT_EQ(item->BoxVersion(), "2.5.1.300") << "fewer than four parts leave the version";
    // The last part may exceed 255, as 1000 shows, so it must not be cut down to a byte.
    item->SetBoxVersion("7.8.9.1000");
    EXPECT_EQ(item->BoxVersion(), "7.8.9.1000");

    // A null variant clears the date instead of being ignored.
    item->SetCalDate(QVariant());
    EXPECT_TRUE(item->CalDate().isNull());
    item->SetCalDate(QDate(2025, 2, 28));
    EXPECT_EQ(item->CalDate(), QVariant(QDate(2025, 2, 28)));

    item->SetStiffness(30.0);
    EXPECT_DOUBLE_EQ(item->Stiffness(), 30.0);
    // The rule stores digits of 1/16 N/mm, so 30.0 becomes 30 * 16 = 480.
    EXPECT_EQ(item->SyncFile()->GetRule()->Sen[0].Ergebnis.Stiffness, 480);

    item->SetScanCode("NEU-1");
    EXPECT_EQ(item->SyncFile()->GetRule()->PropX.ScanCode, "NEU-1");

    struct Case
    {
        TValid valid;
        const char *text;
    } cases[] = {{fUndef, "--"}, {fBad, "Nein"}, {fGood, "Ja"}};
    for (const Case &c : cases) {
        // The rating is written to the rule, and Ergebnis() derives its text from it.
        item->SetValid(c.valid);
        EXPECT_EQ(item->SyncFile()->GetRule()->Valid, c.valid);
        EXPECT_EQ(item->Ergebnis(), c.text);
    }
    // Reading the time of slot 6 throws, whereas AddMeasure(6) leaves the slots alone without an
    // error.
    Caught<ERangeError>([&] { item->MeasTime(6); });

    item->SetRichtlinie(richtKom);
    EXPECT_EQ(item->Richtlinie(), richtKom);
}

TEST(SyncItemProperties, ItemsWithoutFileReadEmpty)
{
    // Without a file there is no rule to read from, so getters have to return neutral values
    // instead of reaching through a null pointer.
    PSyncItem item = TSyncItem::Create();
    EXPECT_EQ(item->SyncFile(), nullptr);
    EXPECT_EQ(item->BlockNum(), 0);
    EXPECT_TRUE(item->CalDate().isNull());
    EXPECT_EQ(item->Richtlinie(), richtNil);
    // The write has nowhere to go and is dropped silently, so the number still reads 0.
    item->SetBlockNum(4);
    EXPECT_EQ(item->BlockNum(), 0);
    // The range is checked even when there is no file to write to, so a bad value does not pass
    // unnoticed.
    Caught<ERangeError>([&] { item->SetMessNum(256); });
    item->LoadFile();
    EXPECT_EQ(item->State(), TState::sLoad);
    // StateOf() accepts a null item and answers sNone, so callers need no check of their own.
    EXPECT_EQ(TSyncItem::StateOf(nullptr), TState::sNone);
}

TEST(SyncItemCreate, DatabaseItemsAndFilelessMeasurements)
{
    // The owner list must exist before the items are created, otherwise the checks on who is
    // registered in it would prove nothing.
    TSyncItem::CreateOwnerList();
    // The last argument decides the state: true gives sDone, false gives sSync. The rating and the
    // names come from the arguments, as there is no file.
    PSyncItem done = TSyncItem::CreateFromDB("", "Messung A", "BC-1", fBad, 17, true);
    PSyncItem pending = TSyncItem::CreateFromDB("", "Messung B", "", fGood, 18, false);
    EXPECT_EQ(done->State(), TState::sDone);
    EXPECT_EQ(pending->State(), TState::sSync);
    EXPECT_EQ(done->ShortName(), "Messung A");
    EXPECT_EQ(done->ScanCode(), "BC-1");
    EXPECT_EQ(done->Ergebnis(), "Nein");
    EXPECT_EQ(done->ResultID(), 17);
    // Items from the database are not registered in the owner list, unlike the one made by
    // CreateMeas() below. They live only as long as someone holds them.
    EXPECT_FALSE(TSyncItem::OwnerListHolds(done.get()));

    PRule rule = SeriesRule(richtKom, 1);
    PSyncItem meas = TSyncItem::CreateMeas(rule, 21);
    EXPECT_TRUE(TSyncItem::OwnerListHolds(meas.get()));
    EXPECT_EQ(meas->WorkFileName(), "MorvelData");
    // The item works on the very rule it was given, so changes made through either side are seen
    // by the other.
    EXPECT_EQ(meas->SyncFile()->GetRule(), rule);
    EXPECT_EQ(meas->State(), TState::sSync);
    EXPECT_EQ(meas->ResultID(), 21);
    meas->ReLoadFile();
    EXPECT_EQ(meas->SyncFile()->GetRule(), rule) << "a file-less measurement is never read";

    // Ownership of the document passes to the caller, and the item is left without a file.
    std::unique_ptr<TMeasFile> document = meas->TakeMeasFile();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->MeasFile().GetRule(), rule);
    EXPECT_EQ(meas->SyncFile(), nullptr);
    TSyncItem::FreeOwnerList();
}

TEST(SyncItemCreate, AppendMeasFileReplacesTheFileByADataFile)
{
    TSampleFolder folder;
    PSyncItem item = TSyncItem::CreateFromDB(SaveSample(folder.Path("a.qzdx")), "A", "", fGood, 3, true);
    // The item gives up the path it was created with and takes the fixed name for measurements
    // without a file. Its standard now comes from the rule passed in.
    item->AppendMeasFile(SeriesRule(richtTutX, 0));
    EXPECT_EQ(item->WorkFileName(), "MorvelData");
    EXPECT_EQ(item->Richtlinie(), richtTutX);
}

TEST(SyncItemCreate, ReplaceBindsAnotherFileAndDropsTheResultKey)
{
    TSampleFolder folder;
    PSyncItem item = TSyncItem::CreateAndLoad(SaveSample(folder.Path("a.qzdx"), {.Block = 1}));
    // The key is set so that its removal can be seen: it belongs to the old file's result and must
    // not be kept for another file.
    item->SetResultID(5);
    PSyncItem other = TSyncItem::CreateAndLoad(SaveSample(folder.Path("b.qzd"), {.Block = 2}));
    item->Replace(*other);
    EXPECT_EQ(item->ResultID(), 0);
    EXPECT_EQ(item->ShortName(), "b");
    EXPECT_EQ(item->BlockNum(), 2);
    EXPECT_EQ(item->LoadState(), TSyncItem::lsOk);
    // A copy takes over both the file name and the load state, so it counts as loaded too.
    PSyncItem copy = TSyncItem::Create(*item);
    EXPECT_EQ(copy->WorkFileName(), item->WorkFileName());
    EXPECT_EQ(copy->LoadState(), TSyncItem::lsOk);
}

TEST(SyncItemRows, AddMeasureMarksOrCopiesTheFirstSlot)
{
    TSampleFolder folder;
    PSyncItem item = TSyncItem::CreateAndLoad(SaveSample(folder.Path("a.qzdx"), {.Block = 8, .Rows = 1}));
    // This reference points into the item's own rule, so the effects of AddMeasure() can be seen
    // without fetching the slots again.
    TSen &sen = item->SyncFile()->GetRule()->Sen;
    sen[0].Info.Present = false;
    // Slot numbers count from 1. Number 1 is the source slot itself, so it is only marked as
    // present.
    item->AddMeasure(1);
    EXPECT_TRUE(sen[0].Info.Present);
    // Number 3 is sen[2] and receives a copy of sen[0]. The slot skipped in between must stay
    // absent.
    item->AddMeasure(3);
    EXPECT_EQ(sen[2], sen[0]);
    EXPECT_FALSE(sen[1].Info.Present);
    // A copy and not a reference, since the comparison below needs the values from before the two
    // calls.
    const TSen before = sen;
    // Both 6 and 0 lie outside the slots, and neither may change anything.
    item->AddMeasure(6);
    item->AddMeasure(0);
    EXPECT_EQ(sen, before);
    item->SetMeasTime(3, 45000.5);
    EXPECT_DOUBLE_EQ(item->MeasTime(3), 45000.5);
}

// ---- States ---------------------------------------------------------------------------------------------

TEST(SyncItemStates, ErrorAndIgnorableStatesFollowTheOptions)
{
    // Each option pardons only its own state: roNoLimitError turns sLimit from an error into
    // something that can be ignored, but leaves sDouble an error. sIgnLim and sOk are neither
    // errors nor ignorable.
    struct Case
    {
        TState state;
        TROptions options;
        bool canIgnore;
        bool isError;
    } cases[] = {
        {TState::sLimit, {}, false, true},
        {TState::sLimit, {roNoLimitError}, true, false},
        {TState::sLimit, {roNoRuleError}, false, true},
        {TState::sRule, {roNoRuleError}, true, false},
        {TState::sError, {roNoRuleError, roNoLimitError}, false, true},
        {TState::sUnsave, {}, false, true},
        {TState::sLoad, {}, false, true},
        {TState::sDouble, {roNoLimitError}, false, true},
        {TState::sIgnLim, {}, false, false},
        {TState::sOk, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        EXPECT_EQ(TSyncItem::CanIgnoreState(c.state, c.options), c.canIgnore);
        EXPECT_EQ(TSyncItem::IsErrorState(c.state, c.options), c.isError);
    }
    EXPECT_EQ(TSyncItem::GetSyncHint(TState::sNone), "");
    EXPECT_EQ(TSyncItem::GetSyncHint(TState::sDouble), "Messung wurde mehfach eingefügt");
    EXPECT_EQ(TSyncItem::GetSyncHint(TState::sOmitErr), "Die dazugehörigen Datensätze werden gelöscht");
}

TEST(SyncItemValidate, StandardAndMeasuringKindAgainstThePoint)
{
    TSampleFolder folder;
    // Kind 0 against 1 gives sLimit under richtKom but sOk under richtKfz1, while another standard
    // gives sRule even when the kinds agree. A kind of -1 means that the point has none, which is
    // accepted in express mode only.
    struct Case
    {
        const char *name;
        TRichtlinie fileStandard;
        int fileKind;
        TRichtlinie seriesStandard;
        int messart;
        TSyncMode mode;
        TState state;
    } cases[] = {
        {"same kind", richtKom, 1, richtKom, 1, smExpress, TState::sOk},
        {"other standard", richtKom, 1, richtTutX, 1, smExpress, TState::sRule},
        {"kind decides the limits", richtKom, 0, richtKom, 1, smExpress, TState::sLimit},
        {"kind does not decide", richtKfz1, 0, richtKfz1, 1, smExpress, TState::sOk},
        {"point without kind, express", richtKom, 0, richtKom, -1, smExpress, TState::sOk},
        {"point without kind, database", richtKom, 0, richtKom, -1, smDataBase, TState::sEmpty},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PSyncItem item =
            TSyncItem::CreateAndLoad(SaveSample(folder.Path(QString::fromLatin1(c.name) + ".qzdx"),
                                                {.Standard = c.fileStandard, .MeasKind = c.fileKind}));
        Validate(*item, c.seriesStandard, c.messart, c.mode);
        EXPECT_EQ(item->State(), c.state);
    }
}

TEST(SyncItemValidate, EmptyPairingOutsideExpressModeIsEmptyWhateverTheFile)
{
    PSyncItem unloaded = TSyncItem::Create();
    TSyncList list;
    // The sEmpty passed in settles the result outside express mode, so the item is neither loaded
    // nor reported as a load error.
    unloaded->ValidateSync(TState::sEmpty, richtKom, list, 3, 1, smDataBase);
    EXPECT_EQ(unloaded->ValidRule(), TSyncItem::rEmpty);
    EXPECT_EQ(unloaded->LoadState(), TSyncItem::lsNone) << "the load state stays";
}

TEST(SyncItemValidate, TheLaterOfTwoItemsOfOneFileIsDouble)
{
    TSampleFolder folder;
    const QString path = SaveSample(folder.Path("a.qzdx"));
    TSyncList list;
    // Two separate objects are loaded from one path, so the duplicate has to be recognised by the
    // file and not by the pointer.
    list.Add(TSyncItem::CreateAndLoad(path));
    list.Add(TSyncItem::CreateAndLoad(path));
    // Both items are in the list before the first validation. The first already has a twin and
    // still stays sOk, because only the later position counts as double.
    for (const PSyncItem &item : list)
        item->ValidateSync(TState::sOk, richtKfz1, list, 0, 0, smExpress);
    EXPECT_EQ(list[0]->State(), TState::sOk);
    EXPECT_EQ(list[1]->State(), TState::sDouble);
    EXPECT_EQ(TSyncItem::GetSyncHint(list[1]->State()), "Messung wurde mehfach eingefügt");
}

TEST(SyncItemValidate, AnUnsavedOpenMeasurementIsNotSynchronised)
{
    TSampleFolder folder;
    const QString path = SaveSample(folder.Path("a.qzdx"));
    TMeasFile open(path);
    // Marks the open document as changed without touching the disk, which is the situation of
    // unsaved edits in the main window.
    open.MeasFile().SetFileState(fsChanged);
    TSyncList list;
    list.Context.OpenMeas = &open;
    PSyncItem item = TSyncItem::CreateAndLoad(path);
    list.Add(item);
    item->ValidateSync(TState::sOk, richtKfz1, list, 0, 0, smExpress);
    EXPECT_EQ(item->State(), TState::sUnsave);
    EXPECT_EQ(TSyncItem::GetSyncHint(item->State()), "Datei wurde nicht gespeichert");

    const QByteArray before = MeasSample::FileBytes(path);
    // Called in spite of sUnsave to show that Synchronisierung() itself refuses. Writing here
    // would put the file and the unsaved document at odds.
    item->Synchronisierung(SeriesRule(richtKfz1, 0), smExpress, false, 0, list.Context);
    EXPECT_EQ(MeasSample::FileBytes(path), before);

    open.MeasFile().SetFileState(fsOk);
    item->ValidateSync(TState::sOk, richtKfz1, list, 0, 0, smExpress);
    EXPECT_EQ(item->State(), TState::sOk) << "saved, the file is back in the series";
}

TEST(SyncItemValidate, SyncStateFollowsTheFilesSyncMode)
{
    TSampleFolder folder;
    // passFound is the handler's answer: 0 when the pass no longer exists, -1 when the lookup
    // failed, otherwise the pass found. With series pass 4, an answer of 4 gives sSync and 5 gives
    // sError.
    struct Case
    {
        const char *name;
        TSyncMode fileMode;
        bool findPass;
        int passFound;
        int durchgang;
        TState state;
    } cases[] = {
        {"never synchronised", smNone, true, 0, 4, TState::sOk},
        {"pass gone", smDataBase, true, 0, 4, TState::sDelete},
        {"this pass", smDataBase, true, 4, 4, TState::sSync},
        {"other pass", smDataBase, true, 5, 4, TState::sError},
        {"lookup failed", smDataBase, true, -1, 4, TState::sError},
        {"no lookup", smDataBase, false, 0, 4, TState::sError},
        {"express file, express series", smExpress, true, 0, 0, TState::sSync},
        {"express file, database pass", smExpress, true, 0, 4, TState::sOk},
        {"withdrawn", smUnSync, true, 0, 4, TState::sDelete},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PSyncItem item = TSyncItem::CreateAndLoad(SaveSample(
            folder.Path(QString::fromLatin1(c.name) + ".qzdx"), {.SyncMode = c.fileMode, .DataSet = 77}));
        TSyncList list;
        // Without a handler the pass of a database file cannot be determined. That counts as an
        // error and not as a deleted pass.
        if (c.findPass)
            list.OnFindPass = [&c](IInfoFile &file) {
                // The handler is given the file itself, so it can look up the pass by the data set
                // stored there.
                EXPECT_EQ(file.FileInfo().SyncInfo.DataSet, 77);
                return c.passFound;
            };
        // The mode is the same for all cases. The two express cases differ only in the pass
        // number: 0 gives sSync, 4 gives sOk.
        item->ValidateSync(TState::sOk, richtKfz1, list, c.durchgang, 0, smDataBase);
        EXPECT_EQ(item->State(), c.state);
    }
}

TEST(SyncItemIgnore, ConflictFirstThenTheOtherPassesRecords)
{
    TSampleFolder folder;
    PSyncItem limit = TSyncItem::CreateAndLoad(
        SaveSample(folder.Path("limit.qzdx"), {.Standard = richtKom, .MeasKind = 0}));
    // The file has kind 0 and the point kind 1, which under richtKom produces the limit conflict
    // needed here.
    Validate(*limit, richtKom, 1);
    ASSERT_EQ(limit->State(), TState::sLimit);
    limit->Ignore();
    EXPECT_EQ(limit->State(), TState::sIgnLim);
    EXPECT_TRUE(limit->Ignored());
    // A second call must not go one step further: once the conflict is ignored, Omit() would mean
    // something the user has not asked for.
    limit->Ignore();
    EXPECT_FALSE(limit->Omit()) << "sIgnLim is no state to ignore";

    PSyncItem other = TSyncItem::CreateAndLoad(
        SaveSample(folder.Path("other.qzdx"), {.SyncMode = smDataBase, .DataSet = 3}));
    TSyncList list;
    // The handler reports pass 8 while the series is at pass 4, so the file belongs to another
    // pass and becomes sError.
    list.OnFindPass = [](IInfoFile &) { return 8; };
    other->ValidateSync(TState::sOk, richtKfz1, list, 4, 0, smDataBase);
    ASSERT_EQ(other->State(), TState::sError);
    other->Ignore();
    EXPECT_EQ(other->State(), TState::sOmitErr);
    // Reset() takes back the decision to ignore, and the state found by the validation shows
    // again.
    other->Reset();
    EXPECT_EQ(other->State(), TState::sError);

    PSyncItem ready = TSyncItem::CreateAndLoad(SaveSample(folder.Path("ready.qzdx")));
    Validate(*ready, richtKfz1, 0, smDataBase, 4);
    // An item that is ready offers nothing to ignore, so the call must set neither of the two
    // flags.
    ready->Ignore();
    EXPECT_FALSE(ready->Ignored());
    EXPECT_FALSE(ready->Omit());
}

TEST(SyncItemSign, CheckFileSignNeedsKeyModeBlockAndNumber)
{
    TSampleFolder folder;
    PSyncItem item = TSyncItem::CreateAndLoad(SaveSample(
        folder.Path("a.qzdx"), {.Block = 40, .MessNum = 3, .SyncMode = smDataBase, .DataSet = 91}));
    IInfoFile &file = *item->SyncFile();
    // The sign holds data set, block and measurement number. The three calls after this one change
    // a single value each, so each part is shown to count.
    EXPECT_TRUE(TSyncItem::CheckFileSign({91, 40, 3}, file));
    EXPECT_FALSE(TSyncItem::CheckFileSign({92, 40, 3}, file));
    EXPECT_FALSE(TSyncItem::CheckFileSign({91, 41, 3}, file));
    EXPECT_FALSE(TSyncItem::CheckFileSign({91, 40, 4}, file));
    // The reference reaches the item's own file, so this changes only the mode. With the three
    // numbers matching, the sign is still refused outside database mode.
    file.FileInfo().SyncInfo.SyncMode = smExpress;
    EXPECT_FALSE(TSyncItem::CheckFileSign({91, 40, 3}, file));
}

// ---- Owner list ---------------------------------------------------------------------------------------

TEST(SyncItemOwners, ListsKeepTheirItemsWhenTheOwnerListIsCleared)
{
    TSampleFolder folder;
    const QString path = SaveSample(folder.Path("a.qzdx"), {.Block = 3});
    TSyncItem::CreateOwnerList();
    // A weak pointer observes the item without keeping it alive, so it can tell when the last
    // owner has let go.
    std::weak_ptr<TSyncItem> alone;
    TSyncList window;
    {
        PSyncItem held = TSyncItem::CreateAndLoad(path);
        EXPECT_TRUE(TSyncItem::OwnerListHolds(held.get()));
        window.Add(held);
        // The temporary pointer is gone after this statement, which leaves the owner list as the
        // only holder.
        alone = TSyncItem::CreateAndLoad(path);
    }
    EXPECT_FALSE(alone.expired()) << "the owner list holds what nobody else does";
    // Clearing drops the list's references but does not destroy items outright, so an item in the
    // window's list lives on.
    TSyncItem::ClearOwnerList();
    EXPECT_TRUE(alone.expired());
    EXPECT_EQ(window[0]->BlockNum(), 3) << "the window's list still reaches its item";

    PSyncItem removed = window[0];
    TSyncItem::CreateOwnerList();
    PSyncItem registered = TSyncItem::Create();
    // Remove() resets the pointer it is given, so the address is kept for the lookup. It serves
    // only for comparison and must not be dereferenced afterwards.
    const TSyncItem *raw = registered.get();
    TSyncItem::Remove(registered);
    EXPECT_EQ(registered, nullptr);
    EXPECT_FALSE(TSyncItem::OwnerListHolds(raw));
    TSyncItem::FreeOwnerList();
    // With the owner list freed, the query has to answer false instead of relying on a list being
    // there.
    EXPECT_FALSE(TSyncItem::OwnerListHolds(removed.get()));
    PSyncItem later = TSyncItem::Create();
    EXPECT_FALSE(TSyncItem::OwnerListHolds(later.get())) << "without owner list the creator owns the item";
}
