#pragma once

#include "app/main/Main.MacroParse.h"

#include <QString>
#include <QStringList>

class TFormMain;

// What the macros of the topic "System" (see Main.MacroParse.h) do in the main window. Commands are
// compared exactly (letter case counts); an unknown one does nothing. Main thread only.

// Runs the command on the main window: "Open", "Save", "SaveAs", "New", "Print", "Exit", "ExportText",
// "ExportEmf", "ExportPdf", "ExportPng", "DefProps", "DefLimits", "Recalc", "Chart" (1 to 6),
// "Details", "Measure". What a command raises is dropped: the client sees no failure.
void ExecuteMacro(TFormMain &form, const QString &command, const QString &text, int number);

// ParseMacro, then ExecuteMacro.
void SystemExecuteMacro(TFormMain &form, const QStringList &lines);
