/*
 * Runs small templates with rule attributes and rule elements against one XML data document and
 * compares the resulting markup and errors. Most checks are tables whose rows hold a template
 * body, the expected result and the expected error message, or nullptr where none is due; each
 * table is handed to CheckWalks by its own test. The barcode test calls RunBody itself, because
 * its output depends on the library's coordinates.
 */
#include "templateproc/rules/tests/RuleFixture.h"

namespace {

// The tables lean on these details: "empty" exists but has no text, "items" holds two entries so
// that position matters, and the paths "nothing" and "none" match no element.
const char *const Data = "<data><name>Anna</name><price>12.5</price><flag>true</flag><empty/>"
                         "<items><item>a</item><item>b</item></items></data>";

class Rules : public RuleFixture
{
protected:
    // With seNone, errors are not shown in the output, so a row can expect plain markup next to
    // its error message.
    Rules()
    {
        AddData(QString::fromUtf8(Data));
        output.Show = seNone;
    }
};

// An empty value still leaves a space in the element, unless a default applies: "-" then replaces
// both the empty value and the path that matches nothing. As an attribute, inline puts its value
// before the existing content; as an element, it is replaced by the value where it stands. A
// comment rule with an empty value writes no comment.
const TWalkCase ContentCases[] = {
    {"<span zel:content=\"empty\">x</span>", "<span> </span>", nullptr},
    // The value replaces a lone text, an element and texts around it, or nothing.
    {"<td zel:content=\"name\">Name</td><td zel:content=\"name\">a<b>x</b>c</td><td zel:content=\"name\"/>",
     "<td>Anna</td><td>Anna</td><td>Anna</td>", nullptr},
    // text takes its value as it is written, content looks it up and formats it.
    {"<span zel:text=\"name\"><zel:_source/><b>x</b></span>", "<span>name</span>", nullptr},
    {"<span><zel:format>0.00</zel:format><zel:content>price</zel:content></span>", "<span>12.50</span>",
     nullptr},
    {"<p>a<zel:inline>name</zel:inline>b</p>", "<p>aAnnab</p>", nullptr},
    {"<p zel:inline=\"name\">x</p>", "<p>Annax</p>", nullptr},
    {"<p>a<zel:comment>name</zel:comment>b</p>", "<p>a<!--Anna-->b</p>", nullptr},
    {"<p zel:comment=\"name\"/><p zel:comment=\"empty\"/>", "<p><!--Anna--></p><p/>", nullptr},
    {"<body><zel:default>-</zel:default><p zel:content=\"empty\"/><p><b zel:content=\"none\"/></p></body>",
     "<body><p>-</p><p><b>-</b></p></body>", nullptr},
};

TEST_F(Rules, ContentTextInlineAndComment)
{
    CheckWalks(ContentCases);
}

// Without a name, attribute works on "class" and style on "color". An empty value removes the
// attribute or style entry, and the rest of the style text keeps its spacing, as in "color:red; ".
// In the ampersand rows the template parser turns "&amp;amp;" into "&amp;", the rule reads that as
// an entity, and the output is R&D, written with one escape. An unknown parameter such as "deep"
// is reported, yet the attribute is still set.
const TWalkCase AttributeCases[] = {
    {"<p class=\"x\" zel:attribute=\"'active'\"/>", "<p class=\"active\"/>", nullptr},
    {"<p class=\"x\" zel:attribute=\"empty\"/><p zel:attribute=\"empty\"/>", "<p/><p/>", nullptr},
    {"<p><zel:attribute name=\"title\">name</zel:attribute></p>", "<p title=\"Anna\"/>", nullptr},
    // A name beyond ASCII: the attribute present is found and set, a missing one is made.
    {"<p größe=\"x\"><zel:attribute name=\"größe\">name</zel:attribute></p>"
     "<p><zel:attribute name=\"größe\">name</zel:attribute></p>",
     "<p größe=\"Anna\"/><p größe=\"Anna\"/>", nullptr},
    // A value is the same text whether its attribute is there or made: quotes, markup and letters beyond
    // ASCII as they are; an ampersand is read as the start of an entity reference either way.
    {"<p title=\"x\"><zel:attribute name=\"title\">'a&lt;b \"ü\"'</zel:attribute></p>"
     "<p><zel:attribute name=\"title\">'a&lt;b \"ü\"'</zel:attribute></p>",
     "<p title=\"a&lt;b &quot;&#xFC;&quot;\"/><p title=\"a&lt;b &quot;&#xFC;&quot;\"/>", nullptr},
    {"<p title=\"x\"><zel:attribute name=\"title\">'R&amp;amp;D'</zel:attribute></p>"
     "<p><zel:attribute name=\"title\">'R&amp;amp;D'</zel:attribute></p>",
     "<p title=\"R&amp;D\"/><p title=\"R&amp;D\"/>", nullptr},
    {"<p style=\"color:red\"><zel:style name=\"width\">'10px'</zel:style></p>",
     "<p style=\"color:red;width:10px\"/>", nullptr},
    {"<p style=\"color:red; width:10px\"><zel:style name=\"width\"/></p>", "<p style=\"color:red; \"/>",
     nullptr},
    {"<p style=\"color : red;width:1px\"><zel:style>'blue'</zel:style></p>",
     "<p style=\"color : blue;width:1px\"/>", nullptr},
    {"<p><zel:style name=\"width\"/></p><p zel:style=\"'red'\"/>", "<p/><p style=\"color:red\"/>", nullptr},
    {"<p style=\"a:1\"><zel:attribute name=\"style\" property=\"b\">'2'</zel:attribute></p>",
     "<p style=\"a:1;b:2\"/>", nullptr},
    {"<p><zel:attribute name=\"title\" deep=\"x\">name</zel:attribute></p>", "<p title=\"Anna\"/>",
     "Parameter \"deep\" hier nicht definiert"},
};

TEST_F(Rules, AttributesAndStyleEntries)
{
    CheckWalks(AttributeCases);
}

// Trimming "space" removes the blank text and the comment between the list items, but " text"
// stays with its line break because it isn't blank. An unknown word for tidy or range is reported
// and leaves the element as it was.
const TWalkCase TidyCases[] = {
    {"<ul><zel:trim>space</zel:trim>\n  <li>a</li>\n  <!-- c -->\n  <li>b</li> text\n</ul>",
     "<ul><li>a</li><li>b</li> text\n</ul>", nullptr},
    {"<ul><zel:trim>all</zel:trim> <li>a</li></ul>", "<ul> <li>a</li></ul>", nullptr},
    {"<p zel:select=\"items\" zel:remove=\"'gone'\">x</p><i/>", "<i/>", nullptr},
    {"<p zel:tidy=\"most\">x</p>", "<p>x</p>", "Ungültiger Wert für Tidy: \"most\""},
    {"<p><zel:tidy range=\"far\">all</zel:tidy>x</p>", "<p>x</p>", "Ungültiger Wert für Range: \"far\""},
};

TEST_F(Rules, TrimRemoveAndTidy)
{
    CheckWalks(TidyCases);
}

// The two source rules differ when their path matches nothing: select keeps the surrounding
// source, so "item" still finds "a", while with drops the element. A variable is visible inside
// the element that defines it: $v is defined within the div and undefined after it. The format
// "[nein|ja]" picks its second word for a true value.
const TWalkCase ConditionCases[] = {
    // The content rule of a removed element never runs, so its faulty expression raises nothing.
    {"<p zel:if=\"'false'\" zel:content=\"'a'b'\">x</p><i/>", "<i/>", nullptr},
    {"<p zel:if=\"flag\">x</p>", "<p>x</p>", nullptr},
    {"<p zel:ifnot=\"flag\">x</p><i/>", "<i/>", nullptr},
    {"<p zel:select=\"items\"><b zel:select=\"nothing\" zel:content=\"item\"/></p>", "<p><b>a</b></p>",
     nullptr},
    {"<p zel:select=\"items\"><b zel:with=\"nothing\" zel:content=\"item\"/>k</p>", "<p>k</p>", nullptr},
    {"<p zel:with=\"items/item[2]\"><b zel:content=\".\"/></p>", "<p><b>b</b></p>", nullptr},
    {"<div><zel:variable name=\"v\">name</zel:variable><p zel:ifdef=\"$v\">in</p></div><p "
     "zel:ifdef=\"$v\">out</p>"
     "<p zel:ifndef=\"$v\">none</p>",
     "<div><p>in</p></div><p>none</p>", nullptr},
    {"<p><zel:variable name=\"1x\">name</zel:variable>x</p>", "<p>x</p>",
     "Eine Variable darf nicht \"1x\" genannt werden"},
    {"<p><zel:variable name=\"n\">price</zel:variable><zel:content>$n</zel:content></p>", "<p>12.5</p>",
     nullptr},
    {"<p><zel:format>[nein|ja]</zel:format><zel:content>flag</zel:content></p>", "<p>ja</p>", nullptr},
};

TEST_F(Rules, ConditionsSourceNodesFormatsAndVariables)
{
    CheckWalks(ConditionCases);
}

TEST_F(Rules, BarcodeIsWrittenAsSvg)
{
    // One valid barcode and one with an unknown type, so that success and failure show up in the
    // same result.
    const QString result =
        RunBody("<p zel:barcode=\"'12345'\"/><p><zel:barcode type=\"nope\">'1'</zel:barcode></p>");
    // The namespace comes first because libxml2 writes declarations before attributes. The check
    // stops at the opening quote, as the width is up to the library.
    EXPECT_TRUE(result.startsWith(QStringLiteral("<p><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"")))
        << S(result);
    EXPECT_TRUE(result.contains(QStringLiteral("<rect x=\""))) << S(result);
    // The second paragraph is empty: the unknown type adds no svg element.
    EXPECT_TRUE(result.endsWith(QStringLiteral("</svg></p><p/>"))) << S(result);
    // Asserted rather than expected, because first() below needs a list that isn't empty.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().first().contains(QStringLiteral("nope"))) << S(Errors());
}

} // namespace
