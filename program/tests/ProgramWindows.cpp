/*
 * Runs the program inside a test's process and drives its windows. The fixture's constructor does
 * the start-up, lets prepare act on registry or options, makes the program and waits until no idle
 * actions are pending. Triggering an action may not return before its window closes, so the code
 * that handles the window is queued on a timer first. WhenModal and InModal only arm such a timer
 * and return: call them before whatever opens the window.
 */
#include "program/tests/ProgramWindows.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/startup/SimulationSwitch.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

ProgramWindows::ProgramWindows(const std::function<void()> &prepare)
    : ProgramWindows([&prepare](TOptions &) { prepare(); })
{}

ProgramWindows::ProgramWindows(const std::function<void(TOptions &options)> &prepare)
{
    EXPECT_EQ(startup.InitProgramInstance(), TStartup::inRun);
    prepare(*startup.Options());
    program = std::make_unique<TProgram>(*startup.Options(), Arguments);
    program->Form().show();
    EXPECT_TRUE(WaitFor([&] { return program->Form().PendingIdleActions() == 0; }, 60000));
}

ProgramWithTheSimulatedBox::ProgramWithTheSimulatedBox()
    : ProgramWindows([] {
          ApplySimulationSwitch({QStringLiteral("Morvellant"), QStringLiteral("-Simulation=On")});
      })
{}

ProgramWithTheSimulatedBox::~ProgramWithTheSimulatedBox()
{
    // The base class would destroy program only after this body, too late for the flags below.
    program.reset();
    SetDebugFlags({});
}

bool ProgramWindows::OpensByItsAction(const QString &action, const QString &name)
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
        // After a timeout form holds what the last poll found, so a window registered but never
        // visible is closed too.
        if (form)
            form->close();
    });
    program->Form().Action(action)->trigger();
    WaitFor([&] { return !TFormManager::Instance()->FormLook(name).Form(); }, 60000);
    return opened;
}

void WhenModal(const QString &what, const std::function<bool(QWidget &)> &is,
               const std::function<void(QWidget &)> &work)
{
    // Polled, not waited for: what runs before the window opens (a nested loop of its own, perhaps) goes on
    // meanwhile.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The 60 seconds count from this call, not from the window's opening.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, what, is, work, limit = QDeadlineTimer(60000)] {
        QWidget *form = QApplication::activeModalWidget();
        // Another active modal window does not end the wait, so an inner window's handler can be
        // armed while the outer one is still in front.
        const bool opened = form && form->isVisible() && is(*form);
        if (!opened && !limit.hasExpired())
            return;
        // Stopped before work runs: a nested event loop in there would let the timer fire again
        // and hand over the same window twice.
        timer->stop();
        timer->deleteLater();
        if (opened) {
            work(*form);
            return;
        }
        // What came instead (a message, most likely) is told and closed, so that the test goes on.
        QStringList instead;
        if (form) {
            instead << form->objectName() << form->windowTitle();
            for (const QLabel *label : form->findChildren<QLabel *>())
                instead << label->text();
            form->close();
        }
        ADD_FAILURE() << what.toStdString() << " did not open; instead: " << instead.join(u'|').toStdString();
    });
    timer->start();
}

void InModal(const char *objectName, const std::function<void(QWidget &)> &work)
{
    const QString name = QString::fromLatin1(objectName);
    WhenModal(
        name, [name](QWidget &form) { return form.objectName() == name; }, work);
}
