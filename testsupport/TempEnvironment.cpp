/*
 * Builds a folder tree below m_dir and points the environment variables at it. It has to run
 * before any code that reads and keeps these paths, and the variables are not set back when the
 * object goes.
 */
#include "testsupport/TempEnvironment.h"

#include <QDir>
#include <cstdlib>

TempEnvironment::TempEnvironment()
{
    const QString root = m_dir.path();
    const struct
    {
        const char *name;
        const char *sub;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"XDG_DATA_DIRS", "system/share"},
        {"XDG_CONFIG_DIRS", "system/etc/xdg"},
        {"MORVELLANT_COMMON_DATA", "common"},
    };
    for (const auto &folder : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder.sub);
        QDir().mkpath(path);
        setenv(folder.name, QFile::encodeName(path).constData(), 1);
    }
    // The XDG rules demand a runtime folder that only its owner can access.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
