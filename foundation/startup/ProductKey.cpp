/*
 * Gives the key path without its root, separated by single backslashes.
 */
#include "foundation/startup/ProductKey.h"

QString ProductKey()
{
    return QStringLiteral("Software\\Quarnetix\\Morvellant");
}
