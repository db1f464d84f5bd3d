/*
 * Derives the keys from one switch: its presence alone means Shift, and the value "Full", in any
 * letter case, adds Ctrl.
 */
#include "foundation/startup/StartupKeys.h"

#include "foundation/base/CommandLine.h"

TStartupKeys StartupKeysFromCommandLine(const QStringList &arguments)
{
    QString value;
    if (!FindCmdLineValueIn(arguments, QStringLiteral("SafeStart"), value, true))
        return {};
    return {true, value.compare(QLatin1String("Full"), Qt::CaseInsensitive) == 0};
}
