#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>

// Writes the fuzz input to the file that the readers under test open; false when it cannot.
inline bool FuzzInputFile(const QString &path, const std::uint8_t *data, std::size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

// Puts the temporary folders of the process (the measurement targets' work folder among them) into
// memory where the system has a memory file system: those targets save what they read at every input,
// and on a disk each save waits for its sync, which costs a small input five times its reading.
inline void TempFoldersInMemory()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (memory.isDir() && memory.isWritable())
        qputenv("TMPDIR", "/dev/shm");
}
