/*
 * Checks how a list of measurement files counts, sorts, finds and loads its entries, using small
 * sample files written into a folder per test. The first tests fill the list by hand with Add,
 * where an entry may be null, and look at one query after another. The fixture tests let the list
 * read from disk instead, by explicit names, by a master file or by picked files, and compare the
 * block and number of what came in. Files that cannot be read must turn up in a single warning,
 * which the fixture collects.
 */
#include "series/Series.Mess.h"

#include "measurement/Files.Meas.h"
#include "measurement/tests/MeasSample.h"
#include "series/tests/SeriesSample.h"
#include "ui/tests/DialogBusFixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Records the warnings the list sends through the dialog facade.
class SyncListLoad : public DialogBusFixture
{
protected:
    // The handler captures this and appends to warnings, so a test can check both how many
    // messages came and their exact text.
    void SetUp() override
    {
        DialogBusFixture::SetUp();
        listen<TDlgMessageWarning>(
            [this](QObject *, TDlgMessageWarning &message) { warnings << message.Value; });
    }

    // Block and measurement number of every entry in order.
    static std::vector<std::pair<int, int>> Numbers(const TSyncList &list)
    {
        std::vector<std::pair<int, int>> numbers;
        // Each entry is dereferenced, so this helper suits only lists without empty entries.
        for (const PSyncItem &item : list)
            numbers.emplace_back(item->BlockNum(), item->MessNum());
        return numbers;
    }

    // GoogleTest builds a new fixture object for each TEST_F, so warnings starts empty every time
    // and no test sees another's messages.
    TSampleFolder folder;
    QStringList warnings;
};

using TNumbers = std::vector<std::pair<int, int>>;

// Block and number reach the item by way of a saved file, so the tests compare what loading has
// read and not values set by hand.
PSyncItem ItemOf(const TSampleFolder &folder, const char *name, int block, int messNum)
{
    return TSyncItem::CreateAndLoad(
        SaveSample(folder.Path(QString::fromLatin1(name)), {.Block = block, .MessNum = messNum}));
}

} // namespace

// ActiveCount is the position of the last filled entry plus one, not the number of filled entries:
// item, empty, empty gives 1, but empty, empty, item gives 3. First passes over leading empty
// entries and gives null when nothing is filled.
TEST(SyncListQueries, CountsSkipEmptyEntries)
{
    TSampleFolder folder;
    const PSyncItem item = ItemOf(folder, "a.qzdx", 1, 1);
    struct Case
    {
        const char *name;
        std::vector<PSyncItem> entries;
        // Also true when the list has entries but all of them are null.
        bool empty;
        bool hasEmpty;
        int activeCount;
        bool firstIsItem;
    } cases[] = {
        {"no entries", {}, true, false, 0, false},
        {"only empty", {nullptr, nullptr}, true, true, 0, false},
        {"item, empty, empty", {item, nullptr, nullptr}, false, true, 1, true},
        {"empty, empty, item", {nullptr, nullptr, item}, false, true, 3, true},
        {"item only", {item}, false, false, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSyncList list;
        for (const PSyncItem &entry : c.entries)
            list.Add(entry);
        EXPECT_EQ(list.Empty(), c.empty);
        EXPECT_EQ(list.HasEmpty(), c.hasEmpty);
        EXPECT_EQ(list.ActiveCount(), c.activeCount);
        EXPECT_EQ(list.First(), c.firstIsItem ? item : nullptr);
        // A copy keeps the empty entries in their places: for empty, empty, item both Count and
        // ActiveCount must stay 3.
        TSyncList copy;
        copy.Assign(list);
        EXPECT_EQ(copy.Count(), list.Count());
        EXPECT_EQ(copy.ActiveCount(), c.activeCount);
    }
}

TEST(SyncListQueries, SortPutsEmptyEntriesFirstThenBlockAndNumber)
{
    TSampleFolder folder;
    TSyncList list;
    list.Add(ItemOf(folder, "a.qzdx", 13, 1));
    list.Add(nullptr);
    list.Add(ItemOf(folder, "b.qzdx", 12, 9));
    list.Add(ItemOf(folder, "c.qzdx", 12, 2));
    list.Add(nullptr);
    list.Sort();
    // Asserted, not just expected, because the lines below index up to entry 4.
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(list[2]->ShortName(), "c");
    EXPECT_EQ(list[3]->ShortName(), "b");
    EXPECT_EQ(list[4]->ShortName(), "a");

    const TSyncComparer comparer;
    // The comparer gives exactly -1, 0 or 1. Null equals null and sorts before any item; then the
    // block decides, then the number, so 12/2 comes before 12/9 and 12/9 before 13/1.
    EXPECT_EQ(comparer.Compare(list[2], list[2]), 0);
    EXPECT_EQ(comparer.Compare(nullptr, nullptr), 0);
    EXPECT_EQ(comparer.Compare(nullptr, list[2]), -1);
    EXPECT_EQ(comparer.Compare(list[2], nullptr), 1);
    EXPECT_EQ(comparer.Compare(list[2], list[3]), -1);
    EXPECT_EQ(comparer.Compare(list[4], list[3]), 1);
    // Another file with the same block and number compares as equal, so the file name has no part
    // in the order.
    EXPECT_EQ(comparer.Compare(list[2], ItemOf(folder, "d.qzdx", 12, 2)), 0);
}

TEST(SyncListQueries, FindSyncModeAndRows)
{
    TSampleFolder folder;
    TSyncList list;
    list.Add(nullptr);
    list.Add(TSyncItem::CreateAndLoad(
        SaveSample(folder.Path("db.qzdx"), {.Rows = 3, .SyncMode = smDataBase, .DataSet = 4})));
    list.Add(TSyncItem::CreateAndLoad(
        SaveSample(folder.Path("gone.qzdx"), {.Rows = 1, .SyncMode = smDataBase, .DataSet = 5})));

    const TSyncList::TFound found = list.Find(folder.Path("gone.qzdx"));
    EXPECT_EQ(found.Index, 2);
    EXPECT_EQ(found.Item, list[2]);
    // A failed search gives the list's count as index, here 3, together with a null item.
    const TSyncList::TFound none = list.Find(folder.Path("GONE.qzdx"));
    EXPECT_EQ(none.Index, 3) << "names compare with their letter case";
    EXPECT_EQ(none.Item, nullptr);

    EXPECT_FALSE(list.HasUnsync());
    list.CheckSyncMode();
    EXPECT_FALSE(list.HasUnsync()) << "without a pass lookup nothing changes";
    // The lookup knows a pass only for data set 4. The 0 it returns for data set 5 means no pass,
    // which turns that file to smUnSync.
    list.OnFindPass = [](IInfoFile &file) { return file.FileInfo().SyncInfo.DataSet == 4 ? 30 : 0; };
    const QByteArray before = MeasSample::FileBytes(folder.Path("gone.qzdx"));
    list.CheckSyncMode();
    EXPECT_EQ(list[1]->SyncFile()->FileInfo().SyncInfo.SyncMode, smDataBase);
    EXPECT_EQ(list[2]->SyncFile()->FileInfo().SyncInfo.SyncMode, smUnSync);
    EXPECT_TRUE(list.HasUnsync());
    EXPECT_EQ(MeasSample::FileBytes(folder.Path("gone.qzdx")), before) << "only in memory";

    // Three rows and one row; the empty entry at index 0 adds nothing.
    EXPECT_EQ(list.RowCount(), 4);

    list[1]->SetOmit(true);
    list.Reset();
    EXPECT_FALSE(list[1]->Omit());
}

TEST_F(SyncListLoad, LoadFilesKeepsTheGoodOnesSortedAndNamesTheBadOnes)
{
    const QString bad = folder.Path("bad.qzdx");
    MeasSample::PutFile(bad, "kaputt");
    const QString missing = folder.Path("missing.qzd");
    TSyncList list;
    // Passed in as block 2 before block 1 to show that loading sorts. The unreadable file and the
    // one never written share one warning, in the order they were passed.
    list.LoadFiles({SaveSample(folder.Path("b.qzdx"), {.Block = 2}), bad,
                    SaveSample(folder.Path("a.qzd"), {.Block = 1}), missing});
    EXPECT_EQ(Numbers(list), (TNumbers{{1, 1}, {2, 1}}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Fehlerhafte Datein gefunden:\r\n\r\n" + bad + "\r\n" + missing);

    list.LoadFiles({folder.Path("a.qzd")});
    EXPECT_EQ(list.Count(), 1) << "a load starts empty";
    EXPECT_EQ(warnings.size(), 1) << "the bad files were told once";
}

TEST_F(SyncListLoad, LoadOfAMasterTakesItsBlockAndInstance)
{
    // Tagged files: they keep the box instance number.
    const QString master = SaveSample(folder.Path("m.qzd"), {.Block = 12, .MessNum = 3, .Instance = 1});
    SaveSample(folder.Path("n.QZD"), {.Block = 12, .MessNum = 1, .Instance = 1});
    SaveSample(folder.Path("o.qzd"), {.Block = 12, .MessNum = 2, .Instance = 1});
    SaveSample(folder.Path("other block.qzd"), {.Block = 13, .MessNum = 1, .Instance = 1});
    SaveSample(folder.Path("other box.qzd"), {.Block = 12, .MessNum = 4, .Instance = 2});
    SaveSample(folder.Path("Sub/deeper.qzdx"), {.Block = 12, .MessNum = 5, .Instance = 1});
    // The content is a valid measurement of the right block and box, so only the extension can
    // keep it out.
    MeasSample::PutFile(folder.Path("not a measurement.txt"), MeasSample::FileBytes(master));
    // This extension merely begins with qzd, yet the file is tried and ends up in the warning.
    MeasSample::PutFile(folder.Path("notes.qzdbak"), "no measurement");

    TMeasFile masterFile(master);
    TSyncList list;
    list.Load(masterFile.MeasFile());
    EXPECT_EQ(Numbers(list), (TNumbers{{12, 1}, {12, 2}, {12, 3}}));
    EXPECT_EQ(list[0]->ShortName(), "n") << "extensions match whatever their letter case";
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Fehlerhafte Datein gefunden:\r\n\r\n" + folder.Path("notes.qzdbak"));
}

TEST_F(SyncListLoad, LoadOfPickedFilesTakesTheirBlocksInEachFolder)
{
    const QString a1 = SaveSample(folder.Path("A/1.qzdx"), {.Block = 20, .MessNum = 1});
    SaveSample(folder.Path("A/2.qzdx"), {.Block = 20, .MessNum = 2});
    const QString a3 = SaveSample(folder.Path("A/3.qzdx"), {.Block = 21, .MessNum = 1});
    const QString a4 = SaveSample(folder.Path("A/4.qzdx"), {.Block = 20, .MessNum = 4});
    SaveSample(folder.Path("A/5.qzdx"), {.Block = 22, .MessNum = 1});
    const QString b1 = SaveSample(folder.Path("B/1.qzdx"), {.Block = 22, .MessNum = 7});
    SaveSample(folder.Path("B/2.qzdx"), {.Block = 20, .MessNum = 3});
    const QString broken = folder.Path("C/broken.qzdx");
    QDir().mkpath(folder.Path("C"));
    MeasSample::PutFile(broken, "kaputt");

    TSyncList list;
    // Folder A is picked with blocks 20 and 21, so 2.qzdx joins unpicked while block 22 there
    // stays out. Folder B is picked with block 22 only, which leaves its block 20 out. Two picks
    // of block 20 in A still load each file once.
    list.Load(QStringList{a1, b1, a3, a4, broken});
    EXPECT_EQ(Numbers(list), (TNumbers{{20, 1}, {20, 2}, {20, 4}, {21, 1}, {22, 7}}))
        << "each file once, only the picked blocks of its own folder";
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Fehlerhafte Datein gefunden:\r\n\r\n" + broken);
}
