/*
 * Tests the processor from the outside in two ways: in process, as an object created through its
 * registration, and through the client program started as a child process. The in-process tests
 * share a fixture that registers the library and creates a new object for each test, and a sink
 * that records events and steers the run. The client tests work in temporary folders, register the
 * class first, and then judge a run by its exit code, its two output streams and the files it
 * leaves. Registration has to come before creation in both.
 */
#include "foundation/com/InProc.Registry.h"
#include "foundation/com/ZelProc.Intf.h"
#include "foundation/registry/Registry.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/zep/Unit_Velmora.h"
#include "templateproc/zep/Zelp.h"
#include "testsupport/Caught.h"
#include "testsupport/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Google Test compares a std::string with a literal by content and prints it readably when a check
// fails.
std::string S(const QString &text)
{
    return text.toStdString();
}

// Tests derive variants from this text by replacing the path "/source/data/name" or the piece
// "x</p>". Both must stay in it, or the replacement does nothing and the variant equals the
// original. The x is a placeholder that the run overwrites.
const QString NoteTemplate = QStringLiteral(
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head><title>Zettel</title>"
    "</head><body><p zel:content=\"/source/data/name\">x</p></body></html>");

// A sink that answers source requests with Answer (nothing when it is invalid), aborts the run at the
// first progress event when Abort, answers slowly by DelayMs, and records what it was told.
class Sink : public IZelProcEvents
{
public:
    // Requests and Rules grow by one entry per call, so equal indexes belong together. With an
    // invalid Answer the result is left untouched, and the value the processor computed stands.
    // The delay comes last and holds up the calling thread, which makes the run itself slow.
    void OnGetSource(const QString &value, QVariant &result, IZelEventInfo *info) override
    {
        Requests << value;
        QString rule;
        EXPECT_EQ(info->get_Rule(rule), S_OK);
        Rules << rule;
        if (Answer.isValid())
            result = Answer;
        QThread::msleep(DelayMs);
    }
    void OnProgress(ProgressEnum, const QVariant &, bool &abort) override
    {
        ++Progress;
        // Written on every event, so a sink with Abort false also clears whatever the flag held
        // before.
        abort = Abort;
    }
    // The outer template arrives as level 0, and one run by a transform rule as level 1.
    void OnTransform(int level, const QString &, const QString &) override { Transforms << level; }
    void OnSaveFile(int, const QString &fileName) override { Saved << fileName; }
    void OnErrors(int, int count) override { ErrorCounts << count; }

    QVariant Answer;
    bool Abort = false;
    // A slow answer: the run asks its client whether to go on only after some time without asking.
    unsigned long DelayMs = 0;
    QStringList Requests, Rules, Saved;
    QList<int> Transforms, ErrorCounts;
    int Progress = 0;
};

// The class as a client gets it: the library registered in the test's machine hive, the object created
// through that registration.
class ZelProc : public testing::Test
{
protected:
    ZelProc()
    {
        // A constructor cannot use the ASSERT macros, so a failure is recorded here and the set-up
        // goes on. Tests that depend on the pointers check them again.
        EXPECT_TRUE(HeadlessEngineReady());
        // Must precede the creation below, which looks the class up by its name and raises an
        // error when it finds no registration.
        RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY));
        object = CreateInProcObject(ZelProcProgId);
        // The cast is right only because the IID asked for belongs to the very type cast to;
        // change both together.
        proc = static_cast<IZelProc *>(object->QueryInterface(IZelProc::IID));
    }

    // Runs the note template over a source with the name; answers the HRESULT of Execute.
    HRESULT RunNote(IZelProc &processor)
    {
        // Drops the template and source of an earlier run, since some tests run the same object
        // several times. The checks do not stop the function, because a function that returns a
        // value cannot use ASSERT.
        EXPECT_EQ(processor.Clear(), S_OK);
        EXPECT_EQ(processor.put_Text(NoteTemplate), S_OK);
        EXPECT_EQ(processor.AddSource(QStringLiteral("<data><name>Anna</name></data>"), QString()), S_OK);
        return processor.Execute();
    }
    // The same property takes the template before the run and gives the result after it, so this
    // is meaningful only after Execute.
    QString Text()
    {
        QString text;
        EXPECT_EQ(proc->get_Text(text), S_OK);
        return text;
    }

    // Owns the processor. The pointer below is only a view of it, is not released separately and
    // must not be used after this is gone.
    std::unique_ptr<IInProcObject> object;
    IZelProc *proc = nullptr;
};

// Uses no fixture, because the fixture's constructor would register the class. It holds only while
// nothing has yet registered the class in the hives this process sees.
TEST(ZelProcRegistration, AClassThatIsNotRegisteredCannotBeCreated)
{
    const EInProcError error = Caught<EInProcError>([] { CreateInProcObject(ZelProcProgId); });
    EXPECT_EQ(S(error.message()), "Die Klasse \"Velmora.ZelProc\" ist nicht registriert");
}

TEST_F(ZelProc, TheRegistrationNamesTheLibraryAndItsObjectAnswersItsInterfaces)
{
    EXPECT_EQ(S(InProcLibraryOf(ZelProcProgId)), MORV_VELMORA_LIBRARY);
    ASSERT_NE(proc, nullptr);
    auto *inst = static_cast<IZepInst *>(object->QueryInterface(IZepInst::IID));
    ASSERT_NE(inst, nullptr);
    EXPECT_NE(inst->GetInstance(), nullptr);
    // The events interface is implemented by the client's sink, not by the processor, so asking
    // for it shows how an interface the object lacks is answered: with nullptr.
    EXPECT_EQ(object->QueryInterface(IZelProcEvents::IID), nullptr);
}

TEST_F(ZelProc, AClientWithoutSinkGetsTheValuesTheProcessorComputes)
{
    EXPECT_EQ(RunNote(*proc), S_OK);
    EXPECT_TRUE(Text().contains(QStringLiteral("<p>Anna</p>"))) << S(Text());
}

// Covers the three kinds of answer: none at all, the text "<Unassigned>", which counts as none,
// and a real value. The source says Anna throughout, so Bernd can only come from the sink.
TEST_F(ZelProc, TheSinksSourceAnswerCountsUnlessItLeavesTheValueUnassigned)
{
    const struct
    {
        QVariant answer;
        const char *shown;
    } cases[] = {
        {QVariant(), "<p>Anna</p>"},
        {QStringLiteral("<Unassigned>"), "<p>Anna</p>"},
        {QStringLiteral("Bernd"), "<p>Bernd</p>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        Sink sink;
        sink.Answer = c.answer;
        ASSERT_EQ(proc->Advise(&sink), S_OK);
        EXPECT_EQ(RunNote(*proc), S_OK);
        EXPECT_TRUE(Text().contains(QString::fromUtf8(c.shown))) << S(Text());
        // The template has one content rule, so exactly one request is expected, also when the
        // sink's answer is not used.
        EXPECT_EQ(sink.Requests, QStringList{QStringLiteral("/source/data/name")});
        // value(0) gives an empty string for an empty list, so a missing request fails the check
        // instead of reading out of range.
        EXPECT_FALSE(sink.Rules.value(0).isEmpty());
        EXPECT_EQ(sink.Transforms, QList<int>{0});
        // The sink lives for one pass of the loop only, so it is detached before it goes out of
        // scope and the next case attaches its own.
        ASSERT_EQ(proc->Advise(nullptr), S_OK);
    }
}

TEST_F(ZelProc, AnAbortFromTheProgressEventEndsTheRunAsAbortedByTheUser)
{
    Sink sink;
    sink.Abort = true;
    // The run asks whether to go on only after some time without asking. A source answer that
    // takes 300 ms lets that time pass even in a tiny template.
    sink.DelayMs = 300;
    ASSERT_EQ(proc->Advise(&sink), S_OK);
    ASSERT_EQ(proc->Clear(), S_OK);
    // A second paragraph with its own rule leaves work to do after the first slow answer, so the
    // run still has something to break off.
    ASSERT_EQ(proc->put_Text(QString(NoteTemplate)
                                 .replace(QStringLiteral("x</p>"),
                                          QStringLiteral("x</p><p zel:content=\"/source/data/name\">y</p>"))),
              S_OK);
    ASSERT_EQ(proc->AddSource(QStringLiteral("<data><name>Anna</name></data>"), QString()), S_OK);
    EXPECT_EQ(proc->Execute(), HRESULT(0x80040209u));
    EXPECT_GT(sink.Progress, 0);
    EXPECT_EQ(S(proc->ErrorDescription()), "Abbruch durch Benutzer");

    // The same object and sink are used again to show that an abort does not stick: the next run
    // succeeds and leaves an empty error description.
    sink.Abort = false;
    sink.DelayMs = 0;
    EXPECT_EQ(RunNote(*proc), S_OK);
    EXPECT_EQ(S(proc->ErrorDescription()), "");
}

TEST_F(ZelProc, FailuresAnswerTheProcessorsCodeAndDescription)
{
    // ProcVersion can be read but not written. The message names the option without its "opt"
    // prefix.
    EXPECT_EQ(proc->put_Option(ProcVersion, QStringLiteral("1")), EZelError::Code);
    EXPECT_EQ(S(proc->ErrorDescription()), "Der Option \"ProcVersion\" kann kein Wert zugewiesen werden");

    QVariant value;
    EXPECT_EQ(proc->get_Option(ProcVersion, value), S_OK);
    EXPECT_EQ(S(value.toString()), "2.52.65");

    EXPECT_EQ(proc->Clear(), S_OK);
    // The unclosed "concat(" is no valid expression, yet setting the text succeeds; the mistake
    // shows only when the rule is executed.
    EXPECT_EQ(
        proc->put_Text(
            QString(NoteTemplate).replace(QStringLiteral("/source/data/name"), QStringLiteral("concat("))),
        S_OK);
    EXPECT_EQ(proc->Execute(), HRESULT(0x80040201u));
    // The description stays general. Which expression failed is found in the collected errors,
    // read below.
    EXPECT_EQ(S(proc->ErrorDescription()), "Bei der Ausführung ist ein Fehler aufgetreten");
    QString errors;
    EXPECT_EQ(proc->get_Errors(errors), S_OK);
    EXPECT_TRUE(errors.contains(QStringLiteral("concat("))) << S(errors);

    // Starts with a text of its own, so the check below proves that Evaluate overwrote it. A
    // broken expression answers S_OK and an empty result here, unlike in a run.
    QString result = QStringLiteral("alt");
    EXPECT_EQ(proc->Evaluate(QStringLiteral("concat("), result), S_OK);
    EXPECT_EQ(S(result), "");
}

// Checks the translation of exceptions into a code and a description without any processor. The
// message and each detail become one line, joined by CR LF. An abort has its own code, and an
// exception foreign to the processor falls back to 0x80004005, the general E_FAIL.
TEST(ZelProcErrors, AnErrorWithTwoDetailLinesGivesADescriptionOfThreeLines)
{
    EZelError error(QStringLiteral("Vorlage fehlt"));
    error.AddDetail(QStringLiteral("Zeile 1"));
    error.AddDetail(QStringLiteral("Zeile 2"));
    QString description;
    EXPECT_EQ(TZelProc::SafeCallException(std::make_exception_ptr(error), description), EZelError::Code);
    EXPECT_EQ(S(description), "Vorlage fehlt\r\nZeile 1\r\nZeile 2");

    EXPECT_EQ(TZelProc::SafeCallException(std::make_exception_ptr(EZelAbort()), description),
              HRESULT(0x80040209u));
    EXPECT_EQ(TZelProc::SafeCallException(std::make_exception_ptr(std::runtime_error("x")), description),
              HRESULT(0x80004005u));
}

// The second processor is made to fail first so that it has an error to hand over. The first one
// never executes, so an error found in it can only have come from the merge.
TEST_F(ZelProc, ASecondProcessorObjectAsSourceIsMergedNotAdded)
{
    auto secondObject = CreateInProcObject(ZelProcProgId);
    auto *second = static_cast<IZelProc *>(secondObject->QueryInterface(IZelProc::IID));
    ASSERT_EQ(second->Clear(), S_OK);
    ASSERT_EQ(
        second->put_Text(
            QString(NoteTemplate).replace(QStringLiteral("/source/data/name"), QStringLiteral("concat("))),
        S_OK);
    EXPECT_EQ(second->Execute(), HRESULT(0x80040201u));

    EXPECT_EQ(proc->AddSource(QVariant::fromValue(second), QString()), S_OK);
    QString errors;
    EXPECT_EQ(proc->get_Errors(errors), S_OK);
    EXPECT_TRUE(errors.contains(QStringLiteral("concat("))) << S(errors);
    QVariant source;
    EXPECT_EQ(proc->get_Option(SourceXML, source), S_OK);
    // Had the second processor been added as an ordinary source, its template's markup could show
    // up here.
    EXPECT_FALSE(source.toString().contains(QStringLiteral("html"))) << S(source.toString());
}

} // namespace

namespace {

struct TClientRun
{
    // The tests below expect 0 for a run that went as written, 1 for refused arguments and 2 for a
    // run that was aborted or had errors. The -1 stands until a process has been run.
    int ExitCode = -1;
    QString Out, Err;
};

// The client program as a user calls it.
TClientRun RunClient(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // The arguments go to the program as a list without a shell, so XML and paths with spaces need
    // no quoting. Relative paths among them resolve against the folder set above.
    process.start(QStringLiteral(MORV_ZELCLIENT), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Its standard output, the run expected to succeed.
QString Client(const QStringList &arguments, const QString &folder)
{
    // Meant for calls that must succeed: on another exit code the client's error output becomes
    // the failure message, and the test goes on with whatever was printed.
    const TClientRun run = RunClient(arguments, folder);
    EXPECT_EQ(run.ExitCode, 0) << S(run.Err);
    return run.Out;
}

// Returns void because ASSERT needs that. A failure leaves only this helper, not the calling test.
// The file is flushed and closed when it goes out of scope, so a client started afterwards sees
// the whole text.
void WriteFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

TEST(ZelClient, RegistersTheLibraryAndRunsATemplateThroughTheRegistration)
{
    QTemporaryDir dir;
    const QString registered = Client({QStringLiteral("--register")}, dir.path());
    EXPECT_TRUE(registered.startsWith(QStringLiteral("Velmora.ZelProc -> "))) << S(registered);
    // The client registered the class in its own process; finding it from this one shows that the
    // entry was stored in a hive both share.
    EXPECT_FALSE(InProcLibraryOf(ZelProcProgId).isEmpty());
    // Root may change the machine hive: the class is registered there, for every user.
    TRegistry machine(KEY_READ);
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(machine.KeyExists(QStringLiteral("Software\\Classes\\Velmora.ZelProc\\CLSID")));

    const QString note = dir.filePath(QStringLiteral("note.htm"));
    WriteFile(note, NoteTemplate);
    // The first plain argument is the template, the second the source as XML text.
    const QString result = Client({note, QStringLiteral("<data><name>Anna</name></data>")}, dir.path());
    EXPECT_TRUE(result.contains(QStringLiteral("<p>Anna</p>"))) << S(result);
}

// A program run by the command rule and a nested template run by the transform rule, in a processor
// created through the registration; the second run is stopped by its client at the first progress event.
TEST(ZelClient, RunsCommandAndTransformRulesAndStopsARunItsSinkAborts)
{
    QTemporaryDir dir;
    Client({QStringLiteral("--register")}, dir.path());
    WriteFile(dir.filePath(QStringLiteral("inner.htm")),
              QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                             "<head><title>Innen</title></head><body><p zel:content=\"/source/greeting\"/>"
                             "</body></html>"));
    const QString outer = dir.filePath(QStringLiteral("outer.htm"));
    // The shell prints "ok" and ends with 3, which the rules after the command read as $result and
    // $exitCode. The transform rule hands greeting with the value Hallo to inner.htm, which reads
    // it as /source/greeting; $title then gives the inner title, Innen.
    WriteFile(outer,
              QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                             "<head><title>Aussen</title></head><body>"
                             "<p><zel:command app=\"/bin/sh\">-c \"echo ok; exit 3\"</zel:command>"
                             "<b zel:content=\"$exitCode\"/><i zel:content=\"$result\"/></p>"
                             "<a><zel:transform target=\"inner-out.htm\" "
                             "source=\"set{name:=greeting||value:='Hallo'}\">inner.htm</zel:transform>"
                             "<b zel:content=\"$success\"/><i zel:content=\"$title\"/></a></body></html>"));

    // Files are written only when the call asks for them; here the nested run writes its target.
    const TClientRun run =
        RunClient({QStringLiteral("--option"), QStringLiteral("CreateFiles=0"), outer}, dir.path());
    ASSERT_EQ(run.ExitCode, 0) << S(run.Err);
    // The result comes indented; what matters is the markup between the indentation.
    const QString result =
        QString(run.Out).replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    // The line break after "ok" survives the clean-up above, because the pattern removes white
    // space only where nothing else stands between two tags.
    EXPECT_TRUE(result.contains(QStringLiteral("<b>3</b><i>ok\n</i>"))) << S(run.Out);
    EXPECT_TRUE(result.contains(QStringLiteral("<a href=\"inner-out.htm\"><b>true</b><i>Innen</i></a>")))
        << S(result);
    // Level 1 marks the nested run; the outer template is level 0.
    EXPECT_TRUE(run.Err.contains(QStringLiteral("OnTransform 1 "))) << S(run.Err);
    QFile nested(dir.filePath(QStringLiteral("inner-out.htm")));
    ASSERT_TRUE(nested.open(QIODevice::ReadOnly)) << S(run.Err);
    EXPECT_TRUE(QString::fromUtf8(nested.readAll()).contains(QStringLiteral("Hallo")));

    const TClientRun aborted = RunClient({QStringLiteral("--abort"), outer}, dir.path());
    EXPECT_EQ(aborted.ExitCode, 2);
    EXPECT_TRUE(aborted.Err.contains(QStringLiteral("Fehler 0x80040209: Abbruch durch Benutzer")))
        << S(aborted.Err);
    // A stopped run prints no partial result, so a caller reading standard output cannot mistake
    // one for a finished page.
    EXPECT_TRUE(aborted.Out.isEmpty()) << S(aborted.Out);
}

// A program whose output goes beyond the run's limit: the client's exit status says that the run did not go
// as written, and the result shows the error in place of the element; output within the limit runs through.
TEST(ZelClient, ARunWhoseProgramWroteBeyondTheOutputLimitEndsWithAnError)
{
    QTemporaryDir dir;
    Client({QStringLiteral("--register")}, dir.path());
    const QString page = dir.filePath(QStringLiteral("viel.htm"));
    // The program writes exactly 5000 bytes: zero bytes from head, each turned into an x by tr so
    // that they are valid text. One byte per character makes string-length equal to the byte
    // count.
    WriteFile(page,
              QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\">"
                             "<head><title>Viel</title></head><body><p>"
                             "<zel:command app=\"/bin/sh\">-c \"head -c 5000 /dev/zero | tr '\\000' x\""
                             "</zel:command><b zel:content=\"string-length($result)\"/></p></body></html>"));
    // The limit itself is still allowed, so 5000 bytes pass a limit of 5000. With a limit of 1000
    // the message counts the rest, 5000 - 1000 = 4000 bytes.
    const struct
    {
        const char *Limit;
        int ExitCode;
        // What the result shows: the length read, or in place of the element the error.
        const char *Shows;
    } cases[] = {
        {"5000", 0, "<b>5000</b>"},
        {"1000", 2,
         "Fehler in Command-Regel bei Element \"//html/body/p\": Die Ausgabe des Programms \"/bin/sh\" ist "
         "länger als die Grenze von 1000 Bytes: 4000 Bytes wurden verworfen"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Limit);
        // Each case writes a file of its own, so the second cannot pass or fail on what the first
        // left behind.
        const QString output = dir.filePath(QStringLiteral("viel-%1.htm").arg(QString::fromUtf8(c.Limit)));
        const TClientRun run = RunClient({QStringLiteral("--option"),
                                          QStringLiteral("CommandOutputLimit=") + QString::fromUtf8(c.Limit),
                                          QStringLiteral("--output"), output, page},
                                         dir.path());
        EXPECT_EQ(run.ExitCode, c.ExitCode) << S(run.Err);
        EXPECT_EQ(run.Err.contains(QStringLiteral("Bei der Ausführung ist ein Fehler aufgetreten")),
                  c.ExitCode != 0)
            << S(run.Err);
        // The file is expected in both cases: even the run that ends with code 2 writes its
        // result, with the error text in it.
        QFile written(output);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains(c.Shows));
    }
}

// The set-up as a user who is not root runs it: the machine hive is root's, so the client registers the
// class in the user's own hive, and creating it finds it there. Once without a machine hive, once with one
// that root made for other keys.
TEST(ZelClient, AUserWhoMayNotChangeTheMachineHiveRegistersTheClassForHimselfAndCreatesIt)
{
    TUnprivilegedUser user;
    if (!user.Unavailable().isEmpty())
        GTEST_SKIP() << S(user.Unavailable());
    for (const bool rootsHive : {false, true}) {
        SCOPED_TRACE(rootsHive ? "root's machine hive" : "no machine hive");
        const QString machine =
            user.RootFolder(rootsHive ? QStringLiteral("etc-hive") : QStringLiteral("etc"));
        if (rootsHive) {
            // Root's own hive for the machine: the folder is pointed there for this write alone.
            const QByteArray own = qgetenv("MORV_HKLM_DIR");
            // Restores the variable when the block is left, also when an ASSERT returns early;
            // otherwise later tests would use this folder as their machine hive. A null value
            // means the variable was not set, which differs from being set to nothing, so it is
            // removed again rather than emptied.
            const auto restore = qScopeGuard([&own] {
                if (own.isNull())
                    qunsetenv("MORV_HKLM_DIR");
                else
                    qputenv("MORV_HKLM_DIR", own);
            });
            qputenv("MORV_HKLM_DIR", QFile::encodeName(machine));
            TRegistry registry;
            registry.SetRootKey(HKEY_LOCAL_MACHINE);
            ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), true));
            registry.WriteString(QStringLiteral("InstallFolder"), QStringLiteral("/opt/morvellant"));
        }
        QProcessEnvironment environment = user.Environment();
        // Set only in the environment of the child processes, so this test's own process keeps its
        // hive.
        environment.insert(QStringLiteral("MORV_HKLM_DIR"), machine);
        const QString folder =
            user.OwnFolder(rootsHive ? QStringLiteral("work-hive") : QStringLiteral("work"));
        const QString note = QDir(folder).filePath(QStringLiteral("note.htm"));
        WriteFile(note, NoteTemplate);
        // Starts the client by way of the helper's program, which takes the client's path and
        // arguments wrapped in its own. It captures by reference and so belongs to this pass's
        // folder and environment.
        const auto asUser = [&](const QStringList &arguments) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(folder);
            process.start(TUnprivilegedUser::Program(),
                          user.Arguments(QStringLiteral(MORV_ZELCLIENT), arguments));
            EXPECT_TRUE(process.waitForFinished(60000));
            return TClientRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                              QString::fromUtf8(process.readAllStandardError())};
        };

        const TClientRun registered = asUser({QStringLiteral("--register")});
        EXPECT_EQ(registered.ExitCode, 0) << S(registered.Err);
        EXPECT_TRUE(registered.Out.startsWith(QStringLiteral("Velmora.ZelProc -> "))) << S(registered.Out);
        EXPECT_TRUE(QFile::exists(user.Home(QStringLiteral(".config/Quarnetix/HKCU.sqlite"))));
        // A separate process creates the class, so it has to find it through what the first call
        // stored.
        const TClientRun run = asUser({note, QStringLiteral("<data><name>Anna</name></data>")});
        EXPECT_EQ(run.ExitCode, 0) << S(run.Err);
        EXPECT_TRUE(run.Out.contains(QStringLiteral("<p>Anna</p>"))) << S(run.Out) << S(run.Err);
    }
}

// The line of the processor's README that makes a PDF from the shipped example, run as a user runs it
// from the repository's root with the built client: the PDF lands where --output says, its text is the
// source's data, and nothing is written beside the example template.
TEST(ZelClient, TheReadmeLineMakesAPdfOfTheShippedExampleWhereItSays)
{
    QTemporaryDir dir;
    Client({QStringLiteral("--register")}, dir.path());
    QFile readme(QStringLiteral(MORV_TEMPLATEPROC_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    QString line;
    // The last matching line wins, as the loop does not stop at the first. The README must keep a
    // line that begins with exactly this path, or the check below fails.
    for (const QString &text : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n')))
        if (text.startsWith(QLatin1String("build/program/ZelClient ")))
            line = text;
    ASSERT_FALSE(line.isEmpty());
    const QString programDir = QFileInfo(QStringLiteral(MORV_ZELCLIENT)).absolutePath() + QLatin1Char('/');
    // Taken before the run and compared with the same listing at the end. Only the names are
    // compared, so this notices added or removed files.
    const QStringList examplesBefore = QDir(programDir + QStringLiteral("Examples")).entryList(QDir::Files);
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    // A shell runs the line so that its quoting works as it does for a user who types it. Each
    // "build/program/" in it is replaced, which covers the program as well as paths to files
    // beside it. The working directory is the temporary folder, so a relative output lands there.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QString(line).replace(QStringLiteral("build/program/"), programDir)});
    ASSERT_TRUE(shell.waitForFinished(120000));
    ASSERT_EQ(shell.exitCode(), 0) << S(QString::fromUtf8(shell.readAllStandardError()));
    const QString pdf = dir.filePath(QStringLiteral("Begleitzettel.pdf"));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, which tells a real one from an error page saved
    // under the name.
    EXPECT_TRUE(written.read(5) == "%PDF-");
    QProcess text;
    // The "-" makes pdftotext write to standard output. The tool has to be installed for this
    // test.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("K-17"))) << S(content);
    EXPECT_EQ(QDir(programDir + QStringLiteral("Examples")).entryList(QDir::Files), examplesBefore);
}

// Every target is written where --output says, by the engine offscreen; options reach the processor by
// name; without a place for the result nothing is written beside the template and the text is printed.
TEST(ZelClient, WritesEveryTargetWhereItsOutputSaysAndTakesOptionsByName)
{
    QTemporaryDir dir;
    Client({QStringLiteral("--register")}, dir.path());
    const QString note = dir.filePath(QStringLiteral("templates/note.htm"));
    // Opening a file for writing does not create its folder, so the folder has to exist before
    // WriteFile.
    QDir(dir.path()).mkdir(QStringLiteral("templates"));
    WriteFile(note, NoteTemplate);
    const QString data = QStringLiteral("<data><name>Anna</name></data>");
    // The ending of the output name is all that differs between the calls, so it decides the
    // format. PDF and PNG are recognised by their signatures, the text file by the source's value.
    const struct
    {
        const char *Output;
        QByteArray Holds;
    } cases[] = {
        {"out/note.pdf", "%PDF-"},
        {"out/note.png", "\x89PNG"},
        {"out/note.txt", "Anna"},
    };
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Output);
        const TClientRun run =
            RunClient({QStringLiteral("--output"), QString::fromUtf8(c.Output), note, data}, dir.path());
        ASSERT_EQ(run.ExitCode, 0) << S(run.Err);
        QFile written(dir.filePath(QString::fromUtf8(c.Output)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains(c.Holds));
    }
    // This source has no name element, so the rule finds nothing and the text given as
    // DefaultValue appears in its place.
    const QString printed = Client(
        {QStringLiteral("--option"), QStringLiteral("DefaultValue=-"), note, QStringLiteral("<data/>")},
        dir.path());
    EXPECT_TRUE(printed.contains(QStringLiteral("<p>-</p>"))) << S(printed);
    // The template's folder must still hold the template alone, after the runs with an output as
    // well as the one that printed.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("templates"))).entryList(QDir::Files),
              QStringList{QStringLiteral("note.htm")});
}

TEST(ZelClient, PrintsItsUseOnHelpAndRefusesUnknownSwitchesAndOptions)
{
    QTemporaryDir dir;
    const TClientRun help = RunClient({QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains(QStringLiteral("--option NAME=WERT"))) << S(help.Out);
    // The cases are a misspelt switch, a misspelt option name and a switch that lacks its value.
    // The file a.htm does not exist, yet the expected error is about the option, so options are
    // checked before a missing template is reported.
    const struct
    {
        QStringList Arguments;
        const char *Error;
    } cases[] = {
        {{QStringLiteral("--optoin"), QStringLiteral("x")},
         "Unbekannter oder unvollständiger Schalter: --optoin"},
        {{QStringLiteral("--option"), QStringLiteral("MaxLevell=2"), QStringLiteral("a.htm")},
         "Unbekannte Option: MaxLevell=2"},
        {{QStringLiteral("--output")}, "Unbekannter oder unvollständiger Schalter: --output"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Error);
        const TClientRun run = RunClient(c.Arguments, dir.path());
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Error))) << S(run.Err);
    }
}

} // namespace
