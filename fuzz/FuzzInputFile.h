#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

// The fuzz input as the file name in the scratch folder that the readers under test open; an empty
// name when it cannot be written.
inline QString FuzzInputFile(const QTemporaryDir &dir, const QString &name, const std::uint8_t *data,
                             std::size_t size)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}
