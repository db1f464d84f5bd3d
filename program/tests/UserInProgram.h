#pragma once

#include "program/tests/RunningProgram.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// The real program started with the user library (UserProbe.cpp) preloaded: it reads every message box
// into log and presses its default button; it opens the files of toOpen one after the other through the
// main window's "Öffnen ..." command, and answers the first save dialog with saveAs. The program gets the
// arguments after "-SafeStart".
struct TUserSteps
{
    QString Log;
    QStringList ToOpen;
    QString SaveAs;
    QStringList Arguments = {};
};
QProcess &StartWithUser(TRunningProgram &program, const TUserSteps &steps);
// The lines the user wrote so far: "<file being opened>\t<message>", and "done" after the last file.
QStringList UserLines(const QString &log);
