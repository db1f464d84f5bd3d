#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A window manager of the test's own on a virtual display: it puts every top-level window the program maps
// into a frame of a 1-pixel border and a 20-pixel title bar, as desktop window managers do, and places the
// frame as the window's size hints ask (ICCCM gravity: north-west places the frame at the requested
// position, static keeps the window's own inside where it asked to be). A program that mixes up its
// window's frame and inside position shows it here, which a display without a window manager hides.
class TFramingWindowManager
{
public:
    static constexpr int Border = 1;
    static constexpr int Title = 20;

    // Manages the display until the object goes; Running() says whether it could take the display.
    explicit TFramingWindowManager(const QString &display);
    ~TFramingWindowManager();
    TFramingWindowManager(const TFramingWindowManager &) = delete;
    TFramingWindowManager &operator=(const TFramingWindowManager &) = delete;

    bool Running() const { return m_running; }

private:
    void Manage(void *display);

    std::atomic<bool> m_running = false;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};
