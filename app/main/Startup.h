#pragma once

#include "foundation/startup/StartupKeys.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TErrorLog;
class TInstanceLock;
class TOptions;

// The start-up of the measuring program, before its main window exists: names the main thread,
// loads the debug flags, installs the program's error report, stores the simulated box asked for or given
// up with "-Simulation=On|Off" (SimulationSwitch.h), decides whether this process may run
// as another instance and which one, creates and loads the options, announces the instance, applies
// the keys held at start and switches the language; and at the end releases all of it.
//
// Instances: up to nine processes run side by side, each holding one of the locks "Morvellant-1" to
// "Morvellant-10" (TInstanceLock, released by the kernel when a process dies); an instance started
// with "Instance=<name>" also holds "Morvellant-<name>", and a second process of that name does not
// run. Without the option "Multi" only the first unnamed instance runs. A start that may not run hands
// the first file of its command line to the running instance (its macro "Open", the name quoted with
// MacroText), waiting up to a minute for that instance to take macros; a file it cannot hand over is
// named in a message.
//
// One object lives on the main thread for the life of the process, created after the application
// object.

// Makes the program's own error report (application id, file name, kept errors).
using TErrorLogFactory =
    std::function<std::unique_ptr<TErrorLog>(const QString &appId, const QString &fileName, int maxCount)>;

class TStartup
{
public:
    enum TInstance
    {
        inRun,       // this process runs as the instance found
        inNameInUse, // an instance of the same name runs: it was asked to come to the front
        inRefused,   // no further instance may run: a running one was asked to come to the front
        inFailed,    // the start failed (options that cannot be loaded, a locked registry): the error
                     // went to the application's exception handler, or to the error report without one
    };

    explicit TStartup(QStringList arguments = QCoreApplication::arguments());
    // Releases the instance locks and frees the options.
    ~TStartup();
    TStartup(const TStartup &) = delete;
    TStartup &operator=(const TStartup &) = delete;

    // The whole start-up in its order (SIGXFSZ is ignored before, in every program of the project:
    // foundation/startup/FileSizeSignal.cpp). When it answers other than inRun, the caller ends the
    // process (the destructor releases what was taken). A failure of any step is not raised but shown
    // as "Das Programm kann nicht gestartet werden" with the failure inside (inFailed).
    TInstance Run(const TErrorLogFactory &errorLog, TStartupKeys keys);

    // Finds the instance, creates and loads the options, gives the measurement layer its part of them
    // and announces the instance.
    TInstance InitProgramInstance();
    // Turns the keys into debug flags (in memory only) and, unless the safe start forbids it,
    // switches the language to the options' locale.
    void ApplyStartupKeys(TStartupKeys keys);
    // InstallFolder from the program path registered in the machine hive; empty when none is.
    static void ReadInstallFolder();

    TOptions *Options() const { return FOptions.get(); }
    // The name the program offers its services under: "Morvellant", "Morvellant-<number>" or
    // "Morvellant-<name>".
    const QString &ServiceName() const { return FServiceName; }

private:
    QStringList FArguments;
    std::unique_ptr<TInstanceLock> FNamedLock;
    std::unique_ptr<TInstanceLock> FNumberedLock;
    std::unique_ptr<TOptions> FOptions;
    QString FServiceName;
};

// The name the program offers its services under, from the instance's name and number:
// "Morvellant-<name>", "Morvellant" below number 2, else "Morvellant-<number>".
QString ProgramServiceName();
