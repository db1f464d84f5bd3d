/*
 * Supplies the settings of the sensor traffic log to its base factory: file names, viewer
 * defaults, dump formats, and the texts that tie log types to switches and login kinds.
 * CreateConfig lets the base class build the configuration first and then narrows the logged
 * types. The other overrides return fixed values or fill the TLogConfig passed in, and they keep
 * no state. Type names and switch tables describe the same log types, so a new type has to be
 * considered in both.
 */
#include "box/protocol/Sensor.LogFactory.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"

#include <QCoreApplication>

using namespace SensorLog;

namespace {

QString Tr(const char *text)
{
    // The context string is part of the lookup key, so translations have to be filed under exactly
    // this name. Without a matching translation Qt returns the German source text.
    return QCoreApplication::translate("Sensor.LogFactory", text);
}

} // namespace

TLogFactorySensor &TLogFactorySensor::Instance()
{
    // Built on the first call, so it does not depend on the order in which other files initialise
    // their statics.
    static TLogFactorySensor factory;
    return factory;
}

QString TLogFactorySensor::HandlerName() const
{
    return Tr("Sensor-Logger");
}

void TLogFactorySensor::CreateConfig(TLogHandlerSensor &handler)
{
    TLogFactorySectionOf::CreateConfig(handler);
    // Starts from every type and takes out seven unless the flag is set. The byte counts ltInCount
    // and ltOutCount stay in, so traffic remains visible without its dumps.
    TLogTypes types = TLogTypeStrings::AllSet();
    if (!HasDebugFlag(debugVollständig))
        for (TLogType hidden : {ltLogin, ltLogout, ltInput, ltOutput, ltCancel, ltTickerTime, ltInfo})
            types.exclude(hidden);
    handler.SetLogTypes(types);
}

TLogHeaderTexts TLogFactorySensor::GetHeaderTexts() const
{
    return {Tr("Sensor-Protokoll"), Tr("Morvellant Sensor Kommunikation"), tf100us};
}

TBuilderProps TLogFactorySensor::GetBuilderDefaults() const
{
    return {{loTimer, loType, loTypeAll, loSpace}, 4, 8};
}

TLogFileNames TLogFactorySensor::GetLogNames() const
{
    // File names bypass Tr, so the log keeps its name whatever language is loaded.
    return {QStringLiteral("QZ.Sensor"), CommonDataFolder(), QStringLiteral("Sensor.dat"),
            QStringLiteral("Sensor.txt")};
}

TViewProps TLogFactorySensor::GetViewDefaults() const
{
    return {{vtMemo, 120, {voTicker, voErrors}, 9}, QStringLiteral("Courier New")};
}

TLogPanelNames TLogFactorySensor::GetPanelNames() const
{
    return {Tr("Umfang"), Tr("Abschnitte")};
}

TDumpFormats TLogFactorySensor::GetDumpFormats() const
{
    const QString open = QStringLiteral("[");
    const QString blank = QStringLiteral(" ");
    const QString close = QStringLiteral("]");
    return {{open, blank, close, dumpHex}, {open, blank, close, dumpSmall}};
}

void TLogFactorySensor::RenameTypes(TLogConfig &config) const
{
    // Double arrows mark whole frames, single arrows the raw byte packets. "Read " and "[Login] "
    // carry a trailing blank to be as wide as "Write" and "[Logout]", which keeps the columns
    // aligned.
    config.Rename(ltOutput, QStringLiteral("-->"));
    config.Rename(ltInput, QStringLiteral("<--"));
    config.Rename(ltCancel, QStringLiteral("<XX"));
    config.Rename(ltTransmit, QStringLiteral("==>"));
    config.Rename(ltReceive, QStringLiteral("<=="));
    config.Rename(ltOutCount, QStringLiteral("Write"));
    config.Rename(ltInCount, QStringLiteral("Read "));
    config.Rename(ltMode, QString());
    config.Rename(ltLogin, QStringLiteral("[Login] "));
    config.Rename(ltLogout, QStringLiteral("[Logout]"));
    config.Rename(ltStatistics, QStringLiteral("|"));
}

void TLogFactorySensor::AddSwitchTexts(TLogConfig &config) const
{
    // The table holds plain source texts; they are translated in the loop below, each time the
    // method runs.
    const struct
    {
        TLogSwitch Switch;
        const char *Caption;
        const char *Description;
    } texts[] = {
        {swTransmit, "Sendung", "gesendete Telegramme"},
        {swReceive, "Empfang", "empfangene Telegramme"},
        {swData, "Daten", "Telegramm-Daten"},
        {swValues, "Messwerte", "Messwerte vom Verlauf"},
        {swInfo, "Details", "Telegramm-Details"},
        {swOutput, "Output", "Hex-Dump der gesendeten Byte-Pakete"},
        {swInput, "Input", "Hex-Dump der empfangenen Byte-Pakete"},
        {swBleTrans, "Transfer (BLE)", "Anzahl der transferierten Bytes (BLE)"},
        {swBleCount, "I/O (BLE)", "Anzahl der übertragenen Bytes (BLE)"},
        {swTicker, "Ticker-Zeit", "Ticker mit Zeitinervall"},
        {swStatistics, "Statistiken", nullptr},
        {swLogging, "Ein-/Aus-Loggen", "Bei Sensor-Kommunikation an- oder abmelden"},
    };
    for (const auto &text : texts) {
        // Both calls have the same form, so only their order tells the caption from the
        // description.
        config.AddText(text.Switch, Tr(text.Caption));
        // swStatistics has no description, so it gets the caption alone.
        if (text.Description)
            config.AddText(text.Switch, Tr(text.Description));
    }
}

TKeyDefaults<TLogSwitches> TLogFactorySensor::GetSwitchDefaults() const
{
    return {
        {swTransmit, swReceive, swData},
        {{{swTransmit, swReceive}, {swData, swValues, swInfo}, true}, {{swBleTrans}, {swBleCount}, false}}};
}

std::vector<TLogTypes> TLogFactorySensor::GetSwitchInTypes() const
{
    // The sets carry no switch names; a set's place in the list is its only link to a switch.
    // Inserting or moving one shifts the sets behind it. The list has thirteen sets for the twelve
    // captioned switches: the first gathers types such as ltCreate and ltOpen.
    return {{ltCreate, ltDestroy, ltBegin, ltEnd, ltOpen, ltClose, ltCommand, ltMode, ltDetail},
            {ltTransmit},
            {ltReceive},
            {ltData},
            {ltValues},
            {ltInfo},
            {ltOutput},
            {ltInput, ltCancel},
            {ltTransfer},
            {ltInCount, ltOutCount},
            {ltStatistics},
            {ltTickerTime},
            {ltLogin, ltLogout}};
}

TKeyDefaults<TLogTypeFlags> TLogFactorySensor::GetFlagDefaults() const
{
    // ltNormal is on by default but has no row in AddFlagTexts.
    return {{ltNormal, ltConfig}, {}};
}

void TLogFactorySensor::AddFlagTexts(TLogConfig &config) const
{
    const struct
    {
        TLoginType Kind;
        const char *Caption;
        const char *Description;
    } texts[] = {
        {ltConfig, "Konfig", "Konfiguration"},
        {ltStatus, "Status ", "Status-Abfragen vom Ticker"},
        {ltPolling, "Polling ", "zyklische Abfragen (Uhr, Sensor-Anordnung)"},
        {ltMeasure, "Messen", "Mess-Abfragen (zyklisch)"},
        {ltUpload, "Upload ", "Upload (oder Download)"},
        {ltTicker, "Ticker ", "Zugriff vom Ticker"},
        {ltDebug, "Debug ", "Debug Abfragen, überwachung"},
        {ltDebPoll, "Polling Debug", "zyklische Debug Abfragen, überwachung"},
    };
    // Unlike the switch texts, there is no null check here, so each row needs a description.
    for (const auto &text : texts) {
        config.AddText(text.Kind, Tr(text.Caption));
        config.AddText(text.Kind, Tr(text.Description));
    }
}
