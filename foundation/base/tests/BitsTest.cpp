/*
 * Checks a bit array that grows on writing but refuses reads beyond its size. The tests go from
 * single bits to integers packed across several bits, then to the raw bytes behind them and the
 * loop over set bits.
 */
#include "foundation/base/ClassesX.Bits.h"

#include <gtest/gtest.h>

#include <QList>

TEST(Bits, SetBitGrowsGetBitChecksTheRange)
{
    TBits bits(10);
    bits.SetBit(20, true);
    // Setting bit 20 makes 21 bits, which need 3 bytes; the bits between stay false.
    EXPECT_EQ(bits.Size(), 21);
    EXPECT_EQ(bits.ByteSize(), 3);
    EXPECT_TRUE(bits[20]);
    EXPECT_FALSE(bits[19]);
    EXPECT_THROW(bits.GetBit(21), EBitsError);
    EXPECT_THROW(bits.GetBit(-1), EBitsError);
    EXPECT_THROW(bits.SetBit(-1, true), EBitsError);
    EXPECT_THROW(bits.SetSize(-1), EBitsError);
    try {
        bits.GetBit(99);
    } catch (const EBitsError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Bits-Index außerhalb des zulässigen Bereichs"));
    }
}

TEST(Bits, PackAndUnpack)
{
    TBits bits;
    // 5 is binary 0101 and goes in lowest bit first from bit 3 on, so bits 3 and 5 are set.
    bits.Pack(5, 3, 4);
    EXPECT_EQ(bits.UnPack(3, 4), 5);
    EXPECT_TRUE(bits[3]);
    EXPECT_FALSE(bits[4]);
    EXPECT_TRUE(bits[5]);
    EXPECT_FALSE(bits[6]);
    EXPECT_EQ(bits.UnPack(3, 0), 0);
    EXPECT_EQ(bits.UnPack(3, -2), 0);

    TBits wide;
    wide.Pack(-1, 0, 40); // bits from 32 on are 0
    EXPECT_EQ(wide.Size(), 40);
    EXPECT_TRUE(wide[31]);
    EXPECT_FALSE(wide[32]);
    wide.SetBit(35, true);
    wide.SetBit(37, true);
    // Bits 4..31 give result bits 0..27, bit 35 gives bit 31; bit 37 would be bit 33 and is dropped.
    EXPECT_EQ(wide.UnPack(4, 36), std::int32_t(0x8FFFFFFFu));
    // 30 + 20 = 50 passes the size of 40.
    EXPECT_THROW(wide.UnPack(30, 20), EBitsError);
}

TEST(Bits, BytesAndSizes)
{
    TBits bits;
    // The lowest bit of a byte comes first: 0x80 in the second byte is bit 8 + 7 = 15.
    bits.SetBytes(QByteArray("\x01\x80", 2));
    EXPECT_EQ(bits.Size(), 16);
    EXPECT_TRUE(bits[0]);
    EXPECT_TRUE(bits[15]);
    bits.SetSize(9);
    bits.SetSize(16);
    EXPECT_FALSE(bits[15]); // cut bits do not come back
    bits.SetByteSize(1);
    EXPECT_EQ(bits.Size(), 8);
    bits.Buffer()[0] = 0x04;
    EXPECT_TRUE(bits[2]);
    bits.Clear();
    EXPECT_EQ(bits.Bytes(), QByteArray(1, '\0'));
}

TEST(Bits, EnumeratorVisitsSetBitsInOrder)
{
    TBits bits(12);
    bits.SetBit(9, true);
    bits.SetBit(0, true);
    QList<int> seen;
    for (int bit : bits)
        seen.append(bit);
    EXPECT_EQ(seen, QList<int>({0, 9}));
    seen.clear();
    for (int bit : TBits(5))
        seen.append(bit);
    EXPECT_TRUE(seen.isEmpty());
}
