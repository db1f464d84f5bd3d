// The simulated box as the program's configuration window shows it: a box rates its measurements by the
// limits its standard's rule gives it, and the window's page "Grenzwerte" shows them as soon as the
// box's configuration has been read, before any measuring window sent limits of its own.
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

namespace {

// The text of a control of the configuration window, as its user reads it.
QString Shows(const QString &control)
{
    return ControlText(QStringLiteral("Config"), control);
}

} // namespace

TEST(SimulatedBoxProgram, TheConfigurationWindowShowsTheLimitsTheBoxRatesBy)
{
    TRunningProgram program;
    program.Start({QStringLiteral("-SafeStart"), TRunningProgram::SimulatedBox});
    ASSERT_TRUE(program.WaitForService());
    ASSERT_TRUE(WaitForRemote());
    ASSERT_EQ(
        Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Konfiguration")}).Code,
        0);
    // The box's serial number shows once its configuration has been read, the limits with it.
    ASSERT_TRUE(WaitFor([] { return Shows(QStringLiteral("EditSN")) == QStringLiteral("1000"); },
                        TRunningProgram::Patience))
        << Shows(QStringLiteral("EditSN")).toStdString();
    // The user-defined standard of the simulated box: trigger 25 N, peak limit 250 N, a run of at most
    // 7 s that ends after 1 s below the trigger.
    const std::pair<const char *, double> limits[] = {
        {"EditTrigger", 25}, {"EditLimit1", 250}, {"EditPeriod", 7}, {"EditIdleRun", 1}};
    for (const auto &[control, value] : limits)
        EXPECT_DOUBLE_EQ(ControlNumber(QStringLiteral("Config"), QString::fromLatin1(control)), value)
            << control;
    EXPECT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
}
