/*
 * Runs the OneNote import against a fake link in place of the application and checks what arrives
 * in the store. The fixture registers a factory for the link; AddValue with "OneNote=" then
 * fetches a page and with "OneNoteCat=" a part of the hierarchy, and the tests read the IDs below
 * /source by XPath. The factory outlives a single test, so the fixture clears it again, and the
 * test without the application depends on that.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/importers/OneNote.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "testsupport/Caught.h"

#include <libxml/tree.h>

namespace {

// The hierarchy text in FakeLink repeats this URI. Both have to agree, or the XPath steps with the
// prefix "one" find nothing.
const char *const Ns = "urn:notebooks";

// Answers like the notebook application from one hierarchy document (a notebook lists its sections before
// its section groups, as the application does): the subtree of the asked object cut
// to the scope, and page XML by page id.
class FakeLink : public OneNote::TOneNote
{
public:
    explicit FakeLink(QStringList &asked, bool pageOnScreen = true) : FAsked(asked)
    {
        // "Plans" and its page "Kick-off" occur twice, directly under "Work" and inside the group
        // "Projects", so a path that skips the group has to lead to other IDs than one that names
        // it.
        FHierarchy.LoadXml(QByteArray(R"(<one:Notebooks xmlns:one="urn:notebooks">
  <one:Notebook name="Work" ID="{N1}" isCurrentlyViewed="true">
    <one:Section name="Plans" ID="{S2}" isCurrentlyViewed="true">
      <one:Page name="Kick-off" ID="{P2}"/><one:Page name="Review" ID="{P3}" isCurrentlyViewed="true"/>
    </one:Section>
    <one:SectionGroup name="Projects" ID="{G1}">
      <one:Section name="Plans" ID="{S1}"><one:Page name="Kick-off" ID="{P1}"/></one:Section>
    </one:SectionGroup>
  </one:Notebook>
  <one:Notebook name="Home" ID="{N2}"><one:Section name="Garden" ID="{S3}"/></one:Notebook>
</one:Notebooks>)"));
        TNamespaces namespaces;
        namespaces.Add(QStringLiteral("one"), QLatin1String(Ns));
        FHierarchy.SetSelectionNamespaces(namespaces);
        // Only the page loses its mark; its notebook and section stay marked, so the import has to
        // notice that the last step is missing.
        if (!pageOnScreen)
            xmlUnsetProp(FHierarchy.SelectSingleNode(QStringLiteral("//*[@ID='{P3}']")),
                         BAD_CAST "isCurrentlyViewed");
    }
    QString GetHierarchy(const QString &nodeId, OneNote::THierarchyScope scope) override
    {
        FAsked << QStringLiteral("%1 %2").arg(nodeId).arg(int(scope));
        // An empty ID asks for the root. An ID that does not occur gives an empty text below.
        xmlNode *node = nodeId.isEmpty()
                            ? FHierarchy.DocumentElement()
                            : FHierarchy.SelectSingleNode(QStringLiteral("//*[@ID='%1']").arg(nodeId));
        if (!node)
            return QString();
        // Works on a deep copy, as the cut frees nodes and the next question needs the whole
        // hierarchy. The copy is not linked into the document, so it has to be freed here.
        xmlNode *copy = xmlDocCopyNode(node, FHierarchy.Doc(), 1);
        Cut(copy, scope, 0);
        const QString text = StoreFixture::Xml(copy);
        xmlFreeNode(copy);
        return text;
    }
    QString GetPageContent(const QString &pageId, int info) override
    {
        // Answers for any ID without looking it up, and writes the ID and the info value into the
        // page so that the tests can read back what was asked.
        return QStringLiteral(
                   "<one:Page xmlns:one=\"%1\" ID=\"%2\" info=\"%3\"><one:Title>T</one:Title></one:Page>")
            .arg(QLatin1String(Ns), pageId)
            .arg(info);
    }
    QString NameSpace() const override { return QLatin1String(Ns); }

private:
    // Drops what lies below the scope: nothing for self, one level for children, elements below notebooks,
    // sections or pages for the other scopes.
    static void Cut(xmlNode *node, OneNote::THierarchyScope scope, int depth)
    {
        for (xmlNode *child = node->children; child;) {
            // Read before the child may be freed, as its next pointer is gone after that.
            xmlNode *next = child->next;
            const QByteArray name(reinterpret_cast<const char *>(child->name));
            // With hsChildren the direct children are seen at depth 0 and stay, and what lies
            // below them goes. For {N1} this keeps {S2} and {G1} but drops the pages and {S1}.
            const bool drop = (scope == OneNote::hsSelf) || (scope == OneNote::hsChildren && depth > 0) ||
                              (scope == OneNote::hsNotebooks && name != "Notebook") ||
                              (scope == OneNote::hsSections && name == "Page");
            if (drop) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            } else {
                Cut(child, scope, depth + 1);
            }
            child = next;
        }
    }

    TXMLDOMDocument FHierarchy;
    // Refers to the list of the fixture, which therefore has to outlive each link.
    QStringList &FAsked;
};

class OneNoteImport : public StoreFixture
{
protected:
    OneNoteImport()
    {
        OneNote::SetLinkFactory([this] { return std::make_unique<FakeLink>(asked); });
    }
    ~OneNoteImport() override { OneNote::SetLinkFactory({}); }

    QStringList Ids(const QString &xpath)
    {
        QStringList ids;
        for (xmlNode *node : store.Document().SelectNodes(xpath)) {
            // xmlGetProp returns a copy that the caller frees. For a node without an ID it is
            // null, which becomes an empty entry in the list.
            xmlChar *id = xmlGetProp(node, BAD_CAST "ID");
            ids << QString::fromUtf8(reinterpret_cast<const char *>(id));
            xmlFree(id);
        }
        return ids;
    }

    QStringList asked;
};

TEST_F(OneNoteImport, CatalogPaths)
{
    const struct
    {
        const char *path;
        const char *xpath;
        QStringList ids;
    } cases[] = {
        {"*", "/source/one:c/one:Notebook", {"{N1}", "{N2}"}},
        {"Work", "/source/one:c[@ID]", {"{N1}"}},
        {"Work/*", "/source/one:c//one:Section", {"{S2}", "{S1}"}},
        {"Work/Projects", "/source/one:c[@ID]", {"{G1}"}},
        {"Work/Projects/Plans/*", "/source/one:c/one:Page", {"{P1}"}},
        {"Work/Plans/*", "/source/one:c/one:Page", {"{P2}", "{P3}"}},
        {"Work/Plans/Review", "/source/one:c[@ID]", {"{P3}"}},
        {"*/Garden", "/source/one:c[@ID]", {"{S3}"}},
        {"{N2}", "/source/one:c/one:Section", {"{S3}"}},
    };
    for (const auto &c : cases) {
        // Starts each case with an empty store; otherwise the elements of earlier cases would
        // match the same XPath.
        store.Done();
        store.Init();
        store.AddValue(QStringLiteral("OneNoteCat=") + QString::fromUtf8(c.path), QStringLiteral("c"));
        EXPECT_EQ(Ids(QString::fromUtf8(c.xpath)), c.ids) << c.path;
    }
}

// A lone "*" stands for the page on screen, here {P3}. {P9} is not in the hierarchy and still
// arrives, so an ID goes to the link without a search.
TEST_F(OneNoteImport, PagesByPathIdAndTheOneOnScreen)
{
    const struct
    {
        const char *path;
        const char *id;
    } cases[] = {
        {"Work/Projects/Plans/Kick-off", "{P1}"},
        {"Work/Plans/Kick-off", "{P2}"},
        {"{P9}", "{P9}"},
        {"*", "{P3}"},
    };
    for (const auto &c : cases) {
        store.Done();
        store.Init();
        store.AddValue(QStringLiteral("OneNote=") + QString::fromUtf8(c.path), QStringLiteral("p"));
        EXPECT_EQ(Ids(QStringLiteral("/source/one:p")), QStringList{QString::fromUtf8(c.id)}) << c.path;
        // Goes down to the title and back up, so it matches only a page that was asked for with
        // info 1 and came with its content.
        EXPECT_EQ(Ids(QStringLiteral("/source/one:p[@info='1']/one:Title/..")),
                  QStringList{QString::fromUtf8(c.id)});
    }
}

TEST_F(OneNoteImport, MissingObjectsImportNothingAndTwoSourcesShareThePrefix)
{
    store.AddValue(QStringLiteral("OneNote=Work/Nowhere/Page"), QStringLiteral("p"));
    store.AddValue(QStringLiteral("OneNoteCat=Private"), QStringLiteral("c"));
    // A path that leads nowhere is no error: nothing is imported and the store goes on taking
    // values.
    EXPECT_EQ(Imports(), QString());
    store.AddValue(QStringLiteral("OneNote=Work/Plans/Review"), QStringLiteral("a"));
    store.AddValue(QStringLiteral("OneNoteCat=Home"), QStringLiteral("b"));
    EXPECT_EQ(Ids(QStringLiteral("/source/one:a | /source/one:b")),
              (QStringList{QStringLiteral("{P3}"), QStringLiteral("{N2}")}));
}

TEST_F(OneNoteImport, NoPageOnScreen)
{
    // Replaces the factory that the fixture has just set, before the first value asks for a link.
    OneNote::SetLinkFactory([this] { return std::make_unique<FakeLink>(asked, false); });
    EXPECT_EQ(Caught<EImportError>([&] { store.AddValue(QStringLiteral("OneNote=*"), QString()); }).message(),
              QStringLiteral("In OneNote ist keine Seite sichtbar"));
}

TEST_F(OneNoteImport, PrefixBoundToAnotherNamespaceFails)
{
    // Has to come before the import, which then finds its prefix taken by another URI and raises
    // an error instead of rebinding it.
    store.AddNamespace(QStringLiteral("one"), QStringLiteral("urn:other"));
    EXPECT_EQ(Caught<EImportError>([&] {
                  store.AddValue(QStringLiteral("OneNote=Work/Plans/Review"), QString());
              }).message(),
              QStringLiteral("Das Namensraum-Präfix \"one\" wird schon verwendet"));
}

// Does not use the fixture, so no factory is set and CreateLink has to raise.
TEST(OneNoteLink, WithoutTheApplicationTheLinkCannotBeMade)
{
    EXPECT_EQ(Caught<EZelError>([] { OneNote::CreateLink(); }).message(),
              QStringLiteral("Klasse nicht registriert"));
}

} // namespace
