/*
 * Checks the XML helpers that work on libxml2 trees: names and paths, hex text, namespaces,
 * loading and selecting, node lists, file recognition, blanks, and copying or renaming nodes. Most
 * tests parse a short literal, act on the raw nodes of that tree and compare its dump with the
 * expected text, so white space and the order of attributes count. A node linked into a document
 * is freed along with it; a node that is created loose or unlinked has to be freed by the test
 * itself.
 */
#include "templateproc/core/xml/XmlUtils.Blanks.h"
#include "templateproc/core/xml/XmlUtils.Check.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "templateproc/core/xml/XmlUtils.Hex.h"
#include "templateproc/core/xml/XmlUtils.Namespaces.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/XmlUtils.SiblingCopy.h"
#include "testsupport/Caught.h"

#include <QFile>
#include <QTemporaryDir>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

// A document made of text; the test fails when it is no XML.
std::unique_ptr<TXMLDOMDocument> Parse(const QByteArray &text, bool preserve = true)
{
    auto document = std::make_unique<TXMLDOMDocument>();
    // White space is kept or dropped while parsing, so the setting has to come before LoadXml.
    document->SetPreserveWhiteSpace(preserve);
    // The ASSERT macros return without a value and cannot stand in a function that returns one.
    // After a failure the caller therefore goes on with a document that may have no content.
    EXPECT_TRUE(document->LoadXml(text)) << text.constData();
    return document;
}

// The element's content as text, without the XML declaration.
QString Inner(const TXMLDOMDocument &document)
{
    xmlBuffer *buffer = xmlBufferCreate();
    // Level 0 and format 0 keep libxml2 from adding indents, so the text shows just the white
    // space held in the tree.
    xmlNodeDump(buffer, document.Doc(), document.DocumentElement(), 0, 0);
    // The content pointer leads into the buffer, so the text must be copied before the buffer is
    // freed.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

TEST(XmlNaming, NodePathsAndDisplayNames)
{
    const auto document = Parse(
        R"(<data id="d"><item name="a">t</item><item zel:name="b" xmlns:zel="urn:xslt-zel"/><only label="l"/></data>)");
    xmlNode *data = document->DocumentElement();
    const auto items = document->SelectNodes(QStringLiteral("/data/item"));
    ASSERT_EQ(items.size(), 2u);
    // The position appears only where siblings share the name: the second of two items gets [2],
    // while the single element "only" gets none.
    EXPECT_EQ(GetNodePath(items[1]), QStringLiteral("//data/item[2]"));
    EXPECT_EQ(GetNodePath(document->SelectSingleNode(QStringLiteral("/data/only"))),
              QStringLiteral("//data/only"));
    // An xmlAttr begins with the same fields as an xmlNode, which is what libxml2 relies on when
    // attributes are passed as nodes. The helper tells them apart by their type field.
    EXPECT_EQ(GetNodePath(reinterpret_cast<xmlNode *>(data->properties)), QStringLiteral("//data/@id"));
    EXPECT_EQ(GetNodePath(items[0]->children), QStringLiteral("#text"));
    EXPECT_EQ(GetNodePath(nullptr), QStringLiteral("nil"));

    // An id is shown after "#", a name in brackets. The name attribute of the second item counts
    // although it lies in a namespace.
    EXPECT_EQ(NodeDisplayName(data), QStringLiteral("data #d"));
    EXPECT_EQ(NodeDisplayName(items[0]), QStringLiteral("item [a]"));
    EXPECT_EQ(NodeDisplayName(items[1]), QStringLiteral("item [b]"));
    // The label comes from the label attribute here and from the name attribute for the second
    // item; a text node yields an empty label.
    EXPECT_EQ(NodeLabel(document->SelectSingleNode(QStringLiteral("/data/only"))), QStringLiteral("l"));
    EXPECT_EQ(NodeLabel(items[1]), QStringLiteral("b"));
    EXPECT_EQ(NodeLabel(items[0]->children), QString());
}

TEST(XmlNaming, NamesMadeOfFreeText)
{
    // Characters that cannot begin a name are dropped at the front and a blank inside becomes a
    // hyphen, so "1. Wert a" loses "1. " and gives "Wert-a". The euro sign goes, while the middle
    // dot may stand inside a name. The multiplication sign is no letter in XML, unlike the Ø after
    // it. When nothing is left, as with "123", the fallback "x" passed by the loop is the result.
    const struct
    {
        const char *text;
        const char *name;
    } cases[] = {
        {"1. Wert a", "Wert-a"},
        {"123", "x"},
        {"", "x"},
        {"Größe (mm)", "Größe-mm"},
        {"a€b·c", "ab·c"},
        {"_x:y.z-1", "_x:y.z-1"},
        {" -.9a", "a"},
        {"×Ø", "Ø"},
        // A colon only between two parts that are names: a reader splits the name there.
        {": -3r", "r"},
        {"a:-b", "a-b"},
        {"a::b", "a:b"},
        {"a:b:c", "a:bc"},
        {"x:1", "x1"},
        {"a:", "a"},
    };
    // One colon at most survives: "a:b:c" keeps the first and becomes "a:bc". "x:1" loses it
    // because the part behind it would start with a digit.
    for (const auto &c : cases)
        EXPECT_EQ(MakeXmlName(QString::fromUtf8(c.text), QStringLiteral("x")), QString::fromUtf8(c.name))
            << c.text;
}

TEST(XmlHex, BytesAsHexTextAndBack)
{
    EXPECT_EQ(BytesToHexText(QByteArray()), QString());
    // The length is given because the first byte is zero, where a C string would end.
    EXPECT_EQ(BytesToHexText(QByteArray("\x00\xAB\x7f", 3)), QStringLiteral("00AB7F"));
    const QString text = BytesToHexText(QByteArray(65, '\x5a'));
    // A line holds 64 bytes, that is 128 digits. The 65th byte adds a line break of two characters
    // and two more digits, 132 in all.
    EXPECT_EQ(text.size(), 128 + 2 + 2);
    EXPECT_EQ(text.mid(128, 2), QStringLiteral("\r\n"));
    EXPECT_EQ(text.mid(130), QStringLiteral("5A"));
    EXPECT_EQ(BytesToHexText(QByteArray(64, '\x01')).size(), 128); // no break without a further byte
    // Only the low byte of each character is written: Ł is U+0141 and gives 41, and the control
    // character gives 01.
    EXPECT_EQ(StringToHexText(QString::fromUtf8("Ł\x01")), QStringLiteral("4101"));

    // The prefix "0x", the blank and the line break are skipped, and the single digit left at the
    // end is dropped: 41 and 42 give "AB".
    EXPECT_EQ(HexTextToBytes(QStringLiteral("0x41 42\r\n4")), QByteArray("AB"));
    EXPECT_EQ(HexTextToBytes(QStringLiteral("ff0A")), QByteArray("\xFF\x0A"));
    EXPECT_EQ(HexTextToBytes(text), QByteArray(65, '\x5a'));
}

TEST(XmlNamespaces, PrefixesAreUniqueAndGiveTheSelectionList)
{
    TNamespaces namespaces;
    EXPECT_EQ(namespaces.SelectionList(), QString());
    // Add returns the position in the list. A prefix that is already taken by another URI is
    // refused with -1, and repeating the same pair gives its old position again.
    EXPECT_EQ(namespaces.Add(QStringLiteral("zel"), QStringLiteral("urn:b")), 0);
    EXPECT_EQ(namespaces.Add(QStringLiteral("h"), QStringLiteral("urn:h")), 1);
    EXPECT_EQ(namespaces.Add(QStringLiteral("zel"), QStringLiteral("urn:a")), -1);
    EXPECT_EQ(namespaces.Add(QStringLiteral("zel"), QStringLiteral("urn:b")), 0);
    EXPECT_EQ(namespaces.Find(QStringLiteral("zel"))->Value, QStringLiteral("urn:b"));
    EXPECT_EQ(namespaces.Find(QStringLiteral("ZEL")), nullptr);
    // IsMember goes by the URI, Find by the prefix. "urn:a" is missing because its Add was
    // refused.
    EXPECT_TRUE(namespaces.IsMember(QStringLiteral("urn:h")));
    EXPECT_FALSE(namespaces.IsMember(QStringLiteral("urn:a")));
    EXPECT_EQ(namespaces.SelectionList(), QStringLiteral("xmlns:zel=\"urn:b\" xmlns:h=\"urn:h\""));

    const auto document = Parse("<root xmlns:h=\"urn:old\"/>");
    namespaces.Add(QString(), QStringLiteral("urn:default"));
    // A declaration that is already there is overwritten in place, so h stays first but now means
    // urn:h. The others follow in list order, and the empty prefix becomes the default namespace.
    namespaces.SetNamespaces(document->DocumentElement());
    EXPECT_EQ(Inner(*document),
              QStringLiteral("<root xmlns:h=\"urn:h\" xmlns:zel=\"urn:b\" xmlns=\"urn:default\"/>"));
}

TEST(XmlDocument, ParseFaultsCarryLineAndColumnAndTheContentStays)
{
    TXMLDOMDocument document;
    ASSERT_TRUE(document.LoadXml("<ok/>"));
    EXPECT_FALSE(document.LoadXml("<a>\n  <b>\n</a>"));
    ASSERT_FALSE(document.ParseError().Faults.empty());
    EXPECT_EQ(document.ParseError().Faults[0].Line, 3);
    EXPECT_GT(document.ParseError().Faults[0].Column, 0);
    EXPECT_FALSE(document.ParseError().NotFound);
    EXPECT_EQ(Inner(document), QStringLiteral("<ok/>"));

    // An external definition is neither loaded nor are its entities put in.
    QTemporaryDir dir;
    QFile dtd(dir.filePath(QStringLiteral("x.dtd")));
    ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
    // The file exists and does define ext, so an entity left unresolved below comes from the
    // loading rules and not from a missing file.
    dtd.write("<!ENTITY ext \"EXPANDED\">");
    dtd.close();
    ASSERT_TRUE(
        document.LoadXml("<!DOCTYPE a SYSTEM \"file://" + dtd.fileName().toUtf8() + "\"><a>&ext;</a>"));
    EXPECT_EQ(Inner(document), QStringLiteral("<a>&ext;</a>"));
    // NotFound separates an absent file from one that was read but is faulty, for which it was
    // false above.
    EXPECT_FALSE(document.Load(QStringLiteral("/nonexistent/file.xml")));
    EXPECT_TRUE(document.ParseError().NotFound);
}

// A CDATA section or an attribute value of more than ten million bytes, as the processor's stylesheets carry
// a long variable, is refused as a guard against hostile documents, unless the document allows long texts.
TEST(XmlDocument, TextsBeyondTenMillionBytesLoadOnlyWhereLongTextsAreAllowed)
{
    // One byte beyond the limit of ten million.
    const QByteArray text(10000001, 'x');
    const QByteArray documents[] = {"<a><![CDATA[" + text + "]]></a>", "<a v=\"" + text + "\"/>"};
    for (const QByteArray &xml : documents) {
        // Only the beginning goes into the trace; the whole text would flood the output of a
        // failure.
        SCOPED_TRACE(xml.left(20).toStdString());
        TXMLDOMDocument bounded;
        EXPECT_FALSE(bounded.LoadXml(xml));
        TXMLDOMDocument longTexts;
        // The limit applies while parsing, so the permission has to be given before LoadXml.
        longTexts.SetLongTexts(true);
        ASSERT_TRUE(longTexts.LoadXml(xml)) << longTexts.ParseError().Reason.toStdString();
        // The union finds the CDATA section in one document and the attribute in the other, so a
        // single expression serves both.
        EXPECT_EQ(longTexts.SelectNodes(QStringLiteral("/a/text()|/a/@v")).size(), 1u);
    }
}

TEST(XmlDocument, SelectionsKnowTheNamespacePrefixes)
{
    TNamespaces namespaces;
    namespaces.Add(QStringLiteral("zel"), QStringLiteral("urn:xslt-zel"));
    TXMLDOMDocument document;
    // Set before loading, to show that the prefixes stay in force for content loaded later.
    document.SetSelectionNamespaces(namespaces);
    ASSERT_TRUE(document.LoadXml("<r xmlns:z=\"urn:xslt-zel\"><z:content/><content/></r>"));
    // The prefixes need not agree: the document writes z, the expression zel, and both stand for
    // the same URI. Without a prefix, XPath selects only the element that has no namespace.
    EXPECT_EQ(document.SelectNodes(QStringLiteral("//zel:content")).size(), 1u);
    EXPECT_EQ(document.SelectNodes(QStringLiteral("//content")).size(), 1u);
    // A malformed expression raises; it is not taken for a selection without matches.
    EXPECT_THROW(document.SelectNodes(QStringLiteral("//(")), EXmlDom);
}

TEST(XmlEnum, AttributeMapsAndNodeLists)
{
    const auto document = Parse("<r a=\"1\" b=\"2\" c=\"1\"><x/><y/></r>");
    xmlNode *root = document->DocumentElement();
    TEnumNodeMap attributes(root);
    EXPECT_EQ(attributes.Count(), 3);
    // This takes b off the element itself, not just out of the map: the fresh enumeration of root
    // below finds only a and c.
    attributes.Remove(reinterpret_cast<xmlNode *>(root->properties->next));
    QStringList names;
    for (xmlNode *attr : TEnumAttributes(root))
        names << QString::fromUtf8(reinterpret_cast<const char *>(attr->name));
    EXPECT_EQ(names, QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(TEnumNodeMap(nullptr).Count(), 0);

    TXMLDOMNodeList list;
    list.AddNodes(document->SelectNodes(QStringLiteral("/r/*")));
    list.AddNodeMap(root);
    // The two elements x and y plus the two attributes left on root.
    EXPECT_EQ(list.length(), 4);
    EXPECT_EQ(list.nextNode(), root->children);
    EXPECT_EQ(list.nextNode(), root->children->next);
    list.reset();
    EXPECT_EQ(list.nextNode(), root->children);
    EXPECT_EQ(list.RemoveNode(root->children), root->children);
    // The second call finds the node gone from the list. It also shows that the tree is untouched:
    // had x been unlinked, root->children would be y, which is still listed.
    EXPECT_EQ(list.RemoveNode(root->children), nullptr);
    // Three nodes remain, at positions 0 to 2. A position outside them gives a null pointer.
    EXPECT_EQ(list.item(3), nullptr);
    EXPECT_EQ(list.item(-1), nullptr);
}

TEST(XmlCheck, XmlTextsAndFilesAreRecognised)
{
    // Only the ends of the text are looked at: it starts with "<" and ends with ">", or starts
    // like an XML declaration or a comment. That is why "<>" passes, while a blank at either end
    // makes the check fail.
    for (const char *text : {"<?xml version=\"1.0\"?>", "<!-- c", "<a>x</a>", "<>"})
        EXPECT_TRUE(LooksLikeXml(QLatin1String(text))) << text;
    for (const char *text : {"", " <a/>", "<a/> ", "<?XML", "a>"})
        EXPECT_FALSE(LooksLikeXml(QLatin1String(text))) << text;
    // A reader hands over a run of characters that need not end where the text does.
    const char16_t run[] = u"Wert\U0001F600 danach";
    // The length counts UTF-16 units: four letters and the two halves of the surrogate pair make
    // 6. The text behind them must not appear.
    EXPECT_EQ(SaxText(run, 6), QString::fromUtf8("Wert\xF0\x9F\x98\x80"));

    QTemporaryDir dir;
    // The file is closed when the lambda returns and its QFile goes out of scope, so the content
    // is complete on disk before IsXmlFile reads it.
    const auto write = [&](const char *name, const QByteArray &content) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    // The mismatched tags do no harm, because reaching a first element is enough. A file with
    // nothing but a comment has none and is refused below.
    EXPECT_TRUE(IsXmlFile(write("a.xml", "<?xml version=\"1.0\"?>\n<root><unclosed></root>")));
    EXPECT_TRUE(IsXmlFile(QStringLiteral("file://") + dir.filePath(QStringLiteral("a.xml"))));
    EXPECT_FALSE(IsXmlFile(write("b.txt", "Name;Wert\nA;1\n")));
    EXPECT_FALSE(IsXmlFile(write("c.xml", "<?xml version=\"1.0\"?>\n<!-- only a comment -->")));
    EXPECT_FALSE(IsXmlFile(dir.filePath(QStringLiteral("missing.xml"))));
}

// Records each instruction as "target|data" and asks for the end of the scan at a chosen target. A
// target that does not occur in the file lets the scan run to its regular end.
class Instructions : public IProcInstrHandler
{
public:
    explicit Instructions(const QString &stopAt) : FStopAt(stopAt) {}
    bool ProcessingInstruction(const QString &target, const QString &data) override
    {
        Seen << target + QLatin1Char('|') + data;
        // True ends the scan; the instruction that caused it has already been recorded.
        return target == FStopAt;
    }
    QStringList Seen;

private:
    QString FStopAt;
};

TEST(XmlCheck, ProcessingInstructionsBeforeTheFirstElement)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML declaration is not a processing instruction and must not be reported, nor may the
    // instruction inside root, which comes after the first element.
    file.write(
        "<?xml version=\"1.0\"?>\n<?zel-app progid=\"zep.source\"?>\n<?mso-application progid=\"Word\"?>\n"
        "<root><?inside x?></root>");
    file.close();

    Instructions all(QStringLiteral("none"));
    EXPECT_TRUE(ScanProcInstructions(file.fileName(), all));
    EXPECT_EQ(all.Seen, QStringList({QStringLiteral("zel-app|progid=\"zep.source\""),
                                     QStringLiteral("mso-application|progid=\"Word\"")}));
    Instructions first(QStringLiteral("zel-app"));
    // Being stopped by the handler still counts as success. False is left for a file that cannot
    // be read.
    EXPECT_TRUE(ScanProcInstructions(file.fileName(), first));
    EXPECT_EQ(first.Seen.size(), 1);
    // Braces are needed: with round brackets this line would declare a function.
    Instructions none{QString()};
    EXPECT_FALSE(ScanProcInstructions(dir.filePath(QStringLiteral("missing.xml")), none));
}

TEST(XmlBlanks, BlankKindsAtBothEnds)
{
    // The kinds follow from the run of blanks at that end of the text: 1 means no blank, 2 blanks
    // without a line break, 3 blanks with one. In "x \n " the start is 1 and the end 3. An element
    // instead of a text gives 0, as checked below.
    const struct
    {
        const char *text;
        int leading;
        int trailing;
    } cases[] = {
        {"  \nx", 3, 1}, {"  x", 2, 1}, {"x", 1, 1},  {"x \n ", 1, 3},
        {"x  ", 1, 2},   {"   ", 2, 2}, {"\n", 3, 3},
    };
    TXMLDOMDocument document;
    for (const auto &c : cases) {
        xmlNode *text = xmlNewDocText(document.Doc(), BAD_CAST c.text);
        EXPECT_EQ(LeadingBlankKind(text), c.leading) << c.text;
        EXPECT_EQ(TrailingBlankKind(text), c.trailing) << c.text;
        // The text was never linked into the document, so it has to be freed here.
        xmlFreeNode(text);
    }
    const auto parsed = Parse("<r><e/><b>  <!-- c --> </b><c> x</c></r>");
    xmlNode *root = parsed->DocumentElement();
    EXPECT_EQ(LeadingBlankKind(root), 0);
    // An element is blank without children, and also with nothing but white space and comments.
    // The "x" in c makes the difference.
    EXPECT_TRUE(IsBlankElement(root->children));
    EXPECT_TRUE(IsBlankElement(root->children->next));
    EXPECT_FALSE(IsBlankElement(root->children->next->next));
    EXPECT_FALSE(IsBlankTextNode(root->children->next->next->children));
    EXPECT_FALSE(HasAttributes(root));
}

TEST(XmlBlanks, IndentsAreSplitAndRemoved)
{
    const auto document = Parse("<r>text  \n    <a/>\n  x\n\t y</r>");
    xmlNode *root = document->DocumentElement();
    xmlNode *a = root->children->next;
    // The text before a is "text", two blanks, a line break and four blanks. The break and what
    // follows become a node of their own, which is returned; the two blanks ahead of the break are
    // dropped.
    xmlNode *indent = SplitIndentBefore(a);
    ASSERT_NE(indent, nullptr);
    EXPECT_EQ(Inner(*document), QStringLiteral("<r>text\n    <a/>\n  x\n\t y</r>"));
    EXPECT_EQ(root->children->next, indent);
    // Nothing stands before the first text, so there is no indent to split off.
    EXPECT_EQ(SplitIndentBefore(root->children), nullptr);
    // Blanks after a line break go while the breaks stay: "\n  x\n\t y" becomes "\nx\ny". The
    // indent before a is another node and keeps its blanks.
    RemoveLineIndents(a->next);
    EXPECT_EQ(Inner(*document), QStringLiteral("<r>text\n    <a/>\nx\ny</r>"));
}

TEST(XmlCopy, ChildrenMoveUpWhenTheirElementGoes)
{
    const auto document = Parse("<r>\n  <w>\n    <a/>text\n  </w>\n</r>");
    xmlNode *w = document->SelectSingleNode(QStringLiteral("/r/w"));
    // With true, the white space that belonged to the tags goes along: the indent before w and the
    // one before its end tag. Otherwise their line breaks would remain as empty lines.
    RemoveNodeKeepChildren(w, true);
    EXPECT_EQ(Inner(*document), QStringLiteral("<r>\n    <a/>text\n</r>"));

    const auto plain = Parse("<r>x<w>a<b/>c</w>y</r>");
    RemoveNodeKeepChildren(plain->SelectSingleNode(QStringLiteral("/r/w")), false);
    EXPECT_EQ(Inner(*plain), QStringLiteral("<r>xa<b/>cy</r>"));
    // The document element cannot give way to its children, and neither can an element without a
    // parent, as the loose one below shows.
    const EXmlDom error = Caught<EXmlDom>([&] { RemoveNodeKeepChildren(plain->DocumentElement(), false); });
    EXPECT_EQ(error.message(), QStringLiteral("der XML-Knoten \"r\" kann nicht entfernt werden"));
    xmlNode *loose = plain->CreateElement(QStringLiteral("loose"));
    EXPECT_THROW(RemoveNodeKeepChildren(loose, false), EXmlDom);
    xmlFreeNode(loose);
}

TEST(XmlCopy, RenamedElementKeepsItsPlaceChildrenAndAttributes)
{
    const auto document =
        Parse("<h:r xmlns:h=\"urn:h\"><h:old a=\"1\" h:b=\"2\">t<i/></h:old><after/></h:r>");
    // The document was given no selection prefixes, so the element is found by its local name.
    // Only that part is replaced; the prefix h stays.
    xmlNode *renamed = RenameElement(document->SelectSingleNode(QStringLiteral("//*[local-name()='old']")),
                                     QStringLiteral("new"));
    EXPECT_EQ(Inner(*document),
              QStringLiteral("<h:r xmlns:h=\"urn:h\"><h:new a=\"1\" h:b=\"2\">t<i/></h:new><after/></h:r>"));
    EXPECT_STREQ(reinterpret_cast<const char *>(renamed->next->name), "after");
    // Attributes are matched by value whatever their name or namespace: "2" removes h:b and leaves
    // a.
    RemoveAttrsByValue(renamed, QStringLiteral("2"));
    EXPECT_EQ(HasAttributes(renamed), true);
    RemoveAttrsByValue(renamed, QStringLiteral("1"));
    EXPECT_FALSE(HasAttributes(renamed));
}

TEST(XmlCopy, CopiesIntoAnotherDocumentSortNamespaces)
{
    const auto source = Parse("<t:tpl xmlns:t=\"urn:t\" xmlns:zel=\"urn:xslt-zel\" xmlns:o=\"urn:other\">"
                              "<t:p zel:content=\"x\" o:a=\"1\">hi<o:b/></t:p></t:tpl>");
    // The list of namespaces that survive the copy. Elements outside them move to the target's
    // namespace, and other attributes lose theirs.
    TNamespaces keep;
    keep.Add(QStringLiteral("zel"), QStringLiteral("urn:xslt-zel"));
    TXMLDOMDocument target;
    xmlNode *root = target.CreateElement(QStringLiteral("html"), QStringLiteral("urn:x"));
    target.SetDocumentElement(root);
    xmlNode *p = source->SelectSingleNode(QStringLiteral("/*/*"));
    // t:p becomes p, zel:content keeps its prefix because keep lists it, and o:a and o:b lose
    // theirs. The copy is appended to root together with its children.
    CopyNodeNs(p, root, target.Doc(), keep, QStringLiteral("urn:x"), QString(), true);
    EXPECT_EQ(Inner(target), QStringLiteral("<html xmlns=\"urn:x\"><p xmlns:zel=\"urn:xslt-zel\" "
                                            "zel:content=\"x\" a=\"1\">hi<b/></p></html>"));

    // Without a parent the copy stays loose and belongs to the caller, who frees it below. False
    // leaves out the children, and the given name replaces "p".
    xmlNode *shallow =
        CopyNodeNs(p, nullptr, target.Doc(), keep, QStringLiteral("urn:x"), QStringLiteral("div"), false);
    EXPECT_EQ(shallow->parent, nullptr);
    EXPECT_EQ(shallow->children, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(shallow->name), "div");
    xmlFreeNode(shallow);

    // The copies of the text and of b are appended to root behind p.
    const std::vector<xmlNode *> clones = CopyChildNodes(p, root);
    EXPECT_EQ(clones.size(), 2u);
    QStringList order;
    VisitChildNodes(
        root, [&](xmlNode *node) { order << QString::fromUtf8(reinterpret_cast<const char *>(node->name)); });
    // The visit goes down before it goes on: p, then its own text and b, then the two copies
    // beside it.
    EXPECT_EQ(order, QStringList({QStringLiteral("p"), QStringLiteral("text"), QStringLiteral("b"),
                                  QStringLiteral("text"), QStringLiteral("b")}));
}

// A copy made for a place beside its original stands for it there: once the original is gone, the
// document reads as before. Freeing the original also shows (under AddressSanitizer) that the copy
// shares no text or node with it. Trees that declare namespaces or hold entity references take
// libxml2's reconciling clone; the others are copied node by node with the namespaces in scope.
TEST(XmlCopy, SiblingCopyReplacesItsOriginal)
{
    const struct
    {
        const char *text;
        // The way of copying expected for this tree: true for node by node, false for the clone of
        // libxml2.
        bool direct;
    } cases[] = {
        {"<r xmlns=\"urn:x\" xmlns:z=\"urn:z\"><row z:a=\"1\" b=\"\">t<c>u</c><!--k--><?pi d?>"
         "<![CDATA[<x>]]></row></r>",
         true},
        {"<r xmlns:z=\"urn:z\"><z:row><z:c z:a=\"2\"/>long text of the row</z:row></r>", true},
        // libxml2's clone gives up on the second element of an ID, which every copy of such a row is.
        {"<r><row xml:id=\"a\">x</row></r>", true},
        {"<r><row xmlns:q=\"urn:q\" q:a=\"1\"><q:c/></row></r>", false},
        {"<r xmlns:z=\"urn:z\"><row><c xmlns=\"urn:c\"><d z:b=\"2\"/></c></row></r>", false},
        {"<!DOCTYPE r [<!ENTITY e \"v\">]><r><row a=\"x&e;\">&e;</row></r>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto document = Parse(c.text);
        xmlNode *original = document->DocumentElement()->children;
        const QString before = Inner(*document);
        // The way of copying is chosen once for the original, and each call of Copy then delivers
        // a new tree that is not linked anywhere.
        const TSiblingCopier copier(original);
        EXPECT_EQ(copier.Direct(), c.direct);
        xmlNode *copy = copier.Copy();
        EXPECT_EQ(copy->parent, nullptr);
        InsertBefore(copy, original);
        // Made while the first copy already stands in the tree, so repeated copying is covered as
        // well.
        xmlNode *second = copier.Copy();
        InsertBefore(second, original);
        // xmlFreeNode does not mend the links of the neighbours, so the node has to be unlinked
        // first.
        xmlUnlinkNode(original);
        xmlFreeNode(original);
        xmlUnlinkNode(second);
        xmlFreeNode(second);
        // Only the first copy is left. It must read like the original although that one and the
        // second copy have been freed.
        EXPECT_EQ(Inner(*document), before);
    }
}

} // namespace
