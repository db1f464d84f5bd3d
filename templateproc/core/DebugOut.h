#pragma once

#include <QString>

// Trace lines for a developer watching the process: each text goes as one line to the standard error
// output in a single write, so that lines of several threads do not mix. Not a log of the program.
void DebugOut(const QString &text);
