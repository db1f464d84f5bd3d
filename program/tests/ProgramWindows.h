#pragma once
// The program's parts put together as main puts them together, in the test's process, so that the windows
// can be watched and driven.
#include "app/main/Startup.h"
#include "foundation/registry/tests/TempHives.h"
#include "program/Program.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QWidget;

class ProgramWindows : public testing::Test
{
protected:
    ProgramWindows() : ProgramWindows([] {}) {}
    // prepare runs before the program's parts are made, once the start-up has written its options; the
    // second form may change the options the start-up read, as a user's earlier run left them.
    explicit ProgramWindows(const std::function<void()> &prepare);
    explicit ProgramWindows(const std::function<void(TOptions &options)> &prepare);

    // Carries out the main window's action and answers whether the window registered as name opened
    // with a box online; the window is closed again (a modal one from inside its own loop).
    bool OpensByItsAction(const QString &action, const QString &name);

    const QStringList Arguments{QStringLiteral("Morvellant"), QStringLiteral("-SafeStart")};
    TempHives hives;
    TStartup startup{Arguments};
    std::unique_ptr<TProgram> program;
};

// The program with the simulated box asked for as its user asks for it, stored in the test's own user hive.
class ProgramWithTheSimulatedBox : public ProgramWindows
{
protected:
    ProgramWithTheSimulatedBox();
    // The program goes before the flag, which this process's later tests must not find.
    ~ProgramWithTheSimulatedBox() override;
};

// Hands the modal window that is (what names it in a failure) to work once it is the active one; the
// window is expected to close by what work does.
void WhenModal(const QString &what, const std::function<bool(QWidget &)> &is,
               const std::function<void(QWidget &)> &work);
// The modal window of that object name that opens next, handed to work inside its own loop; the window
// is expected to close by what work does.
void InModal(const char *objectName, const std::function<void(QWidget &)> &work);
