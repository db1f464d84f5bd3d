#pragma once

#include <QFile>
#include <QString>

#include <cstdint>

// Writes the fuzz input to the file that the readers under test open; false when it cannot.
inline bool FuzzInputFile(const QString &path, const std::uint8_t *data, std::size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}
