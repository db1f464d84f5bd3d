#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TFormMain;

// The macros that other programs send to the topic "System" of the program's DDE service: one macro
// per request, written "[Command]" or "[Command(Argument)]" with the argument a text in double quotes
// or an integer. Commands are compared exactly (letter case counts); an unknown one does nothing.
// Main thread only.

struct TMacro
{
    QString Command;
    // The quoted argument; empty when there is none.
    QString Text;
    // The unquoted argument as an integer; 0 when there is none or it is not an integer.
    int Number = 0;
};

// The macro of the first line (the other lines do not count); nullopt when there are no lines or the
// first has no "]" after its "[".
std::optional<TMacro> ParseMacro(const QStringList &lines);

// Runs the command on the main window: "Open", "Save", "SaveAs", "New", "Print", "Exit", "ExportText",
// "ExportEmf", "ExportPdf", "ExportPng", "DefProps", "DefLimits", "Recalc", "Chart" (1 to 6),
// "Details", "Measure". What a command raises is dropped: the client sees no failure.
void ExecuteMacro(TFormMain &form, const QString &command, const QString &text, int number);

// ParseMacro, then ExecuteMacro.
void SystemExecuteMacro(TFormMain &form, const QStringList &lines);
