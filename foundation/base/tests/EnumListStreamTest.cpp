/*
 * Writes enum name lists to a memory buffer and reads them back, checking the exact bytes as well
 * as the resulting lists. A stream holds a count byte, then one name per value in ordinal order,
 * each with a length byte before its UTF-8 text, then a count byte for the extra names. The error
 * cases cover a name that does not fit and a stream that ends early.
 */
#include "foundation/base/tests/TestEnums.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// A separate enumeration, because reading a longer list raises the upper bound of the type itself,
// not just of one list.
MORV_ENUM(TGrown, grA, grB, grC);

// The length counts UTF-8 bytes, not characters: "Größe" has five characters but a length byte of
// 7.
QByteArray shortText(const char *utf8)
{
    const QByteArray text(utf8);
    return char(text.size()) + text;
}

} // namespace

TEST(EnumListStream, WritesNamesAndEndsWithZeroExtras)
{
    TEnumList<TModus> list(true);
    list.Add(QStringLiteral("Aus"), smOff);
    list.Add(QStringLiteral("Größe"), smMeasure);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.ToStream(buffer);
    // Values without a name still take a place as an empty text, so position equals ordinal: "Aus"
    // is 0, "Größe" is 2.
    EXPECT_EQ(buffer.data(), QByteArray("\x04") + shortText("Aus") + shortText("") + shortText("Größe") +
                                 shortText("") + QByteArray(1, '\0'));

    TEnumList<TModus> read(true);
    buffer.seek(0);
    read.FromStream(buffer);
    EXPECT_EQ(read.Strings(), QStringList({"Aus", "", QString::fromUtf8("Größe"), ""}));
    EXPECT_TRUE(read.Extras().isEmpty());
    TModus value = smOff;
    EXPECT_TRUE(read.Find(QString::fromUtf8("Größe"), value));
    EXPECT_EQ(value, smMeasure);
    EXPECT_FALSE(read.Find(QString(), value)); // empty entries are no names
}

TEST(EnumListStream, ExtrasRoundTrip)
{
    TEnumList<TModus> list(false);
    list.Add(QStringLiteral("Ready"), smReady);
    list.Add(QStringLiteral("Bereit"), smReady); // a second name decodes but is an extra
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    list.ToStream(buffer);
    buffer.seek(0);
    TEnumList<TModus> read(false);
    read.FromStream(buffer);
    // The first name added for a value stays its text, also after the round trip.
    EXPECT_EQ(read.Name(smReady), QStringLiteral("Ready"));
    EXPECT_EQ(read.FindDef(QStringLiteral("BEREIT"), smOff), smReady);
    ASSERT_EQ(read.Extras().size(), 1);
    EXPECT_FALSE(read.ExtraIsText());
}

TEST(EnumListStream, TooLongNameIsARangeError)
{
    TEnumList<TModus> list(true);
    // The largest length that one byte can hold is 255, so this name is one byte too long and must
    // not be cut silently.
    list.Add(QString(128, QChar(0xE4)), smOff); // 256 bytes of UTF-8
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_THROW(list.ToStream(buffer), ERangeError);
}

TEST(EnumListStream, TruncatedStreamLeavesTheListUnchanged)
{
    TEnumList<TModus> list(true);
    list.Add(QStringLiteral("Aus"), smOff);
    // The count promises two names but just one follows. "X" is read before the error and still
    // must not replace "Aus".
    QByteArray bytes = QByteArray("\x02") + shortText("X");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(list.FromStream(buffer), EReadError);
    EXPECT_EQ(list.Name(smOff), QStringLiteral("Aus"));
}

TEST(EnumListStream, ReadingAWidersListRaisesTheUpperBound)
{
    // Five names for an enumeration declared with three values; the bound rises from 2 to 4.
    QByteArray bytes = QByteArray("\x05") + shortText("A") + shortText("B") + shortText("C") +
                       shortText("D") + shortText("E") + QByteArray(1, '\0');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TEnumList<TGrown> list(true);
    list.FromStream(buffer);
    EXPECT_EQ(TEnumInfo<TGrown>::MaxValue(), 4);
    EXPECT_EQ(TEnumInfo<TGrown>::Count(), 5);
    EXPECT_EQ(list.FindDef(QStringLiteral("E"), grA), TEnumCast<TGrown>::ToEnum(4));
    int count = 0;
    for (TGrown value : list) {
        (void)value;
        ++count;
    }
    EXPECT_EQ(count, 5);
}
