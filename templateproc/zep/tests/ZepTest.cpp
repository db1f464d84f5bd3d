/*
 * Drives a TZep processor from outside and checks what it leaves behind: result text, files, error
 * log, options and browser pages. The fixture gives a test its own temporary folder and processor,
 * and the helpers build XHTML templates, input files and registry values in it or around it. A
 * typical test sets a template, adds sources, calls Execute and then compares the output with
 * German messages or markup. Table-driven tests reuse one processor and call Clear between runs,
 * after which output folder, target and template have to be set again before Execute. Several
 * tests rely on the broken expression "concat(" to provoke a rule error.
 */
#include "foundation/registry/Registry.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.Report.Intf.h"
#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Import.h"
#include "templateproc/zep/Zelp.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

// Converts to UTF-8, so that gtest compares with the plain string literals and prints readable
// text when an expectation fails.
std::string S(const QString &text)
{
    return text.toStdString();
}

// An XHTML template of the body, with the template language bound to "zel".
QString Page(const QString &body)
{
    // The body goes in unescaped, so it has to be well-formed XML itself, with quotes and
    // ampersands in attributes already escaped.
    return QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
                          "<title>Begleitzettel</title></head><body>") +
           body + QStringLiteral("</body></html>");
}

// An empty name addresses the default value of the key, which is how a template name is tied to
// its file; a program id uses the named value "Template" instead. The ASSERT leaves this helper
// but not the calling test, which goes on after a key that could not be opened.
void WriteDefault(const QString &key, const QString &name, const QString &value)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, value);
}

// A processor whose results go into a fresh temporary folder.
class Zep : public testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so options, log and files do not carry over
    // from one test to the next.
    Zep()
    {
        // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor
        // does not permit that.
        EXPECT_TRUE(HeadlessEngineReady());
        zep.SetOutput(dir.path());
    }

    // Returns the full path of the file in the temporary folder. The name may contain a subfolder,
    // but that must exist already, since opening a file creates no folders. The file is closed
    // when the function returns, so the content is on hand for the processor by the time the
    // caller gets the path.
    QString Write(const QString &name, const QString &content) const
    {
        const QString fileName = dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        return fileName;
    }

    // Declared before zep, so the folder exists before the processor is built and is removed after
    // the processor is gone.
    QTemporaryDir dir;
    TZep zep;
};

TEST_F(Zep, ARunWithoutTemplateRaisesTheTemplateMissingAfterLoggingIt)
{
    // Caught returns a copy of the error, so the log can be examined afterwards. An error of
    // another type passes through it and fails the test.
    const EZelMiss error = Caught<EZelMiss>([&] { zep.Execute(); });
    EXPECT_EQ(S(error.message()), "Vorlage fehlt");
    EXPECT_TRUE(zep.GetErrorLog().FatalError());
    EXPECT_TRUE(zep.Errors().contains(QStringLiteral("Vorlage fehlt"))) << S(zep.Errors());
}

TEST_F(Zep, AnEmptyTemplateNameIsTheTemplateMissing)
{
    // The empty name is refused on loading already; no Execute is needed to get the error.
    const EZelMiss error = Caught<EZelMiss>([&] { zep.LoadTemplate(QString()); });
    EXPECT_EQ(S(error.message()), "Vorlage fehlt");
}

TEST_F(Zep, ARegisteredTemplateNameLoadsItsFileAndTheRunFillsItFromTheSource)
{
    const QString file =
        Write(QStringLiteral("note.htm"), Page(QStringLiteral("<p zel:content=\"/source/data/name\">x</p>")));
    // The key ends in the template name and its default value holds the file path, so LoadTemplate
    // below can be given "Begleitzettel" instead of a path.
    WriteDefault(QStringLiteral("Software\\Wendrasoll\\ZelApp\\Template\\Begleitzettel"), QString(), file);
    zep.Clear();
    zep.LoadTemplate(QStringLiteral("Begleitzettel"));
    EXPECT_EQ(S(zep.Template()), S(file));
    // With an empty source name the root element hangs directly below /source, which is why the
    // template reads /source/data/name. A named source sits below its name, as /source/v in a
    // later test.
    zep.AddSource(QStringLiteral("<data><name>Anna</name></data>"), QString());
    EXPECT_TRUE(zep.Execute());
    EXPECT_TRUE(zep.Text().contains(QStringLiteral("<p>Anna</p>"))) << S(zep.Text());
}

TEST_F(Zep, FailingRulesLeaveTheResultAndEndInTheSummaryOfTheirCount)
{
    // One broken rule gives the singular sentence without a number, two give the plural with "2".
    // The paragraph "fertig" stands after the broken rules and shows that the run went on past
    // them.
    const struct
    {
        const char *body;
        const char *message;
    } cases[] = {
        {"<p zel:content=\"concat(\">a</p><p>fertig</p>", "Bei der Ausführung ist ein Fehler aufgetreten"},
        {"<p zel:content=\"concat(\">a</p><p zel:content=\"concat(\">b</p><p>fertig</p>",
         "Bei der Ausführung sind 2 Fehler aufgetreten"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        zep.Clear();
        zep.SetOutput(dir.path());
        zep.SetTarget(QStringLiteral("result.htm"));
        zep.SetText(Page(QString::fromUtf8(c.body)));
        // Execute raises its summary at the end of the run, after the result has been written; the
        // file is therefore read after the error was caught.
        const ETotalErr error = Caught<ETotalErr>([&] { zep.Execute(); });
        EXPECT_EQ(S(error.message()), c.message);
        // The summary is of type ETotalErr but carries the code of EZelError, so callers that go
        // by the code see the same value for both.
        EXPECT_EQ(error.ErrorCode(), EZelError::Code);
        QFile result(dir.filePath(QStringLiteral("result.htm")));
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        EXPECT_TRUE(result.readAll().contains("fertig"));
    }
}

TEST_F(Zep, OptionsReadBackWhatWasWrittenAndStartAtTheirInitialValues)
{
    // A new processor starts with language version "1.0", whereas Clear sets it to "3.0" as
    // checked below. The order matters: this line has to stand before the first Clear.
    EXPECT_EQ(S(zep.GetOption(optZelVersion).toString()), "1.0");
    EXPECT_EQ(S(zep.GetOption(optProcVersion).toString()), "2.52.65");
    EXPECT_EQ(zep.GetOption(optMaxLevel).toInt(), 20);
    EXPECT_EQ(zep.GetOption(optMaxNesting).toInt(), 100);
    EXPECT_EQ(zep.GetOption(optCommandTimeout).toInt(), 60000);
    EXPECT_EQ(zep.GetOption(optCommandOutputLimit).toLongLong(), 16 * 1024 * 1024);
    EXPECT_EQ(zep.GetOption(optShowErrors).toInt(), 2);
    EXPECT_EQ(zep.GetOption(optPresWhiteSpace).toBool(), true);
    EXPECT_EQ(S(zep.GetOption(optDefaultValue).toString()), " ");
    zep.Clear();
    EXPECT_EQ(S(zep.GetOption(optZelVersion).toString()), "3.0");

    // The last row writes 1 << 33 = 8589934592, which does not fit into 32 bits, so the output
    // limit has to be kept as a 64-bit number all the way.
    const struct
    {
        TOption option;
        QVariant value;
    } cases[] = {
        {optUseMSXML40, true},
        {optPresWhiteSpace, false},
        {optCreateFiles, 2},
        {optCreateReports, 3},
        {optSourceOutFile, QStringLiteral("quelle.xml")},
        {optPrintTemplate, QStringLiteral("druck.htm")},
        {optZelVersion, QStringLiteral("2.0")},
        {optDefaultValue, QStringLiteral("-")},
        {optSourceAsUtc, true},
        {optShowErrors, 0},
        {optErrorTemplate, QStringLiteral("fehler.htm")},
        {optReportTemplate, QStringLiteral("report.htm")},
        {optDebugOptions, 0x40},
        {optNoSkip, true},
        {optDefaultTarget, QStringLiteral("ergebnis.pdf")},
        {optTextAsStringValue, true},
        {optMaxNesting, 7},
        {optMaxLevel, 3},
        {optCommandTimeout, 1500},
        {optCommandOutputLimit, qint64(1) << 33},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(S(TOptionStrings::AsString(c.option)));
        zep.SetOption(c.option, c.value);
        // Both sides are compared as text, so one check serves booleans, numbers and strings: true
        // becomes "true" and 0x40 becomes "64" on either side.
        EXPECT_EQ(S(zep.GetOption(c.option).toString()), S(c.value.toString()));
    }
}

// Every option is read and written through its row of the facade: what is written reads back in the
// option's own form (a folder given by PathInfo expanded, with its trailing "/"), an option that cannot be
// written refuses a value by name, the one that cannot be read refuses by name. The table names every
// option, so that a new one is covered here too.
TEST_F(Zep, EveryOptionReadsBackWhatWasWrittenOrRefusesByName)
{
    // ReadOnly means that SetOption raises but GetOption answers; WriteOnly is the reverse. The
    // loop below picks the expected error by this value.
    enum TAccess
    {
        ReadWrite,
        ReadOnly,
        WriteOnly
    };
    // The options that normalise a folder give it back with "/" at the end; optMediaPath and
    // optTemplatePath give back the text as it was written, hence the different rows for the same
    // folder.
    const QString folder = dir.filePath(QStringLiteral("ordner"));
    QWebEngineView view;
    // Written as a shared document but read back as an xmlNode pointer, so the row needs its own
    // Shown function. The row optSourceXML depends on the row optSourceDocument before it: its own
    // write is refused, and it reads the customer that the document brought in.
    auto client = std::make_shared<TXMLDOMDocument>();
    ASSERT_TRUE(client->LoadXml("<source><kunde>Anna</kunde></source>"));
    const auto text = [](const QVariant &value) { return value.toString(); };
    // Shortens the XML to "Anna" when the expected element is there and otherwise returns it
    // whole, so that a failing comparison prints what was really found.
    const auto kunde = [](const QString &xml) {
        return xml.contains(QStringLiteral("<kunde>Anna</kunde>")) ? QStringLiteral("Anna") : xml;
    };
    // Compares the address, so a different view does not pass for the one that was written.
    const auto viewShown = [&view](const QVariant &value) {
        return value.value<QObject *>() == &view ? QStringLiteral("view") : QStringLiteral("other");
    };
    const QString appVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.7.1.200"));
    // Written is needed even for a ReadOnly row, as the value that must be refused. ReadBack is
    // the text that Shown makes of the option's value, and stays empty for the WriteOnly row. No
    // template runs in this test, so optExecuteTime stays at 0 and optTimeStamp at an empty text.
    const struct
    {
        TOption Option;
        TAccess Access;
        QVariant Written;
        QString ReadBack;
        std::function<QString(const QVariant &)> Shown;
    } cases[] = {
        {optUseMSXML40, ReadWrite, true, QStringLiteral("true"), text},
        {optPresWhiteSpace, ReadWrite, false, QStringLiteral("false"), text},
        {optCreateFiles, ReadWrite, 2, QStringLiteral("2"), text},
        {optCreateReports, ReadWrite, 3, QStringLiteral("3"), text},
        {optInputPath, ReadWrite, folder, folder + QLatin1Char('/'), text},
        {optOutputPath, ReadWrite, folder, folder + QLatin1Char('/'), text},
        {optReportPath, ReadWrite, folder + QStringLiteral("/berichte"),
         folder + QStringLiteral("/berichte/"), text},
        {optProviderPath, ReadWrite, folder + QStringLiteral("/medien"), folder + QStringLiteral("/medien/"),
         text},
        {optSourceOutFile, ReadWrite, QStringLiteral("quelle.xml"), QStringLiteral("quelle.xml"), text},
        {optPrintTemplate, ReadWrite, QStringLiteral("druck.htm"), QStringLiteral("druck.htm"), text},
        {optSourceDocument, ReadWrite, QVariant::fromValue(client), QStringLiteral("Anna"),
         [&](const QVariant &value) { return kunde(NodeXml(value.value<xmlNode *>())); }},
        {optSourceXML, ReadOnly, QStringLiteral("<source/>"), QStringLiteral("Anna"),
         [&](const QVariant &value) { return kunde(value.toString()); }},
        {optZelVersion, ReadWrite, QStringLiteral("2.0"), QStringLiteral("2.0"), text},
        {optProcVersion, ReadOnly, QStringLiteral("9"), QStringLiteral("2.52.65"), text},
        {optAppVersion, ReadOnly, QStringLiteral("9"), QStringLiteral("3.07.1.200"), text},
        {optDefaultValue, ReadWrite, QStringLiteral("-"), QStringLiteral("-"), text},
        {optFormatString, ReadWrite, QStringLiteral("0.00"), QStringLiteral("0.00"), text},
        {optExecuteTime, ReadOnly, 5, QStringLiteral("0"), text},
        {optTimeStamp, ReadOnly, QDateTime::currentDateTime(), QString(), text},
        {optSourceAsUtc, ReadWrite, true, QStringLiteral("true"), text},
        {optBrowserText, WriteOnly, QStringLiteral("<p>Hallo</p>"), QString(), text},
        {optServerPresent, ReadWrite, true, QStringLiteral("true"), text},
        {optInvokeHttpServer, ReadWrite, true, QStringLiteral("true"), text},
        {optShowErrors, ReadWrite, 0, QStringLiteral("0"), text},
        {optErrorTemplate, ReadWrite, QStringLiteral("fehler.htm"), QStringLiteral("fehler.htm"), text},
        {optErrorBrowser, ReadWrite, QVariant::fromValue<QObject *>(&view), QStringLiteral("view"),
         viewShown},
        {optErrorOutFile, ReadWrite, QStringLiteral("fehler.xml"), QStringLiteral("fehler.xml"), text},
        {optReportTemplate, ReadWrite, QStringLiteral("report.htm"), QStringLiteral("report.htm"), text},
        {optReportBrowser, ReadWrite, QVariant::fromValue<QObject *>(&view), QStringLiteral("view"),
         viewShown},
        {optReportOutFile, ReadWrite, QStringLiteral("bericht.xml"), QStringLiteral("bericht.xml"), text},
        {optDebugOptions, ReadWrite, 0x40, QStringLiteral("64"), text},
        {optNoSkip, ReadWrite, true, QStringLiteral("true"), text},
        {optMediaPath, ReadWrite, folder, folder, text},
        {optTemplatePath, ReadWrite, folder, folder, text},
        {optIncludePath, ReadWrite, folder + QStringLiteral("/inc"), folder + QStringLiteral("/inc/"), text},
        {optPluginPath, ReadWrite, folder + QStringLiteral("/plug"), folder + QStringLiteral("/plug/"), text},
        {optDefaultTarget, ReadWrite, QStringLiteral("ergebnis.pdf"), QStringLiteral("ergebnis.pdf"), text},
        {optCatalogOutFile, ReadWrite, QStringLiteral("katalog.xml"), QStringLiteral("katalog.xml"), text},
        {optSessionOutFile, ReadWrite, QStringLiteral("sitzung.xml"), QStringLiteral("sitzung.xml"), text},
        {optTextAsStringValue, ReadWrite, true, QStringLiteral("true"), text},
        {optMaxNesting, ReadWrite, 7, QStringLiteral("7"), text},
        {optMaxLevel, ReadWrite, 3, QStringLiteral("3"), text},
        {optCommandTimeout, ReadWrite, 1500, QStringLiteral("1500"), text},
        {optCommandOutputLimit, ReadWrite, qint64(1000000), QStringLiteral("1000000"), text},
    };
    // Collects the options named in the table for the completeness check after the loop.
    std::set<TOption> covered;
    for (const auto &c : cases) {
        const QString name = TOptionStrings::AsString(c.Option);
        SCOPED_TRACE(S(name));
        covered.insert(c.Option);
        // The write comes before the read, so a refused value is also shown to have left the
        // option as it was: optProcVersion still answers "2.52.65" after the attempt to write "9".
        if (c.Access == ReadOnly)
            EXPECT_EQ(S(Caught<EZelError>([&] { zep.SetOption(c.Option, c.Written); }).message()),
                      S(QStringLiteral("Der Option \"%1\" kann kein Wert zugewiesen werden").arg(name)));
        else
            zep.SetOption(c.Option, c.Written);
        if (c.Access == WriteOnly)
            EXPECT_EQ(S(Caught<EZelError>([&] { zep.GetOption(c.Option); }).message()),
                      S(QStringLiteral("Die Option \"%1\" kann nicht gelesen werden").arg(name)));
        else
            EXPECT_EQ(S(c.Shown(zep.GetOption(c.Option))), S(c.ReadBack));
    }
    // The application version belongs to the whole process, so the former value is put back for
    // the tests that run after this one.
    QCoreApplication::setApplicationVersion(appVersion);
    // Walks the values strictly between optNothing and optReserved. An option added to the
    // enumeration in that range without a row above fails here and is printed by name.
    for (int option = optNothing + 1; option < optReserved; ++option)
        EXPECT_TRUE(covered.count(TOption(option))) << S(TOptionStrings::AsString(TOption(option)));
}

// Values from outside with characters that XML cannot carry (here U+0001 and U+0000) arrive without them,
// whether in the document or in an expression, and the run writes its result; four kinds of source bring
// them: a plain value, a text file, a folder listing (a file name) and the output of a program.
TEST_F(Zep, CharactersXmlCannotCarryStayOutOfTheResultFromEverySource)
{
    // Has to come before the file is written into it, as Write creates no folders.
    QDir(dir.path()).mkdir(QStringLiteral("listing"));
    Write(QStringLiteral("listing/A\u0001B.txt"), QString());
    const QString textFile = Write(QStringLiteral("text.txt"), QStringLiteral("A\u0001B"));
    // Rows with an empty Source get their text from a program inside the template. The doubled
    // backslash leaves \001 or \000 for the shell's printf, which turns it into the single byte.
    // The last row also appends "!" to $result: "AB!" shows that the text after the NUL is kept
    // and that the NUL does not cut the expression short.
    const struct
    {
        const char *Name;
        QString Source;
        const char *Body;
        const char *Expected;
    } cases[] = {
        {"plain value", QStringLiteral("'A\u0001B'"), "<p zel:content=\"/source/v\"/>", "<p>AB</p>"},
        {"text file", QStringLiteral("Text=") + textFile, "<p zel:content=\"/source/v\"/>", "<p>AB</p>"},
        {"folder listing", QStringLiteral("Dir=") + dir.filePath(QStringLiteral("listing")),
         "<p zel:content=\"/source/v/entry/@file\"/>", "<p>AB.txt</p>"},
        {"program output", QString(),
         "<zel:command app=\"/bin/sh\">-c \"printf 'A\\001B'\"</zel:command><p zel:content=\"$result\"/>",
         "<p>AB</p>"},
        {"program output with NUL", QString(),
         "<zel:command app=\"/bin/sh\">-c \"printf 'A\\000B'\"</zel:command>"
         "<p zel:content=\"$result\"/><p zel:content=\"concat($result, '!')\"/>",
         "<p>AB</p><p>AB!</p>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        zep.Clear();
        zep.SetOutput(dir.path());
        zep.SetTarget(QStringLiteral("result.htm"));
        zep.SetText(Page(QString::fromUtf8(c.Body)));
        // The source is added under the name "v", so the templates find it at /source/v; the
        // folder listing has entry elements below that.
        if (!c.Source.isEmpty())
            zep.AddSource(c.Source, QStringLiteral("v"));
        EXPECT_TRUE(zep.Execute()) << S(zep.Errors());
        QFile result(dir.filePath(QStringLiteral("result.htm")));
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        // White space is taken out, so line breaks or indentation in the written file do not
        // matter and two neighbouring paragraphs can be compared as one string.
        const QString written =
            QString::fromUtf8(result.readAll()).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(written.contains(QString::fromUtf8(c.Expected))) << S(written);
    }
}

// The report page shows in the report browser after every run, from run to run; the error page shows
// in the error browser after a run with errors, and a run without errors leaves that browser blank.
TEST_F(Zep, TheLogBrowsersShowTheReportAndTheErrorPage)
{
    QWebEngineView reportView, errorView;
    // Set once before the loop, although the loop calls Clear: the views have to stay connected
    // from run to run.
    zep.SetOption(optReportBrowser, QVariant::fromValue<QObject *>(&reportView));
    zep.SetOption(optErrorBrowser, QVariant::fromValue<QObject *>(&errorView));
    EXPECT_EQ(zep.GetOption(optReportBrowser).value<QObject *>(), &reportView);
    EXPECT_EQ(zep.GetOption(optErrorBrowser).value<QObject *>(), &errorView);
    // The order of the runs counts. The second fails and fills the error browser, so the third
    // shows that a run without errors empties it again. The reported words are put together by
    // concat, for example 'Wert' and 17 to "Wert17", and so do not occur in the template text;
    // finding them proves that the result was reported.
    const struct
    {
        const char *Body;
        bool Fails;
        const char *Reported;
    } runs[] = {
        {"<p zel:content=\"concat('Wert', 17)\">x</p>", false, "Wert17"},
        {"<p zel:content=\"concat('Zahl', 4)\">x</p><p zel:content=\"concat(\">a</p>", true, "Zahl4"},
        {"<p zel:content=\"concat('Ende', 9)\">x</p>", false, "Ende9"},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.Body);
        zep.Clear();
        zep.SetOutput(dir.path());
        zep.SetTarget(QStringLiteral("result.htm"));
        zep.SetText(Page(QString::fromUtf8(run.Body)));
        if (run.Fails)
            EXPECT_THROW(zep.Execute(), ETotalErr);
        else
            EXPECT_TRUE(zep.Execute());
        TBrowser report(reportView), errors(errorView);
        EXPECT_TRUE(report.HtmlText().contains(QString::fromUtf8(run.Reported))) << S(report.HtmlText());
        // Pages load asynchronously in the view, so its address and text are not checked before
        // loading has finished.
        ASSERT_TRUE(errors.Wait());
        if (run.Fails) {
            EXPECT_TRUE(errors.HtmlText().contains(QStringLiteral("concat("))) << S(errors.HtmlText());
        } else {
            EXPECT_EQ(errorView.url(), QUrl(QStringLiteral("about:blank")));
        }
    }
}

// A template that transforms itself stops at the caller's MaxLevel however deep the nesting goes: every
// nested run is bounded by it, not only the first.
TEST_F(Zep, ASelfTransformingTemplateStopsAtTheCallersMaxLevel)
{
    // The template names itself in its transform element, so the nesting would have no end of its
    // own and stops by the level limit.
    const QString self =
        Write(QStringLiteral("self.htm"),
              Page(QStringLiteral("<p><zel:transform target=\"null:\">self.htm</zel:transform></p>")));
    for (const int maxLevel : {1, 2, 4}) {
        SCOPED_TRACE(maxLevel);
        zep.Clear();
        zep.SetOutput(dir.path());
        zep.SetOption(optMaxLevel, maxLevel);
        QList<int> levels;
        // Set anew on each pass because it records into the levels list of that pass. It notes the
        // level of a transformation as it is announced.
        zep.GetSession().OnTransform = [&](int level, const QString &, const QString &) { levels << level; };
        zep.LoadTemplate(self);
        EXPECT_THROW(zep.Execute(), ETotalErr);
        // Level 0 is the outer run, so a limit of 2 gives the levels 0, 1 and 2, that is three
        // runs; the attempt at level 3 is refused and not announced.
        QList<int> expected;
        for (int level = 0; level <= maxLevel; ++level)
            expected << level;
        EXPECT_EQ(levels, expected);
        EXPECT_TRUE(zep.Errors().contains(QStringLiteral("Maximale Aufruftiefe für Transformation erreicht")))
            << S(zep.Errors());
    }
}

TEST_F(Zep, OptionsThatCannotBeReadWrittenOrDoNotExistAreRefusedByName)
{
    // Covers three kinds of refusal: an option that lacks the wanted access, a number outside the
    // defined options (0 and 45), which is reported by number for want of a name, and a value
    // outside the permitted range.
    const struct
    {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[&] { zep.SetOption(optProcVersion, QStringLiteral("9")); },
         "Der Option \"ProcVersion\" kann kein Wert zugewiesen werden"},
        {[&] { zep.SetOption(optSourceXML, QStringLiteral("<a/>")); },
         "Der Option \"SourceXML\" kann kein Wert zugewiesen werden"},
        {[&] { zep.GetOption(optBrowserText); }, "Die Option \"BrowserText\" kann nicht gelesen werden"},
        {[&] { zep.GetOption(TOption(0)); }, "Die Option 0 ist nicht definiert"},
        {[&] { zep.SetOption(TOption(45), 1); }, "Die Option 45 ist nicht definiert"},
        {[&] { zep.SetOption(optShowErrors, 7); }, "Der Wert 7 ist für die Option \"ShowErrors\" ungültig"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(S(Caught<EZelError>(c.call).message()), c.message);
        // The messages are searched in the log both as plain text and HTML-escaped, since the
        // quotes around an option name may appear there as &quot;. The log is not cleared between
        // the cases; the messages differ, so an earlier one cannot stand in for a later one.
        EXPECT_TRUE(zep.Errors().contains(QString::fromUtf8(c.message).toHtmlEscaped()) ||
                    zep.Errors().contains(QString::fromUtf8(c.message)))
            << S(zep.Errors());
    }
}

TEST_F(Zep, ANullSourceAddsNothing)
{
    // The source XML is compared as a whole, so even an empty element named "leer" would be
    // noticed.
    const QString before = zep.GetOption(optSourceXML).toString();
    zep.AddSource(QVariant(), QStringLiteral("leer"));
    EXPECT_EQ(S(zep.GetOption(optSourceXML).toString()), S(before));
    zep.AddSource(QStringLiteral("<data><name>Anna</name></data>"), QString());
    EXPECT_TRUE(zep.GetOption(optSourceXML).toString().contains(QStringLiteral("Anna")));
}

TEST_F(Zep, AnotherProcessorAsSourceMergesItsErrorsAndItsResultInsteadOfData)
{
    TZep other;
    other.SetOutput(dir.path());
    other.SetTarget(QStringLiteral("inner.htm"));
    other.SetText(Page(QStringLiteral("<p zel:content=\"concat(\">a</p>")));
    // The other processor has to run first, since its logged errors and its finished result are
    // what gets merged. The error it raises is expected and does not keep the result from being
    // taken over.
    EXPECT_THROW(other.Execute(), ETotalErr);

    const QString sourceBefore = zep.GetOption(optSourceXML).toString();
    // The pointer is wrapped as IZepInst, which is the type the variant then carries; a variant of
    // TZep * would be a different type.
    zep.AddSource(QVariant::fromValue<IZepInst *>(&other), QString());
    EXPECT_EQ(S(zep.GetOption(optSourceXML).toString()), S(sourceBefore));
    EXPECT_TRUE(zep.GetErrorLog().HasErrors());
    // The result is found in the provider under the target name of the other processor.
    EXPECT_NE(zep.GetSession().Provider()->Find(QStringLiteral("inner.htm")), nullptr);

    // Itself as source changes nothing.
    const int errors = zep.GetErrorLog().Count();
    // The log already holds the errors merged above, so merging it with itself would show as a
    // higher count.
    zep.AddSource(QVariant::fromValue<IZepInst *>(&zep), QString());
    EXPECT_EQ(zep.GetErrorLog().Count(), errors);
}

TEST_F(Zep, TransformFindsTheTemplateThroughTheFilesProgramIdOrFailsWithoutOne)
{
    const QString templateFile = Write(QStringLiteral("liste.htm"),
                                       Page(QStringLiteral("<p zel:content=\"/source/liste/name\">x</p>")));
    // The program id is read from the zel-app instruction at the head of the data file.
    // "Unbekannt" has no template registered here, so the transformation ends as a missing
    // template and not as a missing file.
    const QString unknown =
        Write(QStringLiteral("a.xml"),
              QStringLiteral("<?zel-app progid=\"Unbekannt\"?><liste><name>Ute</name></liste>"));
    EXPECT_EQ(S(Caught<EZelMiss>([&] { zep.Transform(unknown); }).message()), "Vorlage fehlt");

    EXPECT_EQ(
        S(Caught<EZelError>([&] { zep.Transform(dir.filePath(QStringLiteral("fehlt.xml"))); }).message()),
        S(QStringLiteral("Datei \"%1\" nicht gefunden").arg(dir.filePath(QStringLiteral("fehlt.xml")))));

    // Registers the template under the program id that b.xml names, so Transform needs nothing but
    // the data file. Its root element liste lands below /source, where the template looks for
    // /source/liste/name.
    WriteDefault(QStringLiteral("Software\\Wendrasoll\\ZelApp\\ProgId\\Liste"), QStringLiteral("Template"),
                 templateFile);
    const QString known =
        Write(QStringLiteral("b.xml"),
              QStringLiteral("<?zel-app progid=\"Liste\"?><liste><name>Ute</name></liste>"));
    // Drops what the two failed transformations left behind before the successful one starts.
    zep.Clear();
    zep.Transform(known);
    EXPECT_TRUE(zep.Text().contains(QStringLiteral("<p>Ute</p>"))) << S(zep.Text());
}

TEST_F(Zep, EvaluateAnswersTheValueOrAnEmptyTextWithTheErrorInTheLog)
{
    zep.AddSource(QStringLiteral("<data><n>4</n></data>"), QString());
    // The element text "4" is treated as a number in the multiplication, and the answer 8 comes
    // back as "8" without decimals.
    EXPECT_EQ(S(zep.Evaluate(QStringLiteral("/source/data/n * 2"))), "8");
    EXPECT_FALSE(zep.GetErrorLog().HasErrors());
    // Unlike Execute, Evaluate does not raise the error. An empty answer can therefore also mean a
    // failure, and the log is what tells the two apart.
    EXPECT_EQ(S(zep.Evaluate(QStringLiteral("concat("))), "");
    EXPECT_TRUE(zep.GetErrorLog().HasErrors());
}

TEST_F(Zep, SaveAsWritesTheResultAndNothingAfterAFatalError)
{
    // The expression is a text constant, so no source is needed; the umlaut checks that the copy
    // is written as UTF-8.
    zep.SetText(Page(QStringLiteral("<p zel:content=\"'Tür 4'\">x</p>")));
    zep.Execute();
    zep.SaveAs(dir.filePath(QStringLiteral("kopie.htm")));
    QFile copy(dir.filePath(QStringLiteral("kopie.htm")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(copy.readAll()).contains(QStringLiteral("Tür 4")));

    zep.Clear();
    // The failed load leaves a fatal error in the log. SaveAs then returns without raising
    // anything and creates no file, so a caller cannot tell from the call alone that nothing was
    // saved.
    EXPECT_THROW(zep.LoadTemplate(dir.filePath(QStringLiteral("fehlt.htm"))), EZelError);
    zep.SaveAs(dir.filePath(QStringLiteral("nie.htm")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nie.htm"))));
}

} // namespace
