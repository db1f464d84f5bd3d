/*
 * Runs the manuals list from XML to opened file: the list becomes actions of a window, the actions
 * become entries of a menu, and a triggered action opens a file from the list's folder. The
 * fixture provides a temporary folder with the list and some empty files, and it records names
 * instead of starting a viewer. Tests build first and then look actions up by manual name. The
 * default locale is shared by the whole process, picks the language, and is put back after each
 * fixture test.
 */
#include "app/main/Main.Manuals.h"
#include "app/options/ActnManX.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {
// The three manuals cover both languages, English alone and German alone. File names stand here
// without extension, and no file for Normen is written to the folder.
const char *const List = R"(<?xml version="1.0" encoding="UTF-8"?>
<manuals>
  <manual name="Bedienung">
    <file lang="de" title="&amp;Bedienungsanleitung" hint="Die Anleitung" filename="Handbuch_de"/>
    <file lang="en" title="&amp;Operating manual" hint="The manual" filename="Manual_en"/>
  </manual>
  <manual name="Nurenglisch">
    <file lang="en" title="English only" hint="" filename="Only_en"/>
  </manual>
  <manual name="Normen">
    <file lang="de" title="&amp;Normen" hint="Normen" filename="Normen"/>
  </manual>
</manuals>
)";

class ManualsTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QWidget window;
    // Declared after the window so that it is destroyed first; otherwise the window would delete
    // its child bar, which is a member and not on the heap.
    QMenuBar bar{&window};
    QMenu *help = bar.addMenu(QStringLiteral("&Handbücher"));
    QMenu *extras = bar.addMenu(QStringLiteral("E&xtras"));
    QStringList started;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German));
        // 900 is the base tag: BuildMenu finds its menu by it, and the manual at position n gets
        // 900 + n, so Bedienung is 901 and Normen 903.
        SetActionTag(help->menuAction(), 900);
        Write(QStringLiteral("Manuals.xml"), List);
        // Later names sort after the one that must be found, whatever order the folder gives.
        for (const char *name :
             {"Handbuch_de_alt.pdf", "Handbuch_de.pdf", "Manual_en.pdf", "Only_en", "andere.pdf"})
            Write(QString::fromLatin1(name), "");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    void Write(const QString &name, const char *text) const
    {
        // A failed open ends just this function; the test is marked as failed but goes on. The
        // destructor of the file flushes and closes it.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    std::unique_ptr<TManual> Manual() const
    {
        auto manual = std::make_unique<TManual>(nullptr, dir.path());
        manual->OnOpen = [this](const QString &name) {
            // In a const method the captured this is const, hence the cast. The lambda points into
            // the fixture, so the manual must not outlive it.
            const_cast<QStringList &>(started) << QFileInfo(name).fileName();
            return true;
        };
        return manual;
    }
    // Can be called again on the same window: existing actions are reused and missing ones are
    // added.
    void Build(TManual &manual)
    {
        manual.BuildActions(&window, 900);
        manual.BuildMenu(&window, {&bar}, 900);
    }
};

TEST_F(ManualsTest, TagsFollowThePositionAndOnlyTheLanguageGetsActions)
{
    auto manual = Manual();
    Build(*manual);
    ASSERT_EQ(help->actions().size(), 2);
    EXPECT_EQ(help->actions().at(0)->text(), QStringLiteral("&Bedienungsanleitung"));
    EXPECT_EQ(ActionTag(help->actions().at(0)), 901);
    EXPECT_EQ(ActionTag(help->actions().at(1)), 903) << "the manual without German still counts";
    EXPECT_EQ(FindManualAction(&window, QStringLiteral("Nurenglisch")), nullptr);
    EXPECT_EQ(FindManualAction(&window, QStringLiteral("bedienung")), nullptr) << "letter case counts";

    // A new build under English renames Bedienung and adds Nurenglisch at 902. Normen has no
    // English entry, so its action stays as the German build made it.
    QLocale::setDefault(QLocale(QLocale::English));
    Build(*manual);
    EXPECT_EQ(FindManualAction(&window, QStringLiteral("Bedienung"))->text(),
              QStringLiteral("&Operating manual"));
    EXPECT_EQ(ActionTag(FindManualAction(&window, QStringLiteral("Nurenglisch"))), 902);
    EXPECT_EQ(FindManualAction(&window, QStringLiteral("Normen"))->text(), QStringLiteral("&Normen"))
        << "an action made earlier keeps its captions";
    EXPECT_EQ(help->actions().size(), 3);
}

TEST_F(ManualsTest, OpensTheFirstFileByNameThatBeginsWithTheManualsName)
{
    auto manual = Manual();
    Build(*manual);
    FindManualAction(&window, QStringLiteral("Bedienung"))->trigger();
    // Handbuch_de.pdf and Handbuch_de_alt.pdf both begin with the listed name; the dot sorts
    // before the underscore.
    EXPECT_THAT(started, ElementsAre("Handbuch_de.pdf"));
    QLocale::setDefault(QLocale(QLocale::English));
    Build(*manual);
    FindManualAction(&window, QStringLiteral("Nurenglisch"))->trigger();
    FindManualAction(&window, QStringLiteral("Normen"))->trigger();
    EXPECT_THAT(started, ElementsAre("Handbuch_de.pdf", "Only_en")) << "no file in either language: nothing";
    QLocale::setDefault(QLocale(QLocale::German));
    // The action still comes from the English build; triggering it under German finds no German
    // entry and takes the English file.
    FindManualAction(&window, QStringLiteral("Nurenglisch"))->trigger();
    EXPECT_THAT(started, ElementsAre("Handbuch_de.pdf", "Only_en", "Only_en"))
        << "German falls back to English";
}

TEST_F(ManualsTest, AMovedItemStaysWhereTheUserPutIt)
{
    auto manual = Manual();
    Build(*manual);
    QAction *action = FindManualAction(&window, QStringLiteral("Bedienung"));
    // This takes the action out of the menu without deleting it, so the pointer stays valid for
    // the comparison below.
    help->removeAction(action);
    // The layout restores the item in another menu as a tagged stand-in.
    auto *standIn = extras->addAction(QStringLiteral("Bedienung"));
    SetActionTag(standIn, 901);
    Build(*manual);
    EXPECT_THAT(extras->actions(), ElementsAre(action));
    EXPECT_FALSE(help->actions().contains(action));
}

// Without manuals the menu holds one disabled entry that says so, also after the menu is built again;
// the window gets no action of it.
TEST(ManualsListTest, MissingOrBrokenListGivesNoManuals)
{
    QTemporaryDir dir;
    QWidget window;
    QMenuBar bar(&window);
    QMenu *help = bar.addMenu(QStringLiteral("&Handbücher"));
    SetActionTag(help->menuAction(), 900);
    TManual missing(nullptr, dir.path());
    missing.BuildActions(&window, 900);
    missing.BuildMenu(&window, {&bar}, 900);
    QFile file(QDir(dir.path()).filePath(QStringLiteral("Manuals.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<manuals><manual name=");
    // The text must be on disk before the next manual reads it; it breaks off inside an attribute.
    file.close();
    TManual broken(nullptr, dir.path());
    for (int build = 0; build < 2; ++build) {
        broken.BuildActions(&window, 900);
        broken.BuildMenu(&window, {&bar}, 900);
    }
    EXPECT_TRUE(window.actions().isEmpty());
    ASSERT_EQ(help->actions().size(), 1) << "one entry, not one per build or per list";
    EXPECT_EQ(help->actions().first()->text(), QStringLiteral("Kein Handbuch installiert"));
    EXPECT_FALSE(help->actions().first()->isEnabled());
}

TEST(ProgramFilePathTest, NamesWithoutFolderLieBesideTheProgram)
{
    // A name with a folder comes back unchanged; the bare name below gets the program's folder in
    // front.
    EXPECT_EQ(ProgramFilePath(QStringLiteral("/doc/a.pdf")), QStringLiteral("/doc/a.pdf"));
    EXPECT_EQ(ProgramFilePath(QStringLiteral("a.pdf")),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("a.pdf")));
}
} // namespace
