#include "foundation/base/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString Location(TSpecialFolder folder)
{
    switch (folder) {
    case sfProgramFolder:
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    case sfUserAppData:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case sfCommonAppData: {
        const QString configured = qEnvironmentVariable(CommonDataVariable);
        return configured.isEmpty() ? QStringLiteral("/var/lib") : configured;
    }
    }
    return QString();
}

} // namespace

bool GetSpecialFolder(TSpecialFolder folder, bool create, QString &path)
{
    path.clear();
    QString location = QDir::cleanPath(Location(folder));
    if (location.isEmpty() || location == QLatin1String("."))
        return false;
    if (create && !QDir().mkpath(location))
        return false;
    if (!create && !QFileInfo(location).isDir())
        return false;
    path = location;
    return true;
}

QString ProgramDataFolder(TSpecialFolder folder)
{
    QString base;
    if (!GetSpecialFolder(folder, true, base))
        base = QDir::cleanPath(Location(folder));
    return base + QStringLiteral("/Quarnetix/Morvellant/");
}
