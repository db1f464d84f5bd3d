#pragma once

#include "program/tests/RunningProgram.h"

#include <QList>
#include <QString>
#include <QStringList>

// The user's hands in the program a test starts: the library "program_hands" preloaded into it, which does
// the steps the test hands it with input events on the program's trees and property lists
// (HandsProbe.cpp names the steps).
class THands
{
public:
    // Preloads the library into the instances the program starts from now on.
    explicit THands(TRunningProgram &program);

    // Does the step (its fields) and answers "ok" or "error: " and why.
    QString Do(const QStringList &step);
    // What a control of a window shows, read as its user reads it ("look"): a line a row, cells split at
    // tabs; a step that fails gives one line, its answer.
    QList<QStringList> Look(const QString &window, const QString &control);

private:
    QString FSteps;
    int FCount = 0;
};
