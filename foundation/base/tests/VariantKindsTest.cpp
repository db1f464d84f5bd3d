/*
 * Checks how a QVariant is sorted into kinds and how whole numbers are turned into text. The first
 * table gives the expected kinds for each stored type and puts them to the predicates, partly
 * through the value and partly through its metatype. The second compares the decimal text at the
 * edges of the integer types.
 */
#include "foundation/base/VariantKinds.h"

#include <QDateTime>

#include <limits>

#include <gtest/gtest.h>

namespace {

// The stored type decides, not the content: a string or byte array holding "1" is neither a number
// nor a scalar. Plain char is integral while QChar is not. QTime and bool are scalars that belong
// to none of the narrower kinds, and an invalid variant belongs to no kind at all.
TEST(VariantKinds, EachTypeFallsIntoItsKinds)
{
    const struct
    {
        QVariant value;
        bool integral;
        bool floating;
        bool date;
        bool scalar;
    } cases[] = {
        {QVariant(int(-1)), true, false, false, true},
        {QVariant(uint(1)), true, false, false, true},
        {QVariant(qint64(1)), true, false, false, true},
        {QVariant(quint64(1)), true, false, false, true},
        {QVariant::fromValue(short(1)), true, false, false, true},
        {QVariant::fromValue(ushort(1)), true, false, false, true},
        {QVariant::fromValue(long(1)), true, false, false, true},
        {QVariant::fromValue(ulong(1)), true, false, false, true},
        {QVariant::fromValue(char('a')), true, false, false, true},
        {QVariant::fromValue(static_cast<signed char>(1)), true, false, false, true},
        {QVariant::fromValue(static_cast<unsigned char>(1)), true, false, false, true},
        {QVariant(1.5), false, true, false, true},
        {QVariant(1.5f), false, true, false, true},
        {QVariant(QDate(2024, 2, 29)), false, false, true, true},
        {QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 0))), false, false, true, true},
        {QVariant(QTime(12, 0)), false, false, false, true},
        {QVariant(true), false, false, false, true},
        {QVariant(QStringLiteral("1")), false, false, false, false},
        {QVariant(QByteArray("1")), false, false, false, false},
        {QVariant(QChar(u'1')), false, false, false, false},
        {QVariant(QVariantList{1}), false, false, false, false},
        {QVariant(), false, false, false, false},
    };
    for (const auto &c : cases) {
        // An invalid variant has no type name; the replacement keeps the failure message readable.
        const char *type = c.value.typeName() ? c.value.typeName() : "invalid";
        EXPECT_EQ(IsIntegral(c.value), c.integral) << type;
        // The metatype overload must agree with the one for values, also for the invalid metatype
        // of the empty variant.
        EXPECT_EQ(IsIntegral(c.value.metaType()), c.integral) << type;
        EXPECT_EQ(IsFloat(c.value), c.floating) << type;
        EXPECT_EQ(IsFloat(c.value.metaType()), c.floating) << type;
        // Number has no column of its own because it is exactly integral or floating; dates, times
        // and bool stay outside.
        EXPECT_EQ(IsNumber(c.value), c.integral || c.floating) << type;
        EXPECT_EQ(IsDate(c.value), c.date) << type;
        EXPECT_EQ(IsScalar(c.value), c.scalar) << type;
    }
}

// Characters count as numbers and are written as such; the widest unsigned values keep their digits.
TEST(VariantKinds, IntegralsAreWrittenAsTheirDigits)
{
    // The rows sit where a wrong conversion would show. 'A' must give 65 and not the letter, 200
    // would turn negative as a signed byte, and the quint64 maximum would read -1 if it passed
    // through a signed type. The ulong row expects an unsigned long of 64 bits.
    const struct
    {
        QVariant value;
        QString text;
    } cases[] = {
        {QVariant(int(-12)), QStringLiteral("-12")},
        {QVariant::fromValue(char('A')), QStringLiteral("65")},
        {QVariant::fromValue(static_cast<signed char>(-1)), QStringLiteral("-1")},
        {QVariant::fromValue(static_cast<unsigned char>(200)), QStringLiteral("200")},
        {QVariant::fromValue(short(-300)), QStringLiteral("-300")},
        {QVariant(std::numeric_limits<quint64>::max()), QStringLiteral("18446744073709551615")},
        {QVariant::fromValue(std::numeric_limits<ulong>::max()), QStringLiteral("18446744073709551615")},
        {QVariant(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808")},
    };
    // Every row holds a valid value, so the type name can be printed without a fallback.
    for (const auto &c : cases)
        EXPECT_EQ(IntegralText(c.value), c.text) << c.value.typeName();
}

} // namespace
