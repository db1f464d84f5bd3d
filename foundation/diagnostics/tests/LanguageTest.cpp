#include "foundation/diagnostics/Language.h"

#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program file "Tester" in a folder of its own with the given language modules beside it; the
// modules were made by the build from tests/data/Tester_*.ts (FRA and EN of this test program's
// version, ITA of another build).
class LanguageTest : public testing::Test
{
protected:
    QString Program(const QStringList &modules)
    {
        for (const QString &module : modules) {
            const QString name = QStringLiteral("Tester_%1.qm").arg(module);
            EXPECT_TRUE(QFile::copy(QStringLiteral(MORV_TEST_QM_DIR "/") + name, Dir.filePath(name)));
        }
        return Dir.filePath(QStringLiteral("Tester"));
    }

    static QString Text() { return QCoreApplication::translate("LanguageTest", "Fehler"); }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(LanguageTest, TheThreeLetterModuleComesFirstThenTheTwoLetterOne)
{
    TLanguageModules modules(Program({QStringLiteral("FRA"), QStringLiteral("EN")}), ProgramVersion());
    ASSERT_TRUE(modules.LoadResourceLanguage(1036));
    EXPECT_TRUE(modules.ModuleFile().endsWith(QStringLiteral("Tester_FRA.qm")));
    EXPECT_EQ(Text(), QStringLiteral("Erreur"));

    // English (United States) is "ENU"; there is no Tester_ENU.qm, so Tester_EN.qm serves.
    ASSERT_TRUE(modules.LoadResourceLanguage(1033));
    EXPECT_TRUE(modules.ModuleFile().endsWith(QStringLiteral("Tester_EN.qm")));
    EXPECT_EQ(Text(), QStringLiteral("Error"));
    EXPECT_EQ(modules.CurrentLocale(), 1033u);

    ASSERT_TRUE(modules.LoadResourceLanguage(0));
    EXPECT_EQ(Text(), QStringLiteral("Fehler"));
    EXPECT_TRUE(modules.ModuleFile().isEmpty());
}

TEST_F(LanguageTest, AModuleOfAnotherVersionIsNotUsed)
{
    TLanguageModules modules(Program({QStringLiteral("ITA")}), ProgramVersion());
    EXPECT_FALSE(modules.LoadResourceLanguage(1040));
    EXPECT_EQ(modules.CurrentLocale(), 0u);
    EXPECT_EQ(Text(), QStringLiteral("Fehler"));
    // A locale without an abbreviated name has no module at all.
    EXPECT_FALSE(modules.LoadResourceLanguage(0x7777));
}

// Whether a language can be shown, asked before switching to it: German by the built-in texts, another
// language only by a module of the program's version; the language menu's bare language numbers (English
// 9, French 12) find the modules of their language. Asking switches nothing.
TEST_F(LanguageTest, ALanguageHasTextsWhereTheBuiltInOnesOrAModuleOfTheVersionGiveThem)
{
    const TLanguageModules modules(
        Program({QStringLiteral("FRA"), QStringLiteral("EN"), QStringLiteral("ITA")}), ProgramVersion());
    const struct
    {
        std::uint32_t Locale;
        bool Texts;
    } cases[] = {{0, true},   {7, true},    {1031, true},  {3079, true},   {1036, true},
                 {12, true},  {1033, true}, {2057, true},  {9, true},      {1040, false},
                 {16, false}, {10, false},  {3082, false}, {0x7777, false}};
    for (const auto &c : cases)
        EXPECT_EQ(modules.HasTexts(c.Locale), c.Texts) << c.Locale;
    EXPECT_EQ(modules.CurrentLocale(), 0u);
    EXPECT_EQ(Text(), QStringLiteral("Fehler"));
}

TEST_F(LanguageTest, SetUILanguageFallsBackToTheBuiltInTexts)
{
    TLanguageModules modules(Program({QStringLiteral("FRA"), QStringLiteral("ITA")}), ProgramVersion());
    EXPECT_TRUE(modules.SetUILanguage(1036));
    EXPECT_EQ(Text(), QStringLiteral("Erreur"));
    // The same locale again changes nothing.
    EXPECT_FALSE(modules.SetUILanguage(1036));
    // Italian is of another build, the user's default and English have no module here: the
    // built-in German texts are left.
    EXPECT_TRUE(modules.SetUILanguage(1040));
    EXPECT_EQ(modules.CurrentLocale(), 0u);
    EXPECT_EQ(Text(), QStringLiteral("Fehler"));
}

// Qt's standard dialogs speak the program's language: German with the built-in texts from the start,
// French with the French module, and none of Qt's texts stay behind the modules.
TEST_F(LanguageTest, QtsOwnTextsFollowTheLanguageInUse)
{
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    {
        TLanguageModules modules(Program({QStringLiteral("FRA")}), ProgramVersion());
        EXPECT_FALSE(modules.SetUILanguage(0));
        EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
        ASSERT_TRUE(modules.SetUILanguage(1036));
        EXPECT_EQ(cancel(), QStringLiteral("Annuler"));
        ASSERT_TRUE(modules.LoadResourceLanguage(0));
        EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
    }
    EXPECT_EQ(cancel(), QStringLiteral("Cancel")) << "the modules took their translations with them";
}

// Dates and numbers shown to the user follow the language in use, not the machine's locale (a machine
// without a German locale gives Qt's C locale): German with the built-in texts, French with the French
// module; the former default comes back with the modules.
TEST_F(LanguageTest, DatesAndNumbersFollowTheLanguageInUse)
{
    QLocale::setDefault(QLocale::c());
    const auto shown = [] {
        return QLocale().toString(QDate(2024, 5, 17), QStringLiteral("d. MMMM yyyy")) + QLatin1Char(' ') +
               QLocale().toString(2.5, 'f', 1);
    };
    {
        TLanguageModules modules(Program({QStringLiteral("FRA")}), ProgramVersion());
        modules.SetUILanguage(0);
        EXPECT_EQ(shown(), QStringLiteral("17. Mai 2024 2,5"));
        ASSERT_TRUE(modules.SetUILanguage(1036));
        EXPECT_EQ(shown(), QStringLiteral("17. mai 2024 2,5"));
        ASSERT_TRUE(modules.LoadResourceLanguage(0));
        EXPECT_EQ(shown(), QStringLiteral("17. Mai 2024 2,5"));
    }
    EXPECT_EQ(shown(), QStringLiteral("17. May 2024 2.5"));
}

TEST(Language, LocaleHelpers)
{
    EXPECT_EQ(LocaleLanguageId(0), 0);
    EXPECT_EQ(LocaleLanguageId(1031), 7);
    EXPECT_EQ(LocaleLanguageId(2055), 7);
    EXPECT_EQ(LocaleLanguageId(1033), 9);
    EXPECT_TRUE(IsGermanLocale(0));
    EXPECT_TRUE(IsGermanLocale(3079));
    EXPECT_FALSE(IsGermanLocale(1036));
    EXPECT_EQ(LocaleAbbreviation(1036), QStringLiteral("FRA"));
    EXPECT_EQ(LocaleAbbreviation(2057), QStringLiteral("ENG"));
    EXPECT_TRUE(LocaleAbbreviation(0x7777).isEmpty());
    // A bare language number stands for its language's first locale.
    EXPECT_EQ(LocaleAbbreviation(9), QStringLiteral("ENU"));
    EXPECT_EQ(LocaleAbbreviation(12), QStringLiteral("FRA"));
    EXPECT_TRUE(LocaleAbbreviation(0x3FF).isEmpty());
}
