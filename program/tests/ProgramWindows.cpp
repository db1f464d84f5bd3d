#include "program/tests/ProgramWindows.h"

#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

ProgramWindows::ProgramWindows(const std::function<void()> &prepare)
{
    EXPECT_EQ(startup.InitProgramInstance(), TStartup::inRun);
    prepare();
    program = std::make_unique<TProgram>(*startup.Options(), Arguments);
    program->Form().show();
    EXPECT_TRUE(WaitFor([&] { return program->Form().PendingIdleActions() == 0; }, 60000));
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
        if (form)
            form->close();
    });
    program->Form().Action(action)->trigger();
    WaitFor([&] { return !TFormManager::Instance()->FormLook(name).Form(); }, 60000);
    return opened;
}

void InModal(const char *objectName, const std::function<void(QWidget &)> &work)
{
    QTimer::singleShot(0, [objectName, work] {
        QWidget *form = nullptr;
        WaitFor(
            [&] {
                form = QApplication::activeModalWidget();
                return form && form->objectName() == QLatin1String(objectName) && form->isVisible();
            },
            60000);
        ASSERT_TRUE(form && form->objectName() == QLatin1String(objectName)) << objectName;
        work(*form);
    });
}
