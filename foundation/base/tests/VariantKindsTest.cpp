#include "foundation/base/VariantKinds.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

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
        const char *type = c.value.typeName() ? c.value.typeName() : "invalid";
        EXPECT_EQ(IsIntegral(c.value), c.integral) << type;
        EXPECT_EQ(IsFloat(c.value), c.floating) << type;
        EXPECT_EQ(IsDate(c.value), c.date) << type;
        EXPECT_EQ(IsScalar(c.value), c.scalar) << type;
    }
}

} // namespace
