/*
 * Checks the XML that resource modules ("Res=") and the session's media catalog ("Catalog=") leave
 * in the store. A test hands the store a source string and compares the text from Imports(), so
 * the order of elements and attributes counts as well as their content; a module that fails to
 * load is compared by its message. The catalog takes its media from the session's provider, which
 * the listing test fills before its first import. Both suites are aliases of one fixture, which
 * GoogleTest builds afresh for each test.
 */
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "testsupport/Caught.h"

namespace {

using ResourceImport = StoreFixture;
using CatalogImport = StoreFixture;

TEST_F(ResourceImport, ListsHtmlAndTemplateResourcesWithoutDepthAndEveryTypeWithIt)
{
    // No name is given, so the element is named after the file without folder and extension. The
    // flat list has no types and leaves out the "logo" entry that the deep listing shows.
    TAddSource shallow;
    shallow.Value = QStringLiteral("Res=/opt/zep/ZepModul.so");
    shallow.Deep = false;
    store.AddIntValue(shallow);
    EXPECT_EQ(Imports().toStdString(),
              QStringLiteral("<ZepModul path=\"/opt/zep/ZepModul.so\">"
                             "<entry name=\"bericht\" ext=\".htm\"/><entry name=\"7\"/>"
                             "<entry name=\"vorlage\" ext=\".xsl\"/></ZepModul>")
                  .toStdString());
}

TEST_F(ResourceImport, DeepListingGroupsByType)
{
    // A given name becomes the element, and the module's own name moves to an attribute. Types are
    // ordered as text, so "2110" comes before "23".
    store.AddValue(QStringLiteral("Res=ZepModul"), QStringLiteral("modul"));
    EXPECT_EQ(
        Imports(),
        QStringLiteral("<modul path=\"ZepModul\" name=\"ZepModul\">"
                       "<type name=\"10\"><entry name=\"logo\" ext=\".bin\"/></type>"
                       "<type name=\"2110\"><entry name=\"7\"/><entry name=\"vorlage\" ext=\".xsl\"/></type>"
                       "<type name=\"23\"><entry name=\"bericht\" ext=\".htm\"/></type></modul>"));
}

TEST_F(ResourceImport, ModuleLoadedFromItsLibrary)
{
    TAddSource shallow;
    // The macro must expand to a string literal, since it is joined to "Res=" at compile time.
    shallow.Value = QStringLiteral("Res=" ZEP_TEST_MODULE);
    shallow.Deep = false;
    store.AddIntValue(shallow);
    EXPECT_EQ(Imports().toStdString(),
              QStringLiteral("<ZepTestModul path=\"%1\"><entry name=\"hilfe\" ext=\".html\"/>"
                             "</ZepTestModul>")
                  .arg(QStringLiteral(ZEP_TEST_MODULE))
                  .toStdString());
}

TEST_F(ResourceImport, ModuleThatCannotBeLoadedIsAnError)
{
    // The relative name is resolved against the fixture's folder, so the message carries the full
    // path.
    const auto error =
        Caught<EImportError>([&] { store.AddValue(QStringLiteral("Res=fehlt.so"), QString()); });
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("Datei \"%1/fehlt.so\" nicht gefunden").arg(dir.path()));
    // A file that is there but no library.
    const QString broken = Write(QStringLiteral("kaputt.so"), "keine Bibliothek");
    EXPECT_EQ(QString::fromUtf8(Caught<EImportError>([&] {
                                    store.AddValue(QStringLiteral("Res=kaputt.so"), QString());
                                }).what()),
              QStringLiteral("Datei \"%1\" nicht gefunden").arg(broken));
}

TEST_F(CatalogImport, WithoutProviderTheCatalogIsEmpty)
{
    store.AddValue(QStringLiteral("Catalog="), QString());
    // Without a given name the element is called "catalog"; the import itself must not create a
    // provider.
    EXPECT_EQ(Imports(), QStringLiteral("<catalog/>"));
    EXPECT_FALSE(session.HasProvider());
}

TEST_F(CatalogImport, ListsEveryMediumOrOnlyTheUnresolvedReferences)
{
    // The hex escape ends before "P", which is no hex digit, so the file has four bytes and the
    // list says size 4.
    const QString picture = Write(QStringLiteral("bild.png"), "\x89PNG");
    TProvider &provider = *session.Provider();
    provider.Add(
        std::make_unique<TLinkMedium>(QStringLiteral("fehlt.css"), QStringLiteral("/html/head/link")));
    provider.Add(
        std::make_unique<TLinkMedium>(QStringLiteral("fehlt.css"), QStringLiteral("/html/head/link")));
    provider.Add(
        std::make_unique<TLinkMedium>(QStringLiteral("fehlt.css"), QStringLiteral("/html/body/div")));
    provider.Add(std::make_unique<TFileMedium>(QStringLiteral("bild.png"), picture));
    provider.Add(std::make_unique<TTxtMedium>(QStringLiteral("notiz.txt"), QStringLiteral("Kraft")));
    // This name is also defined by the text above, so both merge into one item with one definition
    // and one reference, and "Unresolved" skips it.
    provider.Add(std::make_unique<TLinkMedium>(QStringLiteral("notiz.txt"), QStringLiteral("/html/body/a")));
    provider.Add(std::make_unique<THtmlMedium>(QStringLiteral("seite.html"), nullptr, teUtf8));

    store.AddValue(QStringLiteral("Catalog="), QStringLiteral("alle"));
    store.AddValue(QStringLiteral("Catalog=Unresolved"), QStringLiteral("offen"));
    // Items are sorted by name, not by order of adding. The three links to fehlt.css give refs 3,
    // split by path into 2 and 1.
    EXPECT_EQ(
        Imports(),
        QStringLiteral(
            "<alle>"
            "<item name=\"bild.png\" type=\"file\" defs=\"1\" refs=\"0\" size=\"4\" stored=\"\" path=\"%1\"/>"
            "<item name=\"fehlt.css\" type=\"link\" defs=\"0\" refs=\"3\" size=\"0\" stored=\"\"/>"
            "<item name=\"notiz.txt\" type=\"txt\" defs=\"1\" refs=\"1\" size=\"5\" stored=\"\"/>"
            "<item name=\"seite.html\" type=\"html\" defs=\"1\" refs=\"0\" size=\"0\" stored=\"\"/>"
            "</alle>"
            "<offen><item name=\"fehlt.css\" refs=\"3\">"
            "<item path=\"/html/head/link\" count=\"2\"/><item path=\"/html/body/div\" count=\"1\"/>"
            "</item></offen>")
            .arg(picture));
}

} // namespace
