/*
 * Chooses the language of the user interface while the program runs: a numeric locale is looked up
 * in a table, the matching translation file is found, its version checked, and the translator
 * installed in the application object. A change of language goes through Use, which swaps the
 * module, records its file and locale, and then has UseQtTexts bring Qt's own texts and the
 * default QLocale in line. The free functions share one TLanguageModules object, made at the first
 * call from the application object's file path, so the application object must exist by then.
 */
#include "foundation/diagnostics/Language.h"

#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <utility>

namespace {

struct TLocaleName
{
    // The low ten bits are the primary language: 1031 is 0x407 and gives 7, and Austria's 3079 is
    // 0xC07 and gives 7 too.
    std::uint32_t Id;
    QLocale::Language Language;
    QLocale::Territory Territory;
    const char *Abbreviation;
};

// The locales a language module may be made for, with the abbreviated names their modules carry.
// The first entry of a language stands for it when the user's own locale is not listed.
constexpr TLocaleName LocaleNames[] = {
    {1031, QLocale::German, QLocale::Germany, "DEU"},
    {2055, QLocale::German, QLocale::Switzerland, "DES"},
    {3079, QLocale::German, QLocale::Austria, "DEA"},
    {1033, QLocale::English, QLocale::UnitedStates, "ENU"},
    {2057, QLocale::English, QLocale::UnitedKingdom, "ENG"},
    {3081, QLocale::English, QLocale::Australia, "ENA"},
    {4105, QLocale::English, QLocale::Canada, "ENC"},
    {1036, QLocale::French, QLocale::France, "FRA"},
    {2060, QLocale::French, QLocale::Belgium, "FRB"},
    {3084, QLocale::French, QLocale::Canada, "FRC"},
    {4108, QLocale::French, QLocale::Switzerland, "FRS"},
    {1040, QLocale::Italian, QLocale::Italy, "ITA"},
    {2064, QLocale::Italian, QLocale::Switzerland, "ITS"},
    {3082, QLocale::Spanish, QLocale::Spain, "ESN"},
    {2058, QLocale::Spanish, QLocale::Mexico, "ESM"},
    {1043, QLocale::Dutch, QLocale::Netherlands, "NLD"},
    {2067, QLocale::Dutch, QLocale::Belgium, "NLB"},
    {1045, QLocale::Polish, QLocale::Poland, "PLK"},
    {1029, QLocale::Czech, QLocale::CzechRepublic, "CSY"},
    {1051, QLocale::Slovak, QLocale::Slovakia, "SKY"},
    {1060, QLocale::Slovenian, QLocale::Slovenia, "SLV"},
    {1050, QLocale::Croatian, QLocale::Croatia, "HRV"},
    {1038, QLocale::Hungarian, QLocale::Hungary, "HUN"},
    {1048, QLocale::Romanian, QLocale::Romania, "ROM"},
    {1049, QLocale::Russian, QLocale::Russia, "RUS"},
    {1058, QLocale::Ukrainian, QLocale::Ukraine, "UKR"},
    {1053, QLocale::Swedish, QLocale::Sweden, "SVE"},
    {1030, QLocale::Danish, QLocale::Denmark, "DAN"},
    {1044, QLocale::NorwegianBokmal, QLocale::Norway, "NOR"},
    {1035, QLocale::Finnish, QLocale::Finland, "FIN"},
    {1046, QLocale::Portuguese, QLocale::Brazil, "PTB"},
    {2070, QLocale::Portuguese, QLocale::Portugal, "PTG"},
    {1032, QLocale::Greek, QLocale::Greece, "ELL"},
    {1055, QLocale::Turkish, QLocale::Turkey, "TRK"},
    {1041, QLocale::Japanese, QLocale::Japan, "JPN"},
    {1042, QLocale::Korean, QLocale::SouthKorea, "KOR"},
    {2052, QLocale::Chinese, QLocale::China, "CHS"},
    {1028, QLocale::Chinese, QLocale::Taiwan, "CHT"},
};

constexpr std::uint32_t SystemDefaultLocale = 0x0400;
constexpr int GermanLanguageId = 7;

// The identifier of the user's own locale; 0 when it is not listed.
std::uint32_t UserLocale()
{
    const QLocale user = QLocale::system();
    std::uint32_t sameLanguage = 0;
    for (const TLocaleName &name : LocaleNames) {
        if (name.Language != user.language())
            continue;
        if (name.Territory == user.territory())
            return name.Id;
        // Remembers only the first row of the language while the loop goes on looking for the
        // exact territory. German in Luxembourg ends with 1031; French in Canada passes 1036 and
        // returns 3084.
        if (sameLanguage == 0)
            sameLanguage = name.Id;
    }
    return sameLanguage;
}

// The table's entry of a locale; a bare language number (English 9, the language menu's) stands for
// its language's first entry. nullptr when the locale is not listed.
const TLocaleName *ListedLocale(std::uint32_t locale)
{
    // A bare language number has no bits above the low ten. 9 equals its own masked value, so the
    // first row that masks to 9, 1033, is taken; 1033 itself is no bare number and needs an exact
    // match. Locale 0 matches no row.
    const bool language = locale != 0 && locale == std::uint32_t(LocaleLanguageId(locale));
    for (const TLocaleName &name : LocaleNames)
        if (name.Id == locale || (language && std::uint32_t(LocaleLanguageId(name.Id)) == locale))
            return &name;
    return nullptr;
}

// The locale's language and territory; the built-in texts are German.
QLocale QtLocaleOf(std::uint32_t locale)
{
    if (locale == 0)
        return QLocale(QLocale::German, QLocale::Germany);
    if (locale == UserDefaultLocale || locale == SystemDefaultLocale)
        return QLocale::system();
    if (const TLocaleName *name = ListedLocale(locale))
        return QLocale(name->Language, name->Territory);
    return QLocale::system();
}

TVersion ModuleVersion(const QTranslator &module)
{
    TVersion version;
    StrToVersion(module.translate("LanguageModule", "Version"), version);
    return version;
}

} // namespace

int LocaleLanguageId(std::uint32_t locale)
{
    // 0x0C00 and 0x0400 both mask to 0, so they must be resolved to the user's locale before this
    // number tells anything about their language.
    return int(locale & 0x3FF);
}

int TextLanguageId(std::uint32_t locale)
{
    return locale == 0 ? GermanLanguageId : LocaleLanguageId(locale);
}

bool IsGermanLocale(std::uint32_t locale)
{
    return locale == 0 || LocaleLanguageId(locale) == GermanLanguageId;
}

QString LocaleAbbreviation(std::uint32_t locale)
{
    if (locale == UserDefaultLocale || locale == SystemDefaultLocale)
        locale = UserLocale();
    const TLocaleName *name = ListedLocale(locale);
    return name ? QString::fromLatin1(name->Abbreviation) : QString();
}

TLanguageModules::TLanguageModules(QString programFile, TVersion programVersion)
    : FProgramFile(std::move(programFile)), FProgramVersion(programVersion)
{}

TLanguageModules::~TLanguageModules()
{
    // The start value means that UseQtTexts has not run, so this object has not touched the
    // default QLocale and has nothing to restore.
    if (FQtTextsLocale != 0xFFFFFFFF)
        QLocale::setDefault(FFormerDefault);
    if (FModule)
        QCoreApplication::removeTranslator(FModule.get());
    if (FQtTexts)
        QCoreApplication::removeTranslator(FQtTexts.get());
}

void TLanguageModules::UseQtTexts()
{
    if (FQtTextsLocale == FLocale)
        return;
    // The default changes before the translators do, because installing one announces a language
    // change, and code that formats dates or numbers in answer should already see the new locale.
    QLocale::setDefault(QtLocaleOf(FLocale));
    if (FQtTexts)
        QCoreApplication::removeTranslator(FQtTexts.get());
    FQtTexts = std::make_unique<QTranslator>();
    if (FQtTexts->load(QtLocaleOf(FLocale), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(FQtTexts.get());
    else
        FQtTexts.reset();
    // Recorded even when no file was found, so a missing translation is not searched for again
    // until the locale changes.
    FQtTextsLocale = FLocale;
}

std::unique_ptr<QTranslator> TLanguageModules::TryModule(const QString &fileName) const
{
    auto module = std::make_unique<QTranslator>();
    // The existence test comes first because QTranslator::load tries shortened file names when the
    // exact file is missing and could pick up a different one.
    if (!QFileInfo::exists(fileName) || !module->load(fileName) ||
        !(ModuleVersion(*module) == FProgramVersion))
        return nullptr;
    return module;
}

void TLanguageModules::Use(std::unique_ptr<QTranslator> module, const QString &fileName, std::uint32_t locale)
{
    if (FModule)
        QCoreApplication::removeTranslator(FModule.get());
    FModule = std::move(module);
    if (FModule)
        QCoreApplication::installTranslator(FModule.get());
    FModuleFile = fileName;
    FLocale = locale;
    UseQtTexts();
}

// On failure nothing changes: Use is called only once a usable module is in hand, so the former
// language stays installed.
bool TLanguageModules::LoadResourceLanguage(std::uint32_t locale)
{
    if (locale == FLocale)
        return true;
    if (locale == 0) {
        Use(nullptr, QString(), 0);
        return true;
    }
    auto [module, fileName] = FindModule(locale);
    if (!module)
        return false;
    Use(std::move(module), fileName, locale);
    return true;
}

std::pair<std::unique_ptr<QTranslator>, QString> TLanguageModules::FindModule(std::uint32_t locale) const
{
    const QString letters = LocaleAbbreviation(locale);
    if (letters.isEmpty() || FProgramFile.isEmpty())
        return {};
    // Canadian French, 3084, tries the ending "_FRC.qm" and then "_FR.qm", so one two-letter
    // module can serve several territories. A three-letter file of the wrong version does not end
    // the search.
    for (const QString &suffix : {letters, letters.left(2)}) {
        QString fileName = FProgramFile + QLatin1Char('_') + suffix + QStringLiteral(".qm");
        if (auto module = TryModule(fileName))
            return {std::move(module), std::move(fileName)};
    }
    return {};
}

bool TLanguageModules::HasTexts(std::uint32_t locale) const
{
    if (locale == UserDefaultLocale || locale == SystemDefaultLocale) {
        // A language the table does not list has no module either.
        locale = UserLocale();
        if (locale == 0)
            return false;
    }
    // German is answered without a file. For another language the module is loaded, checked and
    // dropped again, so each question costs file access.
    return IsGermanLocale(locale) || FindModule(locale).first != nullptr;
}

bool TLanguageModules::SetUILanguage(std::uint32_t locale)
{
    const std::uint32_t before = FLocale;
    // The chain stops at the first load that succeeds. On a French system with only an English
    // module, a request for 1040 fails, the user's default fails, and 1033 is taken. When the
    // user's default loads, FLocale holds 0x0C00 and not the number it resolves to.
    if (locale != FLocale && !LoadResourceLanguage(locale) && !LoadResourceLanguage(UserDefaultLocale) &&
        (QLocale::system().language() == QLocale::German || !LoadResourceLanguage(EnglishUSLocale)))
        LoadResourceLanguage(0);
    // At the start the built-in texts need no module, but Qt's own texts still follow them.
    UseQtTexts();
    return FLocale != before;
}

namespace {
// Not a static object: one freed at the process's exit would take its translators out of an
// application object that is gone by then.
TLanguageModules *ProgramModules = nullptr;

void ReleaseProgramLanguage()
{
    // Clearing the pointer lets a later call of ProgramLanguage build a new object instead of
    // using the freed one.
    delete std::exchange(ProgramModules, nullptr);
}
} // namespace

TLanguageModules &ProgramLanguage()
{
    if (!ProgramModules) {
        ProgramModules = new TLanguageModules(QCoreApplication::applicationFilePath(), ProgramVersion());
        // The application object runs its post routines as it ends, while it still exists.
        qAddPostRoutine(ReleaseProgramLanguage);
    }
    return *ProgramModules;
}

bool LoadResourceLanguage(std::uint32_t locale)
{
    return ProgramLanguage().LoadResourceLanguage(locale);
}

bool SetUILanguage(std::uint32_t locale)
{
    return ProgramLanguage().SetUILanguage(locale);
}

bool HasUILanguage(std::uint32_t locale)
{
    return ProgramLanguage().HasTexts(locale);
}
