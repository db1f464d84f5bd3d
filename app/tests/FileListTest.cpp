/*
 * Checks the two ways of reaching another measurement file: the history of recently opened files
 * with its menu actions, and the walk through the files of a folder. The history keeps its newest
 * entry last, while the menus number the newest first. In both, an action asks OnSelect to open
 * the file, and its answer decides what becomes of the entry or the position. The registry test
 * works on temporary hives, the folder tests on a temporary folder with known files.
 */
#include "app/main/FileList.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {
const QString Key = QStringLiteral("Software\\Quarnetix\\Morvellant");

// Counts the list updates, the points where the actions follow the list.
class CountingHistory : public TFileHistory
{
public:
    using TFileHistory::TFileHistory;
    int Updates = 0;

protected:
    // Replaces the update of the base class, so the counter shows when a change to the list is
    // reported.
    void ListUpdate() override { ++Updates; }
};

QStringList Captions(const QList<QAction *> &actions)
{
    QStringList captions;
    for (const QAction *action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

TEST(FileHistoryTest, EnterKeepsNewestLastAndDropsOldestBeyondMax)
{
    CountingHistory history(QString(), 5);
    for (const char *name : {"a", "b", "c", "d", "e"})
        history.Enter(QString::fromLatin1(name));
    // The list is full with five names, so the sixth drops "a", the oldest.
    history.Enter(QStringLiteral("f"));
    EXPECT_THAT(history.Files(), ElementsAre("b", "c", "d", "e", "f"));
    // Names are compared without regard to case: "C" replaces "c" and moves to the end in its new
    // spelling, and the list keeps five entries.
    history.Enter(QStringLiteral("C"));
    EXPECT_THAT(history.Files(), ElementsAre("b", "d", "e", "f", "C"))
        << "a present name moves up, none drops";
    const int updates = history.Updates;
    // Matches the last entry "C" apart from case, so neither the order nor the spelling changes
    // and no update is reported.
    history.Enter(QStringLiteral("c"));
    EXPECT_EQ(history.Updates, updates) << "entering the newest again changes nothing";
    EXPECT_EQ(history.Last(), QStringLiteral("C"));
    // A smaller limit cuts the list at once, from the oldest end.
    history.SetMax(2);
    EXPECT_THAT(history.Files(), ElementsAre("f", "C"));
    history.Clear();
    EXPECT_EQ(history.Last(), QString());
}

TEST(FileHistoryTest, RenameKeepsOneEntryPerName)
{
    TFileHistory history(QString(), 10);
    for (const char *name : {"a", "b", "c"})
        history.Enter(QString::fromLatin1(name));
    history.Rename(QStringLiteral("b"), QStringLiteral("b"));
    history.Rename(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_THAT(history.Files(), ElementsAre("a", "b", "c")) << "to itself or from an absent name: nothing";
    // The target "c" is already listed; "a" disappears and "c" remains once.
    history.Rename(QStringLiteral("a"), QStringLiteral("c"));
    EXPECT_THAT(history.Files(), ElementsAre("b", "c")) << "a file saved over another stands once";
    // A renamed file counts as the newest, so "z" stands at the end and not in the old place of
    // "b".
    history.Rename(QStringLiteral("b"), QStringLiteral("z"));
    EXPECT_THAT(history.Files(), ElementsAre("c", "z"));
}

TEST(FileHistoryTest, LoadReadsAtMostMaxAndSaveLeavesOlderValues)
{
    // Stands before the first registry access, so that the keys below are written to the temporary
    // hives.
    TempHives hives;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger(QStringLiteral("FileCount"), 12);
        // Value 4 is left out to make a gap in the numbering.
        for (int i = 0; i < 12; ++i)
            if (i != 4)
                reg.WriteString(QStringLiteral("LastFile%1").arg(i), QStringLiteral("/m/%1.qzdx").arg(i));
    }
    TFileHistory history(Key, 10);
    history.Load();
    // The limit applies to the value numbers, not to the names found: 0 to 9 are read, the gap at
    // 4 is skipped and nine entries remain, without 10 and 11.
    EXPECT_THAT(history.Files(), ElementsAre("/m/0.qzdx", "/m/1.qzdx", "/m/2.qzdx", "/m/3.qzdx", "/m/5.qzdx",
                                             "/m/6.qzdx", "/m/7.qzdx", "/m/8.qzdx", "/m/9.qzdx"));
    // Keeps the three newest, 7, 8 and 9, which Save writes as LastFile0 to LastFile2, the oldest
    // first.
    history.SetMax(3);
    history.Save();
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(Key, false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("FileCount"), 0), 3);
    EXPECT_EQ(reg.GetString(QStringLiteral("LastFile0"), QString()), QStringLiteral("/m/7.qzdx"));
    EXPECT_EQ(reg.GetString(QStringLiteral("LastFile2"), QString()), QStringLiteral("/m/9.qzdx"));
    EXPECT_EQ(reg.GetString(QStringLiteral("LastFile5"), QString()), QStringLiteral("/m/5.qzdx"))
        << "values beyond the count stay";

    // A key that does not exist gives an empty history and no error.
    TFileHistory missing(Key + QStringLiteral("-none"), 10);
    missing.Load();
    EXPECT_EQ(missing.GetCount(), 0);
}

class ActnFileHistTest : public testing::Test
{
protected:
    QWidget owner;
    QMenu fileMenu;
    QMenu strip;
    QAction *open = fileMenu.addAction(QStringLiteral("Öffnen"));
    // The entries are inserted behind this separator, so it has to stand in the menu before
    // AddRange is called.
    QAction *anchor = fileMenu.addSeparator();
    QAction *exit = fileMenu.addAction(QStringLiteral("Beenden"));
    // Declared after the owner and the menus, so it is destroyed while they still exist.
    TActnFileHist history{QString(), QIcon(), 10, &owner};

    void SetUp() override
    {
        history.AddStrip(&strip);
        history.AddRange(&fileMenu, anchor);
    }
};

TEST_F(ActnFileHistTest, ActionsNumberTheNewestFirstInMenuAndStrip)
{
    // With an empty history the menu keeps its three entries; the second separator comes with the
    // first file.
    history.UpdateClients();
    EXPECT_THAT(Captions(fileMenu.actions()), ElementsAre("Öffnen", "-", "Beenden"));
    for (const char *name : {"a", "b", "c"})
        history.Enter(QString::fromLatin1(name));
    EXPECT_THAT(Captions(fileMenu.actions()),
                ElementsAre("Öffnen", "-", "&1 - c", "&2 - b", "&3 - a", "-", "Beenden"));
    EXPECT_THAT(Captions(strip.actions()), ElementsAre("&1 - c", "&2 - b", "&3 - a"));
    EXPECT_EQ(history.Actions().at(0)->objectName(), QStringLiteral("HistFileAction_0"));
    history.Clear();
    EXPECT_THAT(Captions(fileMenu.actions()), ElementsAre("Öffnen", "-", "Beenden"))
        << "the closing separator goes with the last entry";
    EXPECT_TRUE(strip.actions().isEmpty());
}

TEST_F(ActnFileHistTest, ExecutedEntryLeavesWhenItFailsToOpen)
{
    for (const char *name : {"a", "b", "c"})
        history.Enter(QString::fromLatin1(name));
    QStringList asked;
    bool opens = false;
    history.OnSelect = [&](const QString &name, QObject *sender) {
        EXPECT_EQ(sender, &history);
        asked << name;
        return opens;
    };
    // Actions() has the order of Files(), oldest first, unlike the numbering in the menu. Index 1
    // is "b", which leaves the list because OnSelect returns false.
    history.Actions().at(1)->trigger();
    EXPECT_THAT(history.Files(), ElementsAre("a", "c"));
    opens = true;
    // The list is now "a", "c", so index 0 is "a". It opens and moves to the end as the newest.
    history.Actions().at(0)->trigger();
    EXPECT_THAT(history.Files(), ElementsAre("c", "a"));
    EXPECT_THAT(asked, ElementsAre("b", "a"));
    history.OnSelect = [](const QString &, QObject *) -> bool { throw std::runtime_error("kaputt"); };
    // Called directly instead of through trigger(), because Qt does not support exceptions passing
    // through its signals. "c" at index 0 is removed and the exception still reaches the caller.
    EXPECT_THROW(history.ActionExecute(history.Actions().at(0)), std::runtime_error);
    EXPECT_THAT(history.Files(), ElementsAre("a"));
    EXPECT_THAT(Captions(strip.actions()), ElementsAre("&1 - a")) << "the actions follow after a failure";
}

class DirListTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    // Declared before the list, which gets pointers to these actions and is destroyed first.
    QAction prev, next, first, last;
    TDirList list{QStringLiteral(".qzd*"), &prev, &next, &first, &last};
    QStringList opened;
    // The answer OnSelect gives; a test sets it to false to play a file that cannot be opened.
    bool opens = true;

    void SetUp() override
    {
        // Sorted, the matching files are a.qzd, b.qzdx and c.qzd at the indexes 0 to 2; the other
        // two must be left out.
        for (const char *name : {"c.qzd", "a.qzd", "b.qzdx", "note.txt", ".hidden.qzd"})
            Touch(QString::fromLatin1(name));
        list.OnSelect = [this](const QString &name, QObject *) {
            // Notes the bare file name, as the path of the temporary folder differs from run to
            // run.
            opened << QFileInfo(name).fileName();
            return opens;
        };
    }
    void Touch(const QString &name) const
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // In the order previous, next, first, last.
    std::array<bool, 4> Enabled() const
    {
        return {prev.isEnabled(), next.isEnabled(), first.isEnabled(), last.isEnabled()};
    }
};

TEST_F(DirListTest, WalksTheSortedFilesOfTheFilter)
{
    list.Update(Path("b.qzdx"), false);
    EXPECT_EQ(list.GetCount(), 3) << "neither the text file nor the hidden one";
    EXPECT_EQ(list.Index(), 1);
    EXPECT_EQ(Enabled(), (std::array{true, true, true, true}));
    prev.trigger();
    EXPECT_EQ(list.Index(), 0);
    EXPECT_EQ(Enabled(), (std::array{false, true, false, true}));
    // From index 0 the walk goes to c.qzd at 2, back to a.qzd at 0 and on to b.qzdx at 1.
    last.trigger();
    first.trigger();
    next.trigger();
    EXPECT_THAT(opened, ElementsAre("a.qzd", "c.qzd", "a.qzd", "b.qzdx"));
}

TEST_F(DirListTest, FilterAndNewFiles)
{
    // The extension is compared with the filter character by character and with regard to case.
    // ".qze" fails at its fourth character, while ".qz" and the empty extension end before a
    // difference appears and pass.
    for (const auto &[ext, passes] :
         {std::pair{".qzd", true}, std::pair{".qzdx", true}, std::pair{".QZD", false},
          std::pair{".qze", false}, std::pair{".qz", true}, std::pair{"", true}})
        EXPECT_EQ(list.MatchFilter(QString::fromLatin1(ext)), passes) << ext;
    // The current file does not match the filter itself, so there is no position to walk from and
    // all four actions are off.
    list.Update(Path("note.txt"), false);
    EXPECT_EQ(Enabled(), (std::array{false, false, false, false}));
    list.Update(Path("a.qzd"), false);
    Touch(QStringLiteral("d.qzd"));
    // The list was read before d.qzd existed. As the new current file it has to be found, so the
    // folder is read again and the file gets index 3, behind the other three.
    list.Update(Path("d.qzd"), false);
    EXPECT_EQ(list.Index(), 3) << "a file saved into the folder joins the list";
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(DirListTest, RefusedOpenReadsTheFolderAgain)
{
    list.Update(Path("a.qzd"), false);
    opens = false;
    QFile::remove(Path("c.qzd"));
    // The target is b.qzdx at index 1. The refusal makes the list read the folder again, which no
    // longer has c.qzd, and two files remain.
    next.trigger();
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Index(), 1) << "placed on the target, which is still there";
    last.trigger();
    EXPECT_EQ(list.Index(), 1);
    QFile::remove(Path("a.qzd"));
    first.trigger();
    EXPECT_EQ(list.GetCount(), 1);
    // With b.qzdx alone in the list the index is still 1, so after a refused open Index() need not
    // be below GetCount().
    EXPECT_EQ(list.Index(), 1) << "the target is gone: the position stays";
}
} // namespace
