/*
 * Tests the SAX writer and reader through one shared format description, which runs as content
 * handler in both directions. Write() turns a TDoc into bytes and Read() turns bytes into a fresh
 * TDoc, so the tests can compare exact output, feed in hand-written documents or make a round
 * trip. Other tests look at how errors are wrapped, which steps are logged and how deep elements
 * may nest. The default locale and the log pointer are global state, which the tests that change
 * them put back.
 */
#include "SaxTestFormat.h"

#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxContentReader.h"
#include "foundation/xml/SaxContentWriter.h"
#include "foundation/xml/SaxError.h"
#include "foundation/xml/SaxLog.h"

#include <QBuffer>
#include <QLocale>

#include <cmath>
#include <gtest/gtest.h>

using namespace SaxTest;

namespace {

// The byte-order mark and the XML declaration that stand in front of the root element in the
// expected output.
const QByteArray Head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The handlers must be set before WriteDocument, which runs the format against doc. An empty
// filter leaves nothing out.
QByteArray Write(TDoc &doc, std::vector<bool> filter = {})
{
    TSaxContentWriter writer(Names(), QStringLiteral("test"));
    TFormat format(doc, writer.ElementHandler(), writer.AttributeHandler(), writer.TextHandler());
    writer.ElementHandler().SetContentHandler([&] { format.Content(); });
    writer.ElementHandler().SetFilter(std::move(filter));
    QByteArray bytes;
    QBuffer target(&bytes);
    target.open(QIODevice::WriteOnly);
    writer.WriteDocument(target);
    return bytes;
}

TDoc Read(const QByteArray &bytes, std::vector<bool> filter = {}, const QString &throwAt = QString())
{
    TDoc doc;
    // With the schema cleared, a schema found after reading must come from the document and not
    // from the defaults of TDoc.
    doc.schema.clear();
    doc.throwAt = throwAt;
    // The name given here turns up in the messages of syntax errors and in the log lines.
    TSaxContentReader reader(Names(), QStringLiteral("test.xml"));
    TFormat format(doc, reader.ElementHandler(), reader.AttributeHandler(), reader.TextHandler());
    reader.ElementHandler().SetContentHandler([&] { format.Content(); });
    reader.ElementHandler().SetFilter(std::move(filter));
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    reader.ReadDocument(source);
    return doc;
}

// The values sit at edges: a title that needs escaping, the largest 32-bit unsigned number, a time
// stamp with milliseconds, and items that lack a name, a count, a text or a sub-element.
TDoc Sample()
{
    TDoc doc;
    doc.title = QStringLiteral("Tür & Tor <1>");
    doc.flag = true;
    doc.check = true;
    doc.big = 4294967295u;
    doc.small = -7;
    doc.tiny = 200;
    doc.stamp = 45000.5 + 1.0 / 86400000.0 * 123; // 2023-03-15 12:00:00.123
    doc.day = 45001.25;
    doc.clock = 0.75;
    doc.vers = TVersion{2, 5, 1, 17};
    doc.real = -1234.567;
    doc.items = {{QStringLiteral("a"), 1, QStringLiteral("first"), QString()},
                 {QStringLiteral("b"), 0, QStringLiteral(" second "), QStringLiteral("deep")},
                 {QString(), 3, QString(), QString()}};
    doc.note = QStringLiteral("end");
    return doc;
}

// German number and time formats in place, as on an operator's machine.
class GermanLocale
{
public:
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Sets the C locale, whatever was the default before. As a destructor it also runs when a
    // failed ASSERT leaves the test early.
    ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
};

TEST(SaxBinding, WritesTheFormatWithItsAttributeRules)
{
    GermanLocale german;
    TDoc doc = Sample();
    // check is missing because true is its default, and so are empty names and a count of 0. The
    // field day fills two attributes: 45001.25 gives day 2023-03-16 and clock 06:00, while the
    // field clock, 0.75, appears as time 18:00. The real number has a decimal point in spite of
    // the German locale.
    const QByteArray expected =
        Head +
        "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"Test.xsd\">"
        "\r  <head title=\"T\xC3\xBCr &amp; Tor &lt;1&gt;\" flag=\"true\" big=\"4294967295\" small=\"-7\" "
        "tiny=\"200\""
        " stamp=\"2023-03-15T12:00:00.123\" day=\"2023-03-16\" clock=\"06:00:00.000\" time=\"18:00:00.000\""
        " vers=\"2.05.1.17\" real=\"-1234.6\"></head>"
        "\r  <item name=\"a\" count=\"1\">first</item>"
        "\r  <item name=\"b\"> second \r    <sub>deep</sub>\r  </item>"
        "\r  <item count=\"3\"></item>"
        "\r  <note>end</note>"
        "\r</root>";
    EXPECT_EQ(Write(doc), expected);
}

TEST(SaxBinding, ReadsBackWhatItWroteAndWritesTheSameBytesAgain)
{
    GermanLocale german;
    TDoc doc = Sample();
    const QByteArray first = Write(doc);
    TDoc read = Read(first);
    EXPECT_EQ(read.schema, doc.schema);
    EXPECT_EQ(read.title, doc.title);
    EXPECT_EQ(read.flag, doc.flag);
    EXPECT_EQ(read.big, 4294967295u);
    EXPECT_EQ(read.small, -7);
    EXPECT_EQ(read.tiny, 200);
    // The tolerance of 1e-9 days is about 0.09 milliseconds, so an error of a single millisecond
    // (about 1.2e-8 days) would show.
    EXPECT_NEAR(read.stamp, doc.stamp, 1e-9);
    EXPECT_NEAR(read.day, doc.day, 1e-9);
    EXPECT_NEAR(read.clock, doc.clock, 1e-9);
    EXPECT_EQ(read.vers, doc.vers);
    // Writing has shortened -1234.567 to -1234.6. The shortened value is written the same way
    // again, which the byte comparison at the end depends on.
    EXPECT_DOUBLE_EQ(read.real, -1234.6);
    ASSERT_EQ(read.items.size(), 3u);
    // In the file a line break and indentation stand between this text and the sub-element; they
    // must not become part of the text, whereas its own blanks stay.
    EXPECT_EQ(read.items[1].text, QStringLiteral(" second "));
    EXPECT_EQ(read.items[1].sub, QStringLiteral("deep"));
    EXPECT_EQ(read.items[2].count, 3);
    EXPECT_EQ(read.note, QStringLiteral("end"));
    EXPECT_EQ(Write(read), first);
}

TEST(SaxBinding, FilteredElementsAreNeitherWrittenNorRead)
{
    TDoc doc = Sample();
    // The filter is indexed by element number, so it needs a place for each number up to eText;
    // true leaves the element out.
    std::vector<bool> filter(eText + 1);
    filter[eItem] = true;
    const QByteArray written = Write(doc, filter);
    EXPECT_FALSE(written.contains("<item"));
    // The sub-element goes with the filtered item around it.
    EXPECT_FALSE(written.contains("deep"));
    // Here the document is complete and the filter acts on the reading side; the note after the
    // skipped items must still arrive.
    const TDoc read = Read(Write(doc), filter);
    EXPECT_TRUE(read.items.empty());
    EXPECT_EQ(read.note, QStringLiteral("end"));
}

TEST(SaxBinding, SkipsUnknownElementsWithEverythingInThem)
{
    // The item inside x has a known name but an unknown parent, so it must not be read. The text
    // of y must not run into that of the item around it.
    const TDoc read =
        Read("<root><x>lost<item name=\"in-x\">lost too</item></x><item name=\"a\">kept<y>not mine</y></item>"
             "<note>n</note></root>");
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].name, QStringLiteral("a"));
    EXPECT_EQ(read.items[0].text, QStringLiteral("kept"));
    EXPECT_EQ(read.note, QStringLiteral("n"));
}

// Siblings of one name count 0, 1, 2; another name between them starts the count again, so the
// item after the note stands for item 0 once more.
TEST(SaxBinding, CountsConsecutiveSiblingsOfOneName)
{
    const TDoc read = Read("<root><item name=\"a\"/><item name=\"b\"/><item name=\"c\"/><note>n</note>"
                           "<item name=\"d\"/></root>");
    ASSERT_EQ(read.items.size(), 3u);
    // The last item is number 0 again and overwrites "a", so the list keeps three entries and "c"
    // stays the third.
    EXPECT_EQ(read.items[0].name, QStringLiteral("d"));
    EXPECT_EQ(read.items[2].name, QStringLiteral("c"));
}

TEST(SaxBinding, DeliversTextWithoutLeadingBlankPieces)
{
    const TDoc read =
        Read("<root><item>   </item><item>\n  <![CDATA[ a ]]>  b  </item><note>x&amp;y </note></root>");
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].text, QString());
    // The blank piece before the CDATA section is dropped. From the first piece with other
    // characters on, blanks count: " a " and "  b  " join to " a   b  ".
    EXPECT_EQ(read.items[1].text, QStringLiteral(" a   b  "));
    EXPECT_EQ(read.note, QStringLiteral("x&y "));
}

// The parser hands a long text over in many pieces, which may split a character's bytes: the text read is
// the text written, whatever its length and characters.
TEST(SaxBinding, ReadsLongTextsWholeWithEveryCharacter)
{
    for (const int repeats : {1, 1000, 100000}) {
        TDoc doc = Sample();
        // The one item kept has no sub-element, so no indentation mixes with its text.
        doc.items.resize(1);
        // The characters take one to four bytes in UTF-8. One repetition is 28 bytes long, so the
        // largest case comes to 2.8 million bytes.
        doc.items[0].text = QStringLiteral("Grüße ÄÖÜ € 𝄞 1;2\n").repeated(repeats);
        const TDoc read = Read(Write(doc));
        ASSERT_EQ(read.items.size(), 1u) << repeats;
        EXPECT_EQ(read.items[0].text, doc.items[0].text) << repeats;
    }
}

TEST(SaxBinding, ReadsBooleansByTheirFirstLetter)
{
    const struct
    {
        const char *text;
        bool flag;
    } cases[] = {{"Ja", true},    {"yes", true}, {"true", true},   {"wahr", true}, {"1", true}, {"  T", true},
                 {"nein", false}, {"0", false},  {"false", false}, {"", false},    {"x", false}};
    for (const auto &c : cases) {
        // Both fields get the same text although their defaults differ. An empty attribute
        // therefore has to read as false even for check, whose default of true is meant for a
        // missing attribute.
        const TDoc read =
            Read(QByteArray("<root><head flag=\"") + c.text + "\" check=\"" + c.text + "\"/></root>");
        EXPECT_EQ(read.flag, c.flag) << c.text;
        EXPECT_EQ(read.check, c.flag) << c.text;
    }
    const TDoc missing = Read("<root><head/></root>");
    EXPECT_FALSE(missing.flag);
    EXPECT_TRUE(missing.check); // the default
}

TEST(SaxBinding, ReadsNumbersIntoTheirFields)
{
    // 4000000000 lies above the signed 32-bit maximum of 2147483647 but still fits the unsigned
    // field, and -32768 is the lowest signed 16-bit value.
    const TDoc read = Read(
        "<root><head big=\"4000000000\" small=\"-32768\" tiny=\"x\"/><item count=\"3000000000\"/></root>");
    EXPECT_EQ(read.big, 4000000000u);
    EXPECT_EQ(read.small, -32768);
    EXPECT_EQ(read.tiny, 0);              // not a number: the default
    EXPECT_EQ(read.items.at(0).count, 0); // beyond a 32-bit signed integer: the default

    // These texts are valid numbers that do not fit the field, such as 40000 above 32767 or
    // 4294967296, one more than the largest 32-bit unsigned value. They raise an error instead of
    // giving the default.
    const char *outOfRange[] = {"<root><head small=\"40000\"/></root>", "<root><head tiny=\"-1\"/></root>",
                                "<root><head big=\"-1\"/></root>", "<root><head big=\"4294967296\"/></root>"};
    for (const char *document : outOfRange) {
        try {
            Read(document);
            ADD_FAILURE() << document;
        } catch (const ESaxError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Fehler in SAX"));
            // The outer exception has a general message, so the kind of error shows only when the
            // inner one is thrown again.
            EXPECT_THROW(std::rethrow_exception(e.inner()), ERangeError) << document;
        }
    }
}

TEST(SaxBinding, LeavesOutRealsThatAreNoNumberOrTheDefault)
{
    // Zero is the default and NaN is not a number, so neither produces an attribute.
    for (const double real : {0.0, std::nan("")}) {
        TDoc doc;
        doc.real = real;
        EXPECT_FALSE(Write(doc).contains("real=")) << real;
    }
    EXPECT_EQ(Read("<root><head/></root>").real, 0.0);
    // A decimal comma does not make a number here, so the default comes back.
    EXPECT_EQ(Read("<root><head real=\"1,5\"/></root>").real, 0.0);
    EXPECT_EQ(Read("<root><head real=\"0.25\"/></root>").real, 0.25);
}

TEST(SaxBinding, ReadsDatesAndTimesWhateverTheLocale)
{
    GermanLocale german;
    const TDoc read = Read("<root><head stamp=\"2021-03-05T14:30:15.250\" day=\"2021-03-05\" clock=\"14:30\""
                           " time=\"bad\"/></root>");
    // Day 44260 is 2021-03-05. The time is the fraction of a day: 14:30:15.25 is 52215.25 of 86400
    // seconds.
    EXPECT_NEAR(read.stamp, 44260 + (14 * 3600 + 30 * 60 + 15.25) / 86400.0, 1e-9);
    // The attributes day and clock join in one field; a clock without seconds is accepted.
    EXPECT_NEAR(read.day, 44260 + 14.5 / 24, 1e-9);
    EXPECT_EQ(read.clock, 0);
}

TEST(SaxBinding, NamesDocumentLineAndColumnOfASyntaxError)
{
    try {
        Read("<root>\n<head/>\n<a></b>\n</root>");
        FAIL() << "no exception";
    } catch (const ESaxError &e) {
        // The faulty line "<a></b>" has seven characters, so column 8 is the place just behind it.
        // The parser's own wording follows the prefix and is not compared.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Die Datei \"test.xml\" enthält in Zeile 3 und Spalte 8 den Fehler: ")))
            << e.message().toStdString();
        // The code tells a syntax error from an exception raised by a format procedure, which the
        // next test expects as SaxUnexpected.
        EXPECT_NE(e.code(), ESaxError::SaxUnexpected);
    }
}

TEST(SaxBinding, HandsAProceduresExceptionOnAsInnerException)
{
    try {
        // The third argument makes the format throw at the note, after the item has been read.
        Read("<root><item>x</item><note>boom</note></root>", {}, QStringLiteral("note"));
        FAIL() << "no exception";
    } catch (const ESaxError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fehler in SAX"));
        EXPECT_EQ(e.code(), ESaxError::SaxUnexpected);
        EXPECT_EQ(e.innerMessage(), QStringLiteral("procedure failed"));
    }
}

class TRecordingLog : public ISaxLog
{
public:
    bool enabled = true;
    QStringList lines;

    bool Enabled() const override { return enabled; }
    void Add(TSaxStep step, const QString &text, int level) override
    {
        // Each entry becomes "step level text", with the step as its number, so whole lines can be
        // compared.
        lines << QStringLiteral("%1 %2 %3").arg(step).arg(level).arg(text);
    }
};

TEST(SaxBinding, LogsItsStepsOnlyWhileTheFileLogIsOn)
{
    TRecordingLog log;
    SetSaxLog(&log);
    Read("<root><item name=\"a\">t</item></root>");
    // Switched off, the log must take nothing from the second document; the nine lines expected
    // below all stem from the first.
    log.enabled = false;
    Read("<root/>");
    // The pointer refers to a local object, so it is reset before the first ASSERT, which could
    // leave the function.
    SetSaxLog(nullptr);
    ASSERT_EQ(log.lines.size(), 9) << log.lines.join(QLatin1Char('|')).toStdString();
    // load, open root, read root, open item, read item, read its text, close item, close root
    EXPECT_EQ(log.lines.mid(0, 8),
              (QStringList{QStringLiteral("2 0 Document: test.xml"), QStringLiteral("9 0 (root.0)"),
                           QStringLiteral("8 1 (root.0)"), QStringLiteral("9 1 (item.0)"),
                           QStringLiteral("8 2 (item.0)"), QStringLiteral("8 3 (.0)"),
                           QStringLiteral("10 1 (item.0)"), QStringLiteral("10 0 (root.0)")}));
    // The closing line contains a measured time, so its fixed parts are checked one by one.
    EXPECT_TRUE(log.lines[8].startsWith(QStringLiteral("4 0 Document: Time=")));
    EXPECT_TRUE(log.lines[8].contains(QStringLiteral("ns, Elements=3, Runs=3, Starts=")));
    EXPECT_TRUE(log.lines[8].endsWith(QStringLiteral("\r\n")));
}

// A format that nests its element ten levels deep.
TEST(SaxBinding, RefusesMoreThanNineLevels)
{
    TSaxContentWriter writer(Names(), QString());
    TSaxElementHandler &E = writer.ElementHandler();
    int depth = 0;
    // The lambda calls itself through the std::function it captures by reference, so nest must
    // exist until WriteDocument has returned.
    std::function<void()> nest = [&] {
        // The bound of 10 ends the recursion even if the writer were to accept every level.
        if (depth == 10 || !E.Start(eNote, 0))
            return;
        ++depth;
        E.Save();
        nest();
        E.Stop(eNote);
    };
    E.SetContentHandler(nest);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    // The writer lets the ERangeError through as it is, whereas the reader wraps such an error in
    // an ESaxError.
    EXPECT_THROW(writer.WriteDocument(target), ERangeError);
    // The tenth Start throws before depth is raised, so nine successful starts are counted.
    EXPECT_EQ(depth, 9);
}

} // namespace
