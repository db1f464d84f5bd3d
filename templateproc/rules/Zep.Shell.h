#pragma once

#include <QString>

#include <functional>

// Opening files and URLs in the desktop's shell and running console programs with their output captured.
// Plain functions without state; each runs on the caller's thread.

// fileName itself when it has a folder part (anything up to its last '/' or ':', so URLs pass unchanged);
// otherwise the folder of the hosting program's executable followed by fileName.
QString ExePathFile(const QString &fileName);

// Asks the desktop to open ExePathFile(fileName) with its default application (xdg-open); true when the
// desktop took the request.
bool ShellOpen(const QString &fileName);

struct TCommandResult
{
    // The program that ran, as it was started.
    QString Program;
    int ExitCode = 0;
    // Standard output and error output, interleaved as the program wrote them, decoded once in the
    // system's code page; at most the output limit's bytes of it.
    QString Output;
    // The bytes written beyond the output limit, read and dropped.
    qint64 Dropped = 0;
};

struct TCommandLimits
{
    // The longest the program and everything it started may run, in milliseconds.
    int TimeoutMs = 60000;
    // The most bytes of output kept.
    qint64 OutputLimit = 16 * 1024 * 1024;
};

// Runs a console program without input and collects what it writes to either output. application names
// the program, commandLine holds its arguments (words split as a shell splits them, quotes kept together);
// with an empty application the command line's first word names the program. A program that cannot be
// started raises EZelError with the system's reason. The program runs in a process group of its own, and
// the whole group is ended whenever the call returns, so that nothing it started outlives it: at the
// time-out (EZelError "Das Programm "%s" wurde nach %d ms abgebrochen"), when idle, called every few
// milliseconds while the program runs, raises (which passes on), and after the program ended.
TCommandResult RunCommand(const QString &application, const QString &commandLine,
                          const TCommandLimits &limits, const std::function<void()> &idle = {});
