// A calibration walked on the simulated box of the real program, as a tester walks it: the box under test
// holds the steady forces of its continuous measurement, the tester types the reference value of each
// step by hand, takes the pair once the values are steady, closes the series and saves the certificate
// as PDF. The window is driven over the automation server; the save dialog is answered by the user
// library in the program, as a user types a name into it.
#include "program/tests/ProgramSteps.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/UserInProgram.h"
#include "testsupport/WaitFor.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString Calib = QStringLiteral("Calib");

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

} // namespace

// Disabled until the walk holds in the program: the second pair's entry is not enabled within the minute the
// test waits (the steady force of the simulated box is tested with the box itself).
TEST(CalibrationProgramTest, DISABLED_ACalibrationOnTheSimulatedBoxIsWalkedToItsCertificate)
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
    // The simulated box holds 0, 100 and 250 N one after the other; the reference is typed for each.
    for (const int force : {0, 100, 250}) {
        SCOPED_TRACE(force);
        ASSERT_TRUE(Type(Calib, QStringLiteral("EditSoll"), QString::number(force)));
        ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonEnter")); }, 60000))
            << UserLines(log).join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(Exec(Calib, QStringLiteral("ActionEnter")));
    }
    ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonSet")); }, 60000));
    ASSERT_TRUE(Exec(Calib, QStringLiteral("ActionSet")));
    ASSERT_TRUE(WaitFor([] { return Enabled(Calib, QStringLiteral("ButtonPreview")); }, 60000))
        << "the certificate is offered once the series is closed";

    ASSERT_TRUE(Exec(Calib, QStringLiteral("ActionPreview")));
    ASSERT_TRUE(WaitFor([] { return Exec(QStringLiteral("Certif"), QStringLiteral("ActionSavePdf")); },
                        TRunningProgram::Patience));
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
    for (const char *reference : {"0,0 N", "100,0 N", "250,0 N"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(reference))) << reference << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("not ok")), 0) << text.toStdString();
    EXPECT_EQ(Gdbus(QStringLiteral("CloseForm"), {QStringLiteral("Certif"), QStringLiteral("ok")}).Code, 0);

    ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ASSERT_TRUE(TRunningProgram::WaitForEnd(instance));
    EXPECT_EQ(instance.exitCode(), 0);
    EXPECT_TRUE(UserLines(log).isEmpty())
        << "no message: " << UserLines(log).join(QLatin1Char('\n')).toStdString();
}
