#include "templateproc/rules/Zep.HtmlElements.h"
#include "templateproc/rules/tests/RuleFixture.h"

#include <libxml/tree.h>

namespace {

// The node the XPath finds in the fragment, kept in a document of its own.
class Fragment
{
public:
    Fragment(const char *xml, const char *xpath)
    {
        FDoc.SetPreserveWhiteSpace(true);
        EXPECT_TRUE(FDoc.LoadXml(QByteArray(xml)));
        FNode = FDoc.SelectSingleNode(QString::fromUtf8(xpath));
        EXPECT_NE(FNode, nullptr) << xpath;
    }
    const xmlNode *Node() const { return FNode; }

private:
    TXMLDOMDocument FDoc;
    xmlNode *FNode = nullptr;
};

struct TElementCase
{
    const char *Xml;
    const char *XPath;
    TCategory Category;
    TTidyResult Remove;
    TTidyResult Replace;
};

const TElementCase ElementCases[] = {
    // Names are found regardless of case; prefixed names are not in the table.
    {"<r><div/></r>", "//div", catBlock, trTrue, trFalse},
    {"<r><DIV/></r>", "//DIV", catBlock, trTrue, trFalse},
    {"<r xmlns:h=\"urn:h\"><h:div/></r>", "//*", catText, trFalse, trFalse},
    {"<r xmlns:h=\"urn:h\"><h:span/></r>", "//*", catText, trFalse, trFalse},
    // A span with an id stays, an empty one without attributes goes, one with only "zel" unwraps.
    {"<r><span id=\"a\"/></r>", "//span", catText, trFalse, trFalse},
    {"<r><span/></r>", "//span", catText, trTrue, trTrue},
    {"<r><span zel=\"1\">t</span></r>", "//span", catText, trFalse, trTrue},
    {"<r><span class=\"c\">t</span></r>", "//span", catText, trFalse, trFalse},
    // An empty div between paragraphs goes at once; followed by text it is decided after its children.
    {"<r><p>a</p> <div/> <p>b</p></r>", "//div", catBlock, trTrue, trFalse},
    {"<r>a<div/>b</r>", "//div", catBlock, trPost, trFalse},
    {"<r>a<div><!-- c --> </div> </r>", "//div", catBlock, trTrue, trFalse},
    {"<r><div id=\"k\"/></r>", "//div", catBlock, trFalse, trFalse},
    // A bare div around blocks unwraps at once, around text only when nothing but blanks surrounds it.
    {"<r>a<div><p>x</p></div>b</r>", "//div", catBlock, trFalse, trTrue},
    {"<r> <div>x</div> </r>", "//div", catBlock, trFalse, trTrue},
    {"<r> <div>x</div>b</r>", "//div", catBlock, trFalse, trPost},
    {"<r>a<div>x</div></r>", "//div", catBlock, trFalse, trFalse},
    // Hybrids count as blocks when a child element does, asked of each child in turn.
    {"<r><object><div/></object></r>", "//object", catBlock, trFalse, trFalse},
    {"<r><object> </object></r>", "//object", catText, trTrue, trFalse},
    {"<r><button><b>x</b></button></r>", "//button", catText, trFalse, trFalse},
    {"<r><object><object><p/></object></object></r>", "/r/object", catBlock, trFalse, trFalse},
    {"<r><object><object><i/></object></object></r>", "/r/object", catText, trFalse, trFalse},
    // Structural elements are never removed.
    {"<r><td/></r>", "//td", catBlock, trFalse, trFalse},
    {"<r><li/></r>", "//li", catBlock, trFalse, trFalse},
    {"<r><img/></r>", "//img", catText, trTrue, trFalse},
    {"<r><img src=\"x\"/></r>", "//img", catText, trFalse, trFalse},
    {"<r><meta/></r>", "//meta", catNone, trTrue, trFalse},
    {"<r> <!-- c -->t</r>", "/r/node()[1]", catSpace, trFalse, trFalse},
    {"<r> <!-- c -->t</r>", "/r/node()[2]", catNone, trFalse, trFalse},
    {"<r> <!-- c -->t</r>", "/r/node()[3]", catText, trFalse, trFalse},
};

TEST(HtmlElements, CategoriesAndTidyAnswers)
{
    for (const TElementCase &c : ElementCases) {
        SCOPED_TRACE(std::string(c.Xml) + " " + c.XPath);
        const Fragment fragment(c.Xml, c.XPath);
        if (!fragment.Node())
            continue;
        const THtmlElement &item = THtmlElements::GetItem(fragment.Node());
        EXPECT_EQ(item.Category(fragment.Node()), c.Category);
        EXPECT_EQ(item.CanRemove(fragment.Node()), c.Remove);
        EXPECT_EQ(item.CanReplace(fragment.Node()), c.Replace);
    }
}

TEST(HtmlElements, AfterTheChildrenADivGoesBeforeABlockAndUnwrapsAtTheEnd)
{
    const Fragment beforeText("<r>a<div/>b</r>", "//div");
    const Fragment beforeBlock("<r>a<div/> <p/></r>", "//div");
    const THtmlElement &div = THtmlElements::GetItem(beforeText.Node());
    EXPECT_FALSE(div.CanRemovePost(beforeText.Node()));
    EXPECT_TRUE(div.CanRemovePost(beforeBlock.Node()));
    EXPECT_FALSE(div.CanReplacePost(beforeText.Node()));
    const Fragment atEnd("<r>a<div>x</div> <!-- c --></r>", "//div");
    EXPECT_TRUE(div.CanReplacePost(atEnd.Node()));
}

TEST(HtmlElements, MediumAttributes)
{
    const struct
    {
        const char *Xml;
        const char *Name;
        TRefType Type;
    } cases[] = {
        {"<img/>", "src", rtImg},    {"<body/>", "background", rtImg}, {"<p/>", "", rtNone},
        {"<A/>", "href", rtHtml},    {"<form/>", "action", rtHtml},    {"<option/>", "data", rtText},
        {"<embed/>", "src", rtMult}, {"<bgsound/>", "src", rtSnd},     {"<blink/>", "", rtNone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Xml);
        const Fragment fragment(c.Xml, "/*");
        EXPECT_EQ(S(THtmlElements::EncodeRefName(fragment.Node())), c.Name);
        EXPECT_EQ(THtmlElements::DecodeRefType(fragment.Node()), c.Type);
    }
}

} // namespace
