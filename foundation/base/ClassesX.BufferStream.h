#pragma once

#include <QIODevice>

#include <cstdint>
#include <functional>

// A memory stream over memory it does not own: either a caller's buffer of fixed size, or memory that a
// callback (Redim) provides as the stream grows. Capacity grows in steps of 8192 bytes. Redim receives the
// new capacity and answers a buffer of at least that size that holds the bytes written so far (as realloc
// does). Writing beyond a caller's buffer, or beyond capacity without Redim, raises EWriteError
// "Buffer-Strean overflow"; reads, seeks and writes within the buffer work as in any memory stream.
// The device is opened on construction (read and write) and is not sequential.
class TBufferStream : public QIODevice
{
public:
    using TRedim = std::function<void *(qint64 capacity)>;

    TBufferStream(void *buffer, qint64 size);
    explicit TBufferStream(TRedim redim);

    qint64 size() const override { return FSize; }
    qint64 Capacity() const { return FCapacity; }
    const std::uint8_t *Memory() const { return FMemory; }
    // Empties the stream; the memory is kept.
    void Clear();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void Realloc(qint64 capacity);

    std::uint8_t *FMemory = nullptr;
    qint64 FSize = 0;
    qint64 FCapacity = 0;
    TRedim FRedim;
};
