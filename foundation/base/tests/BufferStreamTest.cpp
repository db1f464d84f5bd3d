/*
 * Checks a stream over memory it does not allocate itself. In the first test the caller hands over
 * a buffer of fixed size; in the second a callback supplies memory as the stream grows.
 */
#include "foundation/base/ClassesX.BufferStream.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <QList>

#include <cstring>
#include <vector>

TEST(BufferStream, CallersBufferAllowsEverythingWithinItsSize)
{
    char buffer[8] = "abcdefg";
    TBufferStream stream(buffer, 8);
    EXPECT_EQ(stream.size(), 8);
    EXPECT_EQ(stream.read(3), QByteArray("abc"));
    // Two bytes from position 6 fill the buffer exactly to 8, so the next single byte overflows.
    ASSERT_TRUE(stream.seek(6));
    EXPECT_EQ(stream.write("XY", 2), 2);
    EXPECT_EQ(std::memcmp(buffer, "abcdefXY", 8), 0);
    try {
        stream.write("Z", 1);
        FAIL() << "no overflow";
    } catch (const EWriteError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Buffer-Strean overflow"));
    }
    EXPECT_EQ(stream.size(), 8);
    stream.Clear();
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.write("12", 2), 2); // emptied without reallocation, memory still there
    EXPECT_EQ(std::memcmp(buffer, "12", 2), 0);
}

TEST(BufferStream, RedimProvidesMemoryInStepsOf8192)
{
    std::vector<char> memory;
    QList<qint64> requests;
    // The callback gets the whole capacity wanted, not the increase; resize keeps the bytes
    // already written.
    TBufferStream stream([&](qint64 capacity) -> void * {
        requests.append(capacity);
        memory.resize(std::size_t(capacity));
        return memory.data();
    });
    EXPECT_EQ(stream.write("x", 1), 1);
    EXPECT_EQ(requests, QList<qint64>({8192}));
    // 1 + 8192 = 8193 bytes is one more than the first step holds, hence the request for 16384.
    const QByteArray block(8192, 'b');
    EXPECT_EQ(stream.write(block), 8192);
    EXPECT_EQ(requests, QList<qint64>({8192, 16384}));
    EXPECT_EQ(stream.size(), 8193);
    stream.seek(0);
    EXPECT_EQ(stream.read(2), QByteArray("xb"));
}
