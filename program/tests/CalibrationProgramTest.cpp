// A calibration walked on the simulated boxes of the real program, as a tester walks it: the simulated box
// asked for stands in for the box under test and for the reference box alike, both hold the steady forces
// of their continuous measurement as they come (0, 100, 250 and 500 N), the tester reads each step, takes a
// while to check it against the reference, takes the pair once the values are steady, closes the series and
// saves the certificate as PDF. The window is driven over the automation server; the save dialog is answered
// by the user library in the program, as a user types a name into it.
#include "program/tests/ProgramSteps.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/UserInProgram.h"
#include "testsupport/WaitFor.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString Calib = QStringLiteral("Calib");
// How long a tester takes from reading a step's force to taking its pair.
constexpr unsigned long PersonMs = 15000;

bool Enabled(const QString &form, const QString &button)
{
    return ReadCall(QStringLiteral("GetControl"), {form, button + QStringLiteral(".Enabled")}) == "(<true>,)";
}

bool Exec(const QString &form, const QString &action)
{
    return Gdbus(QStringLiteral("ExecAction"), {form, action}).Code == 0;
}

bool Type(const QString &form, const QString &control, const QString &text)
{
    return Gdbus(QStringLiteral("SetControl"), {form, control, QStringLiteral("<'%1'>").arg(text)}).Code == 0;
}

// What the window shows of the pair being taken, for a failure's message.
std::string Shows()
{
    std::string shown;
    for (const char *control : {"Status", "DisplaySoll", "DisplayIst", "DisplayDiff", "EditSoll"})
        shown += std::string(control) + "=" +
                 ReadCall(QStringLiteral("GetControl"), {Calib, QString::fromLatin1(control)}) + " ";
    return shown;
}

} // namespace

TEST(CalibrationProgramTest, ACalibrationOnTheSimulatedBoxIsWalkedToItsCertificate)
{
    TRunningProgram program;
    const QString log = program.FilePath(QStringLiteral("Benutzer.log"));
    const QString pdf = program.FilePath(QStringLiteral("Zertifikat.pdf"));
    QProcess &instance =
        StartWithUser(program, {log, {}, pdf}, {QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    // The certificate is made by the template processor through its registration, as the set-up makes it.
    ASSERT_EQ(QProcess::execute(QStringLiteral(MORV_ZELCLIENT), {QStringLiteral("--register")}), 0);

    ASSERT_TRUE(Exec(QStringLiteral("Main"), QStringLiteral("Kalibrierung")));
    ASSERT_TRUE(
        WaitFor([] { return Type(Calib, QStringLiteral("ComboWorker"), QStringLiteral("Hanna Prüfer")); },
                TRunningProgram::Patience));
    // The pair is taken once the box under test shows the rig's force, as a tester reads it off and checks
    // it against the reference box, which takes a person a while.
    for (const int force : {0, 100, 250}) {
        SCOPED_TRACE(force);
        const auto shows = [force](const char *display) {
            return std::abs(ControlNumber(Calib, QString::fromLatin1(display)) - force) < 1;
        };
        ASSERT_TRUE(WaitFor([&] { return shows("DisplayIst") && shows("DisplaySoll"); }, 90000)) << Shows();
        QThread::msleep(PersonMs);
        ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonEnter")); }, 60000))
            << Shows() << UserLines(log).join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(Exec(Calib, QStringLiteral("ActionEnter")));
    }
    ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonSet")); }, 60000))
        << Shows() << UserLines(log).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Exec(Calib, QStringLiteral("ActionSet")));
    ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonPreview")); }, 60000))
        << "the certificate is offered once the series is closed: " << Shows();

    ASSERT_TRUE(Exec(Calib, QStringLiteral("ActionPreview")));
    // The window's commands are offered once its page has loaded, as its user meets them.
    ASSERT_TRUE(WaitFor([] { return Enabled(QStringLiteral("Certif"), QStringLiteral("ButtonSavePdf")); },
                        TRunningProgram::Patience));
    ASSERT_TRUE(Exec(QStringLiteral("Certif"), QStringLiteral("ActionSavePdf")));
    qint64 last = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const qint64 size = QFileInfo(pdf).size();
            const bool steady = size > 0 && size == last;
            last = size;
            return steady;
        },
        TRunningProgram::Patience))
        << UserLines(log).join(QLatin1Char('\n')).toStdString();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Kalibrierzertifikat 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Hanna Prüfer"))) << text.toStdString();
    // Each pair as the window's list shows it: reference, value under test, difference, deviation, rating.
    for (const char *pair :
         {"0\\s*N\\s+0\\s*N\\s+0\\s*N\\s+--\\s+ok", "100 N\\s+100 N\\s+0\\s*N\\s+0\\s*%\\s+ok",
          "250 N\\s+250 N\\s+0\\s*N\\s+0\\s*%\\s+ok"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromLatin1(pair)))) << pair << "\n"
                                                                                  << text.toStdString();
    EXPECT_EQ(Gdbus(QStringLiteral("CloseForm"), {QStringLiteral("Certif"), QStringLiteral("ok")}).Code, 0);

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
    EXPECT_TRUE(UserLines(log).isEmpty())
        << "no message: " << UserLines(log).join(QLatin1Char('\n')).toStdString();
}
