// The program as a user starts it, remote-controlled over its automation server on the session bus:
// a client's steps recorded by the recorder window and exported as a Python script, which repeats them
// against a fresh instance; and the same steps sent one by one with gdbus.
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString SampleFile = QStringLiteral(MORV_SAMPLE_FILE);
const QString Bus = QStringLiteral("com.quarnetix.Morvellant.Remote");
// A customer whose name holds what a script's literals must keep.
const QString Customer = QStringLiteral("Kunde \"Nord\" $1 C:\\x");

QString Quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString SavedCustomer(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("<no file>");
    const TMeasFile saved(file);
    return saved.Rule().Prop.Bas.Kunde.ToString();
}

QString Py(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

TEST(RemoteProgram, TheRecorderTurnsAClientsStepsIntoAScriptThatRepeatsThemInAFreshInstance)
{
    TRunningProgram program;
    const QString sample = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, sample));
    const QString saved = program.FilePath(QStringLiteral("Geaendert.qzdx"));
    const QString script = program.FilePath(QStringLiteral("Aufnahme.py"));
    QProcess &first = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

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
    const TRun recorded = RunToEnd(QStringLiteral(MORV_PYTHON3), {QStringLiteral("-c"), client});
    ASSERT_EQ(recorded.Code, 0) << recorded.Out.toStdString();
    EXPECT_EQ(SavedCustomer(saved), Customer);
    ASSERT_TRUE(QFile::exists(script));
    QFile text(script);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("/EditKunde\", \"Kunde \\\"Nord\\\" $1 C:\\\\x\")")))
        << lines.toStdString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Morvellant.SaveFile(\"Main\", \"FileSaveAs\", \"SaveDialog\", ")))
        << lines.toStdString();
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(first));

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

TEST(RemoteProgram, TheSameStepsSentOneByOneWithGdbus)
{
    TRunningProgram program;
    const QString sample = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, sample));
    const QString saved = program.FilePath(QStringLiteral("Gdbus.qzdx"));
    QProcess &instance = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());

    const auto call = [](const QString &method, const QStringList &arguments) {
        const TRun run = Gdbus(method, arguments);
        EXPECT_EQ(run.Code, 0) << method.toStdString() << ": " << run.Out.toStdString();
        return run.Code == 0;
    };
    ASSERT_TRUE(call(QStringLiteral("OpenFile"), {QStringLiteral("Main"), QStringLiteral("FileOpen"),
                                                  QStringLiteral("OpenDialog"), sample}));
    ASSERT_TRUE(call(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("FileProps")}));
    bool set = false;
    for (const char *frame : {"FramePropTut", "FramePropBas", "FramePropKom", "FramePropDB"})
        if (!set)
            set =
                Gdbus(QStringLiteral("SetControl"),
                      {QStringLiteral("FormProp"), QString::fromLatin1(frame) + QStringLiteral("/EditKunde"),
                       QLatin1Char('<') + Quoted(Customer) + QLatin1Char('>')})
                    .Code == 0;
    EXPECT_TRUE(set);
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

} // namespace
