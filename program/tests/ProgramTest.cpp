// The built program as a user starts it, driven from outside over its DDE topic "System" and its
// command line. Nothing here sets up what the program must set up itself: a box window that opens here
// opens for a user.
#include "app/options/Unit_Options.h"
#include "box/transport/tests/PtyPair.h"
#include "foundation/registry/Registry.h"
#include "foundation/startup/InstanceLock.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "program/tests/ProgramSteps.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/UserInProgram.h"
#include "program/tests/VirtualDisplay.h"
#include "testsupport/WaitFor.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString SampleFile = QStringLiteral(MORV_SAMPLE_FILE);

// What a program that ends cleanly never writes: a sanitizer's report, or Qt's complaint about an object
// that outlived the application object (a translator, a window).
bool Complains(const QString &output)
{
    for (const char *sign : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "runtime error:", "Please instantiate the QApplication object first",
                             "QWidget: Must construct a QApplication"})
        if (output.contains(QLatin1String(sign)))
            return true;
    return false;
}

// The instance ended by itself with success, left no error report and complained of nothing.
void ExpectCleanEnd(TRunningProgram &program, QProcess &instance)
{
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(TRunningProgram::ErrorReport()));
    const QString output = program.Output(instance);
    EXPECT_FALSE(Complains(output)) << output.toStdString();
}

// The display's window whose line names part; empty when there is none.
QString WindowLine(const TVirtualDisplay &display, const QString &part)
{
    for (const QString &line : display.Windows())
        if (line.contains(part))
            return line;
    return QString();
}

} // namespace

// The file of the command line opens; its protocol, printed to PDF, shows the measured object; ended as
// a session ends it, the program closes its window as the user would and keeps the file in its history.
TEST(ProgramTest, OpensTheFileOfItsCommandLinePrintsItsProtocolAndKeepsItInTheHistory)
{
    TRunningProgram program;
    const QString file = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, file));
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(program.WaitForService());

    const QString pdf = program.FilePath(QStringLiteral("Protokoll.pdf"));
    ASSERT_TRUE(program.Execute(Quoted(QStringLiteral("ExportPdf"), pdf)));
    ASSERT_TRUE(Written(pdf));
    const QString text = PdfText(pdf);
    // The measured object and its system, as the protocol's property block lists them.
    EXPECT_TRUE(text.contains(QStringLiteral("Tür 7"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Schiebetür \"Süd\""))) << text.toStdString();
    // The protocol speaks the program's language, also where the machine has no German locale.
    EXPECT_TRUE(text.contains(QLocale(QLocale::German).toString(QDate::currentDate(), QLocale::ShortFormat)))
        << text.toStdString();

    ::kill(pid_t(instance.processId()), SIGTERM);
    ExpectCleanEnd(program, instance);
    EXPECT_EQ(TRunningProgram::LastFile(), file);
}

// A newcomer's first "Öffnen ...": with the history empty the dialog begins among the program's examples,
// where the sample measurement lies; chosen there by its bare name, it opens without a message and enters
// the history.
TEST(ProgramTest, TheFirstOpenBeginsAmongTheExamplesWithTheSampleMeasurement)
{
    TRunningProgram program;
    const QString log = program.FilePath(QStringLiteral("Benutzer.log"));
    QProcess &instance = StartWithUser(program, {log, {QStringLiteral("Tuer_7.qzdx")}, QString()});
    ASSERT_TRUE(program.WaitForService());
    EXPECT_TRUE(
        WaitFor([&] { return UserLines(log).contains(QStringLiteral("done")); }, TRunningProgram::Patience))
        << UserLines(log).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(UserLines(log), QStringList{QStringLiteral("done")});
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(program, instance);
    EXPECT_EQ(TRunningProgram::LastFile(),
              QFileInfo(QStringLiteral(MORV_PROGRAM)).dir().filePath(QStringLiteral("Examples/Tuer_7.qzdx")));
}

// Whether the process holds the lock on the file, as the kernel's table of locks lists it.
bool HoldsLock(const QProcess &process, const QString &file)
{
    struct stat info = {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (::stat(QFile::encodeName(file).constData(), &info) != 0 || !locks.open(QIODevice::ReadOnly))
        return false;
    // "1: FLOCK  ADVISORY  WRITE 4711 fd:01:123456 0 EOF": kind, pid and the file as device and inode.
    const QString inode = QStringLiteral(":%1").arg(quint64(info.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 5 && fields[1] == QLatin1String("FLOCK") &&
            fields[4].toLongLong() == process.processId() && fields[5].endsWith(inode))
            return true;
    }
    return false;
}

// The protocol of the measurement the program shows, as a PDF exported by its macro, read back as text.
QString ShownProtocol(TRunningProgram &program)
{
    const QString pdf = program.FilePath(QStringLiteral("Protokoll.pdf"));
    QFile::remove(pdf);
    return program.Execute(Quoted(QStringLiteral("ExportPdf"), pdf)) && Written(pdf) ? PdfText(pdf)
                                                                                     : QString();
}

// A second start, refused because the options allow one instance only, hands the file of its command
// line to the first, which opens it, whatever characters its name holds: a double quote (which ends a
// macro's argument unless written twice), a backslash, blanks, umlauts, commas, brackets. The protocol
// the first then shows names the file. An "Exit" macro ends the first through its normal close, which
// keeps the last file in its history.
TEST(ProgramTest, ASecondStartHandsAnyFileNameToTheRunningInstance)
{
    TRunningProgram program;
    const QString names[] = {
        QStringLiteral("Tuer_7.qzdx"),    QStringLiteral("Tür \"A\".qzd"),
        QStringLiteral("Tür \"A\".qzdx"), QStringLiteral("Halle\\2, Tor (Süd) [neu].qzdx"),
        QStringLiteral("\"\"Öl.qzdx"),    QStringLiteral("x\")] ende.qzdx"),
    };
    QProcess &first = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    // The running program names its version to DDE clients.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d\\.\\d+$"))
                    .match(program.Request(QStringLiteral("Version")))
                    .hasMatch());
    QString file;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        file = program.FilePath(name);
        // Each format under its own extension, as the program saves it.
        TMeasFile(SampleFile).SaveFile(file);
        QProcess &second = program.Start({QStringLiteral("-SafeStart"), file});
        ASSERT_TRUE(TRunningProgram::WaitForEnd(second));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        const QString shown = QFileInfo(name).completeBaseName();
        QString text;
        EXPECT_TRUE(WaitFor([&] { return (text = ShownProtocol(program)).contains(shown); },
                            TRunningProgram::Patience))
            << text.toStdString();
        // The handed file is the measurement itself: its protocol names the measured object.
        EXPECT_TRUE(text.contains(QStringLiteral("Tür 7"))) << text.toStdString();
    }

    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(program, first);
    EXPECT_EQ(TRunningProgram::LastFile(), file);
}

// Started right after the first, before that one serves its macros, a second start waits for it and
// hands its file over; the file is not lost to the first's start.
TEST(ProgramTest, ASecondStartRightAfterTheFirstWaitsForItToTakeTheFile)
{
    TRunningProgram program;
    const QString file = program.FilePath(QStringLiteral("Tür \"B\".qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, file));
    QProcess &first = program.Start({QStringLiteral("-SafeStart")});
    // The first holds its instance's lock from its first moments; only then is the second the second.
    ASSERT_TRUE(
        WaitFor([&] { return HoldsLock(first, TInstanceLock::FileOf(QStringLiteral("Morvellant-1"))); },
                TRunningProgram::Patience));
    QProcess &second = program.Start({QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(TRunningProgram::WaitForEnd(second));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(program.WaitForService());
    QString text;
    EXPECT_TRUE(WaitFor([&] { return (text = ShownProtocol(program)).contains(QStringLiteral("Tür \"B\"")); },
                        TRunningProgram::Patience))
        << text.toStdString();

    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(program, first);
}

namespace {
// Saves the main window's measurement as file and ends the program cleanly.
void SaveAndEnd(TRunningProgram &program, QProcess &instance, const QString &file)
{
    ASSERT_TRUE(program.Execute(Quoted(QStringLiteral("SaveAs"), file)));
    ASSERT_TRUE(Written(file));
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(program, instance);
}
} // namespace

// An attribute of the root element of an XML file as the file spells it; empty when it has none.
QString RootAttribute(const QString &file, const QString &name)
{
    QFile xml(file);
    if (!xml.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression attribute(
        QStringLiteral("<QZDX[^>]*\\s%1=\"([^\"]*)\"").arg(QRegularExpression::escape(name)));
    return attribute.match(QString::fromUtf8(xml.readAll())).captured(1);
}

// The sample measurement among the program's examples names the schema where the program names it in
// each measurement file it writes for its user: beside the program, wherever the program lies.
TEST(ProgramTest, TheSampleMeasurementNamesItsSchemaAsTheProgramsOwnFilesDo)
{
    TRunningProgram program;
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), SampleFile});
    ASSERT_TRUE(program.WaitForService());
    const QString written = program.FilePath(QStringLiteral("Neu.qzdx"));
    ASSERT_NO_FATAL_FAILURE(SaveAndEnd(program, instance, written));

    const QString schema = QStringLiteral("xsi:noNamespaceSchemaLocation");
    const QString beside =
        QFileInfo(QStringLiteral(MORV_PROGRAM)).canonicalPath() + QStringLiteral("/QZ.Measuring.xsd");
    EXPECT_EQ(RootAttribute(written, schema).toStdString(), beside.toStdString()) << "written by the program";
    EXPECT_EQ(RootAttribute(SampleFile, schema).toStdString(), beside.toStdString()) << "shipped";
}

// Asked for, the simulated box measures in place of a box: the "Measure" macro opens the
// measuring window, which reports the box ready; a measurement is started, stopped, filed into the
// main window's measurement and saved, and the saved file reads back with the measurement loader. The run
// never passes for a box's: the file and the protocol name the simulated box's sensor, number 99.
TEST(ProgramTest, MeasuresWithTheSimulatedBoxAndSavesWhatItMeasured)
{
    TRunningProgram program;
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_EQ(program.Request(QStringLiteral("MeasState")), QStringLiteral("Close"));
    ASSERT_NO_FATAL_FAILURE(MeasureOnce(program));

    const QString protocol = program.FilePath(QStringLiteral("Protokoll.pdf"));
    ASSERT_TRUE(program.Execute(Quoted(QStringLiteral("ExportPdf"), protocol)));
    ASSERT_TRUE(Written(protocol));
    const QString printed = PdfText(protocol);
    EXPECT_TRUE(printed.contains(QStringLiteral("Sensor SN: 0099.2000"))) << printed.toStdString();

    const QString file = program.FilePath(QStringLiteral("Gemessen.qzdx"));
    ASSERT_NO_FATAL_FAILURE(SaveAndEnd(program, instance, file));

    const TMeasFile saved(file);
    ASSERT_GE(saved.Rows().Count(), 1);
    EXPECT_GT(saved.Rows()[0].F().Len(), 0) << "the saved row has its samples";
    const TSenItem &slot = saved.Rule().Sen[0];
    EXPECT_EQ(slot.Ergebnis.Sensor.IdNr, 99);
    // The file keeps no simulation mark of its own: the box number 50 of the simulated box names it.
    EXPECT_EQ(slot.Info.Version.BoxID.IdNr, 50);
}

// The label plug-in lies beside the program. Switched on, with its port on the label printer (a
// pseudo-terminal), it is connected while the measuring window is open, and the label the printer sends
// names the next measurement: customer (cut to 63 characters) and object from the label's lines, as the
// saved file shows.
TEST(ProgramTest, TheLabelPlugInNamesTheNextMeasurementFromThePrintersLabel)
{
    TRunningProgram program;
    PtyPair printer;
    {
        // The first start writes the program's options; the plug-in's settings come after it.
        QProcess &first = program.Start({QStringLiteral("-SafeStart")});
        ASSERT_TRUE(program.WaitForService());
        ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
        ExpectCleanEnd(program, first);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Rurudov"), true));
        reg.WriteInteger(QStringLiteral("Active"), 1);
        reg.WriteString(QStringLiteral("Port"), printer.SlavePath());
    }
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox});
    ASSERT_TRUE(program.WaitForService());
    const QString customer = QStringLiteral("Fensterbau Überlänge GmbH & Co. KG, Werk Süd, Halle");
    QByteArray label;
    for (int line = 1; line <= 15; ++line) {
        const QString text = line == 1    ? customer
                             : line == 2  ? QStringLiteral("Prüfstand 12")
                             : line == 10 ? QStringLiteral("Tür")
                                          : QStringLiteral("Zeile %1").arg(line);
        label += "T:F;" + QByteArray::number(line) + ";" + text.toUtf8() + "\r\n";
    }
    printer.WriteMaster(label);
    ASSERT_NO_FATAL_FAILURE(MeasureOnce(program));

    const QString file = program.FilePath(QStringLiteral("Etikett.qzdx"));
    ASSERT_NO_FATAL_FAILURE(SaveAndEnd(program, instance, file));

    const TMeasFile saved(file);
    const QString expected = (customer + QStringLiteral(" Prüfstand 12")).left(63);
    ASSERT_EQ(expected.size(), 63);
    EXPECT_EQ(saved.Rule().Prop.Bas.Kunde.ToString(), expected);
    EXPECT_EQ(saved.Rule().Prop.Bas.Objekt.ToString(), QStringLiteral("Tür Zeile 11"));
}

// A line controller on the session bus (a Python client) watches the measurement through advise links,
// names the object and the series, opens the measuring window with a macro and measures, stops and files
// by pokes: it hears the box's modes, the peak force, the rating and the filing, and the saved
// measurement carries the object and the series it poked. A second instance answers under its number.
TEST(ProgramTest, ALineControllerDrivesAMeasurementOverDde)
{
    TRunningProgram program;
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox});
    ASSERT_TRUE(program.WaitForService());
    {
        // Set once the first start has written its options: several instances are allowed.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), false));
        reg.WriteInteger(QStringLiteral("Multi"), 1);
    }

    QProcess controller;
    controller.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    controller.start(QStringLiteral(MORV_PYTHON3),
                     {QStringLiteral(MORV_PROGRAM_PEER), QStringLiteral("Morvellant"),
                      QStringLiteral(" Tür 7 "), QStringLiteral("SN-4711"),
                      QString::number(TRunningProgram::Patience / 1000)});
    ASSERT_TRUE(controller.waitForFinished(TRunningProgram::Patience * 2));
    const QJsonObject result = QJsonDocument::fromJson(controller.readAllStandardOutput()).object();
    QList<std::pair<QString, QString>> notices;
    for (const QJsonValue &notice : result[QStringLiteral("notices")].toArray())
        notices.append({notice[0].toString(), notice[1].toString()});
    const auto heard = [&](const char *item, const std::function<bool(const QString &)> &text) {
        return std::any_of(notices.begin(), notices.end(), [&](const auto &notice) {
            return notice.first == QLatin1String(item) && text(notice.second);
        });
    };
    const auto is = [](const char *expected) {
        return [expected](const QString &text) { return text == QLatin1String(expected); };
    };
    ASSERT_EQ(controller.exitCode(), 0) << result[QStringLiteral("error")].toString().toStdString();
    EXPECT_TRUE(heard("MeasState", is("Ready")));
    EXPECT_TRUE(heard("MeasState", [](const QString &text) {
        return text == QLatin1String("Ok") || text == QLatin1String("Nok");
    }));
    EXPECT_TRUE(
        heard("Force", [](const QString &text) { return QString(text).replace(u',', u'.').toDouble() > 0; }));
    EXPECT_TRUE(heard("Saved", is("F")));
    EXPECT_TRUE(heard("Saved", is("T")));
    EXPECT_TRUE(heard("Error", is(""))) << "every command was accepted";
    const QJsonObject taken = result[QStringLiteral("taken")].toObject();
    EXPECT_EQ(taken[QStringLiteral("ObjectName")].toString(), QString()) << "the filing took the object";
    EXPECT_EQ(taken[QStringLiteral("SerialNumber")].toString(), QString()) << "the filing took the series";
    EXPECT_EQ(taken.size(), 2);

    const QString file = program.FilePath(QStringLiteral("Linie.qzdx"));
    ASSERT_TRUE(program.Execute(Quoted(QStringLiteral("SaveAs"), file)));
    ASSERT_TRUE(Written(file));

    QProcess &second = program.Start({QStringLiteral("-SafeStart")});
    EXPECT_TRUE(WaitFor(
        [&] {
            QString version;
            return program.RequestOf(QStringLiteral("Morvellant-2"), QStringLiteral("Version"), version) &&
                   !version.isEmpty();
        },
        TRunningProgram::Patience))
        << "the second instance serves as Morvellant-2";
    ASSERT_TRUE(program.ExecuteOf(QStringLiteral("Morvellant-2"), QStringLiteral("[Exit]")));
    ExpectCleanEnd(program, second);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(program, instance);

    const TMeasFile saved(file);
    EXPECT_EQ(saved.Rule().Prop.Bas.Objekt.ToString(), QStringLiteral("Tür 7"));
}

// The measuring window asked for on the command line opens with the program and is reported open with
// its box ready, the simulated box asked for beside it. The DDE command "close" never closes it (no mode
// allows it: the answer says so and the window stays); the program's end closes it with the main window,
// cleanly.
TEST(ProgramTest, TheMeasuringWindowOfTheCommandLineIsReportedOpenAndEndsWithTheProgram)
{
    TRunningProgram program;
    QProcess &instance =
        program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox, QStringLiteral("-M")});
    ASSERT_TRUE(program.WaitForService());
    QString state;
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Ready"); },
        &state))
        << state.toStdString();
    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("close")));
    EXPECT_EQ(program.Request(QStringLiteral("Error")).trimmed(), QStringLiteral("Funktion nicht verfügar"));
    EXPECT_EQ(program.Request(QStringLiteral("MeasState")).trimmed(), QStringLiteral("Ready"));
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(program, instance);
}

// The caption as the desktop shows it: the real program on a virtual X display of its own, whose windows
// xwininfo lists with their names. The program's name stands once, in front of the measurement's.
TEST(ProgramTest, TheCaptionNamesTheProgramOnce)
{
    TVirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty());
    TRunningProgram program;
    const QString file = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, file));
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), file}, display.Name());
    ASSERT_TRUE(program.WaitForService());

    QString caption;
    ASSERT_TRUE(WaitFor(
        [&] {
            caption = WindowLine(display, QStringLiteral("[Tuer_7]"));
            return !caption.isEmpty();
        },
        TRunningProgram::Patience));
    // Nothing follows the measurement's name: no second program name behind it.
    EXPECT_TRUE(caption.contains(QStringLiteral("\"Morvellant  [Tuer_7]\""))) << caption.toStdString();

    ::kill(pid_t(instance.processId()), SIGTERM);
    ExpectCleanEnd(program, instance);
}

namespace {
// The start window among the display's windows: a window of its fixed size that bears the program's name.
bool StartWindowUp(const TVirtualDisplay &display)
{
    for (const QString &line : display.Windows())
        if (line.contains(QStringLiteral("\"Morvellant\"")) && line.contains(QStringLiteral(" 814x600+")))
            return true;
    return false;
}
} // namespace

// The start window as a user sees it: with "Startlogo anzeigen" ticked, as a new user has it, the program
// comes up with its start window in front, which goes by itself after its time; unticked, the main
// window comes up alone.
TEST(ProgramTest, TheStartWindowComesUpWhenItsOptionIsTicked)
{
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "not ticked");
        TVirtualDisplay display;
        ASSERT_FALSE(display.Name().isEmpty());
        TRunningProgram program;
        if (!ticked) {
            TOptions options;
            options.Load({});
            options.DisplFlags.exclude(dfShowLogo);
            options.Save();
        }
        QProcess &instance = program.Start({}, display.Name());
        ASSERT_TRUE(program.WaitForService());
        if (ticked) {
            EXPECT_TRUE(WaitFor([&] { return StartWindowUp(display); }, TRunningProgram::Patience));
            EXPECT_TRUE(WaitFor([&] { return !StartWindowUp(display); }, TRunningProgram::Patience))
                << "it goes by itself";
        } else {
            // An answer of the program comes after whatever its first show queued.
            EXPECT_FALSE(program.Request(QStringLiteral("Version")).isEmpty());
            EXPECT_FALSE(StartWindowUp(display));
        }
        ::kill(pid_t(instance.processId()), SIGTERM);
        ExpectCleanEnd(program, instance);
    }
}

// The desktop goes away under the running program, its file and its details open: the program ends as Qt
// ends it then (with a failure code), without a crash and without a sanitizer's report on the way out.
TEST(ProgramTest, EndsWithoutACrashWhenItsDisplayGoesAway)
{
    TVirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty());
    TRunningProgram program;
    const QString file = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, file));
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), file}, display.Name());
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitFor([&] { return !WindowLine(display, QStringLiteral("[Tuer_7]")).isEmpty(); },
                        TRunningProgram::Patience));
    // A window the form manager owns (it has no owner window) is open too.
    ASSERT_TRUE(program.Execute(QStringLiteral("[Details]")));
    ASSERT_TRUE(WaitFor([&] { return !WindowLine(display, QStringLiteral("\"Details")).isEmpty(); },
                        TRunningProgram::Patience));

    display.Stop();
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
    const QString output = program.Output(instance);
    EXPECT_FALSE(Complains(output)) << output.toStdString();
}
