#include "foundation/registry/HiveFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The folder that the variable names, else the fallback's, which is asked only then: the standard folders
// are looked up from the environment and the user database.
template <class TFallback>
QString FolderFromEnvironment(const char *variable, const TFallback &fallback)
{
    const QString folder = qEnvironmentVariable(variable);
    return folder.isEmpty() ? fallback() : folder;
}

QString SystemConfigFolder()
{
    const QStringList folders =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return (folders.isEmpty() ? QStringLiteral("/etc/xdg") : folders.first()) + QStringLiteral("/Quarnetix");
}

QString UserConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quarnetix");
}

QString UserHiveFile()
{
    return QDir(FolderFromEnvironment("MORV_HKCU_DIR", UserConfigFolder))
        .filePath(QStringLiteral("HKCU.sqlite"));
}

QString MachineHiveFile()
{
    return QDir(FolderFromEnvironment("MORV_HKLM_DIR", SystemConfigFolder))
        .filePath(QStringLiteral("HKLM.sqlite"));
}

} // namespace

THiveLocation HiveLocation(HKEY root)
{
    switch (root) {
    case HKEY_CURRENT_USER:
        return {UserHiveFile(), QString()};
    case HKEY_LOCAL_MACHINE:
        return {MachineHiveFile(), QString()};
    case HKEY_CLASSES_ROOT:
        return {MachineHiveFile(), QStringLiteral("Software\\Classes")};
    }
    return {};
}
