#pragma once

#include "foundation/base/Versions.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

class QTranslator;

// The language of the user interface. The German texts are built into the program; another
// language comes from a language module beside the program: a Qt translation file named after the
// program with "_" and the locale's abbreviated language name, three letters first, then two
// ("Morvellant_FRA.qm", "Morvellant_FR.qm"). A module is used only when its version, the
// translation of "Version" in the context "LanguageModule" ("a.b.c.d"), equals the program's.
//
// Locales are the numeric locale identifiers the options store (1031 German, 1033 English (United
// States) ...); 0 stands for the built-in texts, 0x0C00 for the user's own default language.

inline constexpr std::uint32_t UserDefaultLocale = 0x0C00;
inline constexpr std::uint32_t EnglishUSLocale = 1033;

// The primary language of a locale (its number masked with 0x3FF); 0 for locale 0.
int LocaleLanguageId(std::uint32_t locale);
// The primary language of the texts a locale gives: German's (7) for locale 0, the built-in texts.
int TextLanguageId(std::uint32_t locale);
// Locale 0 or a German one.
bool IsGermanLocale(std::uint32_t locale);
// The abbreviated language name ("DEU", "ENU", "FRA"); empty for an unknown locale. 0x0C00 and
// 0x0400 name the user's default language.
QString LocaleAbbreviation(std::uint32_t locale);

// The language modules of one program file. Main thread only: the chosen module is installed in the
// application object, which sends every widget its language-change event. Qt's own texts (the buttons
// and labels of its standard dialogs) follow the language in use, from Qt's translations where the
// machine has them, and so do the dates and numbers shown to the user (the default QLocale: German for
// the built-in texts, whatever locale the machine has); the former default returns with this object.
class TLanguageModules
{
public:
    TLanguageModules(QString programFile, TVersion programVersion);
    ~TLanguageModules();

    // True when the locale's texts are in use afterwards.
    bool LoadResourceLanguage(std::uint32_t locale);
    // Tries the locale, then the user's default language, then (unless the user's language is
    // German) English (United States), and falls back to the built-in texts. True when the current
    // locale changed.
    bool SetUILanguage(std::uint32_t locale);
    // Whether the locale's language can be shown: a German one by the built-in texts, any other by a
    // module of the program's version; 0x0C00 and 0x0400 ask for the user's own language.
    bool HasTexts(std::uint32_t locale) const;
    std::uint32_t CurrentLocale() const { return FLocale; }
    // The file of the module in use; empty for the built-in texts.
    const QString &ModuleFile() const { return FModuleFile; }

private:
    std::unique_ptr<QTranslator> TryModule(const QString &fileName) const;
    // The locale's module with its file, three letters first, then two; none when neither is usable.
    std::pair<std::unique_ptr<QTranslator>, QString> FindModule(std::uint32_t locale) const;
    void Use(std::unique_ptr<QTranslator> module, const QString &fileName, std::uint32_t locale);
    void UseQtTexts();

    QString FProgramFile;
    TVersion FProgramVersion;
    std::uint32_t FLocale = 0;
    std::unique_ptr<QTranslator> FModule;
    QString FModuleFile;
    std::unique_ptr<QTranslator> FQtTexts;
    // The locale Qt's texts were chosen for; none yet at the start.
    std::uint32_t FQtTextsLocale = 0xFFFFFFFF;
    QLocale FFormerDefault;
};

// The program's own language modules (its file and version).
TLanguageModules &ProgramLanguage();
bool LoadResourceLanguage(std::uint32_t locale);
bool SetUILanguage(std::uint32_t locale);
bool HasUILanguage(std::uint32_t locale);
