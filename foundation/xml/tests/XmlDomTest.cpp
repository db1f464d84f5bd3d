/*
 * Tests the helpers around a libxml2 document: removing nodes with their white space, attributes,
 * escaping, enumeration, loading and saving. The tests load text into a document from
 * NewDomDocument, work on raw xmlNode pointers into its tree and look at the nodes or the
 * serialized Xml(). The pointers belong to the document's current content, so they are fetched
 * again after a new load. Failures arrive as EXmlDom, and a failed load must leave the earlier
 * content in place.
 */
#include "foundation/xml/XmlDom.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

// libxml2 keeps names as UTF-8 in unsigned characters, hence the cast.
QString Name(const xmlNode *node)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(node->name));
}

// Joins the text of the node and everything below it. libxml2 allocates the result for the caller,
// so it is copied into the QString first and then released with xmlFree.
QString Content(const xmlNode *node)
{
    xmlChar *text = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
    xmlFree(text);
    return result;
}

} // namespace

// A cut needs a line break with nothing but white space behind it. It takes the last line break
// and the blanks on both sides of it, but no earlier break: "abc\n\n " becomes "abc\n". Blanks
// without a line break are left alone, and an empty text counts as cut.
TEST(XmlDom, CutTrailingBlankLine)
{
    const struct
    {
        QString text;
        bool cut;
        QString result;
    } cases[] = {
        {QStringLiteral("abc\n  "), true, QStringLiteral("abc")},
        {QStringLiteral("abc\n\n "), true, QStringLiteral("abc\n")},
        {QStringLiteral("abc \t\n\t "), true, QStringLiteral("abc")},
        {QStringLiteral("abc  "), false, QString()},
        {QStringLiteral("   "), false, QString()},
        {QStringLiteral("abc"), false, QString()},
        {QStringLiteral("\n "), true, QString()},
        {QString(), true, QString()},
    };
    for (const auto &c : cases) {
        // The starting value shows whether the function leaves result untouched when it returns
        // false.
        QString result = QStringLiteral("unchanged");
        EXPECT_EQ(CutTrailingBlankLine(c.text, result), c.cut) << qPrintable(c.text);
        EXPECT_EQ(result, c.cut ? c.result : QStringLiteral("unchanged")) << qPrintable(c.text);
    }
}

TEST(XmlDom, RemovingANodeKeepsTheIndentationOfTheRest)
{
    auto document = NewDomDocument();
    // Set before loading, because the white space between the elements must be in the tree for the
    // removal to have something to tidy.
    document->SetPreserveWhiteSpace(true);
    document->LoadXml("<r>\n  <a/>\n  <b/>\n  <c/>\n</r>");
    xmlNode *b = TEnumNodeList(document->DocumentElement(), QStringLiteral("b")).Item(0);
    ASSERT_NE(b, nullptr);
    // The line break and two blanks before b go with it, so c moves up to the line of b. The node
    // itself lives on in removed, detached from its parent.
    TXmlNodePtr removed = RemoveXmlNode(b, true);
    EXPECT_EQ(Name(removed.get()), QStringLiteral("b"));
    EXPECT_EQ(removed->parent, nullptr);
    EXPECT_TRUE(document->Xml().contains("<r>\n  <a/>\n  <c/>\n</r>")) << document->Xml().constData();

    // Without white space handling only the node goes.
    xmlNode *c = TEnumNodeList(document->DocumentElement(), QStringLiteral("c")).Item(0);
    RemoveXmlNode(c, false);
    // Here the white space on both sides of c stays, which leaves a line with two blanks.
    EXPECT_TRUE(document->Xml().contains("<r>\n  <a/>\n  \n</r>")) << document->Xml().constData();

    // A node without parent cannot be removed.
    try {
        // This node was detached above, so there is no parent to take it from.
        RemoveXmlNode(removed.get(), true);
        FAIL();
    } catch (const EXmlDom &e) {
        EXPECT_EQ(e.message(), QStringLiteral("der XML-Knoten \"b\" kann nicht entfernt werden"));
    }
}

TEST(XmlDom, TrimWhitespaceNodeLeavesElementsAlone)
{
    auto document = NewDomDocument();
    document->SetPreserveWhiteSpace(true);
    document->LoadXml("<r>text\n  <a/></r>");
    xmlNode *root = document->DocumentElement();
    xmlNode *a = TEnumNodeList(root, QStringLiteral("a")).Item(0);
    TrimWhitespaceNode(a, root);
    EXPECT_EQ(a->parent, root);
    // Unlike the call before, this one works on the text in front of the element. It shortens
    // "text\n  " to "text" and keeps the node, since something other than white space remains.
    RemovePrecedingWhitespace(a, root);
    EXPECT_EQ(Content(root->children), QStringLiteral("text"));
}

TEST(XmlDom, AttributesAndEscaping)
{
    auto document = NewDomDocument();
    document->LoadXml("<r a=\"1\"><x/></r>");
    xmlNode *root = document->DocumentElement();
    EXPECT_EQ(GetAttributeValue(root, QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_TRUE(GetAttributeValue(root, QStringLiteral("missing")).isEmpty());
    // The x element has no attribute of its own, and the lookup does not fall back to its parent.
    EXPECT_TRUE(GetAttributeValue(root->children, QStringLiteral("a")).isEmpty());
    // Values go in and come out unescaped; quotes and angle brackets are the business of
    // serialization.
    SetAttributeValue(root, QStringLiteral("a"), QStringLiteral("Größe <5> & \"mehr\""));
    EXPECT_EQ(GetAttributeValue(root, QStringLiteral("a")), QStringLiteral("Größe <5> & \"mehr\""));
    EXPECT_EQ(EscapeXmlText(QStringLiteral("a<b&c")), QStringLiteral("a&lt;b&amp;c"));
    // Existing references get no special treatment: the ampersand of &amp; is escaped again.
    // Double quotes are escaped, apostrophes are not.
    EXPECT_EQ(EscapeXmlText(QStringLiteral("&amp; 'x' \"y\">")),
              QStringLiteral("&amp;amp; 'x' &quot;y&quot;&gt;"));
}

TEST(XmlDom, EnumeratingChildrenAndXPathResults)
{
    auto document = NewDomDocument();
    document->LoadXml("<r><a n=\"1\"/><b/><a n=\"2\"/></r>");
    QStringList names;
    for (xmlNode *child : TEnumChildNodes(document->DocumentElement()))
        names << Name(child);
    EXPECT_EQ(names, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
    int count = 0;
    // An element without children and a null node both give an empty range, so count stays 0
    // through both loops.
    for (xmlNode *child :
         TEnumChildNodes(TEnumNodeList(document->DocumentElement(), QStringLiteral("b")).Item(0)))
        count += child != nullptr;
    EXPECT_EQ(count, 0);
    for ([[maybe_unused]] xmlNode *child : TEnumChildNodes(nullptr))
        ++count;
    EXPECT_EQ(count, 0);

    QStringList numbers;
    // The path steps down to the attributes and back up, so it yields the two a elements in
    // document order and passes over b.
    for (xmlNode *node : TEnumNodeList(document->DocumentElement(), QStringLiteral("//a/@n/..")))
        numbers << GetAttributeValue(node, QStringLiteral("n"));
    EXPECT_EQ(numbers, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // An expression that gives a number instead of nodes counts as an empty list, while one that
    // cannot be parsed raises.
    EXPECT_EQ(TEnumNodeList(document->DocumentElement(), QStringLiteral("count(a)")).Count(), 0);
    EXPECT_THROW(TEnumNodeList(document->DocumentElement(), QStringLiteral("a[")), EXmlDom);
}

TEST(XmlDom, ParsingFetchesNothingFromOutside)
{
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("GEHEIM");
    // Closed before parsing so that the content is on disk. With an empty file the test would pass
    // even if the parser read it.
    secret.close();
    const QByteArray url = QUrl::fromLocalFile(secret.fileName()).toEncoded();

    // An external entity stays an unresolved reference; its file is never read.
    auto document = NewDomDocument();
    document->LoadXml("<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]><r>&x;</r>");
    EXPECT_FALSE(Content(document->DocumentElement()).contains(QStringLiteral("GEHEIM")));
    EXPECT_FALSE(document->Xml().contains("GEHEIM"));
    // An external document type definition is not loaded (nor its default attributes applied).
    QFile dtd(dir.filePath(QStringLiteral("r.dtd")));
    ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
    dtd.write("<!ATTLIST r geheim CDATA \"GEHEIM\">");
    dtd.close();
    // Had the definition been loaded, r would carry the default attribute geheim, which is what
    // the next line looks for.
    document->LoadXml("<!DOCTYPE r SYSTEM \"" + QUrl::fromLocalFile(dtd.fileName()).toEncoded() + "\"><r/>");
    EXPECT_TRUE(GetAttributeValue(document->DocumentElement(), QStringLiteral("geheim")).isEmpty());

    // Keeping the prohibition refuses a document type declaration altogether.
    auto strict = NewDomDocument(true);
    // The ban covers a declaration that points to nothing outside. The document stays usable after
    // the refusal and loads plain text next.
    EXPECT_THROW(strict->LoadXml("<!DOCTYPE r><r/>"), EXmlDom);
    strict->LoadXml("<r/>");
    EXPECT_EQ(Name(strict->DocumentElement()), QStringLiteral("r"));
}

TEST(XmlDom, FailuresKeepTheDocumentAndNameTheFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("kaputt.xml"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<r><a></r>");
    file.close();
    auto document = NewDomDocument();
    // Gives the document content whose survival can be checked after the failed load.
    document->LoadXml("<alt/>");
    try {
        document->Load(fileName);
        FAIL();
    } catch (const EXmlDom &e) {
        EXPECT_TRUE(e.message().contains(fileName)) << qPrintable(e.message());
    }
    EXPECT_EQ(Name(document->DocumentElement()), QStringLiteral("alt"));
    EXPECT_THROW(document->Load(dir.filePath(QStringLiteral("fehlt.xml"))), EXmlDom);
}

TEST(XmlDom, SaveWritesTheWholeDocument)
{
    QTemporaryDir dir;
    auto document = NewDomDocument();
    // The instruction goes before the root element, so saving has to write more than the tree
    // below the root.
    document->AppendToProlog(
        document->CreateProcessingInstruction(QStringLiteral("zel-app"), QStringLiteral("progid=\"X\"")));
    document->SetDocumentElement(document->CreateElement(QStringLiteral("Log")));
    SetAttributeValue(document->DocumentElement(), QStringLiteral("n"), QStringLiteral("ä"));
    const QString fileName = dir.filePath(QStringLiteral("out.xml"));
    document->Save(fileName);
    auto again = NewDomDocument();
    again->Load(fileName);
    // Comparing the reloaded text shows that the file holds the whole document and that the umlaut
    // survives the encoding.
    EXPECT_EQ(again->Xml(), document->Xml());
    EXPECT_TRUE(again->Xml().startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?zel-app progid=\"X\"?>\n<Log n=\"ä\"/>"));
}
