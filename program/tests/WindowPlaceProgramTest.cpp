// Where the windows open: the real program on a virtual display whose window manager frames its windows,
// started and closed by its user again and again without moving the main window, and its windows' first
// places on screens of two sizes.
#include "foundation/registry/Registry.h"
#include "program/tests/DesktopSession.h"
#include "program/tests/FramingWindowManager.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/VirtualDisplay.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormLook.h"

#include <QFile>
#include <QRect>
#include <QSize>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString MainKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\Main");

void StorePlace(TLookPoint place)
{
    QByteArray bytes(TLookPoint::RegSize, '\0');
    place.EncodeReg(bytes.data());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(MainKey, true));
    reg.WriteBinary(QStringLiteral("Pos"), bytes);
}

std::optional<TLookPoint> StoredPlace()
{
    TRegistry reg(KEY_READ);
    if (!reg.OpenKey(MainKey, false) || reg.BinaryLength(QStringLiteral("Pos")) != TLookPoint::RegSize)
        return std::nullopt;
    return TLookPoint::DecodeReg(reg.ReadBinary(QStringLiteral("Pos"), {}, TLookPoint::RegSize).constData());
}

// The program's windows on the display as its user sees them: the main window (the one named after the
// program that belongs to no other) and whether one of its own windows (the start window) is still open.
class TScreen
{
public:
    explicit TScreen(const QString &name) : m_display(XOpenDisplay(name.toLocal8Bit().constData())) {}
    ~TScreen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    TScreen(const TScreen &) = delete;
    TScreen &operator=(const TScreen &) = delete;

    // Looks again; false when the main window is not on the screen alone.
    bool Look()
    {
        m_main = 0;
        m_others = 0;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window *frames = nullptr;
        unsigned int count = 0;
        if (!m_display ||
            !XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &frames, &count))
            return false;
        for (unsigned int i = 0; i < count; ++i)
            Visit(frames[i], frames[i]);
        XFree(frames);
        return m_main != 0 && m_others == 0;
    }
    // The main window's id and its frame's place on the screen.
    ::Window Main() const { return m_main; }
    TLookPoint Frame() const { return m_frame; }

private:
    void Visit(::Window frame, ::Window window)
    {
        XWindowAttributes attributes = {};
        char *name = nullptr;
        if (XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable &&
            XFetchName(m_display, window, &name) && name) {
            const bool program = QByteArray(name) == "Morvellant";
            XFree(name);
            ::Window owner = 0;
            if (program && XGetTransientForHint(m_display, window, &owner)) {
                ++m_others;
            } else if (program) {
                XWindowAttributes outer = {};
                XGetWindowAttributes(m_display, frame, &outer);
                m_main = window;
                m_frame = {outer.x, outer.y};
            }
        }
        ::Window root = 0;
        ::Window parent = 0;
        ::Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i)
            Visit(frame, children[i]);
        XFree(children);
    }

    Display *m_display;
    ::Window m_main = 0;
    TLookPoint m_frame;
    int m_others = 0;
};

} // namespace

// Started and closed by the window's close button three times, the main window stays where it was: on the
// screen its frame is where the stored place says, and the place stored at each end is the one it started
// with. The place is stored after a first start, which sets up the program's settings.
TEST(WindowPlaceProgram, TheMainWindowComesBackWhereItWasClosed)
{
    TVirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty());
    TFramingWindowManager manager(display.Name());
    ASSERT_TRUE(manager.Running());
    TRunningProgram program;
    const TLookPoint place{20, 30};
    for (int start = 0; start <= 3; ++start) {
        SCOPED_TRACE(start);
        QProcess &instance = program.Start({}, display.Name());
        ASSERT_TRUE(program.WaitForService());
        TScreen screen(display.Name());
        ASSERT_TRUE(WaitFor([&] { return screen.Look(); }, TRunningProgram::Patience));
        if (start > 0) {
            EXPECT_EQ(screen.Frame(), place)
                << "on the screen: " << screen.Frame().X << ", " << screen.Frame().Y;
        }
        // The start window may still come and hold the close button for its few seconds.
        ASSERT_TRUE(WaitFor(
            [&] {
                display.RequestClose(screen.Main());
                return instance.waitForFinished(1000);
            },
            TRunningProgram::Patience));
        EXPECT_EQ(instance.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(TRunningProgram::ErrorReport()));
        if (start == 0) {
            ASSERT_NO_FATAL_FAILURE(StorePlace(place));
            continue;
        }
        const std::optional<TLookPoint> stored = StoredPlace();
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, place) << "stored: " << stored->X << ", " << stored->Y;
    }
}

// A window's first place lies on the screen it opens on, whatever the screen's size: at the program's first
// start on a large and on a small screen, the main window, "Details" (F4) and the series window open with
// their frames, title bar to lower edge, whole on the screen.
TEST(WindowPlaceProgram, EveryWindowOpensWholeOnTheScreen)
{
    for (const QSize screen : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height()).toStdString());
        TDesktopSession desktop(screen);
        const QString file = desktop.program.FilePath(QStringLiteral("Tor_1.qzdx"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_SAMPLE_FILE), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const QString main = QStringLiteral("Morvellant  [Tor_1]");
        ASSERT_TRUE(desktop.Start({QStringLiteral("-SafeStart"), file}));
        ASSERT_TRUE(desktop.Press(main, "F4"));
        ASSERT_TRUE(WaitForRemote());
        ASSERT_EQ(
            Gdbus(QStringLiteral("ExecAction"), {QStringLiteral("Main"), QStringLiteral("Series")}).Code, 0);
        ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
        for (const QString &title : {main, QStringLiteral("Details\""), QStringLiteral("Messreihe")}) {
            SCOPED_TRACE(title.toStdString());
            ASSERT_TRUE(WaitFor([&] { return desktop.Shown(title); }, TRunningProgram::Patience));
            const QRect frame = desktop.Frame(title);
            EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(frame))
                << "the frame stands at " << frame.x() << ", " << frame.y() << " with " << frame.width()
                << " x " << frame.height();
        }
        desktop.Keep(QStringLiteral("FirstPlaces%1x%2").arg(screen.width()).arg(screen.height()));
        EXPECT_TRUE(desktop.CloseAndWait(main));
    }
}
