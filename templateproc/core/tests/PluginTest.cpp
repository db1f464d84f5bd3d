/*
 * Drives a data store through small plug-in libraries and checks two traces of what happened: the
 * calls the libraries wrote to their log files, and the XML that arrived in the store. A run opens
 * with Init, libraries are loaded into it, values and files are offered to them before the store
 * imports them itself, and Done closes the run. Opened sources are read back through the plug-in
 * list or an "extern" expression. Tests that repeat their steps for both library kinds separate
 * the passes with NextRun, because the fixture shares one store, one list of plug-ins and one
 * default log between them.
 */
#include "foundation/registry/Registry.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/expr/Zep.Funct.Explore.h"
#include "templateproc/core/plugins/LabVIEW.h"
#include "templateproc/core/plugins/Zep.Plugins.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/tests/StoreFixture.h"
#include "testsupport/Caught.h"

#include <QDir>
#include <QFile>

#include <libxml/tree.h>

using namespace Functs;

namespace {

// The two kinds of library over the same test format ("key=value" lines: ".zpt" files are opened and
// read, ".zpi" files imported as XML, ".zpt" files exported to).
struct TKind
{
    // Only labels the failing pass in the test output.
    const char *name;
    // Given to LoadPlugin directly or entered in the registry. The macros behind it must be string
    // literals, since other tests pass them to QStringLiteral.
    const char *file;
};
const TKind Kinds[] = {{"plain", ZPT_PLUGIN_ZptPlain}, {"run-time", ZPT_PLUGIN_ZptLabVIEW}};

// A run of a data store with plug-ins: the session's folders lie in a fresh temporary folder, every call
// a test plug-in receives is logged to a file of it.
class Plugins : public testing::Test
{
protected:
    Plugins()
    {
        // The session is filled in before Init opens the first run, so the run starts with the
        // template path and version already set.
        session.TemplatePath().SetByCall(dir.path());
        session.ZelVersion = vers30;
        source.Init();
        context.Init();
    }
    // A test that calls Done itself calls Init again afterwards, so a run is open here. An
    // exception must not leave a destructor, so a test whose plug-in fails to close has to end
    // that run in its own body, as RunEndsAlsoWhenAPluginFailsToClose does.
    ~Plugins() override { source.Done(); }

    // Replaces an existing file of that name and returns the full path. The local QFile closes on
    // return, so the content is on disk before a plug-in is handed the path.
    QString Write(const QString &name, const QByteArray &content)
    {
        const QString fileName = dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return fileName;
    }
    // The configuration that makes a test plug-in log to logName and answer features.
    QString Config(const QString &logName = QStringLiteral("calls.log"),
                   const QString &features = QStringLiteral("123"))
    {
        // The features text decides which calls a library gets: with "3" it is asked to open and
        // read but not to import, with "1" only to import. Both markers are filled by one arg
        // call, so a "%2" inside the folder's path would not be replaced by mistake.
        return QStringLiteral("log=%1;features=%2").arg(dir.filePath(logName), features);
    }
    // Ends the run and starts the next; what the plug-ins logged meanwhile is dropped.
    void NextRun()
    {
        // Done comes first so that the old plug-ins write their "Close" line before Calls empties
        // the log; otherwise that line would turn up in the next pass. Only calls.log is emptied,
        // and registry entries and written files stay.
        source.Done();
        source.Init();
        Calls();
    }
    // The calls logged since the last look.
    QStringList Calls(const QString &logName = QStringLiteral("calls.log"))
    {
        // Looking consumes: the log is cut to zero length after reading, so the next expectation
        // sees newer lines only. ReadWrite creates a missing file, which makes a log nobody has
        // written to an empty list rather than an error.
        QFile file(dir.filePath(logName));
        if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
            return {};
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        file.resize(0);
        return lines;
    }
    void Register(const QString &name, const QString &fileName)
    {
        // Stores the library path as the key's default value (empty value name) and creates the
        // key if needed. A second call with the same name replaces the path, which the loops over
        // both kinds rely on. A failing ASSERT leaves only this helper, and the test goes on.
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Wendrasoll\\ZelApp\\Plugin\\") + name, true));
        registry.WriteString(QString(), fileName);
    }
    // A copy of a plug-in library in the session's plug-in folder: a library of its own for the loader.
    void CopyToPluginFolder(const char *library, const QString &name)
    {
        // QFile::copy does not overwrite, so a name can be used once per test. The plug-in path is
        // set here too, so a test that copies nothing runs without one.
        const QString folder = dir.filePath(QStringLiteral("plugins"));
        QDir().mkpath(folder);
        session.PluginPath().SetByCall(folder);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(library), folder + QLatin1Char('/') + name));
    }
    // The value of an expression evaluated with the context on the store's first import; null when it
    // yields nothing.
    TFunctItem *Eval(const QString &expr)
    {
        // The system element is the root's first child and XPath counts from 1, so [2] is the
        // first import. A test must therefore add the record it wants to evaluate on before any
        // other value that reaches the store.
        context.SourceNode = source.Document().SelectSingleNode(QStringLiteral("/source/*[2]"));
        const TExprFrame frame{&source.Expressions(), &context, parValue};
        // Evaluate hands back a bare pointer, so the parsed tree is kept until the fixture goes
        // instead of ending with this call.
        trees.push_back(TExplorer::Parse(expr, frame));
        return TExplorer::Evaluate(trees.back().get(), nullptr, nullptr, frame);
    }
    // Every child of the store's root after the system element, and the catalogue.
    QString Imports()
    {
        // The system element is recognised by its address, not its name. The pieces are joined
        // without separators, and an empty store gives an empty text.
        QString text;
        for (const xmlNode *child = source.Document().DocumentElement()->children; child; child = child->next)
            if (child != source.SysNode())
                text += StoreFixture::Xml(child);
        return text;
    }
    QString Toc()
    {
        // Takes the children of the system element only, so its own tag does not appear in the
        // expected texts.
        QString text;
        for (const xmlNode *child = source.SysNode()->children; child; child = child->next)
            text += StoreFixture::Xml(child);
        return text;
    }

    // The order of declaration matters: source is built on session, and destruction runs
    // backwards. The trees go first, while context and source still exist, and the folder with
    // logs and copied libraries is removed last.
    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TContext context;
    std::vector<TItemPtr> trees;
};

// A source accepted by "Open" stays with the plug-in and is fetched value by value. The expression
// extern{price} looks up the child price of the current record, finds the text "order.price" and
// sends that to the plug-in as "Read order.price", which answers "12.5" from the file.
TEST_F(Plugins, OpenedValuesAreReadByExtern)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        const QString data = Write(QStringLiteral("order.zpt"), "price=12.5\nname=Mutter Ø8\n");
        // Loading by the registered name "Zpt" instead of a file path covers the registry lookup
        // as well. In the second pass the entry is replaced by the other kind.
        Register(QStringLiteral("Zpt"), QString::fromUtf8(kind.file));
        source.LoadPlugin(QStringLiteral("Zpt"), Config());
        source.AddValue(data, QStringLiteral("order"));
        TAddSource record;
        record.Name = QStringLiteral("keys");
        record.Deep = true;
        record.Value = QStringLiteral("<keys><price>order.price</price><name>order.name</name>"
                                      "<other>order.weight</other></keys>");
        source.AddIntValue(record);
        // The order file is accepted at "Open", so no "Import order" follows. The keys record is
        // refused by both calls and falls through to the store.
        EXPECT_EQ(Calls(),
                  QStringList({QStringLiteral("Config ") + Config(), QStringLiteral("Open order ") + data,
                               QStringLiteral("Open keys ") + record.Value.toString(),
                               QStringLiteral("Import keys ") + record.Value.toString()}));
        // The opened file is the plug-in's: only the refused record reaches the store.
        EXPECT_EQ(Imports(), QStringLiteral("<keys><price>order.price</price><name>order.name</name>"
                                            "<other>order.weight</other></keys>"));

        EXPECT_EQ(Eval(QStringLiteral("extern{price}"))->AsValue(), QStringLiteral("12.5"));
        EXPECT_EQ(Eval(QStringLiteral("extern{name}"))->AsValue(), QStringLiteral("Mutter Ø8"));
        // The file has no weight line, so the plug-in is asked and declines. The result is an item
        // that is null, not a missing item, which is why it can be dereferenced.
        EXPECT_TRUE(Eval(QStringLiteral("extern{other}"))->IsNull());
        EXPECT_EQ(Calls(), QStringList({QStringLiteral("Read order.price"), QStringLiteral("Read order.name"),
                                        QStringLiteral("Read order.weight")}));
        // Without a new run the second library would stand behind the first in the list, and the
        // first would go on answering.
        NextRun();
    }
}

TEST_F(Plugins, RefusedAndOtherValuesGoToTheNormalImport)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        source.LoadPlugin(QString::fromUtf8(kind.file), Config());
        // Drops the "Config" line that loading has just logged.
        Calls();
        source.AddValue(QStringLiteral("<a>x</a>"), QStringLiteral("text"));
        // The numbers 42 and 7 leave no line in the log, whichever of the two add methods they
        // come through.
        source.AddValue(42, QStringLiteral("number"));
        TAddSource record;
        record.Name = QStringLiteral("count");
        record.Value = 7;
        source.AddIntValue(record);
        // Only texts are offered; each plug-in is asked to open before it is asked to import.
        EXPECT_EQ(Calls(), QStringList({QStringLiteral("Open text <a>x</a>"),
                                        QStringLiteral("Import text <a>x</a>")}));
        // The given name replaces the root tag of an imported text: "<a>x</a>" added as "text" is
        // stored as "<text>x</text>".
        EXPECT_EQ(Imports(), QStringLiteral("<text>x</text><number>42</number><count>7</count>"));
        NextRun();
    }
}

TEST_F(Plugins, ImportedFilesBecomeXmlFromThePlugin)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        // The ampersand and angle brackets check that file content is escaped on its way into XML.
        const QString parts = Write(QStringLiteral("parts.zpi"), "bolt=M8 & <M10>\nnut=M8\n");
        source.LoadPlugin(QString::fromUtf8(kind.file), Config());
        source.AddValue(parts, QStringLiteral("stock"));
        // AddFile gets no name, so the element is called after the file without its suffix:
        // parts.zpi becomes "parts". The same file added as a value above keeps the given name
        // "stock".
        source.AddFile(parts, stNull);
        EXPECT_EQ(Imports(),
                  QStringLiteral("<stock name=\"stock\"><entry key=\"bolt\">M8 &amp; &lt;M10&gt;</entry>"
                                 "<entry key=\"nut\">M8</entry></stock>"
                                 "<parts name=\"parts\"><entry key=\"bolt\">M8 &amp; &lt;M10&gt;</entry>"
                                 "<entry key=\"nut\">M8</entry></parts>"));
        // The catalogue records that the content came from a plug-in, for values and files alike.
        EXPECT_EQ(Toc(), QStringLiteral(
                             "<toc><item name=\"stock\" origin=\"Plugin\" class=\"XML\" deep=\"True\"/>"
                             "<item name=\"parts\" origin=\"Plugin\" class=\"XML\" deep=\"True\"/></toc>"));
        NextRun();
    }
}

TEST_F(Plugins, FilesMustBeTakenWhilePluginsAreLoaded)
{
    const QString notes = Write(QStringLiteral("notes.txt"), "plain words");
    // With no plug-in loaded the store reads the text file itself. The same call further down,
    // with a library loaded that does not know ".txt", raises instead.
    source.AddFile(notes, stNull);
    EXPECT_EQ(Imports(), QStringLiteral("<notes>plain words</notes>"));
    // Ends the run so that the store is empty again and the later check can show that a refused
    // file leaves nothing behind.
    source.Done();
    source.Init();

    source.LoadPlugin(QStringLiteral(ZPT_PLUGIN_ZptPlain), Config());
    const EZelDecline declined = Caught<EZelDecline>([&] { source.AddFile(notes, stNull); });
    EXPECT_EQ(declined.message(), QStringLiteral("Datei wurde vom Plugin abgelehnt"));
    EXPECT_EQ(Imports(), QString());
    // Values that no plug-in takes are still imported.
    source.AddValue(notes, QStringLiteral("value"));
    // Here the refused path is followed by the store itself: the element holds the file's words,
    // and its name attribute is the base name "notes".
    EXPECT_EQ(Imports(), QStringLiteral("<value name=\"notes\">plain words</value>"));
}

TEST_F(Plugins, ExportGoesToThePluginThatCanWriteTheFile)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        source.LoadPlugin(QString::fromUtf8(kind.file), Config());
        // The decision rests on the target's name, as neither file exists yet in the first pass. A
        // null pointer means that no loaded plug-in writes this type.
        EXPECT_EQ(source.Plugins()->CanExport(dir.filePath(QStringLiteral("result.html"))), nullptr);
        TPlugin *plugin = source.Plugins()->CanExport(dir.filePath(QStringLiteral("result.zpt")));
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->Name(), QFileInfo(QString::fromUtf8(kind.file)).completeBaseName());
        EXPECT_TRUE(plugin->Export(QStringLiteral("<r>ä</r>"), dir.filePath(QStringLiteral("result.zpt"))));
        QFile written(dir.filePath(QStringLiteral("result.zpt")));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The plug-in writes a "key=value" line of its own format, so the exported XML appears
        // behind "result=". The umlaut shows that the text is written as UTF-8.
        EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("result=<r>ä</r>\n"));
        NextRun();
    }
}

TEST_F(Plugins, LibraryFromTheRegistryOrThePluginFolder)
{
    CopyToPluginFolder(ZPT_PLUGIN_ZptPlain, QStringLiteral("folder.so"));
    // The copy in the folder is of the plain kind while the registered library is the run-time
    // kind, so the name of the loaded plug-in later tells which of the two was chosen.
    CopyToPluginFolder(ZPT_PLUGIN_ZptPlain, QStringLiteral("shadowed.so"));
    // A registered name wins over a library of that name in the plug-in folder.
    Register(QStringLiteral("shadowed.so"), QStringLiteral(ZPT_PLUGIN_ZptLabVIEW));
    const QString folderConfig = Config(QStringLiteral("folder.log"), QStringLiteral("3"));
    source.LoadPlugin(QStringLiteral("folder.so"), folderConfig);
    source.LoadPlugin(QStringLiteral("shadowed.so"), Config(QStringLiteral("registered.log")));
    // A line in this log proves that the library was found in the folder and received its
    // configuration text unchanged.
    EXPECT_EQ(Calls(QStringLiteral("folder.log")), QStringList(QStringLiteral("Config ") + folderConfig));
    // The folder's library does not export: the registered one does.
    EXPECT_EQ(source.Plugins()->CanExport(QStringLiteral("x.zpt"))->Name(), QStringLiteral("ZptLabVIEW"));

    // A name that is not registered is looked for in the plug-in folder, hence the full path in
    // the message. What follows the colon is left out of the comparison because it depends on the
    // platform's loader.
    const EPluginError missing =
        Caught<EPluginError>([&] { source.LoadPlugin(QStringLiteral("none.so"), {}); });
    EXPECT_TRUE(missing.message().startsWith(QStringLiteral("Das Plugin \"") +
                                             dir.filePath(QStringLiteral("plugins/none.so")) +
                                             QStringLiteral("\" kann nicht geladen werden: ")))
        << missing.message().toStdString();
}

TEST_F(Plugins, FirstPluginInLoadOrderThatAnswers)
{
    // Without "Config" a library is refused, but stays in the list: it answers "Supports" and reads, yet
    // without "Open" it never takes a source.
    const EPluginError noConfig =
        Caught<EPluginError>([&] { source.LoadPlugin(QStringLiteral(ZPT_PLUGIN_ZptNoConfig), {}); });
    EXPECT_EQ(noConfig.message(),
              QStringLiteral("Das Plugin \"ZptNoConfig\" unterstützt keine Konfiguration"));
    CopyToPluginFolder(ZPT_PLUGIN_ZptPlain, QStringLiteral("first.so"));
    CopyToPluginFolder(ZPT_PLUGIN_ZptPlain, QStringLiteral("second.so"));
    CopyToPluginFolder(ZPT_PLUGIN_ZptPlain, QStringLiteral("importer.so"));
    // Separate copies and separate logs keep the three libraries apart. The two readers and the
    // importer differ only in their features text.
    source.LoadPlugin(QStringLiteral("first.so"), Config(QStringLiteral("first.log"), QStringLiteral("3")));
    source.LoadPlugin(QStringLiteral("second.so"), Config(QStringLiteral("second.log"), QStringLiteral("3")));
    source.LoadPlugin(QStringLiteral("importer.so"),
                      Config(QStringLiteral("importer.log"), QStringLiteral("1")));
    Calls(QStringLiteral("first.log"));
    Calls(QStringLiteral("second.log"));
    Calls(QStringLiteral("importer.log"));

    const QString order = Write(QStringLiteral("shared.zpt"), "price=3\n");
    source.AddValue(order, QStringLiteral("shared"));
    source.AddValue(Write(QStringLiteral("list.zpi"), "a=1\n"), QStringLiteral("list"));
    // Sources are offered in load order until one accepts. The first reader takes "shared", so the
    // second does not hear of it; "list" is declined by both and goes on to the importer.
    EXPECT_EQ(Calls(QStringLiteral("first.log")),
              QStringList({QStringLiteral("Open shared ") + order,
                           QStringLiteral("Open list ") + dir.filePath(QStringLiteral("list.zpi"))}));
    EXPECT_EQ(Calls(QStringLiteral("second.log")),
              QStringList(QStringLiteral("Open list ") + dir.filePath(QStringLiteral("list.zpi"))));
    // Asked to import only: the two readers declined to.
    EXPECT_EQ(Calls(QStringLiteral("importer.log")),
              QStringList(QStringLiteral("Import list ") + dir.filePath(QStringLiteral("list.zpi"))));

    QString value;
    EXPECT_TRUE(source.Plugins()->Read(QStringLiteral("shared.price"), value));
    // The answer comes from the library without "Config", which kept its place at the head of the
    // list after its failed load. That is why the file's value 3 is not returned and no "Read
    // shared.price" shows up in first.log.
    EXPECT_EQ(value, QStringLiteral("ohne Konfiguration"));
    // Value still holds the previous answer, so its being empty shows that a failed read clears
    // it. The name is passed on to both readers before the list gives up.
    EXPECT_TRUE(source.Plugins()->Read(QStringLiteral("other"), value) == false && value.isEmpty());
    EXPECT_EQ(Calls(QStringLiteral("first.log")), QStringList(QStringLiteral("Read other")));
    EXPECT_EQ(Calls(QStringLiteral("second.log")), QStringList(QStringLiteral("Read other")));
    EXPECT_EQ(Calls(QStringLiteral("importer.log")), QStringList());
}

TEST_F(Plugins, LibrariesThatCannotServe)
{
    const struct
    {
        const char *file;
        const char *message;
        // Whether the library is still in the list after Load has thrown.
        bool listed;
    } cases[] = {
        {ZPT_PLUGIN_ZptNoSupports, "Das Plugin \"ZptNoSupports\" unterstützt keine ZEL-Features", false},
        {ZPT_PLUGIN_ZptNoConfig, "Das Plugin \"ZptNoConfig\" unterstützt keine Konfiguration", true},
        {ZPT_PLUGIN_ZptLabVIEWNotReady, "Bibliothek nicht bereit", false},
        {ZPT_PLUGIN_ZptLabVIEWNoEngine, "Die \"LabVIEW Runtime Engine\" kann nicht geladen werden.", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh list per case, so IsEmpty speaks of this library alone.
        TPlugins plugins;
        // The cases raise different exception types, so they are caught by their common base; the
        // exact types are checked after the loop.
        try {
            plugins.Load(QString::fromUtf8(c.file), QStringLiteral("x"));
            ADD_FAILURE() << "loaded";
        } catch (const Exception &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(plugins.IsEmpty(), !c.listed);
    }
    EXPECT_THROW(TPlugins().Load(QStringLiteral(ZPT_PLUGIN_ZptLabVIEWNoEngine), {}), ELabVIEW);
    EXPECT_THROW(TPlugins().Load(QStringLiteral(ZPT_PLUGIN_ZptNoConfig), {}), EPluginError);
}

// The expression tells the test library which error to report. The NoInfo library supplies no text
// of its own, so "fail:7:Quelle Ä" is reported as "Fehler 7 bei Quelle Ä" from code and source,
// while the other library yields its own wording. Code 0 raises nothing, and "quiet:5:Quelle"
// shows that a code other than 0 is not enough either.
TEST_F(Plugins, ErrorClusterOfTheRunTimeKind)
{
    const struct
    {
        const char *file;
        const char *expr;
        const char *message; // nullptr: nothing raised
    } cases[] = {
        {ZPT_PLUGIN_ZptLabVIEWNoInfo, "fail:7:Quelle Ä", "Fehler 7 bei Quelle Ä"},
        {ZPT_PLUGIN_ZptLabVIEWNoInfo, "fail:-3:", "Fehler -3 bei "},
        {ZPT_PLUGIN_ZptLabVIEW, "fail:7:Quelle", "Testfehler 7 in Quelle"},
        {ZPT_PLUGIN_ZptLabVIEW, "fail:0:Quelle", nullptr},
        {ZPT_PLUGIN_ZptLabVIEWNoInfo, "fail:0:Quelle", nullptr},
        {ZPT_PLUGIN_ZptLabVIEWNoInfo, "quiet:5:Quelle", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expr);
        TPlugins plugins;
        plugins.Load(QString::fromUtf8(c.file), QString());
        // A visible start value, so that the check for an empty text below proves that Read
        // cleared it.
        QString value = QStringLiteral("before");
        if (c.message) {
            EXPECT_EQ(Caught<EPluginError>([&] { plugins.Read(QString::fromUtf8(c.expr), value); }).message(),
                      QString::fromUtf8(c.message));
        } else {
            EXPECT_FALSE(plugins.Read(QString::fromUtf8(c.expr), value));
            EXPECT_TRUE(value.isEmpty());
        }
    }
}

TEST_F(Plugins, EmptyTextsReachTheRunTimeKindAsNil)
{
    source.LoadPlugin(QStringLiteral(ZPT_PLUGIN_ZptLabVIEW), Config());
    // The name is empty and the value is not, so the log shows "<nil>" in the name's place only.
    // The expected list starts with "Config" because nothing has emptied the log since loading.
    source.AddValue(QStringLiteral("<a/>"), QString());
    QString value;
    EXPECT_FALSE(source.Plugins()->Read(QString(), value));
    EXPECT_EQ(Calls(), QStringList({QStringLiteral("Config ") + Config(), QStringLiteral("Open <nil> <a/>"),
                                    QStringLiteral("Import <nil> <a/>"), QStringLiteral("Read <nil>")}));
}

TEST_F(Plugins, RunEndClosesThePluginsAndDropsThem)
{
    const QString data = Write(QStringLiteral("order.zpt"), "price=12.5\n");
    source.LoadPlugin(QStringLiteral(ZPT_PLUGIN_ZptPlain), Config(QStringLiteral("plain.log")));
    source.LoadPlugin(QStringLiteral(ZPT_PLUGIN_ZptLabVIEW), Config(QStringLiteral("runtime.log")));
    CopyToPluginFolder(ZPT_PLUGIN_ZptPlain, QStringLiteral("importer.so"));
    source.LoadPlugin(QStringLiteral("importer.so"),
                      Config(QStringLiteral("importer.log"), QStringLiteral("12")));
    source.AddValue(data, QStringLiteral("order"));
    // Empties the logs, so that "Close" is the only line expected after the run ends.
    Calls(QStringLiteral("plain.log"));
    Calls(QStringLiteral("runtime.log"));
    Calls(QStringLiteral("importer.log"));

    source.Done();
    EXPECT_EQ(source.Plugins(), nullptr);
    EXPECT_EQ(Calls(QStringLiteral("plain.log")), QStringList(QStringLiteral("Close")));
    EXPECT_EQ(Calls(QStringLiteral("runtime.log")), QStringList(QStringLiteral("Close")));
    // This library was loaded with "12", not "123", and is not sent "Close".
    EXPECT_EQ(Calls(QStringLiteral("importer.log")), QStringList());

    // The next run has no plug-ins until it loads them again.
    source.Init();
    // Added first, so that it is the element on which Eval works.
    source.AddValue(QStringLiteral("<keys><price>order.price</price></keys>"), QString());
    source.AddValue(data, QStringLiteral("order"));
    // The path of the order file is now stored as plain text: with no plug-in to open it, the
    // value is just a string.
    EXPECT_EQ(Imports(),
              QStringLiteral("<keys><price>order.price</price></keys><order>%1</order>").arg(data));
    EXPECT_TRUE(Eval(QStringLiteral("extern{price}"))->IsNull());
}

TEST_F(Plugins, RunEndsAlsoWhenAPluginFailsToClose)
{
    // The failing library is loaded ahead of the plain one, so the plain one's "Close" below shows
    // that one failure does not stop the closing of the others.
    source.LoadPlugin(QStringLiteral(ZPT_PLUGIN_ZptLabVIEWNoInfo),
                      Config(QStringLiteral("failing.log")) + QStringLiteral(";closefail"));
    source.LoadPlugin(QStringLiteral(ZPT_PLUGIN_ZptPlain), Config(QStringLiteral("plain.log")));
    source.AddValue(QStringLiteral("<kept/>"), QString());
    Calls(QStringLiteral("failing.log"));
    Calls(QStringLiteral("plain.log"));

    // The error is passed to the caller, yet the list is gone afterwards and the next run starts
    // with an empty store. The fixture's destructor then ends a run that has no plug-ins.
    EXPECT_EQ(Caught<EPluginError>([&] { source.Done(); }).message(), QStringLiteral("Fehler 9 bei Close"));
    EXPECT_EQ(Calls(QStringLiteral("failing.log")), QStringList(QStringLiteral("Close")));
    EXPECT_EQ(Calls(QStringLiteral("plain.log")), QStringList(QStringLiteral("Close")));
    EXPECT_EQ(source.Plugins(), nullptr);
    source.Init();
    EXPECT_EQ(Imports(), QString());
}

TEST_F(Plugins, OutValuesOfRefusedCallsAreEmpty)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        source.LoadPlugin(QString::fromUtf8(kind.file), Config());
        // CanExport serves here as a way to get at the single plug-in, whose methods are then
        // called directly and not through the list. The pointer belongs to this run and has to be
        // fetched again after NextRun.
        TPlugin *plugin = source.Plugins()->CanExport(QStringLiteral("x.zpt"));
        ASSERT_NE(plugin, nullptr);
        QString value = QStringLiteral("before");
        EXPECT_FALSE(plugin->Read(QStringLiteral("order.none"), value));
        EXPECT_EQ(value, QString());
        value = QStringLiteral("before");
        EXPECT_FALSE(plugin->Import(QStringLiteral("n"), QStringLiteral("file.txt"), value));
        EXPECT_EQ(value, QString());
        NextRun();
    }
}

} // namespace
