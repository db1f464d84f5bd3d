/*
 * Exercises the registry class and the typed handlers on top of it by writing values under one
 * test key and checking what comes back. The fixture owns temporary hives and opens the key before
 * a test body runs. The first tests call the registry object directly; the later ones go mostly
 * through the handlers, which pick a storage form from a kind and fall back to a caller's default.
 * Many tests reuse the single value "v", so a check on text or dump sees whatever the last write
 * left there, and the order of statements matters.
 */
#include "foundation/base/Global.h"
#include "foundation/registry/RegistryHandler.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"

#include <QLocale>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using testing::ElementsAre;

namespace {

// A record with a binary form of its own, as the options' records declare it.
struct TPair
{
    qint32 A = 0;
    qint16 B = 0;
    // Four bytes for A and two for B. This is less than sizeof, because the compiler pads the
    // struct to the alignment of A, and the padding must not reach the registry.
    static constexpr int RegSize = 6;
    void EncodeReg(char *bytes) const
    {
        TRegBinary<qint32>::Encode(A, bytes);
        TRegBinary<qint16>::Encode(B, bytes + 4);
    }
    static TPair DecodeReg(const char *bytes)
    {
        return {TRegBinary<qint32>::Decode(bytes), TRegBinary<qint16>::Decode(bytes + 4)};
    }
    bool operator==(const TPair &) const = default;
};

// One byte wide, to check that a small enum goes through the ordinal path.
enum TColour : quint8
{
    clRed,
    clGreen,
    clBlue,
};

// Nine values are one more than a byte has bits, so a set over them needs a second byte. Removing
// a value would take that case out of the record and array test.
MORV_ENUM(TNine, n0, n1, n2, n3, n4, n5, n6, n7, n8);

class RegistryTest : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against an
    // unopened key.
    void SetUp() override { ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Test"), true)); }

    // Drops the first line of the dump, so that a key holding one value gives a list of one entry.
    // The ElementsAre checks rely on that.
    QStringList Dump() { return DumpHive(HKEY_CURRENT_USER, QStringLiteral("Software\\Test")).mid(1); }

    // Round trip through one handler: writes "v", then reads it with the same kind. The value
    // stays stored afterwards, so callers can look at its raw form with GetString, GetInteger or
    // Dump. Pass a default that differs from the value, or a read that fell back to the default
    // would go unnoticed.
    template <class T>
    T ReadBack(TRegTypeDef kind, const T &value, const T &dflt)
    {
        const auto handler = TRegistryHandler<T>::Default(kind);
        handler->Write(reg, QStringLiteral("v"), value);
        return handler->Read(reg, QStringLiteral("v"), dflt);
    }

    // Reads a "v" that the test has already stored by other means, which is how foreign types, odd
    // text and wrong lengths are presented to a handler.
    template <class T>
    T ReadAs(TRegTypeDef kind, const T &dflt)
    {
        return TRegistryHandler<T>::Default(kind)->Read(reg, QStringLiteral("v"), dflt);
    }

    // Declared before the registry object, so the hives are constructed first and destroyed last,
    // and outlive the key opened in them.
    TempHives hives;
    TRegistry reg;
};

TEST_F(RegistryTest, TypedReadsLeaveTheTargetAloneOnAnotherType)
{
    reg.WriteExpandString(QStringLiteral("expand"), QStringLiteral("%HOME%"));
    reg.WriteString(QStringLiteral("text"), QStringLiteral("12"));
    reg.WriteInteger(QStringLiteral("dword"), 12);
    // 2^40 does not fit in 32 bits; its low half is zero, so a narrowed read would show up as 0.
    reg.WriteInt64(QStringLiteral("qword"), 1LL << 40);

    QString text = QStringLiteral("kept");
    // An expandable string is a type of its own, so the plain string read does not accept it and
    // the variable keeps its content.
    reg.ReadString(QStringLiteral("expand"), text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    reg.ReadString(QStringLiteral("text"), text);
    EXPECT_EQ(text, QStringLiteral("12"));

    qint32 number = -1;
    // Three misses share one check: text is not parsed, 64 bits are not narrowed, and an absent
    // value changes nothing. The -1 survives if none of the calls wrote to the variable.
    reg.ReadInteger(QStringLiteral("text"), number);
    reg.ReadInteger(QStringLiteral("qword"), number);
    reg.ReadInteger(QStringLiteral("missing"), number);
    EXPECT_EQ(number, -1);
    reg.ReadInteger(QStringLiteral("dword"), number);
    EXPECT_EQ(number, 12);

    qint64 wide = -1;
    // Widening is refused as well, although 12 would fit in 64 bits.
    reg.ReadInt64(QStringLiteral("dword"), wide);
    EXPECT_EQ(wide, -1);
    reg.ReadInt64(QStringLiteral("qword"), wide);
    EXPECT_EQ(wide, 1LL << 40);

    EXPECT_TRUE(reg.ValueExists(QStringLiteral("expand"), REG_EXPAND_SZ));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("expand"), REG_SZ));
}

TEST_F(RegistryTest, DataInfoReportsTypeAndSize)
{
    // String sizes are bytes of UTF-16 with the terminator: "abc" is 4 units, so 8 bytes. The list
    // {"a"} is the letter, its terminator and the closing terminator, 3 units or 6 bytes.
    reg.WriteString(QStringLiteral("s"), QStringLiteral("abc"));
    reg.WriteInteger(QStringLiteral("d"), 1);
    reg.WriteInt64(QStringLiteral("q"), 1);
    reg.WriteBinary(QStringLiteral("b"), QByteArray(5, 'x'));
    reg.PutDataEx(QStringLiteral("n"), "xy", rdUnknownEx, 2);
    reg.WriteStringList(QStringLiteral("m"), {QStringLiteral("a")});

    // The string list is reported as rdUnknownEx, just like the value written with that type, so
    // the two cannot be told apart by this field.
    const struct
    {
        const char *name;
        TRegDataTypeEx type;
        quint32 size;
    } cases[] = {{"s", rdStringEx, 8}, {"d", rdIntegerEx, 4}, {"q", rdInt64, 8},
                 {"b", rdBinaryEx, 5}, {"n", rdUnknownEx, 2}, {"m", rdUnknownEx, 6}};
    for (const auto &c : cases) {
        TRegDataInfoEx info;
        EXPECT_TRUE(reg.GetDataInfoEx(QLatin1String(c.name), info)) << c.name;
        EXPECT_EQ(info.RegData, c.type) << c.name;
        EXPECT_EQ(info.DataSize, c.size) << c.name;
    }
    // Filled with other values beforehand, to show that a failed query resets both fields and does
    // not leave them as they were.
    TRegDataInfoEx info{rdBinaryEx, 9};
    EXPECT_FALSE(reg.GetDataInfoEx(QStringLiteral("missing"), info));
    EXPECT_EQ(info.RegData, rdUnknownEx);
    EXPECT_EQ(info.DataSize, 0u);
    EXPECT_THAT(Dump(), testing::Contains(QStringLiteral("Software\\Test:n=hex:7879")));
}

TEST_F(RegistryTest, RawAccessFailsWithTheValueName)
{
    reg.WriteInteger(QStringLiteral("d"), 7);
    // Two bytes are too few for the four of the stored integer, so the read must fail instead of
    // delivering a part.
    char buffer[2];
    TRegDataTypeEx type;
    try {
        reg.GetDataEx(QStringLiteral("d"), buffer, sizeof buffer, type);
        // Reached when nothing was thrown; without it a call that succeeded would pass the test
        // silently.
        FAIL();
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fehler beim Holen der Daten für 'd'"));
    }
    EXPECT_THROW(reg.ReadInt64(QStringLiteral("d")), ERegistryException);
    EXPECT_THROW(reg.GetDataEx(QStringLiteral("missing"), buffer, 2, type), ERegistryException);
    // A negative size is reported as ERangeError, not as the registry error that the other calls
    // raise.
    EXPECT_THROW(reg.PutDataEx(QStringLiteral("x"), buffer, rdBinaryEx, -1), ERangeError);

    // No key was ever opened here, so the write fails, and the message still names the value.
    TRegistry unopened;
    try {
        unopened.WriteInteger(QStringLiteral("v"), 1);
        FAIL();
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fehler beim Setzen der Daten für 'v'"));
    }
}

TEST_F(RegistryTest, NumbersAsTextUseThePeriodWhateverTheLocale)
{
    // The default locale is process-wide, so it is saved and put back for the tests that follow.
    // German writes a decimal comma, which would give "1,5" if the number were formatted by
    // locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    reg.WriteReal(QStringLiteral("r"), 1.5);
    QLocale::setDefault(previous);
    EXPECT_EQ(reg.GetString(QStringLiteral("r"), QString()), QStringLiteral("1.5"));
    EXPECT_EQ(reg.GetReal(QStringLiteral("r"), 0), 1.5);

    // Both getters receive -1 as default, so -1 marks text they reject. "2.5e3" is a valid real of
    // 2500 but no integer, and "4x" is rejected whole instead of being read as 4.
    const struct
    {
        const char *stored;
        double real;
        qint64 integer;
    } cases[] = {{"1,5", -1, -1}, {"42", 42, 42}, {"4x", -1, -1},
                 {"", -1, -1},    {"-7", -7, -7}, {"2.5e3", 2500, -1}};
    for (const auto &c : cases) {
        reg.WriteString(QStringLiteral("t"), QLatin1String(c.stored));
        EXPECT_EQ(reg.GetReal(QStringLiteral("t"), -1), c.real) << c.stored;
        EXPECT_EQ(reg.GetIntFromStr(QStringLiteral("t"), -1), c.integer) << c.stored;
    }
    // These getters read text; a value stored as an integer gives the default, even though it is a
    // number.
    reg.WriteInteger(QStringLiteral("d"), 5);
    EXPECT_EQ(reg.GetReal(QStringLiteral("d"), -1), -1);
    EXPECT_EQ(reg.GetIntFromStr(QStringLiteral("d"), -1), -1);
}

TEST_F(RegistryTest, BinaryBlocksWithDefault)
{
    // Longer than the four bytes requested, so the first read also shows that the default is cut
    // to the requested size.
    const QByteArray dflt("12345678");
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("b"), dflt, 4), QByteArray("1234"));
    reg.WriteBinary(QStringLiteral("b"), QByteArray("ab"));
    // The two stored bytes replace the front of the default and its bytes three and four remain:
    // "ab" over "1234" gives "ab34".
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("b"), dflt, 4), QByteArray("ab34"));
    EXPECT_EQ(reg.BinaryLength(QStringLiteral("b")), 2);
    reg.WriteString(QStringLiteral("s"), QStringLiteral("ab"));
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("s"), dflt, 4), QByteArray("1234"));
    EXPECT_EQ(reg.BinaryLength(QStringLiteral("s")), 0);

    // A block longer than requested raises an error; it is neither cut nor replaced by the
    // default.
    reg.WriteBinary(QStringLiteral("long"), QByteArray(5, 'x'));
    try {
        reg.ReadBinary(QStringLiteral("long"), dflt, 4);
        FAIL();
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ungültiger Datentyp für 'long'"));
    }
    // This overload has no default to fill up from: it returns the number of bytes read, and the
    // buffer ends up exactly that long. A value of another type counts as 0 bytes.
    QByteArray buffer;
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("b"), buffer, 4), 2);
    EXPECT_EQ(buffer, QByteArray("ab"));
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("s"), buffer, 4), 0);
}

TEST_F(RegistryTest, StringListsKeepEveryLine)
{
    // An empty list and a list of one empty line must stay distinct, and trailing empty lines must
    // survive. A reader that stopped at the first empty line would lose entries in the last two
    // lists.
    const QList<QStringList> lists = {
        {},
        {QString()},
        {QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("a"), QString(), QStringLiteral("b")}, // an empty line no longer ends the list
        {QStringLiteral("a"), QString(), QString()},
    };
    for (const QStringList &list : lists) {
        reg.WriteStringList(QStringLiteral("m"), list);
        // The old entry shows that reading replaces the list and does not append to it.
        QStringList read = {QStringLiteral("old")};
        reg.ReadStringList(QStringLiteral("m"), read);
        EXPECT_EQ(read, list);
    }
    reg.WriteStringList(QStringLiteral("m"), {QStringLiteral("a"), QString(), QStringLiteral("b")});
    // In units of two bytes: "a", its terminator, the terminator of the empty line, "b", its
    // terminator, and the closing terminator.
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:m=hex:610000000000620000000000")));

    QStringList read = {QStringLiteral("old")};
    // An absent value empties the list, unlike the typed scalar reads, which leave their target
    // alone. A value of another type raises an error.
    reg.ReadStringList(QStringLiteral("missing"), read);
    EXPECT_TRUE(read.isEmpty());
    reg.WriteString(QStringLiteral("s"), QStringLiteral("a"));
    try {
        reg.ReadStringList(QStringLiteral("s"), read);
        FAIL();
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ungültiger Datentyp für 's'"));
    }
    // A zero character ends a line in the stored form, so a line containing one would come back as
    // two; the write refuses it.
    EXPECT_THROW(
        reg.WriteStringList(QStringLiteral("m"), {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}),
        ERegistryException);
}

TEST_F(RegistryTest, OrdinalsInTheirStorageKinds)
{
    reg.WriteInteger(QStringLiteral("v"), 256);
    EXPECT_FALSE(ReadAs<bool>(rtdNative, true)); // only the low byte counts
    // The same cut for 16 bits: 0x12345 keeps its low half, 0x2345, and no range error or default
    // results.
    reg.WriteInteger(QStringLiteral("v"), 0x12345);
    EXPECT_EQ(ReadAs<quint16>(rtdNative, 0), 0x2345);
    // The kind decides which stored type counts. As a native integer the text is of the wrong type
    // and gives 7; as a string it is parsed to 42.
    reg.WriteString(QStringLiteral("v"), QStringLiteral("42"));
    EXPECT_EQ(ReadAs<qint32>(rtdNative, 7), 7);
    EXPECT_EQ(ReadAs<qint32>(rtdString, 7), 42);
    reg.WriteString(QStringLiteral("v"), QStringLiteral("4x"));
    EXPECT_EQ(ReadAs<qint32>(rtdString, 7), 7);

    // Above the signed 32-bit maximum, so it checks that all 32 bits survive the way through the
    // integer value.
    EXPECT_EQ(ReadBack<quint32>(rtdNative, 0xFFFFFFFFu, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ReadBack<qint8>(rtdNative, -3, 0), -3);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("v"), 0), -3); // sign-extended
    // 200 has the top bit of its byte set; extending the sign of an unsigned type would store -56.
    EXPECT_EQ(ReadBack<quint8>(rtdNative, 200, 0), 200);
    EXPECT_EQ(reg.GetInteger(QStringLiteral("v"), 0), 200);
    EXPECT_EQ(ReadBack<TColour>(rtdNative, clBlue, clRed), clBlue);
    EXPECT_EQ(ReadBack<qint16>(rtdString, -300, 0), -300);
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QStringLiteral("-300"));
    // The binary kind stores the type's own width, low byte first: 0xBEEF becomes ef be, not four
    // bytes.
    EXPECT_EQ(ReadBack<quint16>(rtdBinary, 0xBEEF, 0), 0xBEEF);
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:v=hex:efbe")));
    // As plain text a boolean is "1"; the words "yes" and "no" belong to the rtdExtra kind.
    EXPECT_TRUE(ReadBack<bool>(rtdString, true, false));
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QStringLiteral("1"));
}

TEST_F(RegistryTest, BooleanInItsSpecialForm)
{
    EXPECT_TRUE(ReadBack<bool>(rtdExtra, true, false));
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QStringLiteral("yes"));
    EXPECT_FALSE(ReadBack<bool>(rtdExtra, false, true));
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QStringLiteral("no"));

    const struct
    {
        const char *stored;
        bool expected;
    } cases[] = {{"Ja", true},  {"true", true}, {" yes", true}, {"Wahr", true}, {"1", true},
                 {"no", false}, {"0", false},   {"", false},    {"nein", false}};
    for (const auto &c : cases) {
        reg.WriteString(QStringLiteral("v"), QString::fromUtf8(c.stored));
        // The default is the opposite of the expected result, so a fallback cannot pass for a
        // recognised word. The empty text is therefore a real false, not a missing value.
        EXPECT_EQ(ReadAs<bool>(rtdExtra, !c.expected), c.expected) << c.stored;
    }
    reg.DeleteValue(QStringLiteral("v"));
    EXPECT_TRUE(ReadAs<bool>(rtdExtra, true));
}

TEST_F(RegistryTest, FloatsStringsAndWideIntegers)
{
    EXPECT_EQ(ReadBack<double>(rtdNative, 1.5, 0), 1.5);
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QStringLiteral("1.5"));
    // 0.1 has no exact binary form, so the text must carry enough digits to parse back to the same
    // double.
    EXPECT_EQ(ReadBack<double>(rtdNative, 0.1, 0), 0.1);
    // 2.25f has the bit pattern 0x40100000, stored low byte first as 00 00 10 40.
    EXPECT_EQ(ReadBack<float>(rtdBinary, 2.25f, 0), 2.25f);
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:v=hex:00001040")));

    EXPECT_EQ(ReadBack<qint64>(rtdNative, -(1LL << 50), 0), -(1LL << 50));
    // A 32-bit integer is not widened by the handler either; the default 9 comes back.
    reg.WriteInteger(QStringLiteral("v"), 5);
    EXPECT_EQ(ReadAs<qint64>(rtdNative, 9), 9);
    EXPECT_EQ(ReadBack<quint64>(rtdBinary, 0x0102030405060708ull, 0), 0x0102030405060708ull);

    EXPECT_EQ(ReadBack<QString>(rtdNative, QStringLiteral("Grüße"), QString()), QStringLiteral("Grüße"));
    // A stored empty string is a value in its own right and must not turn into the default "x".
    EXPECT_EQ(ReadBack<QString>(rtdString, QString(), QStringLiteral("x")), QString());
}

TEST_F(RegistryTest, CurrencyIsStoredAsItsExactDecimalText)
{
    // The count is in ten-thousandths, whatever the lambda is called: 123456 stands for 12.3456
    // and 1 for 0.0001.
    const auto cents = [](qint64 count) { return TCurrency::FromCount(count); };
    EXPECT_EQ(ReadBack<TCurrency>(rtdNative, cents(123456), cents(0)), cents(123456));
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:v=sz:12.3456")));
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    // The 1 has to stay last, because the check after the loop expects its text, "0.0001", in "v".
    // The two limits would lose digits on a detour through double.
    for (const qint64 count : {most, least, qint64(-5000), qint64(70000), qint64(1)}) {
        EXPECT_EQ(ReadBack<TCurrency>(rtdNative, cents(count), cents(0)), cents(count)) << count;
        EXPECT_EQ(ReadBack<TCurrency>(rtdString, cents(count), cents(0)), cents(count)) << count;
    }
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QStringLiteral("0.0001"));

    // A count of -1 is the result of no valid text in the table, so it identifies the default.
    const TCurrency dflt = cents(-1);
    // Digits beyond the fourth are rounded: 0.00005 is half a unit and goes to 0, 0.00015 is 1.5
    // units and goes to 2, while 0.000051 lies above the half and goes to 1. One unit past the
    // 64-bit maximum gives the default and does not wrap around.
    const struct
    {
        const char *stored;
        TCurrency expected;
    } cases[] = {
        {"12.3456", cents(123456)},
        {" 7 ", cents(70000)},
        {"-0.5", cents(-5000)},
        {"+.25", cents(2500)},
        {"1E3", cents(10000000)},
        {"0.00005", cents(0)}, // half to even
        {"0.00015", cents(2)},
        {"0.000051", cents(1)},
        {"922337203685477.5807", cents(most)},
        {"-922337203685477.5808", cents(least)},
        {"922337203685477.5808", dflt},
        {"1E20", dflt},
        {"12,5", dflt},
        {"abc", dflt},
        {"", dflt},
    };
    for (const auto &c : cases) {
        reg.WriteString(QStringLiteral("v"), QString::fromUtf8(c.stored));
        EXPECT_EQ(ReadAs<TCurrency>(rtdNative, dflt), c.expected) << c.stored;
    }
    reg.WriteInteger(QStringLiteral("v"), 12);
    EXPECT_EQ(ReadAs<TCurrency>(rtdNative, dflt), dflt);

    // The binary form is the 64-bit count itself: 123456 is 0x1E240, so the bytes start 40 e2 01.
    EXPECT_EQ(ReadBack<TCurrency>(rtdBinary, cents(123456), cents(0)), cents(123456));
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:v=hex:40e2010000000000")));
}

TEST_F(RegistryTest, WideSingleByteAndShortStringsAreConvertedOnTheWay)
{
    // The last character lies beyond U+FFFF and takes two UTF-16 units, so a conversion that
    // treated each unit as a character would break it.
    const QString text = QString::fromUtf8("Grüße \U0001D11E");
    EXPECT_EQ(ReadBack<std::wstring>(rtdNative, L"Grüße \U0001D11E", std::wstring()), L"Grüße \U0001D11E");
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), text);
    EXPECT_EQ(ReadBack<std::u16string>(rtdString, u"Grüße \U0001D11E", std::u16string()),
              u"Grüße \U0001D11E");
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), text);

    // Single-byte strings are Windows-1252: each byte is one character, and a character outside the
    // code page becomes "?".
    EXPECT_EQ(ReadBack<std::string>(rtdNative, "Gr\xFC\xDF\x80", std::string()), "Gr\xFC\xDF\x80");
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QString::fromUtf8("Grüß€"));
    reg.WriteString(QStringLiteral("v"), text);
    // The two units of the last character become a single "?". Octal escapes are needed here
    // because a hex escape would swallow the following "e" as another digit.
    EXPECT_EQ(ReadAs<std::string>(rtdString, std::string()), "Gr\374\337e ?");

    EXPECT_EQ(ReadBack<string64>(rtdNative, string64(QStringLiteral("Prüfstand")), string64()).ToString(),
              QStringLiteral("Prüfstand"));
    EXPECT_THAT(Dump(), ElementsAre(QString::fromUtf8("Software\\Test:v=sz:Prüfstand")));
    // Two different letters show which end is kept: the 63 characters that fit are fifty "a" and
    // thirteen "b".
    const QString hundred = QString(50, QLatin1Char('a')) + QString(50, QLatin1Char('b'));
    reg.WriteString(QStringLiteral("v"), hundred);
    EXPECT_EQ(ReadAs<string64>(rtdNative, string64()).ToString(), hundred.left(63));

    // A missing value or one of another type gives the default, untouched.
    reg.WriteInteger(QStringLiteral("v"), 1);
    // Byte 0x81 has no character assigned in Windows-1252, so a default sent through the text
    // conversion might come back changed.
    EXPECT_EQ(ReadAs<std::string>(rtdNative, "\x81"), "\x81");
    EXPECT_EQ(ReadAs<std::wstring>(rtdNative, L"alt"), L"alt");
    EXPECT_EQ(ReadAs<string64>(rtdString, string64(QStringLiteral("alt"))).ToString(), QStringLiteral("alt"));
    reg.DeleteValue(QStringLiteral("v"));
    EXPECT_EQ(ReadAs<std::u16string>(rtdNative, u"alt"), u"alt");
}

TEST_F(RegistryTest, ExtendedFloatsKeepEveryDigit)
{
    const long double third = 1.0L / 3;
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ReadBack<long double>(rtdNative, 1.5L, 0), 1.5L);
    QLocale::setDefault(previous);
    EXPECT_EQ(reg.GetString(QStringLiteral("v"), QString()), QStringLiteral("1.5"));
    EXPECT_EQ(ReadBack<long double>(rtdString, third, 0), third);
    // Reading the same text as double gives a different number, which proves that the stored text
    // holds more digits than a double needs.
    EXPECT_NE((long double)reg.GetReal(QStringLiteral("v"), 0), third) << "a double holds fewer digits";
    // Far outside the range of double, which ends near 1.8e308; any step through double would give
    // infinity.
    EXPECT_EQ(ReadBack<long double>(rtdNative, -1e4000L, 0), -1e4000L);

    // Surrounding spaces and a plus sign are accepted, while a decimal comma, trailing letters and
    // empty text give the default -1.
    const struct
    {
        const char *stored;
        long double expected;
    } cases[] = {{" 2.5e3 ", 2500}, {"+0.25", 0.25L}, {"1,5", -1}, {"1.5x", -1}, {"", -1}};
    for (const auto &c : cases) {
        reg.WriteString(QStringLiteral("v"), QLatin1String(c.stored));
        EXPECT_EQ(ReadAs<long double>(rtdNative, -1), c.expected) << c.stored;
    }
    reg.WriteInteger(QStringLiteral("v"), 5);
    EXPECT_EQ(ReadAs<long double>(rtdNative, -1), -1);

    // The binary form: the ten bytes of the 80-bit format.
    EXPECT_EQ(ReadBack<long double>(rtdBinary, 1.5L, 0), 1.5L);
    // Low byte first: eight bytes of mantissa, 0xC000000000000000 with its explicit leading one,
    // then the exponent word 0x3FFF. Padding that the compiler adds to a long double is not
    // stored.
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:v=hex:00000000000000c0ff3f")));
    EXPECT_EQ(ReadBack<long double>(rtdBinary, third, 0), third);
}

TEST_F(RegistryTest, RecordsAndArraysAsBinaryBlocks)
{
    const TPair dflt{7, 8};
    EXPECT_EQ(ReadBack<TPair>(rtdNative, TPair{-2, 300}, dflt), (TPair{-2, 300}));
    // -2 gives fe ff ff ff and 300, which is 0x012C, gives 2c 01: six bytes without padding.
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:v=hex:feffffff2c01")));

    reg.WriteBinary(QStringLiteral("v"), QByteArray::fromHex("01000000"));
    EXPECT_EQ(ReadAs<TPair>(rtdBinary, dflt), (TPair{1, 8})); // a shorter block keeps the default's rest

    using TNines = TEnumSetOf<TNine>; // nine values: two bytes
    EXPECT_EQ(ReadBack<TNines>(rtdBinary, TNines{n1, n8}, TNines{}), (TNines{n1, n8}));
    // Each value is a bit, counted from the low end: n1 is bit 1 of the first byte, 02, and n8 is
    // bit 0 of the second, 01.
    EXPECT_THAT(Dump(), ElementsAre(QStringLiteral("Software\\Test:v=hex:0201")));

    using TArr = std::array<qint16, 3>;
    EXPECT_EQ(ReadBack<TArr>(rtdBinary, TArr{1, -1, 3}, TArr{}), (TArr{1, -1, 3}));

    using TDyn = std::vector<qint16>;
    reg.DeleteValue(QStringLiteral("v"));
    EXPECT_EQ(ReadAs<TDyn>(rtdNative, TDyn{9}), TDyn{9});
    EXPECT_EQ(ReadBack<TDyn>(rtdNative, TDyn{1, 2, 3}, TDyn{}), (TDyn{1, 2, 3}));
    // Five bytes make two full elements and a lone 03, whose absent high byte counts as zero, so
    // the third element is 3.
    reg.WriteBinary(QStringLiteral("v"), QByteArray::fromHex("0100020003"));
    EXPECT_EQ(ReadAs<TDyn>(rtdNative, TDyn{}), (TDyn{1, 2, 3})); // an odd byte makes a last element
    // A block of length zero gives the default, just as a missing value does, and not an empty
    // vector.
    reg.WriteBinary(QStringLiteral("v"), QByteArray());
    EXPECT_EQ(ReadAs<TDyn>(rtdNative, TDyn{9}), TDyn{9});
}

// At namespace scope because the sink below captures nothing and so can reach only objects with
// static storage.
QStringList g_faults;

TEST_F(RegistryTest, ABinaryValueLongerThanItsTypeReadsAsDefaultAndIsReported)
{
    g_faults.clear();
    // The sink is replaced for this one read; the returned predecessor is put back before the
    // check, so later tests do not report into this list.
    const TRegistryFaultSink previous = SetRegistryFaultSink([](const QString &text) { g_faults << text; });
    // Seven bytes against the six of TPair. A shorter block would be filled up from the default,
    // but a longer one is discarded whole. The handler does not throw as ReadBinary does; it
    // returns the default and reports value, key and limit to the sink.
    reg.WriteBinary(QStringLiteral("v"), QByteArray(7, 'x'));
    EXPECT_EQ(ReadAs<TPair>(rtdBinary, TPair{7, 8}), (TPair{7, 8}));
    SetRegistryFaultSink(previous);
    EXPECT_THAT(g_faults,
                ElementsAre(QStringLiteral(
                    "Wert 'v' in 'Software\\Test' ist länger als 6 Bytes, es gilt der Vorgabewert")));
}

TEST_F(RegistryTest, UnsupportedCombinationsAreRefusedWhenTheHandlerIsRequested)
{
    // Returns the text of the error, or an empty string if the request went through, so an
    // accepted combination fails the comparison. No value is read or written: asking for the
    // handler is enough to raise the error.
    const auto message = [](auto request) {
        try {
            request();
        } catch (const ERegistry &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([] { TRegistryHandler<QString>::Default(rtdBinary); }),
              QStringLiteral("Invalid Item-Type (QString) for Registry"));
    EXPECT_EQ(message([] { TRegistryHandler<TColour>::Default(rtdExtra); }),
              QStringLiteral("Invalid Item-Type ({anonymous}::TColour) for Registry"));
    // The message spells the underlying type, not the alias used in the code: qint64 appears as
    // long long int, and QStringList below as QList<QString>.
    EXPECT_EQ(message([] { TRegistryHandler<qint64>::Default(rtdString); }),
              QStringLiteral("Invalid Item-Type (long long int) for Registry"));
    EXPECT_EQ(message([] { TRegistryHandler<TPair>::Default(rtdString); }),
              QStringLiteral("Invalid Item-Type ({anonymous}::TPair) for Registry"));
    EXPECT_EQ(message([] { TRegistryHandler<QStringList>::Default(rtdNative); }),
              QStringLiteral("Invalid Item-Type (QList<QString>) for Registry"));
    EXPECT_EQ(message([] { TRegistryHandler<string64>::Default(rtdBinary); }),
              QStringLiteral("Invalid Item-Type (string64) for Registry"));
    EXPECT_EQ(message([] { TRegistryHandler<TCurrency>::Default(rtdExtra); }),
              QStringLiteral("Invalid Item-Type (TCurrency) for Registry"));
}

} // namespace
