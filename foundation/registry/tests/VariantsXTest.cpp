/*
 * Pins down how variants are converted and compared: ISO text to day counts, byte arrays and
 * string lists to variants and back, numbers, truth values and nested lists. Two of the tests run
 * tables of cases, printing the input with a failure; the others check single calls. Much of the
 * weight lies on the edges, such as null variants, empty texts, malformed input and nesting that
 * goes too deep.
 */
#include "foundation/registry/VariantsX.h"
#include "foundation/base/Exceptions.h"
#include "foundation/registry/tests/QtPrinters.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The expected values are counted by QDate from day zero, 1899-12-30, independently of the code
// under test; Day(1900, 1, 1) gives 2.
double Day(int year, int month, int day)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

TEST(VariantsX, IsoDatesAndTimes)
{
    // 24 * 60 * 60 * 1000 milliseconds; dividing by it turns a time of day into a fraction of a
    // day, so 14:30 is 52200000 / 86400000, about 0.604.
    const double msDay = 86400000.0;
    const struct
    {
        const char *text;
        bool ok;
        // Refused texts expect 0 here, because a failed conversion must also set the result to 0.
        double value;
    } cases[] = {
        {"2021-03-05", true, Day(2021, 3, 5)},
        {"2021-03-05T14:30", true, Day(2021, 3, 5) + (14 * 60 + 30) * 60000 / msDay},
        {"2021-03-05 14:30:15.250", true,
         Day(2021, 3, 5) + ((14 * 60 + 30) * 60 + 15) * 1000.0 / msDay + 250 / msDay},
        {"2021-03-05T14:30:1", false, 0},
        {"2021-02-30", false, 0},
        {"2021-03-05T24:00", false, 0},
        {"2021-03-05X14:30", false, 0},
        {"14:30", true, (14 * 60 + 30) * 60000 / msDay},
        {"14:30:15.250", true, (((14 * 60 + 30) * 60 + 15) * 1000.0 + 250) / msDay},
        {"14:3", false, 0},
        {"1x:30", false, 0},
        {"14:30:15.25", false, 0},
        {"", false, 0},
        {"1899-12-30", true, 0},
    };
    for (const auto &c : cases) {
        // Starting at -1 shows that the function sets the value in every case: a refused text that
        // left it alone would miss the expected 0.
        double value = -1;
        EXPECT_EQ(TryStrToIsoDateTime(QString::fromUtf8(c.text), value), c.ok) << c.text;
        EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
}

TEST(VariantsX, ByteArraysStringsAndStreams)
{
    // The length is given explicitly because the data holds a zero byte, at which a plain C string
    // would end after one byte.
    EXPECT_EQ(VarByteArrayToBytes(BytesToVarByteArray(QByteArray("\x01\x00\x02", 3))),
              QByteArray("\x01\x00\x02", 3));
    EXPECT_TRUE(VarByteArrayToBytes(QVariant()).isEmpty());
    // A variant of another type gives empty bytes instead of the digits of the number.
    EXPECT_TRUE(VarByteArrayToBytes(QVariant(5)).isEmpty());

    EXPECT_TRUE(StringsToVariant({}).isNull());
    EXPECT_EQ(StringsToVariant({QStringLiteral("a")}), QVariant(QStringLiteral("a")));
    // The old entry proves that VariantToStrings replaces the list and does not append to it.
    QStringList lines = {QStringLiteral("old")};
    VariantToStrings(StringsToVariant({QStringLiteral("a"), QStringLiteral("b")}), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Elements that are not strings are turned into text one by one, so the number 1 arrives as
    // "1".
    VariantToStrings(QVariantList{1, QStringLiteral("x")}, lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1"), QStringLiteral("x")}));
    VariantToStrings(QVariant(), lines);
    EXPECT_TRUE(lines.isEmpty());
    // A single value that is not a list becomes a list of one line.
    VariantToStrings(QVariant(2.5), lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("2.5")});

    // A callback that writes nothing gives a null variant, not an empty byte array.
    EXPECT_TRUE(StreamToVarByteArray([](QIODevice &) {}).isNull());
    const QVariant written = StreamToVarByteArray([](QIODevice &stream) { stream.write("abc"); });
    EXPECT_EQ(VarByteArrayToBytes(written), QByteArray("abc"));
    QByteArray read;
    EXPECT_TRUE(VarByteArrayToStream(written, [&](QIODevice &stream) {
        read = stream.readAll();
        // The stream handed out for reading must refuse writes.
        EXPECT_FALSE(stream.isWritable());
    }));
    EXPECT_EQ(read, QByteArray("abc"));
    // With empty bytes or a null variant the callback must not run at all, hence the FAIL in it,
    // and the result is false.
    EXPECT_FALSE(VarByteArrayToStream(QVariant(QByteArray()), [](QIODevice &) { FAIL(); }));
    EXPECT_FALSE(VarByteArrayToStream(QVariant(), [](QIODevice &) { FAIL(); }));
}

TEST(VariantsX, NumbersAndTruth)
{
    EXPECT_EQ(VariantToInt64(QVariant(qint64(1) << 40)), qint64(1) << 40);
    // Halves go to the even neighbour: 2.5 becomes 2, while 3.5 becomes 4.
    EXPECT_EQ(VariantToInt64(QVariant(2.5)), 2);
    EXPECT_EQ(VariantToInt64(QVariant(3.5)), 4);
    EXPECT_EQ(VariantToInt64(QVariant(QStringLiteral(" -17 "))), -17);
    EXPECT_EQ(VariantToInt64(QVariant(true)), 1);
    // A date counts as its days since 1899-12-30, so New Year's Day 1900 is 2.
    EXPECT_EQ(VariantToInt64(QVariant(QDate(1900, 1, 1))), 2);
    EXPECT_EQ(VariantToInt64(QVariant()), 0);
    // Text that only begins with a number is refused as a whole; it must not be read as 12. The
    // message quotes the text as given.
    try {
        VariantToInt64(QVariant(QStringLiteral("12a")));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'12a' ist kein gültiger Integerwert"));
    }

    // Truth and having a value are separate questions: "nein" is false and yet a value, whereas
    // the number 0 is false and counts as no value.
    const struct
    {
        QVariant value;
        bool boolean;
        bool hasValue;
    } cases[] = {
        {QVariant(0), false, false},
        {QVariant(-1), true, true},
        {QVariant(0.0), false, false},
        {QVariant(QStringLiteral(" ja")), true, true},
        {QVariant(QStringLiteral("nein")), false, true},
        {QVariant(QString()), false, false},
        {QVariant(true), true, true},
        {QVariant(), false, false},
        {QVariant::fromValue<QObject *>(nullptr), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VariantToBoolean(c.value), c.boolean) << c.value.toString().toStdString();
        EXPECT_EQ(VariantHasValue(c.value), c.hasValue) << c.value.toString().toStdString();
    }
    EXPECT_TRUE(VariantIsNumeric(QVariant(quint8(1))));
    // A date and time counts as numeric, but neither a boolean nor a text of digits does.
    EXPECT_TRUE(VariantIsNumeric(QVariant(QDateTime::currentDateTime())));
    EXPECT_FALSE(VariantIsNumeric(QVariant(true)));
    EXPECT_FALSE(VariantIsNumeric(QVariant(QStringLiteral("1"))));
}

TEST(VariantsX, DeepComparison)
{
    const QVariantList grid = {QVariantList{1, 2}, QVariantList{3, 4}};
    EXPECT_TRUE(VariantsEqual(QVariant(grid), QVariant(grid)));
    // The grids differ only in their last inner element, 4 against 5, so the comparison has to
    // descend into the inner lists.
    EXPECT_FALSE(
        VariantsEqual(QVariant(grid), QVariant(QVariantList{QVariantList{1, 2}, QVariantList{3, 5}})));
    EXPECT_FALSE(VariantsEqual(QVariant(grid), QVariant(QVariantList{QVariantList{1, 2}})));
    // Types must match as well as values: the integer 1 is not equal to the double 1.0.
    EXPECT_FALSE(VariantsEqual(QVariant(1), QVariant(1.0)));
    EXPECT_TRUE(VariantsEqual(QVariant(QStringLiteral("a")), QVariant(QStringLiteral("a"))));
    EXPECT_TRUE(VariantsEqual(QVariant(QStringList{QStringLiteral("a")}),
                              QVariant(QStringList{QStringLiteral("a")})));
    // Four nested lists exceed the supported depth and raise even when compared with themselves;
    // three are still compared.
    const QVariant deep = QVariantList{QVariantList{QVariantList{QVariantList{1}}}};
    EXPECT_THROW(VariantsEqual(deep, deep), Exception);
    const QVariant three = QVariantList{QVariantList{QVariantList{1}}};
    EXPECT_TRUE(VariantsEqual(three, three));
}

} // namespace
