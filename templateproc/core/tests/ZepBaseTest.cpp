/*
 * Checks TZelBase, which loads, creates and saves XML documents according to the settings of a
 * session. The fixture supplies a temporary template and report folder, a session that answers
 * from plain fields and records the save calls, and a small concrete object on top of both. A test
 * changes the session or writes a file, makes a call, and then looks at the document, the folder
 * or the recorded names. Load failures arrive as EDomError or EReadError, and their German
 * messages are part of what is checked.
 */
#include "foundation/xml/XmlDom.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/tests/HttpResponder.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "testsupport/Caught.h"
#include "testsupport/TimeZoneGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

// Stands in for the running session. The public fields are the answers and may be changed between
// calls; Asked and Saving hold the file names in the order of the calls.
class TestSession : public IBaseSession
{
public:
    bool PreserveWS() const override { return Preserve; }
    QString TemplateFolder() const override { return Templates; }
    QString ReportFolder() const override { return Reports; }
    bool CanSaveFile(const QString &fileName) override
    {
        // Recorded before the answer, so a refused file name can be checked too.
        Asked << fileName;
        return MaySave;
    }
    void BeforeSaveFile(const QString &fileName) override { Saving << fileName; }
    // One bit for each switch: switch 3 is on when DebugSwitches contains 1 << 3, that is 8.
    bool HasDebug(int debugSwitch) const override { return (DebugSwitches >> debugSwitch) & 1u; }
    int Index() const override { return RunIndex; }
    TSysInfo SysInfo() const override { return Info; }

    bool Preserve = false;
    QString Templates;
    QString Reports;
    bool MaySave = true;
    quint32 DebugSwitches = 0;
    int RunIndex = 0;
    TSysInfo Info;
    QStringList Asked;
    QStringList Saving;
};

// A processor object whose attributes and document have no namespace, as the store's.
class TestBase : public TZelBase
{
public:
    explicit TestBase(IBaseSession &session) : TZelBase(session, QString()) { Init(); }
    // Needs FDoc, because the node is made for that document. It is returned unlinked, and the
    // caller has to put it into the tree.
    xmlNode *CreateNode(int nodeType, const QString &name) override
    {
        // Kept in a variable because the pointer handed to libxml2 is valid only as long as these
        // bytes exist.
        const QByteArray text = name.toUtf8();
        if (nodeType == XML_ATTRIBUTE_NODE)
            return reinterpret_cast<xmlNode *>(
                xmlNewDocProp(FDoc->Doc(), BAD_CAST text.constData(), nullptr));
        return xmlNewDocNode(FDoc->Doc(), nullptr, BAD_CAST text.constData(), nullptr);
    }
    void Refresh() override { ++Refreshed; }
    // Gives the object a document with the root element "store".
    void MakeDocument()
    {
        // The document has to be in FDoc before CreateNode is called for its root element.
        FDoc = CreateDom();
        FDoc->SetDocumentElement(CreateNode(XML_ELEMENT_NODE, QStringLiteral("store")));
    }
    int Refreshed = 0;
};

// The order of the members matters: base holds a reference to session and so must be built after
// it and destroyed before it. The folder names are filled in only after base exists, which works
// because base asks the session for them at each use.
class ZepBase : public testing::Test
{
protected:
    ZepBase()
    {
        session.Templates = dir.filePath(QStringLiteral("templates"));
        session.Reports = dir.filePath(QStringLiteral("reports"));
        QDir().mkpath(session.Templates);
        QDir().mkpath(session.Reports);
    }

    // Writes into the template folder, against which relative names are resolved, and returns the
    // full path. The file is closed on return, before a test loads it.
    QString Write(const QString &name, const QByteArray &content)
    {
        QFile file(QDir(session.Templates).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    QTemporaryDir dir;
    TestSession session;
    TestBase base{session};
    TXMLDOMDocument document;
};

TEST_F(ZepBase, FilesAreExpandedAgainstTheTemplateFolderWithTheirEncoding)
{
    // The encoding is judged by the byte order mark: without one the result is teAnsi, although
    // these bytes are UTF-8. The file with the mark gives teUtf8.
    const QString plain = Write(QStringLiteral("plain.xml"), "<a>ä</a>");
    Write(QStringLiteral("bom.xml"), "\xEF\xBB\xBF<a/>");
    QString fullName;
    TTextEncoding encoding = teUnknown;
    base.LoadFromFile(QStringLiteral("Quell-Datei"), document, fullName, encoding,
                      QStringLiteral("plain.xml"));
    EXPECT_EQ(fullName, plain);
    EXPECT_EQ(encoding, teAnsi);
    base.LoadFromFile(QStringLiteral("Quell-Datei"), document, fullName, encoding, QStringLiteral("bom.xml"));
    EXPECT_EQ(encoding, teUtf8);
    base.LoadFromFile(QStringLiteral("Quell-Datei"), document, fullName, encoding,
                      QStringLiteral("file://") + plain);
    EXPECT_EQ(encoding, teAnsi);
    // An empty name is no error; there is just no encoding to tell.
    EXPECT_EQ(base.FileEncoding(QString()), teUnknown);
    EXPECT_EQ(base.FileEncoding(QStringLiteral("bom.xml")), teUtf8);

    QString textName;
    // The mark is not part of the text that is returned, and the second argument receives the full
    // path.
    EXPECT_EQ(base.LoadTextFile(QStringLiteral("bom.xml"), textName), QStringLiteral("<a/>"));
    EXPECT_EQ(textName, QDir(session.Templates).filePath(QStringLiteral("bom.xml")));
    // A missing text file raises EReadError, whereas a missing document raises EDomError, as the
    // next test shows.
    EXPECT_THROW(base.LoadTextFile(QStringLiteral("missing.txt"), textName), EReadError);
}

TEST_F(ZepBase, LoadFailuresNameTheDocumentAndEveryFault)
{
    const QString broken = Write(QStringLiteral("broken.xml"), "<a>\n  <b>\n</a>");
    // The first argument describes the document and becomes part of the message: "Vorlagendatei"
    // gives "Fehler beim Parsen der Vorlagendatei", followed by the full path.
    const EDomError parse = Caught<EDomError>(
        [&] { base.LoadFromFile(QStringLiteral("Vorlagendatei"), document, QStringLiteral("broken.xml")); });
    EXPECT_EQ(parse.message(), QStringLiteral("Fehler beim Parsen der Vorlagendatei \"%1\"").arg(broken));
    ASSERT_FALSE(parse.Details().isEmpty());
    EXPECT_TRUE(parse.Details()[0].contains(QStringLiteral("  (Zeile: 3, Spalte: ")))
        << parse.Details()[0].toStdString();
    EXPECT_EQ(parse.ErrorCode(), int(0x80040202u));

    const QString missing = QDir(session.Templates).filePath(QStringLiteral("missing.xml"));
    const EDomError absent = Caught<EDomError>(
        [&] { base.LoadFromFile(QStringLiteral("Einfüge-Datei"), document, QStringLiteral("missing.xml")); });
    EXPECT_EQ(absent.message(),
              QStringLiteral("Die Einfüge-Datei \"%1\" kann nicht gefunden werden").arg(missing));
    // Nothing was parsed, so there are no faults to list.
    EXPECT_TRUE(absent.Details().isEmpty());

    const EDomError text =
        Caught<EDomError>([&] { base.LoadFromText(QStringLiteral("Vorlage"), document, QByteArray("<a>")); });
    // Text has no file name, so the message ends after the description. Without a description, as
    // below, only "Parser-Fehler" is left.
    EXPECT_EQ(text.message(), QStringLiteral("Fehler beim Parsen der Vorlage"));
    EXPECT_EQ(text.Details().size(), 1);
    const EDomError unnamed =
        Caught<EDomError>([&] { base.LoadFromText(QString(), document, QByteArray("x")); });
    EXPECT_EQ(unnamed.message(), QStringLiteral("Parser-Fehler"));

    TTextEncoding encoding = teUnknown;
    base.LoadFromText(QStringLiteral("Vorlage"), document, encoding, QByteArray("\xEF\xBB\xBF<ok/>"));
    EXPECT_EQ(encoding, teUtf8);
}

TEST_F(ZepBase, OwnResourcesByNameOtherModulesAsUrl)
{
    // Without a module the name is looked up in the program's own resources. The kind attribute of
    // the root shows which page was loaded.
    base.LoadFromFile(QStringLiteral("Vorlage"), document, QStringLiteral("res://TESTPAGE"));
    EXPECT_EQ(GetAttributeValue(document.DocumentElement(), QStringLiteral("kind")), QStringLiteral("own"));
    base.LoadFromFile(QStringLiteral("Vorlage"), document, QStringLiteral("res://other.dll/REPORT"));
    EXPECT_EQ(GetAttributeValue(document.DocumentElement(), QStringLiteral("kind")), QStringLiteral("other"));
    // An address that names the own module leads to the own resources as well, not to the page of
    // another module.
    base.LoadFromFile(QStringLiteral("Vorlage"), document, QStringLiteral("res://Velmora.dll/TESTPAGE"));
    EXPECT_EQ(GetAttributeValue(document.DocumentElement(), QStringLiteral("kind")), QStringLiteral("own"));

    const EDomError absent = Caught<EDomError>([&] {
        base.LoadFromFile(QStringLiteral("Vorlage"), document, QStringLiteral("res://other.dll/NONE"));
    });
    EXPECT_EQ(absent.message(),
              QStringLiteral("Die Vorlage \"res://other.dll/NONE\" kann nicht gefunden werden"));
    // A missing resource of the program itself raises EReadError, one of another module EDomError
    // with the address in its message.
    EXPECT_THROW(base.LoadFromFile(QStringLiteral("Vorlage"), document, QStringLiteral("res://NONE")),
                 EReadError);

    // The scheme may be written in capitals, but a backslash rules the name out.
    EXPECT_TRUE(IsResName(QStringLiteral("RES://REPORT")));
    EXPECT_FALSE(IsResName(QStringLiteral("res://a\\b")));
    EXPECT_EQ(ResNameOf(QStringLiteral("res://REPORT")), QStringLiteral("REPORT"));
}

TEST_F(ZepBase, UrlsAreLoadedSynchronouslyWithATimeOut)
{
    HttpResponder server(200, "<served n=\"1\"/>");
    base.LoadFromFile(QStringLiteral("Quell-Datei"), document, server.Url(QStringLiteral("/data.xml")));
    EXPECT_EQ(GetAttributeValue(document.DocumentElement(), QStringLiteral("n")), QStringLiteral("1"));
    // The document must be fetched just once, without a separate request to see whether it exists.
    EXPECT_EQ(server.Requests(), 1);

    HttpResponder missing(404, "nothing");
    const QString url = missing.Url(QStringLiteral("/gone.xml"));
    // The status 404 is reported in the same words as a missing file, with the address in place of
    // the path.
    const EDomError absent =
        Caught<EDomError>([&] { base.LoadDocUrl(QStringLiteral("Quell-Datei"), document, url); });
    EXPECT_EQ(absent.message(), QStringLiteral("Die Quell-Datei \"%1\" kann nicht gefunden werden").arg(url));

    HttpResponder silent(0, QByteArray());
    // Keeps the wait for the silent server short; the limit appears in the fault text below.
    base.SetUrlTimeout(300);
    const EDomError late = Caught<EDomError>([&] {
        base.LoadDocUrl(QStringLiteral("Quell-Datei"), document, silent.Url(QStringLiteral("/slow.xml")));
    });
    ASSERT_EQ(late.Details().size(), 1);
    EXPECT_TRUE(late.Details()[0].contains(QStringLiteral("nicht innerhalb von 300 ms")))
        << late.Details()[0].toStdString();
    // Both failed loads leave the document as it was, so it still holds the page of the first
    // server.
    EXPECT_EQ(GetAttributeValue(document.DocumentElement(), QStringLiteral("n")), QStringLiteral("1"));
}

TEST_F(ZepBase, DocumentsGetTheParserSettingsAndNamespaces)
{
    session.Preserve = true;
    // The session's setting is read when the document is created, so changing it between two calls
    // gives two different documents.
    auto preserving = base.CreateDom();
    ASSERT_TRUE(preserving->LoadXml("<r xmlns:zel=\"urn:xslt-zel\"> <zel:x/> </r>"));
    // The blank before zel:x is kept as a text node and comes first. In the dropping document
    // below, the element itself is the first child.
    EXPECT_NE(preserving->DocumentElement()->children->type, XML_ELEMENT_NODE);
    // CreateDom also hands over the prefixes, so zel is known here without further setup.
    EXPECT_EQ(preserving->SelectNodes(QStringLiteral("//zel:x")).size(), 1u);
    session.Preserve = false;
    auto dropping = base.CreateDom();
    ASSERT_TRUE(dropping->LoadXml("<r> <x/> </r>"));
    EXPECT_EQ(dropping->DocumentElement()->children->type, XML_ELEMENT_NODE);
    EXPECT_EQ(base.Namespaces().SelectionList(),
              QStringLiteral("xmlns:zel=\"urn:xslt-zel\" xmlns:h=\"http://www.w3.org/1999/xhtml\""));

    base.MakeDocument();
    // The instruction goes between the XML declaration and the root element, although the root is
    // already in place.
    TZelBase::AddHeaderInstructions(*base.Doc(), QStringLiteral("zep.report"));
    EXPECT_TRUE(base.Doc()->Xml().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<?zel-app progid=\"zep.report\"?>\n<store/>"))
        << base.Doc()->Xml().constData();
    // Done releases the document and empties the namespaces, so Init would be needed before
    // further use.
    base.Done();
    EXPECT_EQ(base.Doc(), nullptr);
    EXPECT_EQ(base.Namespaces().Count(), 0);
}

TEST_F(ZepBase, AttributesTakeValueOrDefaultAndEmptyChangesNothing)
{
    base.MakeDocument();
    xmlNode *store = base.Doc()->DocumentElement();
    // With an empty value the default is written. When both are empty, as in the next call, the
    // attribute keeps what it has, so "alt" is still there.
    base.SetAttribute(store, QStringLiteral("title"), QString(), QStringLiteral("alt"));
    base.SetAttribute(store, QStringLiteral("title"), QString(), QString());
    EXPECT_EQ(base.GetAttribute(store, QStringLiteral("title"), QStringLiteral("-")), QStringLiteral("alt"));
    base.SetAttribute(store, QStringLiteral("title"), QStringLiteral("vorgabe"), QString());
    EXPECT_EQ(base.GetAttribute(store, QStringLiteral("title"), QStringLiteral("-")),
              QStringLiteral("vorgabe"));
    EXPECT_EQ(base.GetAttribute(store, QStringLiteral("none"), QStringLiteral("-")), QStringLiteral("-"));
    // A null element is accepted; the check is that the call returns.
    base.SetAttribute(nullptr, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
}

TEST_F(ZepBase, SystemInformationAttributes)
{
    // Central European time with its summer rule. On 1 July the clock is two hours ahead of UTC,
    // so 12:00 has to appear as 10:00 on a machine in whatever zone.
    const TimeZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The name attribute is made from this path without the folder and the last extension, so
    // "Bericht.final" keeps its inner dot.
    session.Info.TargetName = QStringLiteral("/out/Bericht.final.htm");
    session.Info.Version = QStringLiteral("7");
    session.Info.ZelVers = vers20;
    session.Info.PluginFolder = QStringLiteral("/plugins/");
    session.Info.TimeStamp = QDateTime(QDate(2026, 7, 1), QTime(12, 0));
    session.Info.SourceAsUtc = true;
    session.Info.Return = 3;
    base.MakeDocument();
    xmlNode *store = base.Doc()->DocumentElement();
    // Set beforehand because the session gives no title: the check below shows that an empty title
    // does not overwrite it.
    SetAttributeValue(store, QStringLiteral("title"), QStringLiteral("vorher"));
    base.WriteSysInfo(store);

    const auto attr = [&](const char *name) { return GetAttributeValue(store, QLatin1String(name)); };
    EXPECT_EQ(attr("name"), QStringLiteral("Bericht.final"));
    EXPECT_EQ(attr("version"), QStringLiteral("7"));
    EXPECT_EQ(attr("zelvers"), QStringLiteral("2.0"));
    EXPECT_EQ(attr("plugin.imput"), QStringLiteral("/plugins/"));
    EXPECT_EQ(attr("procname"), QStringLiteral("ZEL-Processor"));
    EXPECT_EQ(attr("timestamp"), QStringLiteral("2026-07-01T10:00:00.000"));
    EXPECT_EQ(attr("return"), QStringLiteral("3"));
    EXPECT_EQ(attr("title"), QStringLiteral("vorher")); // an empty title leaves the attribute alone
    EXPECT_EQ(attr("appname"), QStringLiteral("templateproc_core_tests"));
    EXPECT_TRUE(attr("appdir").endsWith(QLatin1Char('/')));
    EXPECT_EQ(attr("workdir"), QDir::currentPath());
    // The user differs from machine to machine, so only its presence can be checked.
    EXPECT_FALSE(attr("username").isEmpty());
    // Without an author the attribute is left out altogether, not written empty.
    EXPECT_FALSE(xmlHasProp(store, BAD_CAST "author"));
}

TEST_F(ZepBase, LogAndDebugFilesGoToTheReportFolder)
{
    // Without a document the call ends before the session is asked.
    base.SaveToLogFile(QStringLiteral("none.xml")); // no document yet
    EXPECT_TRUE(session.Asked.isEmpty());

    base.MakeDocument();
    const int debugStore = 3;
    // The switch is off, so no file appears, and the object is not even refreshed.
    base.SaveToDebugFile(debugStore, QStringLiteral("Store"));
    EXPECT_TRUE(QDir(session.Reports).isEmpty());
    EXPECT_EQ(base.Refreshed, 0);

    session.DebugSwitches = 1u << debugStore;
    session.RunIndex = 2;
    base.SaveToDebugFile(debugStore, QStringLiteral("Store"));
    // The run index is added in brackets. Index 0 leaves it out, as the later call shows.
    const QString nested = QDir(session.Reports).filePath(QStringLiteral("Debug Store [2].xml"));
    EXPECT_TRUE(QFile::exists(nested));
    EXPECT_EQ(session.Saving, QStringList({nested}));
    // A lower bound, as only the refresh itself matters here and not how often it happens.
    EXPECT_GE(base.Refreshed, 1);

    session.RunIndex = 0;
    base.SaveToDebugFile(debugStore, QStringLiteral("Store"));
    EXPECT_TRUE(QFile::exists(QDir(session.Reports).filePath(QStringLiteral("Debug Store.xml"))));

    // The session refuses: the full path is still put to it, but no file may be written.
    session.MaySave = false;
    base.SaveToLogFile(QStringLiteral("Report.xml"));
    EXPECT_FALSE(QFile::exists(QDir(session.Reports).filePath(QStringLiteral("Report.xml"))));
    EXPECT_EQ(session.Asked.last(), QDir(session.Reports).filePath(QStringLiteral("Report.xml")));
}

} // namespace
