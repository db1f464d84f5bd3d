#pragma once
// Steps the program tests take in the program they started, over its DDE topic "System".
#include "program/tests/RunningProgram.h"

#include <QString>

// The macro with one text argument in quotes: [Macro("text")].
QString Quoted(const QString &macro, const QString &text);
// A file that exists and has stopped growing.
bool Written(const QString &fileName);
// Opens the measuring window on the simulated box with the "Measure" macro, measures once (stopping the run
// unless it ended by itself) and files the measurement into the main window's measurement.
void MeasureOnce(TRunningProgram &program);
