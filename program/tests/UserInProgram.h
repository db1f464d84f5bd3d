#pragma once

#include "program/tests/RunningProgram.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// The real program started with the user library (UserProbe.cpp) preloaded: it reads every message box
// into log and presses its default button; it opens the files of toOpen one after the other through the
// main window's "Öffnen ..." command, answers the first save dialog with saveAs, and chooses the files of
// toChoose one after the other in the other dialogs that ask for a file to open. Started with the
// arguments, offscreen or on the display given.
struct TUserSteps
{
    QString Log;
    QStringList ToOpen;
    QString SaveAs;
    QStringList ToChoose = {};
};
QProcess &StartWithUser(TRunningProgram &program, const TUserSteps &steps,
                        const QStringList &arguments = {QStringLiteral("-SafeStart")},
                        const QString &display = QString());
// The lines the user wrote so far: "<file being opened or chosen>\t<message>", and "done" after the last file
// to open.
QStringList UserLines(const QString &log);
