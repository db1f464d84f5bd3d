#pragma once

#include "program/tests/FramingWindowManager.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/UserInProgram.h"
#include "program/tests/VirtualDisplay.h"

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The real program on a virtual display whose window manager frames its windows, as a user starts it on a
// desktop: its windows found by their titles, the keyboard pressed on them, the screen kept as a picture.
class TDesktopSession
{
public:
    // On a screen of that size.
    explicit TDesktopSession(QSize screen = {1024, 768});

    // Starts the program with the arguments and waits until it serves its topic and its start window has
    // gone (which holds the keyboard while it is up); false when either does not happen.
    bool Start(const QStringList &arguments);
    // The same with the user library in the program (UserInProgram.h), which reads and answers its message
    // boxes into steps.Log.
    bool StartWithUser(const TUserSteps &steps, const QStringList &arguments);
    // The window whose title starts with title (its line in the display's tree: "\"" + title); 0 when none.
    unsigned long Window(const QString &title) const;
    // Whether such a window is on the screen.
    bool Shown(const QString &title) const;
    // Waits until such a window is on the screen, then presses the keys on it (as TVirtualDisplay::PressKey).
    bool Press(const QString &title, const char *keys);
    // Waits until a menu opened by the keyboard is on the screen, then chooses its item by the accelerator.
    bool Choose(const QString &accelerator);
    // The size of such a window's inside as the display has it; an invalid size when there is none.
    QSize Size(const QString &title) const;
    // Such a window with the frame the window manager put around it, on the screen; an invalid rectangle
    // when there is none.
    QRect Frame(const QString &title) const;
    // Keeps the screen as the PNG file of that name in the test's picture folder.
    void Keep(const QString &name) const;
    // Closes the main window as its close button does and waits until the program ended; false when it
    // did not end or did not end with success.
    bool CloseAndWait(const QString &mainTitle);

    TVirtualDisplay display;
    TFramingWindowManager manager{display.Name()};
    TRunningProgram program;
    QProcess *instance = nullptr;

private:
    bool WaitForMainWindow();
};
