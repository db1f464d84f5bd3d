/*
 * Finds switches in the command line by prefix and tells switches from file paths.
 */
#include "foundation/base/CommandLine.h"

#include <QCoreApplication>

bool FindCmdLineValue(const QString &name, QString &value, bool ignoreCase)
{
    return FindCmdLineValueIn(QCoreApplication::arguments(), name, value, ignoreCase);
}

bool FindCmdLineValueIn(const QStringList &arguments, const QString &name, QString &value, bool ignoreCase)
{
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1Char('/')))
            continue;
        const QStringView rest = QStringView(argument).sliced(1);
        // A prefix is enough, so a longer switch matches a shorter name: looking for "O" finds
        // "-Out=x" and yields "ut=x".
        if (!rest.startsWith(name, sensitivity))
            continue;
        QStringView found = rest.sliced(name.size());
        // Only one "=" goes: "-O==a" yields "=a", and a bare "-O" yields an empty value with true.
        if (found.startsWith(QLatin1Char('=')))
            found = found.sliced(1);
        value = found.toString();
        return true;
    }
    return false;
}

bool IsCmdLineSwitch(const QString &argument)
{
    return argument.startsWith(QLatin1Char('-')) ||
           (argument.startsWith(QLatin1Char('/')) && argument.indexOf(QLatin1Char('/'), 1) < 0);
}
