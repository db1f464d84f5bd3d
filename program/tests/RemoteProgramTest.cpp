// The program as a user starts it, remote-controlled over its automation server on the session bus:
// a client's steps recorded by the recorder window and exported as a Python script, which repeats them
// against a fresh instance; and the same steps sent one by one with gdbus. On a bus that lets other users
// in, the programs of another user get nothing from either interface.
#include "foundation/registry/Registry.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace {

// The tests open a copy of this file in their own folder, so a run leaves the sample itself
// unchanged.
const QString SampleFile = QStringLiteral(MORV_SAMPLE_FILE);
// RemoteCalls.cpp keeps its own constant with the same name for the gdbus calls; the two must stay
// equal.
const QString Bus = QStringLiteral("com.quarnetix.Morvellant.Remote");
// A customer whose name holds what a script's literals must keep.
const QString Customer = QStringLiteral("Kunde \"Nord\" $1 C:\\x");

// Makes a double-quoted literal for gdbus's text form. Backslashes are doubled before the quotes
// are escaped; in the other order the backslashes added for the quotes would be doubled too. For
// example, a"b\c becomes "a\"b\\c".
QString Quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Reads the customer back from the file on disk with the test's own TMeasFile, not by asking the
// running program. A missing file gives a marker, so a failed comparison tells it from a file with
// an empty customer.
QString SavedCustomer(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("<no file>");
    const TMeasFile saved(file);
    return saved.Rule().Prop.Bas.Kunde.ToString();
}

// Another user's client calls every method of the DDE topic "System", of the DDE root and of the
// automation server, one call each, and prints the error name that each call got, or "answered".
const char *ForeignClient = R"(import sys, dbus
bus = dbus.bus.BusConnection(sys.argv[1])
text = dbus.UInt32(1)
calls = [
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Connect', []),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Request', ['Version', text]),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Poke', ['ObjectName', text, 'Fremd']),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'AdviseStart', ['Force', text, text]),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'AdviseStop', ['Force']),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Ack', ['Force']),
    ('com.quarnetix.Morvellant', '/', 'com.quarnetix.Dde', 'WildConnect', ['System']),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Execute', [sys.argv[2]]),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Execute', ['[Measure]']),
    ('com.quarnetix.Morvellant.Remote', '/Remote', 'com.quarnetix.Remote', 'Create', []),
    ('com.quarnetix.Morvellant.Remote', '/Remote', 'com.quarnetix.Remote', 'ExecAction', ['Main', 'Measure']),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Execute', ['[Exit]']),
    ('com.quarnetix.Morvellant', '/System', 'com.quarnetix.Dde', 'Disconnect', []),
]
for name, path, interface, method, arguments in calls:
    try:
        getattr(dbus.Interface(bus.get_object(name, path, introspect=False), interface), method)(*arguments)
        print(method, 'answered')
    except dbus.DBusException as error:
        print(method, error.get_dbus_name())
)";

// The counterpart of Quoted for single-quoted Python literals: double quotes stay as they are, and
// backslashes again go first. Customer becomes 'Kunde "Nord" $1 C:\\x'.
QString Py(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Two instances run one after the other on the same private bus. The first is driven by a Python
// client while the recorder window is open, the second only by the script that the recorder saved.
// Both times the proof is the customer in the saved file.
TEST(RemoteProgram, TheRecorderTurnsAClientsStepsIntoAScriptThatRepeatsThemInAFreshInstance)
{
    TRunningProgram program;
    const QString sample = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, sample));
    const QString saved = program.FilePath(QStringLiteral("Geaendert.qzdx"));
    const QString script = program.FilePath(QStringLiteral("Aufnahme.py"));
    QProcess &first = program.Start({QStringLiteral("-SafeStart")});
    // Both waits are needed: the client talks to the automation server, while the closing [Exit]
    // goes over the DDE topic, and each is registered under a service name of its own.
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // Create answers with an object path, and the steps after it go to that object. The recorder
    // is opened before the steps that the script must hold. The frames are tried in turn until one
    // accepts the customer; refusals there are expected and swallowed. The five values are filled
    // in by a single arg call, so a percent sign with a digit inside a path or the customer is not
    // taken for a placeholder.
    const QString client =
        QStringLiteral("import dbus\n"
                       "bus = dbus.SessionBus()\n"
                       "root = bus.get_object('%1', '/Remote')\n"
                       "path = root.Create(dbus_interface='com.quarnetix.Remote')\n"
                       "r = dbus.Interface(bus.get_object('%1', path), 'com.quarnetix.Remote')\n"
                       "r.ExecAction('Main', 'Recorder')\n"
                       "r.OpenFile('Main', 'FileOpen', 'OpenDialog', %2)\n"
                       "r.ExecAction('Main', 'FileProps')\n"
                       "for frame in ('FramePropTut', 'FramePropBas', 'FramePropKom', 'FramePropDB'):\n"
                       "    try:\n"
                       "        r.SetControl('FormProp', frame + '/EditKunde', %3)\n"
                       "        break\n"
                       "    except dbus.DBusException:\n"
                       "        pass\n"
                       "r.CloseDialog('TDlgMessageConfirm', 'Yes')\n"
                       "r.SetControl('FormProp', 'ButtonSave', True)\n"
                       "r.SetControl('FormProp', 'ButtonOk', True)\n"
                       "r.SaveFile('Main', 'FileSaveAs', 'SaveDialog', %4)\n"
                       "r.SaveFile('Recorder', 'ActionSave', 'SaveDialog', %5)\n")
            .arg(Bus, Py(sample), Py(Customer), Py(saved), Py(script));
    // A D-Bus error outside the loop over the frames ends Python with a non-zero code, and its
    // traceback is in Out.
    const TRun recorded = RunToEnd(QStringLiteral(MORV_PYTHON3), {QStringLiteral("-c"), client});
    ASSERT_EQ(recorded.Code, 0) << recorded.Out.toStdString();
    // This also catches the case that no frame accepted the customer, which the client passes over
    // without an error.
    EXPECT_EQ(SavedCustomer(saved), Customer);
    ASSERT_TRUE(QFile::exists(script));
    QFile text(script);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(text.readAll());
    // The recorder writes double-quoted literals, so the script must hold "Kunde \"Nord\" $1
    // C:\\x" with the $1 untouched. The text searched for starts at /EditKunde because the frame
    // before it is whichever one accepted the value.
    EXPECT_TRUE(lines.contains(QStringLiteral("/EditKunde\", \"Kunde \\\"Nord\\\" $1 C:\\\\x\")")))
        << lines.toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Morvellant.SaveFile(\"Main\", \"FileSaveAs\", \"SaveDialog\", ")))
        << lines.toStdString();
    // The first instance must be gone before the next one starts, as the DDE calls and the waits
    // reach whichever instance holds the service name.
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(first));

    // Without the removal the file from the recording would satisfy the check after the replay,
    // even if the script had saved nothing.
    ASSERT_TRUE(QFile::remove(saved));
    QProcess &fresh = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    const TRun replay = RunToEnd(QStringLiteral(MORV_PYTHON3), {script});
    EXPECT_EQ(replay.Code, 0) << replay.Out.toStdString();
    EXPECT_EQ(SavedCustomer(saved), Customer);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(fresh));
    EXPECT_EQ(fresh.exitCode(), 0);
}

// Each step is a gdbus process with a bus connection of its own, so the open measurement and the
// property window have to outlast the caller that opened them. No Create is sent; the calls go to
// /Remote itself.
TEST(RemoteProgram, TheSameStepsSentOneByOneWithGdbus)
{
    TRunningProgram program;
    const QString sample = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, sample));
    const QString saved = program.FilePath(QStringLiteral("Gdbus.qzdx"));
    QProcess &instance = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // Reports a failed call with its method and output, and returns the result so that the
    // ASSERT_TRUE around it can end the test. An ASSERT inside the lambda would not compile,
    // because it returns a value.
    const auto call = [](const QString &method, const QStringList &arguments) {
        const TRun run = Gdbus(method, arguments);
        EXPECT_EQ(run.Code, 0) << method.toStdString() << ": " << run.Out.toStdString();
        return run.Code == 0;
    };
    ASSERT_TRUE(call(QStringLiteral("OpenFile"), {QStringLiteral("Main"), QStringLiteral("FileOpen"),
                                                  QStringLiteral("OpenDialog"), sample}));
    ASSERT_TRUE(call(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("FileProps")}));
    bool set = false;
    // Gdbus is used directly, since a refusal by a frame is no failure of the test. The value is a
    // variant in gdbus's text form, a quoted string in angle brackets: <"Kunde \"Nord\" $1
    // C:\\x">.
    for (const char *frame : {"FramePropTut", "FramePropBas", "FramePropKom", "FramePropDB"})
        if (!set)
            set =
                Gdbus(QStringLiteral("SetControl"),
                      {QStringLiteral("FormProp"), QString::fromLatin1(frame) + QStringLiteral("/EditKunde"),
                       QLatin1Char('<') + Quoted(Customer) + QLatin1Char('>')})
                    .Code == 0;
    EXPECT_TRUE(set);
    // A wrong control name must come back as an error that names the control. The property window
    // is still open at this point, so it is the control that is missing and not the form.
    const TRun missing =
        Gdbus(QStringLiteral("GetControl"), {QStringLiteral("FormProp"), QStringLiteral("EditName")});
    EXPECT_TRUE(missing.Out.contains(QStringLiteral("Control \"EditName\" not found")))
        << missing.Out.toStdString();
    ASSERT_TRUE(
        call(QStringLiteral("CloseDialog"), {QStringLiteral("TDlgMessageConfirm"), QStringLiteral("Yes")}));
    ASSERT_TRUE(call(QStringLiteral("SetControl"),
                     {QStringLiteral("FormProp"), QStringLiteral("ButtonSave"), QStringLiteral("<true>")}));
    ASSERT_TRUE(call(QStringLiteral("CloseForm"), {QStringLiteral("FormProp"), QStringLiteral("ok")}));
    ASSERT_TRUE(call(QStringLiteral("SaveFile"), {QStringLiteral("Main"), QStringLiteral("FileSaveAs"),
                                                  QStringLiteral("SaveDialog"), saved}));
    EXPECT_EQ(SavedCustomer(saved), Customer);
    ASSERT_TRUE(call(QStringLiteral("Release"), {}));
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

// The customer that the property window of the open measurement shows, as a read call answers it.
std::string ShownCustomer()
{
    if (Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("FileProps")}).Code != 0)
        return "<no property window>";
    // Neither marker can equal a TextAnswer, which starts with (<', so a failure on the way shows
    // up in the caller's comparison.
    std::string shown = "<no customer field>";
    for (const char *frame : {"FramePropTut", "FramePropBas", "FramePropKom", "FramePropDB"}) {
        const std::string answer =
            ReadCall(QStringLiteral("GetControl"),
                     {QStringLiteral("FormProp"), QString::fromLatin1(frame) + QStringLiteral("/EditKunde")});
        // With position 0, rfind tests only whether the answer starts with the marker. The first
        // frame that has the field decides.
        if (answer.rfind("<failed>", 0) != 0) {
            shown = answer;
            break;
        }
    }
    // Sent whether or not a field was found, so that the next call does not begin with the window
    // left open by this one.
    Gdbus(QStringLiteral("SetControl"),
          {QStringLiteral("FormProp"), QStringLiteral("ButtonCancel"), QStringLiteral("<true>")});
    return shown;
}

// The rule's default properties live in the user's hive, which another program may change while this one
// runs (another instance, its options): the running program keeps its connection to the hive between
// reads, and every read must find what was stored last.
TEST(RemoteProgram, DefaultPropertiesThatAnotherProgramStoresReachTheRunningProgram)
{
    TRunningProgram program;
    const QString sample = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, sample));
    // The key comes from the rule of the sample that the program opens, so the defaults written
    // below belong to that measurement's rule.
    const QString key = GetStandardRegKey(TMeasFile(sample).Rule().Richtlinie());
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), sample});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    // The starting point: before any default is stored, the window shows the customer of the file
    // itself.
    ASSERT_EQ(ShownCustomer(), TextAnswer(SavedCustomer(sample)));
    // Two rounds with different names are needed: a program that read the hive once and kept the
    // value would pass the first and still show "Vorgabe Eins" in the second.
    for (const QString &customer : {QStringLiteral("Vorgabe Eins"), QStringLiteral("Vorgabe Zwei")}) {
        {
            // The test process plays the other program here. The block destroys reg before the
            // macro is sent, so the test has no registry object open while the program reads.
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(key, true));
            reg.WriteString(QStringLiteral("Kunde"), customer);
        }
        ASSERT_TRUE(program.Execute(QStringLiteral("[DefProps]")));
        EXPECT_EQ(ShownCustomer(), TextAnswer(customer));
    }
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

// A bus may let other users in (a shared session, a bus configured so). The program serves only the
// programs of its own user: another user's program may neither write files with the program's rights,
// nor open its windows, nor end it, through the DDE topics or the automation server.
TEST(RemoteProgram, AnotherUsersProgramIsRefusedOnEveryMethod)
{
    // Only root may switch the client to another user id with setpriv.
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a client as another user needs root";
    // On a bus for its own user alone the client could not even connect, and its calls would never
    // get as far as the program.
    TRunningProgram program(TPrivateBus::TUsers::Every);
    const QString exported = program.FilePath(QStringLiteral("Fremd.txt"));
    QProcess &instance = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    // The client gives up root's user, group and supplementary groups before Python starts. It
    // gets the bus address as sys.argv[1] and the export macro as sys.argv[2], which names a file
    // that must not appear.
    const TRun foreign = RunToEnd(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
         QStringLiteral(MORV_PYTHON3), QStringLiteral("-c"), QString::fromUtf8(ForeignClient),
         program.BusAddress(), QStringLiteral("[ExportText(\"%1\")]").arg(exported)});
    // The client catches the D-Bus error of each call, so a non-zero code means that it could not
    // be started, or could not import dbus or connect.
    ASSERT_EQ(foreign.Code, 0) << foreign.Out.toStdString();
    const QStringList lines = foreign.Out.trimmed().split(QLatin1Char('\n'));
    // One line for each entry in the client's calls list; a new entry there needs this number
    // raised. Error output is merged into Out, so a stray warning would change the count as well.
    ASSERT_EQ(lines.size(), 13) << foreign.Out.toStdString();
    for (const QString &line : lines)
        EXPECT_TRUE(line.endsWith(QLatin1String(" org.freedesktop.DBus.Error.AccessDenied")))
            << line.toStdString();

    // The program's own user is still served, and nothing of the refused calls happened.
    EXPECT_EQ(instance.state(), QProcess::Running);
    // The client asked for a measurement twice, by the [Measure] macro and by ExecAction, and the
    // state must not have moved.
    EXPECT_EQ(program.Request(QStringLiteral("MeasState")), QStringLiteral("Close"));
    // The client tried to poke "Fremd" into this item. Request also returns an empty string when
    // the call fails, so it is the check before this one that shows requests are being answered.
    EXPECT_EQ(program.Request(QStringLiteral("ObjectName")), QString());
    EXPECT_FALSE(QFile::exists(exported));
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
}

} // namespace
