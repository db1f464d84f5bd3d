/*
 * Checks what the store makes of the values, files and records handed to it: which element each
 * one becomes, what the catalogue records about it and when nothing is added. Most tests add
 * something and then compare the serialised imports or catalogue with the exact text expected, so
 * a change in attribute order or whitespace shows up as well. Other tests build a second store on
 * the same session, either to give it importers of their own or to start from an empty document.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/importers/Zep.Import.Values.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "testsupport/Caught.h"

#include <libxml/tree.h>

namespace {

using Store = StoreFixture;

TEST_F(Store, FreshDocumentHoldsHeaderRootAndSystemElement)
{
    EXPECT_EQ(QString::fromUtf8(store.Document().Xml()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?zel-app progid=\"zep.source\"?>\n"
                             "<source xmlns:zel=\"urn:xslt-zel\">\n  <system/>\n</source>\n"));
}

TEST_F(Store, DoneStartsAFreshDocument)
{
    store.AddValue(QStringLiteral("'x'"), QStringLiteral("a"));
    store.Done();
    store.Init();
    EXPECT_EQ(Imports(), QString());
    EXPECT_EQ(Toc(), QString());
}

// Three forms of nothing: a null variant, a text of blanks, and the prefix "Null=", whatever
// follows it. None of them may leave an empty element or a catalogue entry behind.
TEST_F(Store, EmptyValueAddsNothing)
{
    store.AddValue(QVariant(), QStringLiteral("a"));
    store.AddValue(QStringLiteral("   "), QStringLiteral("a"));
    store.AddValue(QStringLiteral("Null=anything"), QStringLiteral("a"));
    EXPECT_EQ(Imports(), QString());
    EXPECT_EQ(Toc(), QString());
}

TEST_F(Store, ImportIsEnteredInTheCatalogue)
{
    store.AddValue(QStringLiteral("Hello"), QStringLiteral("greeting"));
    EXPECT_EQ(Imports(), QStringLiteral("<greeting>Hello</greeting>"));
    EXPECT_EQ(Toc(),
              QStringLiteral(
                  "<toc><item name=\"greeting\" origin=\"Extern\" class=\"Text\" deep=\"True\"/></toc>"));
}

TEST_F(Store, SourceRecordAttributesTargetAndSelection)
{
    store.AddValue(QStringLiteral("<list><a>1</a><b>2</b><a>3</a></list>"), QStringLiteral("first"));
    TAddSource source;
    source.Name = QStringLiteral("picked");
    source.Value = QStringLiteral("<list><a>1<i/></a><b>2</b><a>3</a></list>");
    source.Select = QStringLiteral("a");
    source.Deep = true;
    // The second pair has an empty name, which no XML attribute can have, and must be passed over;
    // only "kind" appears in the result.
    source.Attrs = {{QStringLiteral("kind"), QStringLiteral("x")}, {QString(), QString()}};
    // The last child of the root is the element "first" added above, so the import goes inside it
    // and not beside it. The selection "a" drops the "b", and the deep copy keeps the nested "i".
    source.Target = store.Document().DocumentElement()->last;
    store.AddIntValue(source);
    EXPECT_EQ(Imports(),
              QStringLiteral(
                  "<first><a>1</a><b>2</b><a>3</a><picked kind=\"x\"><a>1<i/></a><a>3</a></picked></first>"));
    EXPECT_NE(Toc().indexOf(QStringLiteral("origin=\"Intern\" class=\"XML\" deep=\"True\" select=\"a\"")), -1)
        << Toc().toStdString();
}

// A shallow copy drops child elements together with their text, so "i" and its "x" vanish. The
// pieces "one" and " two" on either side are joined into one text, which ends up behind the
// comment. The record has no name, so the element keeps the name "list" from the source.
TEST_F(Store, ShallowSelectionClonesWithMergedText)
{
    TAddSource source;
    source.Value = QStringLiteral("<list><a>one<i>x</i> two<!--c--></a></list>");
    source.Select = QStringLiteral("a");
    source.Deep = false;
    store.AddIntValue(source);
    EXPECT_EQ(Imports(), QStringLiteral("<list><a><!--c-->one two</a></list>"));
}

// Importers that read every source as a text telling what the store asked for.
class TTellingImporters : public IImporters
{
public:
    std::unique_ptr<TImport> ForValue(TStore &store, const QVariant &value) const override
    {
        return Told(store, QStringLiteral("value ") + value.toString());
    }
    std::unique_ptr<TImport> ForText(TStore &store, const QString &value) const override
    {
        return Told(store, QStringLiteral("text ") + value);
    }
    std::unique_ptr<TImport> ForFile(TStore &store, const QString &fileName, TSrcFileType type) const override
    {
        return Told(store, QStringLiteral("file %1 of type %2").arg(fileName).arg(int(type)));
    }
    std::unique_ptr<TImport> ForXmlText(TStore &store, const QString &xml) const override
    {
        return Told(store, QStringLiteral("xml ") + xml);
    }

private:
    // Each importer method ends here, so the text in the store shows which method was asked and
    // with what arguments.
    static std::unique_ptr<TImport> Told(TStore &store, const QString &text)
    {
        return MakeImport<TText>(store, &TImport::CreateFromText, text);
    }
};

TEST_F(Store, EverySourceIsReadByTheImportersTheStoreWasGiven)
{
    const TTellingImporters importers;
    TStore own(session, importers);
    own.Init();
    own.AddValue(QStringLiteral("Json={}"), QStringLiteral("a"));
    // The file does not exist, which does no harm, as these importers never open it. The store
    // itself must turn stNull into the JSON type by the extension before it asks them.
    own.AddFile(QStringLiteral("data.json"), stNull);
    const QString imports = Xml(own.Document().DocumentElement());
    EXPECT_NE(imports.indexOf(QStringLiteral("value Json={}")), -1) << imports.toStdString();
    EXPECT_NE(imports.indexOf(QStringLiteral("file data.json of type %1").arg(int(stJsonFile))), -1)
        << imports.toStdString();
    EXPECT_EQ(own.CreateTextImport(QStringLiteral("Reg=x"))->ClassName(), QStringLiteral("Text"));
    own.Done();
}

TEST_F(Store, AddFileOfAnUnlistedExtensionIsText)
{
    Write(QStringLiteral("notes.abc"), "plain words");
    Write(QStringLiteral("end."), "dotted");
    store.AddFile(QStringLiteral("notes.abc"), stNull);
    // A name that ends in a dot has an empty extension, and the element is named after the part
    // before the dot.
    store.AddFile(QStringLiteral("end."), stNull);
    EXPECT_EQ(Imports(), QStringLiteral("<notes>plain words</notes><end>dotted</end>"));
}

// The dot at the end must not make the sentence pass for a file name. Without a name of its own,
// the import is called "text".
TEST_F(Store, TextEndingInADotIsImportedAsText)
{
    store.AddValue(QStringLiteral("Hello world."), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<text>Hello world.</text>"));
}

// Repeating a prefix with the same URI is accepted, while the same prefix for another URI is an
// error. The element carries the prefix "o", yet "one:x" finds it, since the URI decides.
TEST_F(Store, NamespacePrefixes)
{
    store.AddNamespace(QStringLiteral("one"), QStringLiteral("urn:one"));
    store.AddNamespace(QStringLiteral("one"), QStringLiteral("urn:one"));
    EXPECT_EQ(Caught<EImportError>([&] {
                  store.AddNamespace(QStringLiteral("one"), QStringLiteral("urn:two"));
              }).message(),
              QStringLiteral("Das Namensraum-Präfix \"one\" wird schon verwendet"));
    xmlNode *root = store.Document().DocumentElement();
    xmlNode *element =
        xmlNewChild(root, xmlNewNs(root, BAD_CAST "urn:one", BAD_CAST "o"), BAD_CAST "x", nullptr);
    EXPECT_EQ(store.Document().SelectNodes(QStringLiteral("//one:x")), std::vector<xmlNode *>{element});
}

// The node belongs to the caller, who must free it, and neither the imports nor the catalogue know
// of it. A null value gives no node.
TEST_F(Store, EncodeNodeOfAnXmlFileLeavesTheStoreUnchanged)
{
    Write(QStringLiteral("d.xml"), "<doc><v>1</v></doc>");
    xmlNode *node = store.EncodeNode(QStringLiteral("d.xml"), QString());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Xml(node), QStringLiteral("<doc><v>1</v></doc>"));
    xmlFreeNode(node);
    EXPECT_EQ(Imports(), QString());
    EXPECT_EQ(Toc(), QString());
    EXPECT_EQ(store.EncodeNode(QVariant(), QString()), nullptr);
}

// A client document is taken over only if its root is "source" and the store has no import yet.
// The system element then hangs under the new root and carries the session's title.
TEST_F(Store, ReplaceTakesTheClientDocumentWhileNothingIsImported)
{
    auto client = std::make_shared<TXMLDOMDocument>();
    ASSERT_TRUE(client->LoadXml("<source><data>1</data></source>"));
    session.Title = QStringLiteral("Run");
    EXPECT_TRUE(store.Replace(QVariant::fromValue(TDocumentRef(client))));
    EXPECT_EQ(Imports(), QStringLiteral("<data>1</data>"));
    EXPECT_NE(Xml(store.SysNode()).indexOf(QStringLiteral("title=\"Run\"")), -1);
    EXPECT_EQ(store.SysNode()->parent, store.Document().DocumentElement());

    auto other = std::make_shared<TXMLDOMDocument>();
    ASSERT_TRUE(other->LoadXml("<source/>"));
    store.AddValue(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(store.Replace(QVariant::fromValue(TDocumentRef(other))));
    auto wrongRoot = std::make_shared<TXMLDOMDocument>();
    ASSERT_TRUE(wrongRoot->LoadXml("<data/>"));
    TStore fresh(session, BuiltinImporters());
    fresh.Init();
    EXPECT_FALSE(fresh.Replace(QVariant::fromValue(TDocumentRef(wrongRoot))));
    // The right markup as a plain text is not enough; the value must hold a document. After two
    // refusals the store still accepts "other", which the first store had turned down.
    EXPECT_FALSE(fresh.Replace(QStringLiteral("<source/>")));
    EXPECT_TRUE(fresh.Replace(QVariant::fromValue(TDocumentRef(other))));
    fresh.Done();
}

// Setting the information clears the session's mark, a later change sets it again, and Refresh
// brings the system element up to date. The relative path "data" is completed with the template
// folder and a closing slash.
TEST_F(Store, SystemInformationFollowsTheSession)
{
    session.Title = QStringLiteral("First");
    store.SetSysInfo();
    EXPECT_FALSE(session.DirtySysInfo);
    session.Title = QStringLiteral("Second");
    session.SourcePath().SetByRule(QStringLiteral("data"));
    EXPECT_TRUE(session.DirtySysInfo);
    store.Refresh();
    EXPECT_NE(Xml(store.SysNode()).indexOf(QStringLiteral("title=\"Second\"")), -1);
    EXPECT_NE(Xml(store.SysNode()).indexOf(QStringLiteral("source.input=\"%1/data/\"").arg(dir.path())), -1);
}

TEST_F(Store, VariablesLiveWithTheRun)
{
    EXPECT_TRUE(store.Variables().Find(QStringLiteral("quot")));
    store.Done();
    EXPECT_FALSE(store.Variables().Find(QStringLiteral("quot")));
    // The fixture's destructor calls Done once more, so the store is started again to give it a
    // run to end.
    store.Init();
}

} // namespace
