/*
 * Checks the conversion of rich text and property lists to XML by comparing the exact serialised
 * text. Strings go through RtfToXmlElement, and NodeXml dumps the resulting element, so a
 * difference in nesting, attribute order or escaping fails a case. The table cases share one
 * parameterised test; the root name, the error for too deep nesting and the property list have
 * tests of their own. The property list test calls BuildPropListXml three times on one list, and
 * the later calls build on what the earlier ones left in it.
 */
#include "app/limits/XmlRichtext.h"
#include "foundation/base/PropList.h"
#include "richtext/RtfReader.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

namespace {

// The element as XML without indentation.
std::string NodeXml(const TDomDocument &document, xmlNode *node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, document.Doc(), node, 0, 0);
    // Copied before the buffer is freed, since xmlBufferContent returns the buffer's own memory.
    std::string text(reinterpret_cast<const char *>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

std::string Encoded(const QString &value, const QString &name = QString())
{
    // The local keeps the document alive through the dump, as the element belongs to it.
    const auto document = RtfToXmlElement(name, value);
    return NodeXml(*document, document->DocumentElement());
}

// The RTF cases that expect this span set \fs20, which is 20 half-points and so 10pt. It must stay
// above XmlCases, whose initialisers append to it and run in the order of definition.
const std::string DefaultSpan = "<span style=\"font-family:Segoe UI; font-size:10pt; color:#000000;\">";

struct TXmlCase
{
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    QString value;
    std::string xml;
};

class RtfToXml : public testing::TestWithParam<TXmlCase>
{
};

TEST_P(RtfToXml, GivesTheFragment)
{
    EXPECT_EQ(Encoded(GetParam().value), GetParam().xml);
}

// In the colour case the empty entry before the first semicolon of the colour table is index 0, so
// \cf1 picks red 255 and gives #ff0000. Bold lies inside the span, so it is closed with the old
// span and opened again in the new one.
const TXmlCase XmlCases[] = {
    {"Empty", QString(), "<RichText/>"},
    {"PlainTextIsOneSpanOfTheDefaultFont", QStringLiteral("Hallo <Welt> & gut"),
     "<RichText>" + DefaultSpan + "Hallo &lt;Welt&gt; &amp; gut</span></RichText>"},
    {"LineEndsOutsideListsAreBr", QStringLiteral("eins\r\nzwei\r\n\r\ndrei"),
     "<RichText>" + DefaultSpan + "eins<br/>zwei<br/><br/>drei</span></RichText>"},
    // What opens at one character nests in the chain's order; what opens later goes inside what is open.
    {"StylesNestInTheChainsOrder",
     QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 a{\\i b{\\b c}}{\\ul\\strike d}}"),
     "<RichText><span style=\"font-family:Arial; font-size:12pt; color:#000000;\">a<i>b<b>c</b></i>"
     "<u><s>d</s></u></span></RichText>"},
    {"AFontChangeClosesAndReopensTheInnerElements",
     QStringLiteral(
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20\\b a\\cf1 b}"),
     "<RichText><span style=\"font-family:Arial; font-size:10pt; color:#000000;\"><b>a</b></span>"
     "<span style=\"font-family:Arial; font-size:10pt; color:#ff0000;\"><b>b</b></span></RichText>"},
    {"BulletsAreAListWithoutBr",
     QStringLiteral("{\\rtf1\\fs20 vor\\par\\pard{\\*\\pn\\pnlvlblt}eins\\par zwei\\par\\pard nach}"),
     "<RichText>" + DefaultSpan +
         "vor<br/><ul style=\"margin: 0px; padding: 0px 0px 0px 24px\">"
         "<li>eins</li><li>zwei</li></ul>nach</span></RichText>"},
    {"RightAndCentredParagraphsAreDivs",
     QStringLiteral("{\\rtf1\\fs20\\qr rechts\\par\\pard\\qc mitte\\par\\pard links}"),
     "<RichText><div align=\"right\">" + DefaultSpan + "rechts<br/></span></div><div align=\"center\">" +
         DefaultSpan + "mitte<br/></span></div>" + DefaultSpan + "links</span></RichText>"},
    {"CharactersBeyondTheCodePage", QStringLiteral("{\\rtf1\\fs20 \\u8364?\\u946? Gr\\'fc\\'dfe}"),
     "<RichText>" + DefaultSpan + "€β Grüße</span></RichText>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfToXml, testing::ValuesIn(XmlCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtfToXml, TheRootIsNamedAsAsked)
{
    EXPECT_EQ(Encoded(QStringLiteral("x"), QStringLiteral("Note")),
              "<Note>" + DefaultSpan + "x</span></Note>");
}

TEST(RtfToXml, UnreadableRtfRaisesTheReadersError)
{
    // One brace opens the \rtf1 group and RtfMaxDepth + 1 more follow, so the limit is exceeded
    // even if the outer group is not counted.
    const QString deep = QStringLiteral("{\\rtf1") + QString(RtfMaxDepth + 1, u'{');
    EXPECT_THROW(RtfToXmlElement(QString(), deep), ERtfError);
}

TEST(BuildPropListXml, ItemsBecomeElementsAttributesAndConvertedRichText)
{
    TPropList list;
    list.Add(QStringLiteral("Vers"), QStringLiteral("&Version:"), QStringLiteral("2.1.5"));
    // Added without a title, this item is expected as an attribute of the root, not as an element.
    list.Add(QStringLiteral("Kind"), QStringLiteral("Tor"));
    list.Append(std::make_unique<TPropItem>(QStringLiteral("Leer"), QStringLiteral("Leer:"), QString()));
    list.Add(QStringLiteral("Note"), QStringLiteral("Bemerkung"),
             QStringLiteral("{\\rtf1\\fs20 ein {\\b fettes} Wort}"));
    auto group =
        std::make_unique<TPropItem>(QStringLiteral("Sensor"), QStringLiteral("Sensor"), QStringLiteral("A"));
    // The nested item is expected inside the Sensor element, after its own text A.
    group->GetList().Add(QStringLiteral("Nr"), QStringLiteral("Nummer"), QStringLiteral("17"));
    list.Append(std::move(group));
    // The call also puts the File item into list itself, so the next call finds it there.
    const auto document =
        BuildPropListXml(list, QStringLiteral("/daten/m.qzdx"), QStringLiteral("Data"), true);
    EXPECT_EQ(NodeXml(*document, document->DocumentElement()),
              "<Data Kind=\"Tor\"><Vers title=\"Version:\">2.1.5</Vers><Leer title=\"Leer:\"/>"
              "<Note title=\"Bemerkung\">" +
                  DefaultSpan +
                  "ein <b>fettes</b> Wort</span></Note><Sensor title=\"Sensor\">A<Nr "
                  "title=\"Nummer\">17</Nr></Sensor>"
                  "<File>/daten/m.qzdx</File></Data>");
    // Without titles, and the file item given a new value in its place
    const auto again = BuildPropListXml(list, QStringLiteral("/daten/n.qzdx"), QStringLiteral("Data"), false);
    const std::string xml = NodeXml(*again, again->DocumentElement());
    EXPECT_EQ(xml.find("title"), std::string::npos);
    // Including the root's closing tag in the search shows that File is still the last child.
    EXPECT_NE(xml.find("<File>/daten/n.qzdx</File></Data>"), std::string::npos) << xml;
    // An empty file name removes the item
    const auto none = BuildPropListXml(list, QString(), QStringLiteral("Data"), false);
    EXPECT_EQ(NodeXml(*none, none->DocumentElement()).find("File"), std::string::npos);
    // The removal reaches the caller's list, not just the document.
    EXPECT_EQ(list.Find(QStringLiteral("File")), nullptr);
}

} // namespace
