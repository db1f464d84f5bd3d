/*
 * Runs TSyncItem::Synchronisierung on measurement files saved into a sample folder, and
 * TSyncList::CheckMoveTargets, the check made before files are moved. A typical test saves a
 * sample, loads and validates it through ReadyItem, synchronises it and then opens the path again
 * with a new TMeasFile, so that the assertions cover what reached the disk and not just the item's
 * memory. Validation has to come first, because an item that is not ready is left alone. The
 * context passed to the call carries the open measurement and the options, which tests set when
 * their case depends on them.
 */
#include "series/Series.Mess.h"

#include "foundation/base/Exceptions.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/Caught.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <gtest/gtest.h>

namespace {

// An item of the file, validated in express mode against a point of the standard and kind.
PSyncItem ReadyItem(const QString &path, TRichtlinie standard, int messart)
{
    PSyncItem item = TSyncItem::CreateAndLoad(path);
    // The list stays empty, so the item is validated alone and no second item of the same file can
    // make it a duplicate.
    TSyncList list;
    item->ValidateSync(TState::sOk, standard, list, 0, messart, smExpress);
    return item;
}

// A new fixture is built for each test, so neither files nor context settings carry over from one
// test to the next.
class SyncItemSync : public testing::Test
{
protected:
    TSampleFolder folder;
    TSyncContext context;
};

} // namespace

TEST_F(SyncItemSync, WithoutRuleOnlyTheSyncInformationIsWritten)
{
    const QString path = SaveSample(folder.Path("a.qzd"), {.Standard = richtKom, .MeasKind = 1});
    PSyncItem item = ReadyItem(path, richtKom, 1);
    // With a null rule there are no properties to take over: the 55 and the mode are recorded in
    // the file, while its customer and rows stay as they were.
    item->Synchronisierung(nullptr, smDataBase, false, 55, context);
    EXPECT_EQ(item->State(), TState::sDone);
    EXPECT_FALSE(item->Calculated());

    TMeasFile disk(path);
    EXPECT_EQ(disk.MeasFile().FileInfo().SyncInfo, (TSyncInfo{55, smDataBase}));
    EXPECT_EQ(disk.Rule().Prop.Bas.Kunde.ToString(), "Kunde & Co <GmbH>");
    EXPECT_EQ(disk.Rows().Count(), 2);
}

TEST_F(SyncItemSync, EqualPropertiesAreWrittenWithoutEvaluation)
{
    for (const char *name : {"a.qzd", "a.qzdx"}) {
        SCOPED_TRACE(name);
        const QString path = SaveSample(folder.Path(name), {.Standard = richtKom, .MeasKind = 1});
        PSyncItem item = ReadyItem(path, richtKom, 1);
        // Standard and measuring kind of the rule equal the file's, so the results need no new
        // evaluation and Calculated() stays false. The customer is replaced all the same.
        item->Synchronisierung(SeriesRule(richtKom, 1), smExpress, false, 0, context);
        EXPECT_EQ(item->State(), TState::sDone);
        EXPECT_FALSE(item->Calculated());

        TMeasFile disk(path);
        EXPECT_EQ(disk.Rule().Prop.Bas.Kunde.ToString(), "Serienkunde");
        EXPECT_EQ(disk.MeasFile().FileInfo().SyncInfo.SyncMode, smExpress);
        EXPECT_EQ(disk.Rule().Sen[0].Info.BlockNr, 12) << "the box data stay the file's";
        EXPECT_EQ(disk.Rows().Count(), 2);
    }
}

TEST_F(SyncItemSync, APointWithoutKindTakesTheFilesKind)
{
    const QString path = SaveSample(folder.Path("a.qzdx"), {.Standard = richtKom, .MeasKind = 1});
    PSyncItem item = ReadyItem(path, richtKom, -1);
    PRule rule = SeriesRule(richtKom, 0);
    // The value -1 stands for a missing kind, both here and in the validation above.
    rule->SetMeasKind(-1);
    item->Synchronisierung(rule, smExpress, false, 0, context);
    // The call writes into the rule it was given: its kind goes from -1 to the file's 1, and the
    // caller sees that in its own object.
    EXPECT_EQ(rule->MeasKind(), 1);
    EXPECT_FALSE(item->Calculated());
    EXPECT_EQ(TMeasFile(path).Rule().MeasKind(), 1);
}

TEST_F(SyncItemSync, AnotherStandardReevaluatesAndSavesTheWholeFile)
{
    // The tagged format keeps the results byte for byte.
    const QString path = SaveSample(folder.Path("a.qzd"), {.Block = 44, .Standard = richtKfz1});
    // Validated against the file's own standard, the item is ready. The other standard arrives
    // only with the rule and is what forces the evaluation.
    PSyncItem item = ReadyItem(path, richtKfz1, 0);
    item->Synchronisierung(SeriesRule(richtKom, 1), smExpress, false, 0, context);
    EXPECT_TRUE(item->Calculated());
    EXPECT_EQ(item->State(), TState::sDone);

    TMeasFile disk(path);
    EXPECT_EQ(disk.Rule().Richtlinie(), richtKom);
    EXPECT_EQ(disk.Rule().Prop.Bas.Kunde.ToString(), "Serienkunde");
    EXPECT_EQ(disk.Rows().Count(), 2);
    EXPECT_EQ(item->Richtlinie(), richtKom);
    EXPECT_EQ(item->Valid(), disk.Rule().Valid);
    // Compares the results in memory with those read back, so results saved before the evaluation
    // had finished would show up as a difference.
    EXPECT_EQ(MeasSample::ResBytes(*item->SyncFile()->GetRule()), MeasSample::ResBytes(disk.Rule()));
    EXPECT_EQ(item->BlockNum(), 44);
}

TEST_F(SyncItemSync, OtherPropertiesOfTheSameStandardKeepTheFilesBoxData)
{
    const QString path = SaveSample(folder.Path("a.qzdx"), {.Block = 45, .MessNum = 6, .Standard = richtKom});
    PSyncItem item = ReadyItem(path, richtKom, 0);
    // The standard is the same, but the rule's kind 1 differs from the 0 the item was validated
    // with, and that alone leads to a new evaluation.
    item->Synchronisierung(SeriesRule(richtKom, 1), smExpress, false, 0, context);
    EXPECT_TRUE(item->Calculated());
    EXPECT_EQ(item->BlockNum(), 45);
    EXPECT_EQ(item->MessNum(), 6);
    TMeasFile disk(path);
    EXPECT_EQ(disk.Rule().MeasKind(), 1);
    EXPECT_EQ(MeasSample::PropBytes(*item->SyncFile()->GetRule()), MeasSample::PropBytes(disk.Rule()));
    EXPECT_EQ(item->SyncFile()->GetRule()->Sen, disk.Rule().Sen);
}

TEST_F(SyncItemSync, NothingHappensBeforeTheItemIsReady)
{
    const QString path = SaveSample(folder.Path("a.qzdx"), {.Standard = richtKom, .MeasKind = 0});
    const QByteArray before = MeasSample::FileBytes(path);

    // Create() neither loads nor validates, so this item has no state that would permit a write.
    PSyncItem unvalidated = TSyncItem::Create(path, fUndef);
    unvalidated->Synchronisierung(nullptr, smExpress, false, 0, context);
    EXPECT_EQ(MeasSample::FileBytes(path), before);

    PSyncItem empty = ReadyItem(path, richtKom, -1);
    TSyncList list;
    // A second validation replaces the ready state from ReadyItem: in database mode a point
    // without kind (-1) gives sEmpty.
    empty->ValidateSync(TState::sOk, richtKom, list, 3, -1, smDataBase);
    ASSERT_EQ(empty->State(), TState::sEmpty);
    empty->Synchronisierung(nullptr, smDataBase, false, 3, context);
    EXPECT_EQ(MeasSample::FileBytes(path), before);
    // The item is still sEmpty here. The express mode of the call makes the difference, not
    // another validation.
    empty->Synchronisierung(nullptr, smExpress, false, 0, context);
    EXPECT_NE(MeasSample::FileBytes(path), before) << "express mode synchronises a measurement without point";
}

TEST_F(SyncItemSync, WithdrawingAFileWithdrawsItInTheMainWindowToo)
{
    const QString path = SaveSample(folder.Path("a.qzdx"), {.SyncMode = smDataBase, .DataSet = 8});
    TMeasFile open(path);
    // The open document is a separate object that read the path before the call. Its sync
    // information can only change if the synchronisation writes to it as well as to the file.
    context.OpenMeas = &open;
    PSyncItem item = ReadyItem(path, richtKfz1, 0);
    item->Synchronisierung(nullptr, smUnSync, false, 0, context);
    EXPECT_EQ(open.MeasFile().FileInfo().SyncInfo.SyncMode, smUnSync);
    EXPECT_EQ(TMeasFile(path).MeasFile().FileInfo().SyncInfo.SyncMode, smUnSync);
}

TEST_F(SyncItemSync, AFailedWriteKeepsTheFileAndPropagates)
{
    const QString path = SaveSample(folder.Path("a.qzdx"), {.Rows = 5});
    const QByteArray before = MeasSample::FileBytes(path);
    PSyncItem item = ReadyItem(path, richtKfz1, 0);
    {
        // The limit lies below the size of the file to be written, so the write fails. The inner
        // block ends the limit before the assertions run.
        TFileSizeLimit limit(1024);
        Caught<EMorvellant>(
            [&] { item->Synchronisierung(SeriesRule(richtKom, 1), smExpress, false, 0, context); });
    }
    // Equal bytes show that the failed write left the old content whole instead of a truncated
    // file.
    EXPECT_EQ(MeasSample::FileBytes(path), before);
    // The rule's other standard called for an evaluation, yet after the failure the item must go
    // on describing the file that is still on disk.
    EXPECT_FALSE(item->Calculated());
    EXPECT_EQ(item->Richtlinie(), richtKfz1) << "the file's rule stays";
}

// ---- Moving into the object folder ---------------------------------------------------------------------

class SyncItemMove : public SyncItemSync
{
protected:
    SyncItemMove()
    {
        // The folder belongs to the base class and therefore exists already. SensPath is the root
        // under which the object folders are created.
        options.SensPath = folder.Path("Messungen");
        context.Options = &options;
    }
    // The context in the base class keeps a pointer to these options. They are destroyed before
    // it, so the context must not be used during teardown.
    TMeasOptions options;
};

TEST_F(SyncItemMove, TheFileMovesIntoItsObjectFolderAndTheEmptyFolderGoes)
{
    for (const char *ext : {".qzdx", ".qzd"}) {
        SCOPED_TRACE(ext);
        const QString path = SaveSample(options.SensPath + "/Upload/a" + ext, {.Block = 12});
        PSyncItem item = ReadyItem(path, richtKfz1, 0);
        TSyncList list;
        // The item has to enter the list under its old path, otherwise the lookup after the move
        // could not show that this binding survives.
        list.Add(item);
        item->Synchronisierung(SeriesRule(richtKfz1, 0), smExpress, true, 0, context);

        const QString moved = item->WorkFileName();
        EXPECT_EQ(QFileInfo(moved).path(), options.SensPath + "/Halle 3");
        EXPECT_TRUE(moved.endsWith(ext)) << moved.toStdString() << " keeps the format's extension";
        EXPECT_FALSE(QFile::exists(path));
        // The moved file was the only one in Upload, so the folder was left empty and is removed
        // with the move.
        EXPECT_FALSE(QDir(options.SensPath + "/Upload").exists());
        EXPECT_EQ(item->LastFile(), path);
        EXPECT_EQ(list.Find(path).Item, item) << "the bound path still finds the item";
        TMeasFile disk(moved);
        EXPECT_EQ(disk.Rule().Prop.Bas.Kunde.ToString(), "Serienkunde");
        EXPECT_EQ(disk.Rows().Count(), 2);
        // Clears the object folder so that the next format starts without a file from this round.
        QFile::remove(moved);
    }
}

TEST_F(SyncItemMove, AnExistingTargetIsAnErrorAndBothFilesStay)
{
    const QString path = SaveSample(options.SensPath + "/Upload/a.qzdx", {.Block = 12});
    PSyncItem first = ReadyItem(path, richtKfz1, 0);
    first->Synchronisierung(SeriesRule(richtKfz1, 0), smExpress, true, 0, context);
    const QString target = first->WorkFileName();
    const QByteArray targetBytes = MeasSample::FileBytes(target);

    // Block and object match those of the first file, so this one is given the name that is
    // already taken.
    const QString second = SaveSample(options.SensPath + "/Other/b.qzdx", {.Block = 12});
    PSyncItem item = ReadyItem(second, richtKfz1, 0);
    const EMorvellant error = Caught<EMorvellant>(
        [&] { item->Synchronisierung(SeriesRule(richtKfz1, 0), smExpress, true, 0, context); });
    EXPECT_TRUE(error.message().contains(target)) << error.message().toStdString();
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(MeasSample::FileBytes(target), targetBytes);
    // After the error the item must still point to its own file and not to the target it failed to
    // reach.
    EXPECT_EQ(item->WorkFileName(), second);
}

TEST_F(SyncItemMove, NoObjectNameNoMove)
{
    const QString path = SaveSample(options.SensPath + "/Upload/a.qzdx");
    PSyncItem item = ReadyItem(path, richtKfz1, 0);
    PRule rule = SeriesRule(richtKfz1, 0);
    // An object made up of wildcard characters alone counts as no name, so the file stays where it
    // is although the move was requested.
    rule->Prop.Bas.Objekt = string64(QStringLiteral("?*"));
    item->Synchronisierung(rule, smExpress, true, 0, context);
    EXPECT_EQ(item->WorkFileName(), path);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SyncItemMove, AFolderOutsideTheMeasurementFolderStays)
{
    // The path begins with the same text as SensPath but is a sibling folder. A plain prefix
    // comparison would take it for a subfolder and remove it once empty.
    const QString path = SaveSample(folder.Path("Messungen2/a.qzdx"));
    PSyncItem item = ReadyItem(path, richtKfz1, 0);
    item->Synchronisierung(SeriesRule(richtKfz1, 0), smExpress, true, 0, context);
    // The file itself does move; only the emptied folder is spared.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(folder.Path("Messungen2")).exists()) << "it only shares the measurement folder's prefix";
}

// The targets of a synchronisation that moves files are checked before any file moves: two files that
// would get one path in the object folder, or a path taken there, stop it with every file in its place.
// Samples of one block share their ident (7) and so their name.
TEST_F(SyncItemMove, TargetsAreCheckedBeforeAnyFileMoves)
{
    struct TFile
    {
        int Block = 12;
        bool Ready = true;
        // Lies in the object folder under the name the naming rule gives it.
        bool InPlace = false;
    };
    struct TCase
    {
        const char *Name;
        std::vector<TFile> Files;
        // A file of that block's name in the object folder already; 0 for none.
        int TakenBlock = 0;
        // Part of the error; nullptr when there is none.
        const char *Error = nullptr;
        // The files the error names besides the target.
        std::vector<int> Named = {};
    };
    // Inner braces fill TFile in order, so {12, true, true} is block 12, ready and in place. In
    // the first case files 0 and 2 would share one name, hence Named is {0, 2}, while file 1 with
    // block 13 is not mentioned.
    const std::vector<TCase> cases{
        {"two files of one block", {{12}, {13}, {12}}, 0, "denselben Namen", {0, 2}},
        {"a taken name in the object folder", {{13}, {12}}, 12, "gibt es schon die Datei", {1}},
        {"files of different blocks", {{12}, {13}}},
        {"a file that is not ready stays out", {{12}, {12, false}}},
        {"a file already in its place", {{12, true, true}, {13}}},
        {"a file in its place and another of its name",
         {{12, true, true}, {12}},
         0,
         "gibt es schon die Datei",
         {1}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const TCase &test = cases[c];
        SCOPED_TRACE(test.Name);
        // Each case gets an object of its own, so files left by one case cannot occupy names in
        // the next.
        const QString object = QStringLiteral("Objekt %1").arg(c);
        const QString objectFolder = options.SensPath + u'/' + object;
        // The block is padded to three digits: 12 gives "012 07.qzdx".
        const auto nameOf = [](int block) {
            return QStringLiteral("%1 07.qzdx").arg(block, 3, 10, QChar(u'0'));
        };
        // The occupying file holds block 99 under the name for block 12, so the conflict must be
        // found by path and not by content.
        if (test.TakenBlock != 0)
            SaveSample(objectFolder + u'/' + nameOf(test.TakenBlock), {.Block = 99});
        TSyncList list;
        QStringList paths;
        for (size_t k = 0; k < test.Files.size(); ++k) {
            const TFile &file = test.Files[k];
            const QString path = file.InPlace
                                     ? objectFolder + u'/' + nameOf(file.Block)
                                     : options.SensPath + QStringLiteral("/Upload %1/m%2.qzdx").arg(c).arg(k);
            // The measurement numbers differ within a case, yet files of one block still collide:
            // the number plays no part in the name.
            SaveSample(path, {.Block = file.Block, .MessNum = int(k) + 1});
            paths << path;
            // A file that is not ready is never loaded or validated here, so it must not claim a
            // target.
            list.Add(file.Ready ? ReadyItem(path, richtKfz1, 0) : TSyncItem::Create(path, fUndef));
        }
        if (test.Error) {
            const EMorvellant error =
                Caught<EMorvellant>([&] { list.CheckMoveTargets(object, smExpress, context); });
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(test.Error)))
                << error.message().toStdString();
            // Block 12 can be fixed here because it is the colliding block in each case that
            // expects an error.
            EXPECT_TRUE(error.message().contains(objectFolder + u'/' + nameOf(12)))
                << error.message().toStdString();
            for (const int named : test.Named)
                EXPECT_TRUE(error.message().contains(paths[named])) << error.message().toStdString();
        } else {
            EXPECT_NO_THROW(list.CheckMoveTargets(object, smExpress, context));
        }
        // Runs after both outcomes, since the check alone must not move anything even when it
        // finds no conflict.
        for (const QString &path : paths)
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
}
