/*
 * Turns a folder kind into a path and finds a place where the program can keep its data. Location
 * gives the raw path, GetSpecialFolder cleans it and checks or creates the folder, and
 * ProgramDataFolder appends the program's own subfolder without creating that part.
 * SharedProgramDataFolder tries the common folder first and takes the user's when MayWrite says
 * no.
 */
#include "foundation/base/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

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

// Whether this process may write into the folder, or create it: asked of the folder or of the nearest
// folder above it that exists.
bool MayWrite(const QString &folder)
{
    QFileInfo info(QDir::cleanPath(folder));
    // With only /var/lib present, /var/lib/Quarnetix/Morvellant climbs two levels and the answer
    // is that of /var/lib. The root is its own parent, which ends the climb.
    while (!info.exists()) {
        const QFileInfo parent(info.absolutePath());
        if (parent.absoluteFilePath() == info.absoluteFilePath())
            return false;
        info = parent;
    }
    // Creating an entry in a folder takes both the write and the search permission.
    return info.isDir() && ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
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
    // On failure base comes back empty, so the path is worked out again without the check.
    if (!GetSpecialFolder(folder, true, base))
        base = QDir::cleanPath(Location(folder));
    return base + QStringLiteral("/Quarnetix/Morvellant/");
}

QString SharedProgramDataFolder()
{
    const QString shared = ProgramDataFolder(sfCommonAppData);
    return MayWrite(shared) ? shared : ProgramDataFolder(sfUserAppData);
}
