#pragma once

#include <QString>

// The little format of the test plug-ins, kept by each plug-in library for itself. A ".zpt" file of
// "key=value" lines can be opened and then read key by key, or exported to; a ".zpi" file of the same
// lines is imported as XML text. The configuration is "log=<file>;features=<digits>": every call is
// appended to the log file as a line, and the features answered by "Supports" are the digits (all three
// without the entry).
namespace ZptFormat {

void Configure(const QString &config);
bool Supports(int feature);
// Appends a line to the log file; the calls and their arguments as the library received them.
void Log(const QString &line);
bool Open(const QString &name, const QString &fileName);
bool Read(const QString &expr, QString &value);
bool Import(const QString &name, const QString &fileName, QString &xml);
bool CanExport(const QString &fileName);
bool Export(const QString &value, const QString &fileName);
void Close();

} // namespace ZptFormat
