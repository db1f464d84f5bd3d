// A calibration walked on the simulated box of the real program, as a tester walks it: the box under test
// holds the steady forces of its continuous measurement as it comes (0, 100, 250 and 500 N), the tester
// reads each step, takes a while to type its reference value by hand, takes the pair once the values are
// steady, closes the series and saves the certificate as PDF. The window is driven over the automation
// server; the save dialog is answered by the user library in the program, as a user types a name into it.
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
// How long a tester takes from reading a step's force to typing its reference value.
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

// The force the box under test shows, NaN while it shows none.
double ShownForce()
{
    const QString answer =
        QString::fromStdString(ReadCall(QStringLiteral("GetControl"), {Calib, QStringLiteral("DisplayIst")}));
    const QString text = answer.section(QStringLiteral("<'"), 1).section(QStringLiteral("'>"), 0, 0);
    bool ok = false;
    const double force = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? force : std::nan("");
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
    QProcess &instance = StartWithUser(program, {log, {}, pdf});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    // The certificate is made by the template processor through its registration, as the set-up makes it.
    ASSERT_EQ(QProcess::execute(QStringLiteral(MORV_ZELCLIENT), {QStringLiteral("--register")}), 0);

    ASSERT_TRUE(Exec(QStringLiteral("Main"), QStringLiteral("Kalibrierung")));
    ASSERT_TRUE(
        WaitFor([] { return Type(Calib, QStringLiteral("ComboWorker"), QStringLiteral("Hanna Prüfer")); },
                TRunningProgram::Patience));
    // The reference is typed once the box under test shows the rig's force, as a tester reads it off and
    // types it, which takes a person a while.
    for (const int force : {0, 100, 250}) {
        SCOPED_TRACE(force);
        ASSERT_TRUE(WaitFor([force] { return std::abs(ShownForce() - force) < 1; }, 90000)) << Shows();
        QThread::msleep(PersonMs);
        ASSERT_TRUE(Type(Calib, QStringLiteral("EditSoll"), QString::number(force)));
        ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonEnter")); }, 60000))
            << Shows() << UserLines(log).join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(Exec(Calib, QStringLiteral("ActionEnter")));
    }
    ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonSet")); }, 60000));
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
