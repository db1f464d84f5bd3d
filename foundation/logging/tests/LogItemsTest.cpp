/*
 * Checks log items on their own, without a running log: the text they give, the bytes they write,
 * how details merge into a line and how time stamps become spans. Items are built directly and
 * asked for Text, or go through RoundTrip, which writes one to a buffer and has the family create
 * it again from those bytes. The family is shared and also holds the dump formats and the time
 * format the items depend on. A test sets what it needs there first, and the fixture puts these
 * two back afterwards.
 */
#include "LogTestSupport.h"

#include "foundation/base/ClockTime.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/logging/Logging.Items.h"
#include "foundation/logging/Logging.Stream.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <limits>

namespace {

TLogFamily &Family()
{
    return TLogFamilyOf<TTestLog>::Instance();
}

// Takes ints because a list of char would refuse values above 0x7F as narrowing; the cast keeps
// the low eight bits, so 0xAB becomes one byte.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

// Writes the item and reads it back through the family, as a tagged log reader does.
std::unique_ptr<TLogItem> RoundTrip(TLogItem &item)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    item.ToStream(out);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // The type byte stands in front of an item's own fields. It is taken off first, because
    // CreateItem needs it to choose the class and reads on from just behind it.
    char type = 0;
    in.getChar(&type);
    std::unique_ptr<TLogItem> read = Family().CreateItem(type, in);
    // An item that reads fewer bytes than it wrote could still compare equal, but in a log file
    // the next record would then start in the wrong place.
    EXPECT_TRUE(in.atEnd()) << "bytes left over";
    return read;
}

class LogItems : public testing::Test
{
protected:
    void SetUp() override { Family().SetTimeFormat(tfNone); }
    void TearDown() override
    {
        // Formats are chosen by number, so left-over ones would take the numbers the next test
        // counts on.
        Family().DelDumpFormats();
        Family().SetTimeFormat(tfNone);
    }
};

} // namespace

TEST_F(LogItems, DumpTextsFollowTheChosenFormat)
{
    // Number 0 is the default, hex bytes with spaces, so these four get the numbers 1 to 4. An
    // entry gives the text before, between and behind the values, then how bytes become values.
    Family().AddDumpFormats({{QString(), QStringLiteral(" "), QString(), dumpChar},
                             {QStringLiteral("["), QStringLiteral(" "), QStringLiteral("]"), dumpSmall},
                             {QString(), QStringLiteral(","), QString(), dumpHex2},
                             {QStringLiteral("<"), QStringLiteral(";"), QStringLiteral(">"), dumpTiny}});
    // Words are read low byte first: FE FF is 0xFFFE, as a signed word -2, and the odd byte 10
    // behind it is left out. In the character dump 0A and C4 both become a dot, as neither is
    // printable ASCII.
    struct Case
    {
        QByteArray bytes;
        std::uint8_t format;
        QString text;
    } cases[] = {
        {Bytes({0x01, 0xAB}), 0, QStringLiteral("01 AB")},
        {Bytes({0x41, 0x0A, 0xC4}), 1, QStringLiteral("A . .")},
        // A word dump shows whole words only.
        {Bytes({0xFE, 0xFF, 0x10}), 2, QStringLiteral("[-2]")},
        {Bytes({0x34, 0x12, 0xCD, 0xAB}), 3, QStringLiteral("1234,ABCD")},
        {Bytes({0x80, 0x7F}), 4, QStringLiteral("<-128;127>")},
        // A number beyond the registered formats falls back to the default.
        {Bytes({0x0F}), 9, QStringLiteral("0F")},
        {QByteArray(), 1, QString()},
    };
    for (const Case &c : cases) {
        TLogDump dump(LogKind(tlMain), c.bytes, 0, c.bytes.size(), c.format, 0);
        EXPECT_EQ(dump.Text(), c.text) << "format " << int(c.format);
    }
    // Start 1 plus length 2 reaches past the two bytes. The constructor checks this, so the error
    // does not wait until the text is asked for.
    EXPECT_THROW(TLogDump(LogKind(tlMain), Bytes({1, 2}), 1, 2, 0, 0), ERangeError);
}

TEST_F(LogItems, FormattedTextKeepsCopiesAndFormatsOnDemand)
{
    QString changing = QStringLiteral("before");
    // The kind's name is filled in at both places. A precision pads whole numbers with zeros (7 to
    // 007), hex digits come out as capitals, and 2.25 rounds up to 2.3, where C's printf with its
    // usual rounding gives 2.2.
    TLogTextFmt item(LogKind(tlMain), QStringLiteral("$Name$: %s %d %.3u %.4x %.1f %s |%5s|%-4s| $Name$ %%"),
                     {changing, -12, 7u, 0xbeef, 2.25, true, QStringLiteral("ab"), QStringLiteral("cd")}, 0);
    changing = QStringLiteral("after");
    EXPECT_EQ(item.Text().toStdString(),
              QStringLiteral("Main: before -12 007 BEEF 2.3 True |   ab|cd  | Main %").toStdString());

    // An index picks an argument and the count goes on from there: %1:s takes x, %0:d takes 4, and
    // the plain %s continues with argument 1, which is x again.
    TLogTextFmt indexed(LogKind(tlNone), QStringLiteral("%1:s %0:d %s"),
                        {4, QStringLiteral("x"), QStringLiteral("y")}, 0);
    EXPECT_EQ(indexed.Text(), QStringLiteral("x 4 x"));

    // In turn: a text for a number, a float for a text, one argument too few, an unknown letter,
    // and a percent sign with nothing behind it.
    for (const auto &[format, args] :
         std::vector<std::pair<QString, TLogArgs>>{{QStringLiteral("%d"), {QStringLiteral("x")}},
                                                   {QStringLiteral("%s"), {1.5}},
                                                   {QStringLiteral("%d %d"), {1}},
                                                   {QStringLiteral("%q"), {1}},
                                                   {QStringLiteral("%"), {}}}) {
        // Building the item succeeds even with a bad format; the error comes when the text is
        // made.
        TLogTextFmt bad(LogKind(tlMain), format, args, 0);
        EXPECT_THROW(bad.Text(), EConvertError) << format.toStdString();
    }
}

// A width or precision taken from an argument is cut to 1000, as a literal one is limited to it.
TEST_F(LogItems, WidthsAndPrecisionsFromArgumentsAreCut)
{
    constexpr int huge = std::numeric_limits<std::int32_t>::max();
    // size is the length of the whole text and end its last characters: %*d with 5 gives 999
    // spaces and the digit. For %.*s the precision is an upper limit, so kurz keeps its 4
    // characters. A negative width such as -3 counts as none instead of aligning to the left as in
    // C.
    const struct
    {
        QString format;
        TLogArgs args;
        qsizetype size;
        QString end;
    } cases[] = {
        {QStringLiteral("%*d"), {huge, 5}, 1000, QStringLiteral(" 5")},
        {QStringLiteral("%-*s"), {huge, QStringLiteral("ab")}, 1000, QStringLiteral("  ")},
        {QStringLiteral("%.*d"), {huge, 5}, 1000, QStringLiteral("05")},
        {QStringLiteral("%.*x"), {huge, 255}, 1000, QStringLiteral("0FF")},
        {QStringLiteral("%.*s"), {huge, QStringLiteral("kurz")}, 4, QStringLiteral("kurz")},
        {QStringLiteral("%*.*d"), {huge, huge, 7}, 1000, QStringLiteral("07")},
        {QStringLiteral("%1000d"), {5}, 1000, QStringLiteral(" 5")},
        {QStringLiteral("%*d"), {-3, 5}, 1, QStringLiteral("5")},
    };
    for (const auto &c : cases) {
        TLogTextFmt item(LogKind(tlMain), c.format, c.args, 0);
        const QString text = item.Text();
        EXPECT_EQ(text.size(), c.size) << c.format.toStdString();
        EXPECT_TRUE(text.endsWith(c.end)) << c.format.toStdString();
    }
    // One above the limit, written in the format itself, is an error and is not cut.
    TLogTextFmt tooWide(LogKind(tlMain), QStringLiteral("%1001d"), {5}, 0);
    EXPECT_THROW(tooWide.Text(), EConvertError);
}

TEST_F(LogItems, EveryItemReadsBackFromItsStreamForm)
{
    // Without a time format the stamps would be 0 on both sides and comparing LogTime would show
    // nothing.
    Family().SetTimeFormat(tfMilliSec);
    std::vector<std::unique_ptr<TLogItem>> items;
    items.push_back(std::make_unique<TLogText>(LogKind(tlMain), QStringLiteral("Text ä"), 3));
    items.push_back(std::make_unique<TLogSystem>(LogKind(tlNone), QStringLiteral("System"), 0));
    items.push_back(std::make_unique<TLogError>(LogKind(tlOther), QStringLiteral("Fehler"), 1));
    items.push_back(std::make_unique<TLogException>(LogKind(tlNone), Exception(QStringLiteral("kaputt"))));
    items.push_back(std::make_unique<TLogSection>(LogKind(tlNone), QStringLiteral("Teil"), true));
    items.push_back(std::make_unique<TLogSection>(LogKind(tlNone), QStringLiteral("Teil"), false));
    items.push_back(std::make_unique<TLogListItem>(LogKind(tlMain), 2, QStringLiteral("Liste"), 0));
    // Six argument types in one item, since the stream form has to keep the type with the value.
    // The low 32 bits of 1 << 40 are zero, so a number cut to 32 bits would come back as 0.
    items.push_back(std::make_unique<TLogTextFmt>(
        LogKind(tlDetail, tlMain), QStringLiteral("%d %s %.2f %s %s %d"),
        TLogArgs{7, QStringLiteral("w"), 1.0 / 3.0, false, QChar(u'Ω'), std::int64_t(1) << 40}, 2));
    items.push_back(std::make_unique<TLogBlank>(LogKind(tlMain), 1));
    items.push_back(std::make_unique<TLogEmpty>(LogKind(tlNone)));
    items.push_back(std::make_unique<TLogLine>(LogKind(tlMain), 0));
    items.push_back(
        std::make_unique<TLogDump>(LogKind(tlDetail, tlMain), Bytes({0, 0x55, 0xFF}), 0, 3, 1, 4));
    // Flags with bits at both ends would not survive a narrower field. The dump alone gets flags
    // and a decoration; the other items travel with their defaults.
    items.back()->SetFlags(0xA5000001);
    items.back()->SetDecoration(dtTicker);
    for (const auto &item : items) {
        const std::unique_ptr<TLogItem> read = RoundTrip(*item);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->ItemType(), item->ItemType());
        EXPECT_EQ(read->Text(), item->Text()) << "item type " << int(item->ItemType());
        EXPECT_EQ(read->Decoration(), item->Decoration());
        EXPECT_EQ(read->TypeNumb(), item->TypeNumb());
        EXPECT_EQ(read->RefNumb(), item->RefNumb());
        EXPECT_EQ(read->Level(), item->Level());
        EXPECT_EQ(read->LogTime(), item->LogTime());
        EXPECT_EQ(read->Flags(), item->Flags());
    }
    // The loop compares an item with its own copy, so a wrong wording would pass there. These
    // lines pin the wording itself.
    EXPECT_EQ(items[3]->Text(), QStringLiteral("========== Error: kaputt"));
    EXPECT_EQ(items[4]->Text(), QStringLiteral("--- Begin --- Teil"));
    EXPECT_EQ(items[5]->Text(), QStringLiteral("---- End ---- Teil"));
}

TEST_F(LogItems, ExtendedFloatsKeepEveryDouble)
{
    // 1.0 / 3.0 uses the whole mantissa. 4.9e-324 is the smallest double above zero; it has no
    // leading 1 bit as a double and must be shifted to get one in the extended form.
    for (const double value : {0.0, -0.0, 1.0, -2.5, 1.0 / 3.0, 1e300, -1e-300, 4.9e-324, 123456789.125}) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        WriteExtended(out, value);
        ASSERT_EQ(bytes.size(), 10);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        const double read = ReadExtended(in);
        EXPECT_EQ(read, value);
        // -0.0 equals 0.0, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(read), std::signbit(value));
    }
    // 1.0 in the extended layout: integer bit set, biased exponent 0x3FFF.
    QByteArray one;
    QBuffer out(&one);
    out.open(QIODevice::WriteOnly);
    WriteExtended(out, 1.0);
    // The bytes stand lowest first: eight of mantissa, whose last byte 80 holds the integer bit,
    // then ff3f for the exponent.
    EXPECT_EQ(one.toHex(), QByteArray("0000000000000080ff3f"));
}

TEST_F(LogItems, OverlongTextsAreCutAtACharacterBoundary)
{
    // 127 two-byte characters fill 254 bytes; the 128th would need bytes 255 and 256.
    const QString text = QString(200, QChar(u'ä'));
    TLogText item(LogKind(tlMain), text, 0);
    const std::unique_ptr<TLogItem> read = RoundTrip(item);
    EXPECT_EQ(read->Text(), QString(127, QChar(u'ä')));

    EXPECT_EQ(Utf8Prefix(QStringLiteral("abc"), 255), QByteArray("abc"));
    // The last character takes 4 bytes in UTF-8. Behind the a, a limit of 4 leaves room for 3, so
    // it is dropped whole; a limit of 5 takes it in.
    EXPECT_EQ(Utf8Prefix(QString::fromUtf8("a\xF0\x9F\x98\x80"), 4), QByteArray("a"));
    EXPECT_EQ(Utf8Prefix(QString::fromUtf8("a\xF0\x9F\x98\x80"), 5), QByteArray("a\xF0\x9F\x98\x80"));
}

TEST_F(LogItems, UnknownItemTypesAndArgumentsAreRefused)
{
    QByteArray bytes = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // The message is compared because an error about something else, such as missing data, must
    // not pass for the refusal of type 13.
    try {
        Family().CreateItem(13, in);
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid Stream-Log-Type"));
    }
    // A formatted item with an interface argument (kind 14).
    QByteArray record = Bytes({itFormat, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, '%', 's', 1, 14});
    QBuffer argIn(&record);
    argIn.open(QIODevice::ReadOnly);
    char type = 0;
    argIn.getChar(&type);
    try {
        // The record closes with the text length 2, %s, the argument count 1 and the kind 14. No
        // value follows, so the kind itself must be refused before a value is read for it.
        Family().CreateItem(type, argIn);
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid Format Argument"));
    }
}

TEST_F(LogItems, DetailsMergeIntoTheirLineOnce)
{
    // The items are held by shared pointers, so they can go into a second list after the first
    // merge has let go of them.
    auto main = std::make_shared<TLogText>(LogKind(tlMain), QStringLiteral("frame"), 0);
    auto first = std::make_shared<TLogText>(LogKind(tlDetail, tlMain), QStringLiteral("job"), 0);
    auto empty = std::make_shared<TLogText>(LogKind(tlDetail, tlMain), QString(), 0);
    auto nested = std::make_shared<TLogText>(LogKind(tlOther, tlDetail), QStringLiteral("sub"), 0);
    auto second = std::make_shared<TLogText>(LogKind(tlDetail, tlMain), QStringLiteral("len"), 0);
    auto foreign = std::make_shared<TLogText>(LogKind(tlOther, tlTicker), QStringLiteral("other"), 0);
    // nested stands before second, so it merges into second's text.
    TLogItems details{first, empty, nested, second, foreign};
    // first and second refer to the main kind and are taken in order; the empty one adds no extra
    // space. foreign refers to another kind and stays.
    EXPECT_EQ(main->Merge(details), QStringLiteral("frame job len sub"));
    // Merged entries are set to null and not erased, so the others keep their places and whoever
    // walks the list must allow for null.
    EXPECT_EQ(details[0], nullptr);
    EXPECT_EQ(details[3], nullptr);
    EXPECT_EQ(details[4], foreign);
    // Merged details are gone: a second merge finds none.
    EXPECT_EQ(main->Merge(details), QStringLiteral("frame"));

    TLogItems pending{first, nested, second, foreign};
    // Cancel drops the details that wait for this item without making a text of them: for second
    // that is nested, while first waits for the main line and stays.
    second->Cancel(pending);
    EXPECT_EQ(pending[1], nullptr);
    EXPECT_EQ(pending[0], first);
    main->Cancel(pending);
    EXPECT_EQ(pending[0], nullptr);
    EXPECT_EQ(pending[3], foreign);
}

TEST_F(LogItems, ListItemsJoinTheirDetailsInTheirFormat)
{
    Family().AddListFormats({{QStringLiteral(" ("), QStringLiteral(", "), QStringLiteral(")")}});
    TLogListItem list(LogKind(tlMain), 1, QStringLiteral("Werte"), 0);
    auto a = std::make_shared<TLogText>(LogKind(tlDetail, tlMain), QStringLiteral("1"), 0);
    auto b = std::make_shared<TLogText>(LogKind(tlDetail, tlMain), QStringLiteral("2"), 0);
    TLogItems details{a, b};
    EXPECT_EQ(list.Merge(details), QStringLiteral("Werte (1, 2)"));
    // Without details there is nothing to enclose, so the brackets of the list format are left out
    // too.
    TLogItems none;
    EXPECT_EQ(list.Merge(none), QStringLiteral("Werte"));
}

TEST_F(LogItems, TimeStampsAndSpansFollowTheTimeFormat)
{
    TLogText none(LogKind(tlMain), QString(), 0);
    EXPECT_EQ(none.LogTime(), 0u);
    EXPECT_EQ(none.TimeString(), QString());
    EXPECT_EQ(none.TimeSpan(12345), 0u);

    Family().SetTimeFormat(tf100us);
    // The earlier stamp comes first. Stamps count steps of 100 microseconds and the span is in
    // milliseconds, so 5000 steps make 500.
    EXPECT_EQ(Family().TimeSpan(1000, 6000), 500u);
    // A stamp before the last one (a restarted or wrapped timer) gives no span rather than an error.
    EXPECT_EQ(Family().TimeSpan(6000, 1000), 0u);
    // As a signed 32-bit number the difference 0xFFFFFE00 is -512, a step back, although the
    // second stamp looks larger. The other way round it is 512 steps, or 51 whole milliseconds.
    EXPECT_EQ(Family().TimeSpan(0x100u, 0xFFFFFF00u), 0u);
    // A timer that wrapped forwards still counts forwards.
    EXPECT_EQ(Family().TimeSpan(0xFFFFFF00u, 0x100u), 51u);
    EXPECT_EQ(Family().TimeString(12345), QStringLiteral("001.234.5"));

    Family().SetTimeFormat(tfClock);
    const TClockTime before = EncodeClockTime(23, 59, 59, 900);
    const TClockTime after = EncodeClockTime(0, 0, 0, 100);
    // From 00:00:00.100 to 23:59:59.900 is 86399.8 seconds. Past midnight the clock goes back and
    // the span is 0: no day is added, unlike the timer, which may wrap.
    EXPECT_EQ(Family().TimeSpan(after, before), 86399800u);
    EXPECT_EQ(Family().TimeSpan(before, after), 0u);
    EXPECT_EQ(Family().TimeString(before), QStringLiteral("23:59:59.900"));
}
