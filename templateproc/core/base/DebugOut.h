#pragma once

#include <QString>

// Trace lines for a developer watching the process: each text goes as one line to the standard error
// output in a single write, so that lines of several threads do not mix. Not a log of the program.
void DebugOut(const QString &text);
// The same for a printf-style format; text arguments go as UTF-8 (qUtf8Printable).
template <class... TArgs>
void DebugOutFmt(const char *format, const TArgs &...args)
{
    DebugOut(QString::asprintf(format, args...));
}
