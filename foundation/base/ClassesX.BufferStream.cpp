/*
 * Serves QIODevice reads and writes by copying to and from one block of memory at the device's
 * position. A write that ends beyond the capacity first goes through Realloc, which asks the
 * callback for a larger block or raises EWriteError.
 */
#include "foundation/base/ClassesX.BufferStream.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <cstring>

namespace {
constexpr qint64 memoryDelta = 8192;
}

TBufferStream::TBufferStream(void *buffer, qint64 size)
    : FMemory(static_cast<std::uint8_t *>(buffer)), FSize(size), FCapacity(size)
{
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TBufferStream::TBufferStream(TRedim redim) : FRedim(std::move(redim))
{
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void TBufferStream::Clear()
{
    FSize = 0;
    seek(0);
}

void TBufferStream::Realloc(qint64 capacity)
{
    // Rounds up to the next multiple of 8192, so 8193 becomes 16384 and many small writes share
    // one callback.
    if (capacity > 0 && capacity != FSize)
        capacity = (capacity + memoryDelta - 1) / memoryDelta * memoryDelta;
    if (capacity == FCapacity)
        return;
    if (!FRedim)
        throw EWriteError(QCoreApplication::translate("ClassesX", "Buffer-Strean overflow"));
    void *memory = FRedim(capacity);
    if (!memory)
        throw EWriteError(QCoreApplication::translate("ClassesX", "Buffer-Strean overflow"));
    // Changed only after the callback has delivered, so a failed growth leaves the old block and
    // capacity in force.
    FMemory = static_cast<std::uint8_t *>(memory);
    FCapacity = capacity;
}

qint64 TBufferStream::readData(char *data, qint64 maxSize)
{
    // At or beyond the end the count is zero or negative, and the read answers 0 bytes.
    const qint64 count = qMin(maxSize, FSize - pos());
    if (count <= 0)
        return 0;
    std::memcpy(data, FMemory + pos(), size_t(count));
    return count;
}

qint64 TBufferStream::writeData(const char *data, qint64 size)
{
    if (size <= 0)
        return 0;
    const qint64 end = pos() + size;
    if (end > FCapacity)
        Realloc(end);
    std::memcpy(FMemory + pos(), data, size_t(size));
    FSize = qMax(FSize, end);
    return size;
}
