// The program's parts put together as main puts them together, in this process, so that the windows
// can be watched: with no box connected every box window opens by its command in the main window and
// works with the simulated box. The test makes nothing the program must make itself.
#include "app/main/DDE.Form.h"
#include "app/main/Startup.h"
#include "foundation/registry/tests/TempHives.h"
#include "program/Program.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ProgramWindows : public testing::Test
{
protected:
    ProgramWindows()
    {
        EXPECT_EQ(startup.InitProgramInstance(), TStartup::inRun);
        program = std::make_unique<TProgram>(*startup.Options(), Arguments);
        program->Form().show();
        EXPECT_TRUE(WaitFor([&] { return program->Form().PendingIdleActions() == 0; }, 60000));
    }

    // Carries out the main window's action and answers whether the window registered as name opened
    // with a box online; the window is closed again (a modal one from inside its own loop).
    bool OpensByItsAction(const QString &action, const QString &name)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QWidget *form = nullptr;
            opened = WaitFor(
                [&] {
                    form = TFormManager::Instance()->FormLook(name).Form();
                    return form && form->isVisible();
                },
                60000);
            if (form)
                form->close();
        });
        program->Form().Action(action)->trigger();
        WaitFor([&] { return !TFormManager::Instance()->FormLook(name).Form(); }, 60000);
        return opened;
    }

    const QStringList Arguments{QStringLiteral("Morvellant"), QStringLiteral("-SafeStart")};
    TempHives hives;
    TStartup startup{Arguments};
    std::unique_ptr<TProgram> program;
};

} // namespace

TEST_F(ProgramWindows, EveryBoxWindowOpensByItsCommandWithTheSimulatedBox)
{
    const struct
    {
        const char *action;
        const char *form;
    } windows[] = {
        {"Messen", "Measure"},     {"Konfiguration", "Config"}, {"Justierung", "Adjust"},
        {"Kalibrierung", "Calib"}, {"SensorWatch", "Watch"},    {"SensorDebug", "Debug"},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.action);
        EXPECT_TRUE(OpensByItsAction(QString::fromLatin1(window.action), QString::fromLatin1(window.form)));
    }
}

// DDE clients see the measuring window open with its box's mode and, once the user closed it with its
// close button, closed.
TEST_F(ProgramWindows, TheMeasuringWindowReportsToDdeClientsThatItClosed)
{
    TFormDDE *dde = program->Form().FormDDE();
    ASSERT_TRUE(dde);
    ASSERT_EQ(dde->MeasState.Text(), QStringLiteral("Close"));
    QString open;
    // The window may run modal: it is watched and closed from inside its own loop.
    QTimer::singleShot(0, [&] {
        QWidget *form = nullptr;
        WaitFor(
            [&] {
                form = TFormManager::Instance()->FormLook(QStringLiteral("Measure")).Form();
                return form && form->isVisible() && dde->MeasState.Text() == QStringLiteral("Ready");
            },
            60000);
        open = dde->MeasState.Text();
        if (auto *close = form ? form->findChild<QPushButton *>(QStringLiteral("ButtonClose")) : nullptr)
            QTest::mouseClick(close, Qt::LeftButton);
    });
    program->Form().Action(QStringLiteral("Messen"))->trigger();
    EXPECT_TRUE(
        WaitFor([&] { return !open.isEmpty() && dde->MeasState.Text() == QStringLiteral("Close"); }, 60000))
        << dde->MeasState.Text().toStdString();
    EXPECT_EQ(open, QStringLiteral("Ready"));
    EXPECT_TRUE(
        WaitFor([&] { return !TFormManager::Instance()->FormLook(QStringLiteral("Measure")).Form(); }));
}
