#pragma once

#include <QString>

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
    int ExitCode = 0;
    // Standard output and error output, interleaved as the program wrote them, decoded once in the
    // system's code page.
    QString Output;
};

// Runs a console program without input and collects what it writes to either output. application names
// the program, commandLine holds its arguments (words split as a shell splits them, quotes kept together);
// with an empty application the command line's first word names the program. A program that cannot be
// started raises EZelError with the system's reason; one that has not ended after timeoutMs
// milliseconds is killed and raises EZelError "Das Programm "%s" wurde nach %d ms abgebrochen".
TCommandResult RunCommand(const QString &application, const QString &commandLine, int timeoutMs);
