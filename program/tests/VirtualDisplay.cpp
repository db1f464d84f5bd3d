#include "program/tests/VirtualDisplay.h"

#include "testsupport/WaitFor.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

TVirtualDisplay::TVirtualDisplay(QSize screen) : m_screen(screen)
{
    // Without -noreset the server starts afresh whenever its last client leaves, and refuses the clients
    // that come meanwhile: a test looking at the windows with xwininfo while the program connected made
    // the program's connection fail now and then.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (WaitFor([&] { return m_server.canReadLine(); }, 20000))
        m_name = QLatin1Char(':') + QString::fromUtf8(m_server.readLine()).trimmed();
}

TVirtualDisplay::~TVirtualDisplay()
{
    Stop();
}

QStringList TVirtualDisplay::Windows() const
{
    QProcess windows;
    windows.start(QStringLiteral("xwininfo"),
                  {QStringLiteral("-display"), m_name, QStringLiteral("-root"), QStringLiteral("-tree")});
    windows.waitForFinished(10000);
    return QString::fromUtf8(windows.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

unsigned long TVirtualDisplay::WindowId(const QString &part) const
{
    for (const QString &line : Windows())
        if (line.contains(part)) {
            bool ok = false;
            const unsigned long id = line.trimmed().section(u' ', 0, 0).toULong(&ok, 16);
            if (ok)
                return id;
        }
    return 0;
}

namespace {

// A connection to the display for one piece of input.
class TConnection
{
public:
    explicit TConnection(const QString &name) : m_display(XOpenDisplay(name.toLocal8Bit().constData()))
    {
        // A window that went meanwhile is an answer, not a reason to end the test (Xlib's own handler
        // ends the process).
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    }
    ~TConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    TConnection(const TConnection &) = delete;
    TConnection &operator=(const TConnection &) = delete;
    Display *operator->() const { return m_display; }
    operator Display *() const { return m_display; }

private:
    Display *m_display;
};

// Does what a window manager does to the window, on a connection of its own, and waits until the server has
// done it; false when the display or the window is not there.
template <class F>
bool ManageWindow(const QString &name, unsigned long window, F manage)
{
    const TConnection display(name);
    if (!display || window == 0)
        return false;
    manage(static_cast<Display *>(display), ::Window(window));
    XSync(display, False);
    return true;
}

// Marks the window's state (IconicState, NormalState) as a window manager does, in its WM_STATE property.
void MarkState(Display *display, ::Window id, long state)
{
    const Atom property = XInternAtom(display, "WM_STATE", False);
    const long value[] = {state, None};
    XChangeProperty(display, id, property, property, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(value), 2);
}

// The root window's children, from the bottom of the stack up, as the server lists them; none when the
// server does not answer.
std::vector<::Window> TopLevelWindows(Display *display)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return {};
    std::vector<::Window> windows(children, children + count);
    XFree(children);
    return windows;
}

// The XTEST extension's key event, from the library the X server's clients load; the test build has no
// header for it.
using TFakeKeyEvent = int (*)(Display *, unsigned int keycode, int isPress, unsigned long delay);

TFakeKeyEvent FakeKeyEvent()
{
    static const auto function = [] {
        void *library = dlopen("libXtst.so.6", RTLD_NOW);
        return library ? reinterpret_cast<TFakeKeyEvent>(dlsym(library, "XTestFakeKeyEvent")) : nullptr;
    }();
    return function;
}

} // namespace

bool TVirtualDisplay::Shown(unsigned long window) const
{
    const TConnection display(m_name);
    XWindowAttributes attributes = {};
    return display && window != 0 && XGetWindowAttributes(display, ::Window(window), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

QRect TVirtualDisplay::Place(unsigned long window) const
{
    const TConnection display(m_name);
    XWindowAttributes attributes = {};
    if (!display || window == 0 || !XGetWindowAttributes(display, ::Window(window), &attributes))
        return {};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, ::Window(window), DefaultRootWindow(static_cast<Display *>(display)), 0, 0,
                          &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

bool TVirtualDisplay::PressKey(unsigned long window, const char *key) const
{
    const TConnection display(m_name);
    const TFakeKeyEvent fake = FakeKeyEvent();
    if (!display || !fake || window == 0)
        return false;
    std::vector<unsigned int> codes;
    for (const QByteArray &name : QByteArray(key).split('+')) {
        const KeySym symbol = XStringToKeysym(name.constData());
        const unsigned int code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            return false;
        codes.push_back(code);
    }
    XSetInputFocus(display, ::Window(window), RevertToParent, CurrentTime);
    XSync(display, False);
    for (const unsigned int code : codes)
        fake(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        fake(display, *code, False, CurrentTime);
    XSync(display, False);
    return true;
}

bool TVirtualDisplay::Type(const QString &text) const
{
    const TConnection display(m_name);
    const TFakeKeyEvent fake = FakeKeyEvent();
    if (!display || !fake)
        return false;
    const unsigned int shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const QChar character : text) {
        // Latin-1 characters are their own key symbols.
        const KeySym symbol = character.unicode() < 0x100 ? KeySym(character.unicode()) : NoSymbol;
        const unsigned int code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            return false;
        const bool shifted = XkbKeycodeToKeysym(display, KeyCode(code), 0, 0) != symbol;
        if (shifted)
            fake(display, shift, True, CurrentTime);
        fake(display, code, True, CurrentTime);
        fake(display, code, False, CurrentTime);
        if (shifted)
            fake(display, shift, False, CurrentTime);
        XSync(display, False);
    }
    return true;
}

int TVirtualDisplay::ShownPopups() const
{
    const TConnection display(m_name);
    if (!display)
        return 0;
    int popups = 0;
    for (const ::Window window : TopLevelWindows(display)) {
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            attributes.override_redirect && attributes.width > 1 && attributes.height > 1)
            ++popups;
    }
    return popups;
}

QImage TVirtualDisplay::Picture() const
{
    const TConnection display(m_name);
    if (!display)
        return {};
    const ::Window root = DefaultRootWindow(static_cast<Display *>(display));
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display, root, &attributes);
    XImage *shot = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                             AllPlanes, ZPixmap);
    if (!shot)
        return {};
    // The virtual display's screen has 24 bits of depth in 32-bit pixels.
    QImage picture(reinterpret_cast<const uchar *>(shot->data), shot->width, shot->height,
                   shot->bytes_per_line, QImage::Format_RGB32);
    QImage copy = picture.copy();
    XDestroyImage(shot);
    return copy;
}

bool TVirtualDisplay::RequestClose(unsigned long window) const
{
    const TConnection display(m_name);
    if (!display || window == 0)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = ::Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, ::Window(window), False, NoEventMask, &event) != 0;
    XSync(display, False);
    return sent;
}

bool TVirtualDisplay::Raise(unsigned long window) const
{
    return ManageWindow(m_name, window, [](Display *display, ::Window id) {
        XRaiseWindow(display, id);
        XSetInputFocus(display, id, RevertToParent, CurrentTime);
    });
}

bool TVirtualDisplay::Minimize(unsigned long window) const
{
    // The window is marked iconic, then taken off the screen; the program learns of its minimising from the
    // mark.
    return ManageWindow(m_name, window, [](Display *display, ::Window id) {
        MarkState(display, id, IconicState);
        XUnmapWindow(display, id);
    });
}

bool TVirtualDisplay::Restore(unsigned long window) const
{
    // Marked normal again and mapped: a window manager of the display frames it anew.
    return ManageWindow(m_name, window, [](Display *display, ::Window id) {
        MarkState(display, id, NormalState);
        XMapWindow(display, id);
    });
}

bool TVirtualDisplay::StackedOver(unsigned long upper, unsigned long lower) const
{
    const TConnection display(m_name);
    if (!display)
        return false;
    const std::vector<::Window> stack = TopLevelWindows(display);
    const auto upperAt = std::find(stack.begin(), stack.end(), ::Window(upper));
    const auto lowerAt = std::find(stack.begin(), stack.end(), ::Window(lower));
    return upperAt != stack.end() && lowerAt != stack.end() && upperAt > lowerAt;
}

void TVirtualDisplay::Stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000))
        m_server.kill();
    m_server.waitForFinished(10000);
}
