/*
 * Exercises the store imports that read from the system: "Reg=" for registry keys, "Dir=" for
 * folder listings and "Namespace=" for the prefixes the store knows. Each test prepares keys or
 * files, adds a value whose text names the source, and compares the XML that comes out, mostly as
 * one exact string, so the order of elements and attributes counts too. The second argument of
 * AddValue becomes the element name. When it is empty the import supplies one itself, such as
 * "txt" for the key ".txt".
 */
#include "foundation/registry/Registry.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/tests/StoreFixture.h"

#include <QDir>
#include <QFile>

#include <libxml/tree.h>

namespace {

using SystemImport = StoreFixture;

// xmlGetProp returns a copy that the caller has to release with xmlFree. It returns null for a
// missing attribute, which comes out here as an empty string.
QString Attr(xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, BAD_CAST name);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

// An empty name writes the default value of the key. ASSERT_TRUE needs a function returning void
// and leaves only this helper, so the calling test runs on after a failure.
void WriteKey(HKEY root, const QString &path, const QString &name, const QString &value)
{
    TRegistry registry;
    registry.SetRootKey(root);
    ASSERT_TRUE(registry.OpenKey(path, true));
    registry.WriteString(name, value);
}

TEST_F(SystemImport, RegistryKeyWithValuesAndSubkeysWhenDeep)
{
    WriteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\.txt"), QString(),
             QStringLiteral("txtfile"));
    WriteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\.txt"), QStringLiteral("Content Type"),
             QStringLiteral("text/plain"));
    WriteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\.txt\\ShellNew"),
             QStringLiteral("NullFile"), QString());
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Classes\\.txt"), false));
        registry.WriteInteger(QStringLiteral("Count"), 3);
    }
    // The same key is imported twice: first deep, with the short root name, then shallow, with the
    // long one. Both must report the long name in "path", and only the first may contain the
    // ShellNew subkey.
    store.AddValue(QStringLiteral("Reg=HKLM\\Software\\Classes\\.txt"), QString());
    TAddSource shallow;
    shallow.Value = QStringLiteral("Reg=HKEY_LOCAL_MACHINE\\Software\\Classes\\.txt");
    shallow.Deep = false;
    store.AddIntValue(shallow);
    // Values come before subkeys, and the integer 3 appears as decimal text.
    const QString values =
        QStringLiteral("<value name=\"\">txtfile</value><value name=\"Content Type\">text/plain</value>"
                       "<value name=\"Count\">3</value>");
    const QString head = QStringLiteral("<txt path=\"HKEY_LOCAL_MACHINE\\Software\\Classes\" name=\".txt\">");
    EXPECT_EQ(Imports(), head + values +
                             QStringLiteral("<key name=\"ShellNew\"><value name=\"NullFile\"/></key></txt>") +
                             head + values + QStringLiteral("</txt>"));
}

TEST_F(SystemImport, RegistryPathWithoutRootReadsTheUserHiveAndMissingKeysImportNothing)
{
    WriteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\X"), QStringLiteral("v"), QStringLiteral("1"));
    store.AddValue(QStringLiteral("Reg=Software\\X"), QStringLiteral("x"));
    store.AddValue(QStringLiteral("Reg=HKLM\\Software\\Missing"), QStringLiteral("gone"));
    EXPECT_EQ(
        Imports(),
        QStringLiteral("<x path=\"HKEY_CURRENT_USER\\Software\" name=\"X\"><value name=\"v\">1</value></x>"));
    // The missing key must leave no trace in the table of contents either, so only the entry for
    // "x" is counted.
    EXPECT_EQ(Toc().count(QStringLiteral("<item ")), 1);
}

TEST_F(SystemImport, FolderListingByPatternAndAttributes)
{
    // A folder whose own name matches the pattern: it is listed and its c.csv with it. The folder
    // "other" does not match, so d.csv stays out although its name would fit.
    QDir(dir.path()).mkpath(QStringLiteral("data/sub.csv"));
    QDir(dir.path()).mkpath(QStringLiteral("data/other"));
    Write(QStringLiteral("data/a.csv"), "1,2\n");
    Write(QStringLiteral("data/b.txt"), "x");
    Write(QStringLiteral("data/sub.csv/c.csv"), "3");
    Write(QStringLiteral("data/other/d.csv"), "4");
    const QString hidden = Write(QStringLiteral("data/.h.csv"), "hidden");
    // Read permission alone yields the "R" in the expected "R--H-"; the "H" goes with the leading
    // dot of the name.
    QFile::setPermissions(hidden, QFile::ReadOwner);
    store.AddValue(QStringLiteral("Dir=data/*.csv"), QStringLiteral("listing"));
    const QStringList names = [&] {
        QStringList list;
        for (xmlNode *node : store.Document().SelectNodes(QStringLiteral("/source/listing//entry")))
            list << Attr(node, "file") + QLatin1Char(':') + Attr(node, "attr");
        return list;
    }();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".h.csv:R--H-"), QStringLiteral("a.csv:-----"),
                                  QStringLiteral("sub.csv:-----"), QStringLiteral("c.csv:-----")}));
    xmlNode *a = store.Document().SelectSingleNode(QStringLiteral("/source/listing/entry[@file='a.csv']"));
    ASSERT_NE(a, nullptr);
    // The text is cut before " time=" because the file time differs from run to run. Size 4 is the
    // three characters "1,2" plus the newline.
    EXPECT_EQ(Xml(a).left(Xml(a).indexOf(QStringLiteral(" time="))),
              QStringLiteral(
                  "<entry name=\"a\" ext=\".csv\" file=\"a.csv\" type=\"file\" attr=\"-----\" size=\"4\""));
    EXPECT_NE(Xml(store.Document().SelectSingleNode(QStringLiteral("/source/listing")))
                  .indexOf(QStringLiteral("path=\"%1/data\"").arg(dir.path())),
              -1);
}

TEST_F(SystemImport, MissingFolderGivesAnEmptyListing)
{
    // Unlike a missing registry key, a missing folder still gives its element, with path and name
    // but no entries.
    store.AddValue(QStringLiteral("Dir=nowhere"), QStringLiteral("d"));
    EXPECT_EQ(Imports(), QStringLiteral("<d path=\"%1/nowhere\" name=\"nowhere\"/>").arg(dir.path()));
}

TEST_F(SystemImport, NamespacePrefixesOfTheStore)
{
    // Added prefixes follow the built-in "zel" and "h".
    store.AddNamespace(QStringLiteral("one"), QStringLiteral("urn:one"));
    store.AddValue(QStringLiteral("Namespace="), QString());
    EXPECT_EQ(Imports(), QStringLiteral("<namespace><entry name=\"zel\" value=\"urn:xslt-zel\"/>"
                                        "<entry name=\"h\" value=\"http://www.w3.org/1999/xhtml\"/>"
                                        "<entry name=\"one\" value=\"urn:one\"/></namespace>"));
}

} // namespace
