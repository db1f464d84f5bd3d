/*
 * Checks the validators for integers, hex numbers, real numbers and filtered text by what they
 * show and hold after an input. Validate is expected to drop characters outside the filter, read
 * the rest, clamp it to the limits and answer the normalised text; text it cannot read leaves the
 * previous value in place. SetAsVariant is stricter and throws on text that is no number. Many
 * tests run several steps on one validator, so their order matters: a later check often relies on
 * the value left by an earlier one.
 */
#include "ui/controls/Validate.h"
#include "foundation/base/Exceptions.h"
#include "testsupport/Caught.h"
#include "ui/tests/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the table; min and max both 0 stand for no limits.
struct NumCase
{
    qint32 min;
    qint32 max;
    const char *text;
    const char *shown; // the normalised text after the previous value 42
};

class NumValidatorTest : public testing::TestWithParam<NumCase>
{
};

TEST_P(NumValidatorTest, ClampsAndNormalises)
{
    const NumCase &c = GetParam();
    TNumValidator validator(nullptr);
    // The value to fall back on. Rows that expect 42 have no limits, so SetMin and SetMax leave it
    // untouched.
    validator.SetValue(42);
    validator.SetMin(c.min);
    validator.SetMax(c.max);
    EXPECT_EQ(validator.Validate(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
}

// In 0..100 "-5" gives 5 and not 0, because the minus sign is filtered out before the text is
// read. "12a3" loses its letter and gives 123, while "1-2" passes the filter but is no number. The
// last row exceeds 32 bits and also keeps 42.
INSTANTIATE_TEST_SUITE_P(Table, NumValidatorTest,
                         testing::Values(NumCase{0, 100, "250", "100"}, NumCase{0, 100, "-5", "5"},
                                         NumCase{-10, 10, "-50", "-10"}, NumCase{-10, 10, "7", "7"},
                                         NumCase{0, 0, "-123456", "-123456"}, NumCase{0, 0, "12a3", "123"},
                                         NumCase{0, 0, "1-2", "42"}, NumCase{0, 0, "", "42"},
                                         NumCase{0, 0, "99999999999", "42"}));

TEST(NumValidator, MinusSignOnlyWhereTheRangeAllowsNegativeValues)
{
    TNumValidator validator(nullptr);
    EXPECT_TRUE(validator.Filter().test('-')) << "no limits";
    validator.SetMax(100);
    EXPECT_FALSE(validator.Filter().test('-')) << "0..100";
    validator.SetMin(-10);
    EXPECT_TRUE(validator.Filter().test('-')) << "-10..100";
    // FilterKey leaves an allowed key as it is and sets a refused one to null.
    QChar key = u'-';
    validator.FilterKey(key);
    EXPECT_EQ(key, u'-');
    key = u'x';
    validator.FilterKey(key);
    EXPECT_TRUE(key.isNull());
    key = QChar(0x263A);
    validator.FilterKey(key);
    EXPECT_TRUE(key.isNull()) << "beyond the code page";
}

TEST(NumValidator, NewLimitsClampTheValue)
{
    TNumValidator validator(nullptr);
    validator.SetValue(500);
    // The limit acts at once on the value already held: 500 becomes 100 without another SetValue.
    validator.SetMax(100);
    EXPECT_EQ(validator.Value(), 100);
    validator.SetMin(-20);
    validator.SetValue(-50);
    EXPECT_EQ(validator.Value(), -20);
    // With min 200 and max 100 the range is empty, and 500 passes unchanged.
    validator.SetMin(200);
    validator.SetValue(500);
    EXPECT_EQ(validator.Value(), 500) << "min above max: no limits";
}

TEST(NumValidator, NullOnlyWithHasNull)
{
    TNumValidator validator(nullptr);
    validator.SetValue(5);
    // Without HasNull an empty text counts as unreadable and the 5 stays; with it the same call
    // makes the value null.
    validator.SetAsString(QString());
    EXPECT_FALSE(validator.IsNull());
    EXPECT_EQ(validator.AsString(), QStringLiteral("5"));

    validator.SetHasNull(true);
    validator.SetAsString(QString());
    EXPECT_TRUE(validator.IsNull());
    // A null and an empty QString compare equal, so this only asks for a text without characters.
    EXPECT_EQ(validator.AsString(), QString());
    EXPECT_TRUE(validator.AsVariant().isNull());
    validator.SetAsVariant(17);
    EXPECT_FALSE(validator.IsNull());
    EXPECT_EQ(validator.AsVariant(), QVariant(17));
    validator.SetAsVariant(QVariant());
    EXPECT_TRUE(validator.IsNull());
    // Null also resets the number: the 17 set before is gone.
    EXPECT_EQ(validator.Value(), 0);
}

TEST(NumValidator, RefusesAVariantThatIsNoInteger)
{
    TNumValidator validator(nullptr);
    // The message quotes the refused text, so the expected string has to match it to the letter.
    const auto error = Caught<EConvertError>([&] { validator.SetAsVariant(QStringLiteral("zwölf")); });
    EXPECT_EQ(error.message(), QStringLiteral("„zwölf“ ist keine ganze Zahl"));
}

// Digits is a minimum width, not a limit: 255 with 4 digits shows "00FF", and 0xABC with 1 digit
// still shows "ABC". Negative values appear as their 32-bit pattern, so -1 gives "FFFFFFFF".
struct HexCase
{
    int digits;
    qint32 value;
    const char *text;
};

class HexValidatorTest : public testing::TestWithParam<HexCase>
{
};

TEST_P(HexValidatorTest, ShowsAndReadsBack)
{
    const HexCase &c = GetParam();
    THexValidator validator(nullptr);
    validator.SetDigits(c.digits);
    validator.SetValue(c.value);
    EXPECT_EQ(validator.AsString(), QString::fromUtf8(c.text));
    // Overwrites the value, so that the final check proves it was read from the text and not just
    // left over.
    validator.SetValue(1);
    // Lower-case input is accepted and shown again in capitals.
    EXPECT_EQ(validator.Validate(QString::fromUtf8(c.text).toLower()), QString::fromUtf8(c.text));
    EXPECT_EQ(validator.Value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, HexValidatorTest,
                         testing::Values(HexCase{2, 255, "FF"}, HexCase{4, 255, "00FF"}, HexCase{2, 0, "00"},
                                         HexCase{1, 0xABC, "ABC"}, HexCase{2, -1, "FFFFFFFF"},
                                         HexCase{8, 0x7FFFFFFF, "7FFFFFFF"}));

TEST(HexValidator, TextBeyondThirtyTwoBitsKeepsTheValue)
{
    THexValidator validator(nullptr);
    validator.SetDigits(2);
    validator.SetValue(0x12);
    // Nine digits with a leading 1 need 33 bits, so 0x12 stays. The next text is longer still but
    // fits, since its leading zeros add nothing.
    EXPECT_EQ(validator.Validate(QStringLiteral("1FFFFFFFF")), QStringLiteral("12"));
    EXPECT_EQ(validator.Validate(QStringLiteral("00000000AB")), QStringLiteral("AB")) << "leading zeros";
    EXPECT_EQ(validator.Validate(QStringLiteral("xyz")), QStringLiteral("AB"));
    EXPECT_TRUE(validator.Filter().test('f'));
    EXPECT_FALSE(validator.Filter().test('-'));
}

class RealValidatorTest : public testing::Test
{
protected:
    // Declared before the validator, so the locale guard is constructed first and destroyed last.
    LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
    TRealValidator validator{nullptr};
};

TEST_F(RealValidatorTest, ShowsThreeSignificantDigitsInTheUsersFormat)
{
    // Three digits are kept after leading zeros, as in "0,00123", but the integer part is never
    // cut: 12345.6 is rounded to "12346", not "12300".
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{12.345, "12,3"}, {12345.6, "12346"}, {0.0012345, "0,00123"}, {-1.5, "-1,5"}, {0, "0"}};
    for (const auto &c : cases) {
        validator.SetValue(c.value);
        EXPECT_EQ(validator.AsString(), QString::fromUtf8(c.text)) << c.value;
    }
}

TEST_F(RealValidatorTest, ReadsTheUsersFormatAndKeepsTheValueForOtherText)
{
    EXPECT_EQ(validator.Validate(QStringLiteral("1,25")), QStringLiteral("1,25"));
    // 1.25 has an exact binary form, so comparing without a tolerance is sound here.
    EXPECT_EQ(validator.Value(), 1.25);
    // Two commas make no number, so the 1,25 from the first step is shown again.
    EXPECT_EQ(validator.Validate(QStringLiteral("1,2,3")), QStringLiteral("1,25"));
    EXPECT_EQ(validator.Validate(QStringLiteral("2e3")), QStringLiteral("2000"));
    EXPECT_EQ(validator.Validate(QStringLiteral("x4,5y")), QStringLiteral("4,5")) << "filtered first";
}

TEST_F(RealValidatorTest, ClampsOnlyWhenMaxIsAboveMin)
{
    validator.SetMin(-1);
    validator.SetMax(1);
    EXPECT_EQ(validator.Validate(QStringLiteral("7")), QStringLiteral("1"));
    EXPECT_EQ(validator.Validate(QStringLiteral("-7")), QStringLiteral("-1"));
    // Comparisons with NaN are false, so this max does not count as above min and the lower limit
    // is off as well.
    validator.SetMax(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(validator.Validate(QStringLiteral("7")), QStringLiteral("7")) << "a NaN limit clamps nothing";
}

TEST_F(RealValidatorTest, NanIsTheNullValue)
{
    // Unlike the integer validator, this one becomes null without a SetHasNull call.
    validator.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(validator.IsNull());
    EXPECT_EQ(validator.AsString(), QString());
    EXPECT_TRUE(validator.AsVariant().isNull());
    validator.SetValue(2.5);
    EXPECT_FALSE(validator.IsNull());
    EXPECT_EQ(validator.AsVariant(), QVariant(2.5));
}

TEST_F(RealValidatorTest, RefusesAVariantThatIsNoNumber)
{
    const auto error = Caught<EConvertError>([&] { validator.SetAsVariant(QStringLiteral("viel")); });
    EXPECT_EQ(error.message(), QStringLiteral("„viel“ ist keine Zahl"));
}

TEST(FiltValidator, KeepsOnlyLettersAndDigits)
{
    TFiltValidator validator(nullptr);
    // Only ASCII letters pass the default filter: "ä" is dropped along with the hyphen, space and
    // underscore.
    EXPECT_EQ(validator.Validate(QStringLiteral("Ab-1 ä_2")), QStringLiteral("Ab12"));
    validator.SetFilter(TValidator::Chars("xyz"));
    EXPECT_EQ(validator.Validate(QStringLiteral("a x b y")), QStringLiteral("xy"));
}

} // namespace
