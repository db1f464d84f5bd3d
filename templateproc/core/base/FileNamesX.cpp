/*
 * Two independent helpers, one inserting text into a path and one looking up a file's size.
 */
#include "templateproc/core/base/FileNamesX.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString InsertBeforeExt(const QString &path, const QString &text)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator =
        std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                  path.lastIndexOf(QLatin1Char(':'))});
    // In "v1.2/readme" the dot belongs to the folder, so "-1" gives "v1.2/readme-1".
    if (dot < 0 || dot < separator)
        return path + text;
    return path.left(dot) + text + path.mid(dot);
}

qint64 FileSizeOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString pattern = info.fileName();
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return info.isFile() ? info.size() : 0;
    // Sorting by name settles which match is first; hidden files count, folders do not.
    const QFileInfoList matches =
        QDir(info.path()).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return matches.isEmpty() ? 0 : matches.front().size();
}
