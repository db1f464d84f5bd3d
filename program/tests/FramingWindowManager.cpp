/*
 * Acts as a small reparenting window manager on an X11 display, from a thread with its own
 * connection. The constructor opens the connection and waits for Manage to select the root's
 * redirected requests. Manage then answers map and configure requests by framing, moving and
 * resizing, and takes a frame away when its window is unmapped or destroyed. The map from window
 * to frame lives in that thread alone; two atomics carry start and stop across.
 */
#include "program/tests/FramingWindowManager.h"

#include "testsupport/WaitFor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <map>

namespace {

// The frame's position for a window that asks to be at (x, y), by the gravity of its size hints.
XPoint FramePosition(Display *display, Window window, int x, int y)
{
    XSizeHints hints = {};
    long supplied = 0;
    const bool isStatic = XGetWMNormalHints(display, window, &hints, &supplied) != 0 &&
                          (hints.flags & PWinGravity) && hints.win_gravity == StaticGravity;
    // With static gravity a request for (100, 50) puts the frame at (99, 30), so the inside lands
    // on (100, 50); otherwise the frame takes (100, 50) and the inside lies at (101, 70).
    if (isStatic)
        return {short(x - TFramingWindowManager::Border), short(y - TFramingWindowManager::Title)};
    return {short(x), short(y)};
}

// What a window that the manager moved learns: its inside's place on the screen (ICCCM 4.1.5).
void TellPlace(Display *display, Window window, int x, int y, int width, int height)
{
    XEvent event = {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = x;
    event.xconfigure.y = y;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    // The server's own ConfigureNotify gives a framed window's position relative to its frame, so
    // the screen position has to be sent like this.
    XSendEvent(display, window, False, StructureNotifyMask, &event);
}

} // namespace

TFramingWindowManager::TFramingWindowManager(const QString &display)
{
    Display *connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return;
    m_thread = std::thread([this, connection] { Manage(connection); });
    WaitFor([&] { return m_running.load() || m_stop.load(); }, 10000);
}

TFramingWindowManager::~TFramingWindowManager()
{
    m_stop = true;
    // Not joinable when the display could not be opened; otherwise the thread must end before the
    // members it uses go.
    if (m_thread.joinable())
        m_thread.join();
}

void TFramingWindowManager::Manage(void *handle)
{
    Display *display = static_cast<Display *>(handle);
    const Window root = DefaultRootWindow(display);
    // A window that went meanwhile is no reason to end the test.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // The server has processed the selection before m_running lets the constructor return.
    XSync(display, False);
    m_running = true;
    std::map<Window, Window> frames; // window -> its frame
    const auto release = [&](Window window, bool gone) {
        const auto found = frames.find(window);
        if (found == frames.end())
            return;
        if (!gone) {
            int x = 0;
            int y = 0;
            Window child = 0;
            XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
            // Back to the root before the frame is destroyed, which would destroy the window
            // inside with it; the translated position keeps it in place on the screen.
            XReparentWindow(display, window, root, x, y);
        }
        XDestroyWindow(display, found->second);
        frames.erase(found);
    };
    pollfd wait = {ConnectionNumber(display), POLLIN, 0};
    while (!m_stop) {
        // Xlib may already hold events it has read, which poll on the socket would not report, so
        // the queue is asked first; the 50 ms limit lets m_stop be noticed without an event.
        if (!XPending(display)) {
            poll(&wait, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapRequest: {
            const Window window = event.xmaprequest.window;
            if (frames.contains(window)) {
                XMapWindow(display, window);
                break;
            }
            XWindowAttributes attributes = {};
            if (!XGetWindowAttributes(display, window, &attributes))
                break;
            const XPoint at = FramePosition(display, window, attributes.x, attributes.y);
            // A 640x480 window gets a 642x501 frame: a border on both sides, the title above and a
            // border below.
            const Window frame =
                XCreateSimpleWindow(display, root, at.x, at.y, unsigned(attributes.width + 2 * Border),
                                    unsigned(attributes.height + Title + Border), 0, 0, 0x808080);
            frames[window] = frame;
            // Once inside, the window is the frame's child and no longer the root's, so its
            // requests and its unmapping are reported through the frame.
            XSelectInput(display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
            // Should the connection close first, the server hands the window back to the root
            // instead of destroying it with the frame.
            XAddToSaveSet(display, window);
            XReparentWindow(display, window, frame, Border, Title);
            XMapWindow(display, frame);
            XMapWindow(display, window);
            TellPlace(display, window, at.x + Border, at.y + Title, attributes.width, attributes.height);
            break;
        }
        case ConfigureRequest: {
            const XConfigureRequestEvent &request = event.xconfigurerequest;
            const auto found = frames.find(request.window);
            if (found == frames.end()) {
                // A redirected request takes effect only when the manager carries it out, so an
                // unframed window gets just what it asked for.
                XWindowChanges changes = {
                    request.x,     request.y,     request.width, request.height, request.border_width,
                    request.above, request.detail};
                XConfigureWindow(display, request.window, unsigned(request.value_mask), &changes);
                break;
            }
            XWindowAttributes frame = {};
            XWindowAttributes inside = {};
            XGetWindowAttributes(display, found->second, &frame);
            XGetWindowAttributes(display, request.window, &inside);
            const int width = request.value_mask & CWWidth ? request.width : inside.width;
            const int height = request.value_mask & CWHeight ? request.height : inside.height;
            XPoint at = {short(frame.x), short(frame.y)};
            if (request.value_mask & (CWX | CWY))
                at = FramePosition(display, request.window,
                                   request.value_mask & CWX ? request.x : frame.x + Border,
                                   request.value_mask & CWY ? request.y : frame.y + Title);
            XMoveResizeWindow(display, found->second, at.x, at.y, unsigned(width + 2 * Border),
                              unsigned(height + Title + Border));
            XResizeWindow(display, request.window, unsigned(width), unsigned(height));
            TellPlace(display, request.window, at.x + Border, at.y + Title, width, height);
            break;
        }
        case UnmapNotify:
            // The window withdrew (hidden or closed): it goes back to the root, its frame goes.
            if (event.xunmap.event == root || frames.contains(event.xunmap.window))
                release(event.xunmap.window, false);
            break;
        case DestroyNotify:
            release(event.xdestroywindow.window, true);
            break;
        default:
            break;
        }
        XFlush(display);
    }
    // Iterates over a copy, since release erases from frames.
    for (auto &[window, frame] : std::map(frames))
        release(window, false);
    XCloseDisplay(display);
    m_running = false;
}
