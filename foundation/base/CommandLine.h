#pragma once

#include <QString>
#include <QStringList>

// Looks up a command-line switch: only parameters that start with "-" or "/" count, and one matches
// when the text after that character starts with name (ignoring case when ignoreCase is true). For
// the first match, value is the rest after the name with one "=" right after it skipped, and the
// answer is true; without a match the answer is false and value is unchanged.
bool FindCmdLineValue(const QString &name, QString &value, bool ignoreCase);

// The same over given parameters; the first entry is the program and is never examined.
bool FindCmdLineValueIn(const QStringList &arguments, const QString &name, QString &value, bool ignoreCase);

// Whether a parameter is a switch: it starts with "-", or with "/" and has no further "/" ("/O" is a
// switch, "/home/a.qzdx" the path of a file).
bool IsCmdLineSwitch(const QString &argument);
