// The built program as a user starts it, driven from outside over its DDE topic "System" and its
// command line. Nothing here sets up what the program must set up itself: a box window that opens here
// opens for a user.
#include "foundation/registry/Registry.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "program/tests/RunningProgram.h"
#include "testsupport/WaitFor.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString SampleFile = QStringLiteral(MORV_SAMPLE_FILE);

QString Quoted(const QString &macro, const QString &text)
{
    return QStringLiteral("[%1(\"%2\")]").arg(macro, text);
}

// The text of a PDF file, read back with poppler's pdftotext.
QString PdfText(const QString &fileName)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// A file that exists and has stopped growing.
bool Written(const QString &fileName)
{
    qint64 last = -1;
    return WaitFor(
        [&] {
            const qint64 size = QFileInfo(fileName).size();
            const bool steady = size > 0 && size == last;
            last = size;
            return steady;
        },
        TRunningProgram::Patience);
}

// The instance ended by itself with success and left no error report.
void ExpectCleanEnd(QProcess &instance)
{
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(TRunningProgram::ErrorReport()));
}

QString LastFile()
{
    TRegistry reg(KEY_READ);
    if (!reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), false))
        return QString();
    return reg.GetString(QStringLiteral("LastFile0"), QString());
}

} // namespace

// The file of the command line opens; its protocol, printed to PDF, shows the measured object; ended as
// a session ends it, the program closes its window as the user would and keeps the file in its history.
TEST(ProgramTest, DISABLED_OpensTheFileOfItsCommandLinePrintsItsProtocolAndKeepsItInTheHistory)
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
    EXPECT_TRUE(text.contains(QStringLiteral("Tür 7"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Eingang Halle 2"))) << text.toStdString();
    // The protocol speaks the program's language, also where the machine has no German locale.
    EXPECT_TRUE(text.contains(QLocale(QLocale::German).toString(QDate::currentDate(), QLocale::ShortFormat)))
        << text.toStdString();

    ::kill(pid_t(instance.processId()), SIGTERM);
    ExpectCleanEnd(instance);
    EXPECT_EQ(LastFile(), file);
}

// A second start, refused because the options allow one instance only, hands the file of its command
// line to the first, which opens it; an "Exit" macro ends the first through its normal close, which
// keeps the file in its history.
TEST(ProgramTest, ASecondStartHandsItsFileToTheRunningInstance)
{
    TRunningProgram program;
    const QString file = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, file));
    QProcess &first = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());

    QProcess &second = program.Start({QStringLiteral("-SafeStart"), file});
    ASSERT_TRUE(TRunningProgram::WaitForEnd(second));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // The running program names its version to DDE clients.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d\\.\\d+$"))
                    .match(program.Request(QStringLiteral("Version")))
                    .hasMatch());
    // The handed file is the one the first shows: its protocol names the measured object.
    const QString pdf = program.FilePath(QStringLiteral("Protokoll.pdf"));
    QString text;
    EXPECT_TRUE(WaitFor(
        [&] {
            QFile::remove(pdf);
            text = program.Execute(Quoted(QStringLiteral("ExportPdf"), pdf)) && Written(pdf) ? PdfText(pdf)
                                                                                             : QString();
            return text.contains(QStringLiteral("Tür 7"));
        },
        TRunningProgram::Patience))
        << text.toStdString();

    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(first);
    EXPECT_EQ(LastFile(), file);
}

// With no box connected the program works with the simulated box: the "Measure" macro opens the
// measuring window, which reports the box ready; a measurement is started, stopped, filed into the
// main window's measurement and saved, and the saved file reads back with the measurement loader.
TEST(ProgramTest, MeasuresWithTheSimulatedBoxAndSavesWhatItMeasured)
{
    TRunningProgram program;
    QProcess &instance = program.Start({QStringLiteral("-SafeStart")});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_EQ(program.Request(QStringLiteral("MeasState")), QStringLiteral("Close"));

    ASSERT_TRUE(program.Execute(QStringLiteral("[Measure]")));
    QString state;
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Ready"); },
        &state))
        << "the measuring window is not ready: " << state.toStdString() << ", "
        << program.Request(QStringLiteral("Error")).toStdString();

    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("start")));
    EXPECT_EQ(program.Request(QStringLiteral("Error")), QString());
    // The simulated box's run may end by itself before the stop arrives.
    const auto finished = [](const QString &text) {
        return text == QStringLiteral("Ok") || text == QStringLiteral("Nok") ||
               text == QStringLiteral("Result");
    };
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"),
        [&](const QString &text) { return text == QStringLiteral("Measure") || finished(text); }, &state))
        << state.toStdString();
    if (state == QStringLiteral("Measure")) {
        ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("stop")));
    }
    ASSERT_TRUE(program.WaitForItem(QStringLiteral("MeasState"), finished, &state)) << state.toStdString();
    // In the program's number format, with a decimal comma.
    const QString peak = program.Request(QStringLiteral("Force")).trimmed();
    EXPECT_GT(QString(peak).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.0)
        << peak.toStdString();
    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("save")));
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("Saved"), [](const QString &text) { return text == QStringLiteral("T"); }, &state))
        << state.toStdString();

    const QString file = program.FilePath(QStringLiteral("Gemessen.qzdx"));
    ASSERT_TRUE(program.Execute(Quoted(QStringLiteral("SaveAs"), file)));
    ASSERT_TRUE(Written(file));
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(instance);

    const TMeasFile saved(file);
    ASSERT_GE(saved.Rows().Count(), 1);
    EXPECT_GT(saved.Rows()[0].F().Len(), 0) << "the saved row has its samples";
}

// The measuring window asked for on the command line opens with the program and is reported open with
// its box ready; closed by a DDE command, it is reported closed.
TEST(ProgramTest, DISABLED_TheMeasuringWindowOfTheCommandLineIsReportedOpenAndClosed)
{
    TRunningProgram program;
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), QStringLiteral("-M")});
    ASSERT_TRUE(program.WaitForService());
    QString state;
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Ready"); },
        &state))
        << state.toStdString();
    ASSERT_TRUE(program.Poke(QStringLiteral("Measuring"), QStringLiteral("close")));
    ASSERT_TRUE(program.WaitForItem(
        QStringLiteral("MeasState"), [](const QString &text) { return text == QStringLiteral("Close"); },
        &state))
        << state.toStdString();
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd(instance);
}

// The caption as the desktop shows it: the real program on a virtual X display of its own, whose windows
// xwininfo lists with their names. The program's name stands once, in front of the measurement's.
TEST(ProgramTest, DISABLED_TheCaptionNamesTheProgramOnce)
{
    TRunningProgram program;
    const QString file = program.FilePath(QStringLiteral("Tuer_7.qzdx"));
    ASSERT_TRUE(QFile::copy(SampleFile, file));
    QProcess display;
    display.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    const auto stopDisplay = qScopeGuard([&] {
        display.terminate();
        display.waitForFinished(10000);
    });
    ASSERT_TRUE(WaitFor([&] { return display.canReadLine(); }, 20000));
    const QString name = QLatin1Char(':') + QString::fromUtf8(display.readLine()).trimmed();
    QProcess &instance = program.Start({QStringLiteral("-SafeStart"), file}, name);
    ASSERT_TRUE(program.WaitForService());

    QString caption;
    ASSERT_TRUE(WaitFor(
        [&] {
            QProcess windows;
            windows.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), name,
                                                       QStringLiteral("-root"), QStringLiteral("-tree")});
            windows.waitForFinished(10000);
            for (const QString &line : QString::fromUtf8(windows.readAllStandardOutput()).split(u'\n'))
                if (line.contains(QStringLiteral("[Tuer_7]")))
                    caption = line;
            return !caption.isEmpty();
        },
        TRunningProgram::Patience));
    // Nothing follows the measurement's name: no second program name behind it.
    EXPECT_TRUE(caption.contains(QStringLiteral("\"Morvellant  [Tuer_7]\""))) << caption.toStdString();

    ::kill(pid_t(instance.processId()), SIGTERM);
    ExpectCleanEnd(instance);
}
