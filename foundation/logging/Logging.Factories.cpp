/*
 * Supplies what sets four logs apart: file, DDE, database and remote. Each factory is a single
 * shared object whose methods answer names, header texts, file names and the defaults for text
 * layout and viewer, building the values anew with each call. The file and DDE factories also
 * group their log types by switch, while the database and remote factories finish the handler that
 * their base has created before they return it.
 */
#include "foundation/logging/Logging.Factories.h"

#include "foundation/base/Global.h"

#include <QCoreApplication>

namespace {

// Looks the text up with each call, so a translator installed later takes effect the next time.
// Without a translation the text itself comes back.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Logging.Factories", text);
}

// Both files share the folder and the base name: "DDE" gives DDE.dat and DDE.txt.
TLogFileNames Names(const char *name, const char *file)
{
    const QString base = QString::fromLatin1(file);
    return {QString::fromLatin1(name), CommonDataFolder(), base + QStringLiteral(".dat"),
            base + QStringLiteral(".txt")};
}

TViewProps View(TViewType type, std::uint16_t panelWidth, std::uint8_t fontSize, const char *font)
{
    return {{type, panelWidth, {}, fontSize}, QString::fromLatin1(font)};
}

} // namespace

// The factory is built at the first call, and later calls return the same object.
TLogFactoryFile &TLogFactoryFile::Instance()
{
    static TLogFactoryFile factory;
    return factory;
}

QString TLogFactoryFile::HandlerName() const
{
    return Tr("Datei-Logger");
}

TLogHeaderTexts TLogFactoryFile::GetHeaderTexts() const
{
    return {Tr("Datei-Protokoll"), Tr("Morvellant Datei Kommunikation"), tfNone};
}

TBuilderProps TLogFactoryFile::GetBuilderDefaults() const
{
    // Without loTimer a text line begins with its type name, and loColumn puts a colon behind it.
    return {{loType, loColumn}, 2, 0};
}

TLogFileNames TLogFactoryFile::GetLogNames() const
{
    return Names("QZ.File", "File");
}

TViewProps TLogFactoryFile::GetViewDefaults() const
{
    return View(vtTree, 90, 8, "Segoe UI");
}

void TLogFactoryFile::AddSwitchTexts(TLogConfig &config) const
{
    // A caption and a description for each switch after swNone.
    QStringList texts;
    TSaxLogger::AddSwitchStrings(texts);
    // Texts 0 and 1 go to switch 1, texts 2 and 3 to switch 2. The condition i + 1 < size skips a
    // last text that has no partner, so texts[i + 1] stays within the list.
    for (int i = 0; i + 1 < texts.size(); i += 2) {
        const auto value = TLogSwitch(i / 2 + 1);
        config.AddText(value, texts[i]);
        config.AddText(value, texts[i + 1]);
    }
}

// The position of a set decides which switch it belongs to, so the sets have to follow the order
// of the switches. No step stands in two sets.
std::vector<TSaxSteps> TLogFactoryFile::GetSwitchInTypes() const
{
    return {{ssSave, ssLoad, ssUpdate, ssEnd},
            {ssWrite, ssThrow, ssAppend, ssRead},
            {ssOpen, ssClose},
            {ssSearch},
            {ssTask, ssSkip}};
}

TLogFactoryDDE &TLogFactoryDDE::Instance()
{
    static TLogFactoryDDE factory;
    return factory;
}

QString TLogFactoryDDE::HandlerName() const
{
    return Tr("DDE-Logger");
}

TLogHeaderTexts TLogFactoryDDE::GetHeaderTexts() const
{
    return {Tr("DDE-Protokoll"), Tr("Morvellant DDE Kommunikation"), tfMilliSec};
}

TBuilderProps TLogFactoryDDE::GetBuilderDefaults() const
{
    // With no options set, a line has no time, type name or indentation, and pauses leave no blank
    // line.
    return {{}, 2, 0};
}

TLogFileNames TLogFactoryDDE::GetLogNames() const
{
    return Names("QZ.DDE", "DDE");
}

TViewProps TLogFactoryDDE::GetViewDefaults() const
{
    return View(vtMemo, 80, 10, "Courier New");
}

void TLogFactoryDDE::RenameTypes(TLogConfig &config) const
{
    DdeLog::RenameTypeStrings(config);
}

// Here too the order of the sets is the order of the switches, and no type occurs twice.
std::vector<DdeLog::TLogTypes> TLogFactoryDDE::GetSwitchInTypes() const
{
    using namespace DdeLog;
    return {{ltCall, ltReady, ltOpen, ltClose},
            {ltMacro, ltAdvise, ltRequest, ltReceive, ltPoke, ltTransmit},
            {ltEcho},
            {ltInMsg, ltOutMsg},
            {ltQuery}};
}

TLogFactoryData &TLogFactoryData::Instance()
{
    static TLogFactoryData factory;
    return factory;
}

QString TLogFactoryData::HandlerName() const
{
    return Tr("Datenbank-Logger");
}

TAdoLogHandler &TLogFactoryData::CreateHandler(std::unique_ptr<TLogBuild> builder)
{
    TAdoLogHandler &handler = TAdoLogFactory::CreateHandler(std::move(builder));
    // Called on the class and not on the new handler, so the setting is not tied to this one
    // object.
    TAdoLogHandler::SetConsoleType(ltdConsole);
    SetAdoLogConnection(AdoLogConnection());
    return handler;
}

TLogHeaderTexts TLogFactoryData::GetHeaderTexts() const
{
    return {Tr("Datenbank-Protokoll"), Tr("Morvellant Datenbank Kommunikation"), tfMilliSec};
}

TBuilderProps TLogFactoryData::GetBuilderDefaults() const
{
    // The only defaults here with loPara: a blank line sets off text that follows a pause of more
    // than half a second.
    return {{loTimer, loType, loColumn, loSpace, loPara}, 4, 0};
}

TLogFileNames TLogFactoryData::GetLogNames() const
{
    return Names("QZ.Data", "Data");
}

TViewProps TLogFactoryData::GetViewDefaults() const
{
    return View(vtMemo, 80, 8, "Segoe UI");
}

TKeyDefaults<TLogTypesDB> TLogFactoryData::GetTypeDefaults() const
{
    return {{ltdCommon, ltdConnect}, {}};
}

TLogFactoryRemote &TLogFactoryRemote::Instance()
{
    static TLogFactoryRemote factory;
    return factory;
}

QString TLogFactoryRemote::HandlerName() const
{
    return Tr("Remote-Logger");
}

RemoteLog::TLogHandlerRemote &TLogFactoryRemote::CreateHandler(std::unique_ptr<TLogBuild> builder)
{
    RemoteLog::TLogHandlerRemote &handler = TLogFactoryOf::CreateHandler(std::move(builder));
    // Set before the handler is returned, so the caller receives it with exception catching
    // already switched on.
    handler.SetCatchException(true);
    return handler;
}

TLogHeaderTexts TLogFactoryRemote::GetHeaderTexts() const
{
    return {Tr("Remote-Protokoll"), Tr("Automatisierung"), tfMilliSec};
}

TBuilderProps TLogFactoryRemote::GetBuilderDefaults() const
{
    // loSpace indents by level. As loTypeAll is not set, indented lines carry no type name.
    return {{loTimer, loType, loColumn, loSpace}, 4, 8};
}

TLogFileNames TLogFactoryRemote::GetLogNames() const
{
    // This log name has no "QZ." in front, unlike the other three.
    return Names("Remote", "Remote");
}

TViewProps TLogFactoryRemote::GetViewDefaults() const
{
    return View(vtMemo, 80, 8, "Segoe UI");
}

TKeyDefaults<RemoteLog::TLogTypes> TLogFactoryRemote::GetTypeDefaults() const
{
    return {{RemoteLog::lrApp}, {}};
}
