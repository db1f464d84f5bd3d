/*
 * Drives one program instance on a virtual display through window titles. Both start methods check
 * the display and the window manager, store the process in instance and then share one wait for
 * the main window. The input and query methods search the display anew on each call, so no window
 * id is kept between steps. CloseAndWait needs the stored process and comes last.
 */
#include "program/tests/DesktopSession.h"

#include "testsupport/WaitFor.h"

#include <QRegularExpression>

TDesktopSession::TDesktopSession(QSize screen) : display(screen)
{}

bool TDesktopSession::Start(const QStringList &arguments)
{
    // On failure here instance stays null on a first start, and CloseAndWait then returns false.
    if (display.Name().isEmpty() || !manager.Running())
        return false;
    instance = &program.Start(arguments, display.Name());
    return WaitForMainWindow();
}

bool TDesktopSession::StartWithUser(const TUserSteps &steps, const QStringList &arguments)
{
    if (display.Name().isEmpty() || !manager.Running())
        return false;
    // The leading :: is needed: inside the class the plain name finds this method and hides the
    // free function.
    instance = &::StartWithUser(program, steps, arguments, display.Name());
    return WaitForMainWindow();
}

bool TDesktopSession::WaitForMainWindow()
{
    // The start window bears the program's bare name and its fixed size.
    return program.WaitForService() && WaitFor(
                                           [&] {
                                               // A list without windows passes too, hence the wait
                                               // for the service first.
                                               for (const QString &line : display.Windows())
                                                   if (line.contains(QStringLiteral("\"Morvellant\"")) &&
                                                       line.contains(QStringLiteral(" 814x600+")))
                                                       return false;
                                               return true;
                                           },
                                           TRunningProgram::Patience);
}

unsigned long TDesktopSession::Window(const QString &title) const
{
    return display.WindowId(QLatin1Char('"') + title);
}

bool TDesktopSession::Shown(const QString &title) const
{
    return display.Shown(Window(title));
}

bool TDesktopSession::Press(const QString &title, const char *keys)
{
    return WaitFor([&] { return Shown(title); }, TRunningProgram::Patience) &&
           display.PressKey(Window(title), keys);
}

bool TDesktopSession::Choose(const QString &accelerator)
{
    // Typed, not pressed on a window: the open menu holds the keyboard, and moving the focus would close it.
    return WaitFor([&] { return display.ShownPopups() > 0; }, TRunningProgram::Patience) &&
           display.Type(accelerator);
}

QSize TDesktopSession::Size(const QString &title) const
{
    // "  0x600017 "Details": ("Morvellant" "Morvellant")  320x200+0+0  +101+121"
    static const QRegularExpression geometry(QStringLiteral("\\)\\s+(\\d+)x(\\d+)\\+"));
    for (const QString &line : display.Windows())
        if (line.contains(QLatin1Char('"') + title)) {
            // The sample line yields 320 and 200; a line without a match is skipped and the search
            // goes on.
            const QRegularExpressionMatch match = geometry.match(line);
            if (match.hasMatch())
                return {match.captured(1).toInt(), match.captured(2).toInt()};
        }
    return {};
}

QRect TDesktopSession::Frame(const QString &title) const
{
    const QRect inside = display.Place(Window(title));
    if (!inside.isValid())
        return {};
    using Manager = TFramingWindowManager;
    // Width grows by twice Border, height by Title plus Border. An invalid rectangle must not get
    // here, as widening could make it valid.
    return inside.adjusted(-Manager::Border, -Manager::Title, Manager::Border, Manager::Border);
}

void TDesktopSession::Keep(const QString &name) const
{
    // With the variable unset or empty no picture is taken.
    const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
    if (!folder.isEmpty())
        display.Picture().save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
}

bool TDesktopSession::CloseAndWait(const QString &mainTitle)
{
    // The exit status is checked before the exit code, which means nothing after a crash.
    return instance && display.RequestClose(Window(mainTitle)) && TRunningProgram::WaitForEnd(*instance) &&
           instance->exitStatus() == QProcess::NormalExit && instance->exitCode() == 0;
}
