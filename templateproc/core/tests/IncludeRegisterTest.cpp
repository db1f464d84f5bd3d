/*
 * Tests how include sources are merged into one document, and how a file's own instructions and
 * the registry settle its program id, template and plugin. The Include tests write files below a
 * temporary folder, load them by name or as text, and look at the document that TInclude has built
 * up. The Register tests parse the instructions at the top of a file, then look names up before
 * and after writing their keys.
 */
#include "foundation/registry/Registry.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "templateproc/core/xml/Zep.Register.h"
#include "testsupport/Caught.h"

#include <QFile>

#include <libxml/tree.h>

namespace {

// Sets up a session whose include folder is inc below a temporary directory. The members are
// destroyed in reverse order, so include goes before the session it was built with, and the
// directory goes last.
class Include : public testing::Test
{
protected:
    Include()
    {
        session.TemplatePath().SetByCall(dir.path());
        session.IncludePath().SetByRule(QStringLiteral("inc"));
        // Write() opens its files inside this folder and does not create it.
        QDir(dir.path()).mkpath(QStringLiteral("inc"));
        include.Init();
    }
    ~Include() override { include.Done(); }

    void Write(const QString &name, const QByteArray &content)
    {
        QFile file(dir.filePath(QStringLiteral("inc/") + name));
        // A failed ASSERT leaves only this helper; the calling test goes on without the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString Children() { return StoreFixture::Xml(include.Document().DocumentElement()); }

    QTemporaryDir dir;
    TSession session;
    TInclude include{session};
};

TEST_F(Include, ContentOfFilesAndTextsInLoadOrder)
{
    // Only what stands inside a root element is taken over, text between elements included; the
    // roots parts, more and lib vanish.
    Write(QStringLiteral("parts.xml"), "<parts><p id=\"1\"/>text<q/></parts>");
    Write(QStringLiteral("parts.inc"), "  <more><r/></more>");
    // Blanks around the file name are ignored, as are those before the first tag in parts.inc.
    include.Load(QStringLiteral(" parts.xml "));
    include.Load(QStringLiteral("<lib><a/><b/></lib>"));
    include.Load(QStringLiteral("parts.inc"));
    EXPECT_EQ(Children(),
              QStringLiteral("<include xmlns=\"urn:xslt-zel\"><p id=\"1\"/>text<q/><a/><b/><r/></include>"));
    EXPECT_NE(include.Document().Xml().indexOf("<?zel-app progid=\"zep.include\"?>"), -1);
}

TEST_F(Include, UnknownFormatsAndBrokenFiles)
{
    Write(QStringLiteral("notes.inc"), "plain words");
    Write(QStringLiteral("broken.xml"), "<a><b></a>");
    // An .inc file may hold various formats, so plain words there are an unknown format, whereas
    // an .xml file with bad markup is a parse error.
    EXPECT_EQ(Caught<EZelError>([&] { include.Load(QStringLiteral("notes.inc")); }).message(),
              QStringLiteral("Das Format der Einfügung \"notes.inc\" kann nicht erkannt werden"));
    EXPECT_THROW(include.Load(QStringLiteral("broken.xml")), EDomError);
    EXPECT_THROW(include.Load(QStringLiteral("<a><b></a>")), EDomError);
    // A missing file also fails according to its extension: as a document error for .xml, as a
    // read error for .inc.
    EXPECT_THROW(include.Load(QStringLiteral("missing.xml")), EDomError);
    EXPECT_THROW(include.Load(QStringLiteral("missing.inc")), EReadError);
    // An empty source is no error; it yields no node.
    EXPECT_EQ(include.DoLoad(QString()), nullptr);
}

class Register : public StoreFixture
{
protected:
    void Registered(const QString &key, const QString &name, const QString &value)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // The second argument creates the key if it does not exist yet.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Wendrasoll\\ZelApp\\") + key, true));
        registry.WriteString(name, value);
    }
};

TEST_F(Register, InstructionsAtTheTopOfAFile)
{
    // Each row holds one rule. Separate instructions add up, but a template after the progid in
    // the same instruction is ignored. Doubled quotes stand for one. An unquoted value runs to the
    // end of the instruction, hence "lib rest". An mso-application instruction sets the flag, and
    // the progid of the zel-app after it is not used.
    const struct
    {
        const char *content;
        const char *progId;
        const char *templ;
        const char *plugin;
        bool mso;
    } cases[] = {
        {"<?zel-app progid=\"My.Doc\"?><?zel-app template=\"t.xml\"?><d/>", "My.Doc", "t.xml", "", false},
        {"<?zel-app progid=\"A\" template=\"t.xml\"?><d/>", "A", "", "", false},
        {"<?zel-app progid=\"Say \"\"hi\"\"\" rest?><d/>", "Say \"hi\"", "", "", false},
        {"<?zel-app plugin=lib rest?><d/>", ".xml", "", "lib rest", false},
        {"<?mso-application progid=\"Word.Document\"?><?zel-app progid=\"X\"?><d/>", ".xml", "", "", true},
    };
    for (const auto &c : cases) {
        // Every row overwrites the same file, so where no progid is found the expected fallback is
        // its extension, .xml.
        const QString file = Write(QStringLiteral("f.xml"), c.content);
        TProcInstr info;
        ReadProcInstr(file, info);
        EXPECT_EQ(info.ProgId, QString::fromUtf8(c.progId)) << c.content;
        EXPECT_EQ(info.Template, QString::fromUtf8(c.templ)) << c.content;
        EXPECT_EQ(info.Plugin, QString::fromUtf8(c.plugin)) << c.content;
        EXPECT_EQ(info.IsMsoApp, c.mso) << c.content;
        EXPECT_TRUE(info.IsXml) << c.content;
    }
    TProcInstr plain;
    ReadProcInstr(Write(QStringLiteral("data.abc"), "just text"), plain);
    EXPECT_EQ(plain.ProgId, QStringLiteral(".abc"));
    EXPECT_FALSE(plain.IsXml);
}

TEST_F(Register, RegistrationArea)
{
    TProgInfo info;
    // This lookup and the ones like it below expect that nothing is registered under the name yet.
    EXPECT_FALSE(ReadProgIdInfo(QStringLiteral(".abc"), info));
    Registered(QStringLiteral("ProgId\\.abc"), QStringLiteral("Template"), QStringLiteral("/t/abc.xml"));
    Registered(QStringLiteral("ProgId\\.abc"), QStringLiteral("Type"), QStringLiteral(".json"));
    ASSERT_TRUE(ReadProgIdInfo(QStringLiteral(".abc"), info));
    EXPECT_EQ(info.Template, QStringLiteral("/t/abc.xml"));
    // The registered Type is an extension, .json, and comes back as the matching source type.
    EXPECT_EQ(info.DocType, stJsonFile);
    EXPECT_TRUE(info.Plugin.isEmpty());

    // An unregistered template name is returned unchanged, so the result alone does not show
    // whether a registration exists.
    EXPECT_EQ(GetTemplateFile(QStringLiteral("Report")), QStringLiteral("Report"));
    Registered(QStringLiteral("Template\\Report"), QString(), QStringLiteral("/t/report.xml"));
    EXPECT_EQ(GetTemplateFile(QStringLiteral("Report")), QStringLiteral("/t/report.xml"));

    QString plugin;
    EXPECT_FALSE(GetPluginFile(QStringLiteral("Bar"), plugin));
    Registered(QStringLiteral("Plugin\\Bar"), QString(), QStringLiteral("/p/libbar.so"));
    EXPECT_TRUE(GetPluginFile(QStringLiteral("Bar"), plugin));
    EXPECT_EQ(plugin, QStringLiteral("/p/libbar.so"));
    // The key exists here but only with a named value. The plugin path is read from the unnamed
    // one, so the lookup still fails.
    Registered(QStringLiteral("Plugin\\Empty"), QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_FALSE(GetPluginFile(QStringLiteral("Empty"), plugin));
}

} // namespace
