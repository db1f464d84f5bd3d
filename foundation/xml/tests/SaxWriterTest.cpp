/*
 * Feeds events to the SAX writer and compares the bytes it produces, covering indentation,
 * escaping, encoding, refused characters and output to a device. The writer carries state from
 * call to call: the depth of open elements sets the indentation, and attributes wait for the next
 * start tag, so the order of calls decides the result. Without a device the text is read from
 * output(); with one it is passed on in pieces, and EndDocument hands over the rest. The last test
 * sends written text through the reader into a second writer and expects the same events to give
 * the same bytes.
 */
#include "foundation/xml/SaxWriter.h"
#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxContentIO.h"
#include "foundation/xml/SaxReader.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

const QByteArray Bom = "\xEF\xBB\xBF";
// Kept apart from the byte order mark because the writer can leave out the declaration while still
// writing the mark.
const QByteArray Declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Root with two empty children and a grandchild under the second one.
QByteArray WriteSample(bool noIndent)
{
    // The second flag would leave out the declaration; the first one turns off line breaks and
    // blanks.
    TSAXWriter writer(noIndent, false);
    writer.StartDocument();
    writer.StartElement(QStringLiteral("root"));
    writer.StartElement(QStringLiteral("a"));
    writer.EndElement(QStringLiteral("a"));
    writer.StartElement(QStringLiteral("b"));
    writer.StartElement(QStringLiteral("c"), QStringLiteral("text"));
    writer.EndElement(QStringLiteral("c"));
    writer.EndElement(QStringLiteral("b"));
    writer.EndElement(QStringLiteral("root"));
    writer.EndDocument();
    return writer.output();
}

TEST(SaxWriter, IndentsWithCarriageReturnAndTwoBlanksPerLevel)
{
    // The level sets the blanks: a and b get two, c gets four and the end tag of root none. An end
    // tag goes on a line of its own only after child elements, so the empty a and the text in c
    // stay unbroken.
    EXPECT_EQ(WriteSample(false),
              Bom + Declaration + "<root>\r  <a></a>\r  <b>\r    <c>text</c>\r  </b>\r</root>");
}

TEST(SaxWriter, WithoutIndentationAddsNoWhiteSpace)
{
    EXPECT_EQ(WriteSample(true), Bom + Declaration + "<root><a></a><b><c>text</c></b></root>");
}

TEST(SaxWriter, OmitsDeclarationOnRequest)
{
    TSAXWriter writer(true, true);
    writer.StartDocument();
    writer.StartElement(QStringLiteral("r"));
    writer.EndElement(QStringLiteral("r"));
    // The output can be read before EndDocument as long as no device is set.
    EXPECT_EQ(writer.output(), Bom + "<r></r>");
}

// Attributes collect in the writer until StartElement writes them and empties the collection. That
// is why "pending", added while r is already open, lands on a, and "kept" passes over the end of a
// and lands on b. ClearAttributes discards "dropped", so c has none.
TEST(SaxWriter, AttributesBelongToTheNextStartTagOnly)
{
    TSAXWriter writer(true, true);
    writer.StartDocument();
    writer.AddAttribute(QStringLiteral("x"), QStringLiteral("1"));
    writer.AddAttribute(QStringLiteral("y"), QStringLiteral("2"));
    writer.StartElement(QStringLiteral("r"));
    writer.AddAttribute(QStringLiteral("pending"), QStringLiteral("3"));
    writer.StartElement(QStringLiteral("a"));
    writer.AddAttribute(QStringLiteral("kept"), QStringLiteral("4"));
    writer.EndElement(QStringLiteral("a")); // an end tag leaves pending attributes alone
    writer.StartElement(QStringLiteral("b"));
    writer.AddAttribute(QStringLiteral("dropped"), QStringLiteral("5"));
    writer.ClearAttributes();
    writer.StartElement(QStringLiteral("c"));
    writer.EndElement(QStringLiteral("c"));
    writer.EndElement(QStringLiteral("b"));
    writer.EndElement(QStringLiteral("r"));
    EXPECT_EQ(writer.output(), Bom + R"(<r x="1" y="2"><a pending="3"></a><b kept="4"><c></c></b></r>)");
}

// The rules differ by place. In an attribute value a parser turns tabs and line feeds into blanks,
// so they are written as references there but stay as they are in text. A carriage return needs a
// reference in both, since parsers read it as a line feed. The double quote is escaped only in
// attributes, which it delimits; the apostrophe is not escaped in either.
TEST(SaxWriter, EscapesMarkupAndWhiteSpaceThatAParserWouldChange)
{
    TSAXWriter writer(true, true);
    writer.StartDocument();
    writer.AddAttribute(QStringLiteral("v"), QStringLiteral("a&b<c>d\"e'f\tg\nh\ri"));
    writer.StartElement(QStringLiteral("r"));
    writer.Characters(QStringLiteral("x&y<z>\"'\t\n\r"));
    writer.EndElement(QStringLiteral("r"));
    EXPECT_EQ(writer.output(),
              Bom + "<r v=\"a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i\">x&amp;y&lt;z&gt;\"'\t\n&#13;</r>");
}

// Text that is already UTF-8 comes out exactly as the same text given as a string would.
TEST(SaxWriter, WritesUtf8TextAsItWritesTheSameString)
{
    // The literal with "Gr" is split before the e because e is a hexadecimal digit and would be
    // read as part of the escape \x9F. The bytes FF FE are not valid UTF-8, and QString::fromUtf8
    // turns them into replacement characters, so the byte path has to do the same. The repeated
    // text has 10 bytes times 4000, that is 40000.
    const QByteArray texts[] = {"x&y<z>\"'\t\n\r", "1.5\n-2\n",
                                "Gr\xC3\xBC\xC3\x9F"
                                "e & \xF0\x9F\x98\x80",
                                "", "\xFF\xFE broken",
                                // longer than the writer's slices, with escapes across their borders
                                QByteArray("12.5\r\n&<>\t").repeated(4000),
                                // long plain runs: one escape or one non-ASCII letter well inside
                                QByteArray(50, '7') + "&" + QByteArray(20, '8'),
                                QByteArray(37, '7') + "\xC3\xBC" + QByteArray(20, '8')};
    // The two writers are held against each other, not against fixed bytes. What the string path
    // should produce is settled by the escaping test above.
    for (const QByteArray &text : texts) {
        TSAXWriter bytes(true, true);
        bytes.StartDocument();
        bytes.Utf8Characters(text);
        TSAXWriter string(true, true);
        string.StartDocument();
        string.Characters(QString::fromUtf8(text));
        EXPECT_EQ(bytes.output(), string.output()) << text.toStdString();
    }
    TSAXWriter writer;
    writer.StartDocument();
    EXPECT_THROW(writer.Utf8Characters("a\x01"), Exception);
    // The forbidden character stands behind 40 plain letters, so a check that moves quickly over
    // long plain runs must still notice it.
    EXPECT_THROW(writer.Utf8Characters(QByteArray(40, 'a') + '\x02' + QByteArray(40, 'b')), Exception);
}

// Letters of two, three and four bytes in UTF-8, alone, in a row and between escapes, come out as the
// library encodes them.
TEST(SaxWriter, EncodesLettersBeyondAsciiAroundEscapes)
{
    // The last text has 3000 times three bytes, one for a and two for the umlaut, which makes 9000
    // bytes before the final escape.
    const QString texts[] = {QString::fromUtf8("\xC3\xA4"), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F\xC3\xA9"),
                             QString::fromUtf8("> \xE2\x80\x93 > \xE2\x80\x93 >"),
                             QString::fromUtf8("\xE2\x82\xAC<\xF0\x9F\x98\x80>&\xF0\x9F\x98\x80"),
                             QString::fromUtf8("a\xC3\xA4").repeated(3000) + QStringLiteral("<")};
    for (const QString &text : texts) {
        TSAXWriter writer(true, true);
        writer.StartDocument();
        writer.Characters(text);
        QString escaped = text;
        // The ampersand has to be replaced first. Done later, it would also hit the ampersands of
        // &lt; and &gt; and turn them into &amp;lt; and &amp;gt;.
        escaped.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
        escaped.replace(u'>', QStringLiteral("&gt;"));
        EXPECT_EQ(writer.output(), Bom + escaped.toUtf8()) << text.left(40).toStdString();
    }
}

// A name beyond ASCII, wherever its first such letter stands, comes out in UTF-8 in start tags, end tags
// and attribute names, indented as any other.
TEST(SaxWriter, EncodesNamesBeyondAscii)
{
    // The first letter beyond ASCII stands nowhere, at index 2, at index 0 and at index 1, in two,
    // three and four bytes.
    const QString names[] = {QStringLiteral("plain"),
                             QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                               "e"),
                             QString::fromUtf8("\xE2\x82\xAC"
                                               "x"),
                             QString::fromUtf8("a\xF0\x9F\x98\x80")};
    for (const QString &name : names) {
        TSAXWriter writer(false, true);
        writer.StartDocument();
        writer.StartElement(QStringLiteral("r"));
        writer.AddAttribute(name, QStringLiteral("1"));
        // The same name is nested in itself to see both forms of the end tag: the inner one
        // follows its text directly, the outer one comes after a child and is indented.
        writer.StartElement(name);
        writer.StartElement(name, QStringLiteral("t"));
        writer.EndElement(name);
        writer.EndElement(name);
        writer.EndElement(QStringLiteral("r"));
        const QByteArray n = name.toUtf8();
        EXPECT_EQ(writer.output(), Bom + "<r>\r  <" + n + " " + n + "=\"1\">\r    <" + n + ">t</" + n +
                                       ">\r  </" + n + ">\r</r>")
            << n.toStdString();
    }
}

TEST(SaxWriter, RefusesCharactersThatXmlCannotCarry)
{
    // A control character, a code point that XML excludes, and a high surrogate followed by a
    // letter instead of its low half.
    const QString bad[] = {QString(QChar(0x01)), QString(QChar(0xFFFE)),
                           QString(QChar(0xD800)) + QStringLiteral("x")};
    for (const QString &text : bad) {
        // A new writer for each text, so that an earlier refusal cannot influence the next one.
        TSAXWriter writer;
        writer.StartDocument();
        writer.StartElement(QStringLiteral("r"));
        EXPECT_THROW(writer.Characters(text), Exception) << text.toStdString();
    }
    TSAXWriter writer(true, true);
    writer.StartDocument();
    writer.StartElement(QStringLiteral("r"));
    writer.Characters(QString::fromUtf8("\xF0\x9F\x98\x80 ä")); // a surrogate pair is fine
    EXPECT_TRUE(writer.output().endsWith("\xF0\x9F\x98\x80 \xC3\xA4"));
}

TEST(SaxWriter, WritesLargeOutputToTheDeviceInPieces)
{
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    TSAXWriter writer(true, true);
    // Set before the first event, so that the byte order mark goes to the device too.
    writer.setOutput(&target);
    writer.StartDocument();
    writer.StartElement(QStringLiteral("r"));
    const QString piece(1000, QLatin1Char('x'));
    for (int i = 0; i < 200; ++i)
        writer.Characters(piece);
    EXPECT_GT(target.size(), 0); // the writer does not keep everything until the end
    writer.EndElement(QStringLiteral("r"));
    writer.EndDocument();
    // Three bytes of byte order mark, three for <r>, 200 pieces of 1000 letters and four for </r>:
    // 200010 bytes, with nothing lost or doubled between the pieces.
    EXPECT_EQ(target.data().size(), 3 + 3 + 200 * 1000 + 4);
}

TEST(SaxWriter, ReportsAFailingDevice)
{
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    TSAXWriter writer;
    writer.setOutput(&readOnly);
    writer.StartDocument();
    writer.StartElement(QStringLiteral("r"));
    writer.EndElement(QStringLiteral("r"));
    // The document is small enough to be held back until here, so the device's refusal to take
    // data first appears in EndDocument. An exception from an earlier call would fail the test.
    EXPECT_THROW(writer.EndDocument(), Exception);
}

// Produces one fixed series of events, while the writer passed in decides about indentation. The
// values include characters that are escaped, so that a copy has to read them back and escape them
// again.
void WriteRich(TSAXWriter &writer)
{
    writer.StartDocument();
    writer.AddAttribute(QStringLiteral("xmlns:xsi"),
                        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    writer.AddAttribute(QStringLiteral("a"), QStringLiteral("1 & 2\n"));
    writer.StartElement(QStringLiteral("root"));
    writer.ProcessingInstruction(QStringLiteral("pi"), QStringLiteral("data"));
    writer.AddAttribute(QStringLiteral("b"), QString::fromUtf8("Größe"));
    writer.StartElement(QStringLiteral("child"), QStringLiteral("text <with> markup\r\n"));
    writer.EndElement(QStringLiteral("child"));
    writer.StartElement(QStringLiteral("list"));
    writer.StartElement(QStringLiteral("empty"));
    writer.EndElement(QStringLiteral("empty"));
    writer.EndElement(QStringLiteral("list"));
    writer.EndElement(QStringLiteral("root"));
    writer.EndDocument();
}

// Reading a document without white space between its tags through the copying handler gives the
// document that the indenting writer writes from the same events, byte for byte.
TEST(SaxContentIO, CopiesEveryEventToItsWriter)
{
    // The source must be flat: line breaks between tags would reach the copying handler as text
    // and be written in addition to the breaks its own writer adds.
    TSAXWriter flat(true, false);
    WriteRich(flat);
    TSAXWriter indented;
    WriteRich(indented);

    TSAXContentIO copy;
    TVBSAXErrorHandler errors;
    TSAXReader reader(copy, errors);
    // The reader reports failure by its return value. Stopping here keeps a partial copy from
    // being compared.
    ASSERT_TRUE(reader.parse(flat.output()));
    EXPECT_EQ(copy.Writer().output(), indented.output());
}

} // namespace
