#pragma once

#include <QString>

// The automatic logging: a protocol log started with every start of the program, for diagnosis at a
// customer's site. The setting lies in HKEY_CURRENT_USER "Software\Quarnetix\Morvellant\Debug\AutoLog",
// set by hand or by a tool: "Auto" (DWORD, 1 starts a log), "Logger" (the protocol's name: "Sensor",
// "File", "DDE", "Data", "Remote"; empty for "Sensor"), "Target" ("Network", "LogFile", "TextFile";
// empty for "Network") and "NewFile" (DWORD, 1 starts a log file anew). Names count without regard to
// letter case. Main thread only.
class TAutoLog
{
public:
    TAutoLog() = delete;

    // Reads the setting once and starts the log when "Auto" is 1. A name that is no protocol or target,
    // or a log that cannot be started, goes to the program's error report and the program runs without
    // the automatic log: a setting typed by hand must not keep the main window from opening.
    static void Execute();

    static QString RegistryKey();
};
