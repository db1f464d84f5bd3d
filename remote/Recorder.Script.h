#pragma once

#include "foundation/startup/Files.Format.h"
#include "remote/Recorder.Item.h"

#include <QStringList>

#include <vector>

// Recorded steps as client scripts that drive the program through its automation server: Python (over
// the session bus with python3-dbus, so a script runs here and does the recording again), PowerShell
// and AutoIt (in their own automation's words, which nothing on Linux runs). Every text argument is
// quoted by the language's rules, so quotes, "$" and backslashes in values stay what they were.

// The lines of the script for the file kind ftPy, ftPs1 or ftAu3; empty for any other kind.
QStringList ScriptLines(const std::vector<const TRecordItem *> &items, TFileFormat format);
// Writes ScriptLines as UTF-8 with a byte-order mark, every line ending in CR LF; writes nothing and
// answers false for another kind. A file that cannot be written raises the file error.
bool SaveScript(const std::vector<const TRecordItem *> &items, const QString &fileName, TFileFormat format);

// A text as a literal of each language.
QString QuotePython(const QString &text);
QString QuotePowerShell(const QString &text);
QString QuoteAutoIt(const QString &text);

// The file argument of an open step in each language: one name, or several that the call receives as
// one text with the names separated by "|".
QString FilesToPython(const QVariant &value);
QString FilesToPowerShell(const QVariant &value);
QString FilesToAutoIt(const QVariant &value);
