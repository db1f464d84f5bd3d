#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// A virtual X display of a test's own (Xvfb), on which the real program shows its windows as on a
// desktop without a window manager; the windows are read back with xwininfo, and get what a user and a
// window manager give them: keys pressed on the keyboard (through the server's XTEST extension, as a
// real keyboard's), the input focus and the request to close that a window's close button sends.
class TVirtualDisplay
{
public:
    // A screen of that size.
    explicit TVirtualDisplay(QSize screen = {1024, 768});
    // Ends the server, as when a desktop session goes away.
    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay &) = delete;
    TVirtualDisplay &operator=(const TVirtualDisplay &) = delete;

    // The display's name (":<number>"); empty when the server did not start.
    const QString &Name() const { return m_name; }
    // One line per window of the display's tree: its id, its name in quotes and its geometry.
    QStringList Windows() const;
    // The id of the first window whose line of Windows() contains part; 0 when there is none.
    unsigned long WindowId(const QString &part) const;
    // Whether the window is mapped and viewable (a hidden window stays in the display's tree).
    bool Shown(unsigned long window) const;
    // The window's place and size on the screen; an invalid rectangle when it is not there.
    QRect Place(unsigned long window) const;
    // The screen's size.
    QSize Screen() const { return m_screen; }
    // Gives the window the input focus, then presses and releases the key named as X names it ("Return",
    // "Escape"), or a chord of such keys joined by "+" ("Alt_L+s", "Control_L+o"): held in that order and
    // let go in the other; false when the display or a key is not there.
    bool PressKey(unsigned long window, const char *key) const;
    // Types the text into the window that has the input focus, a key (with Shift where the keyboard needs
    // it) for each character; false when the keyboard has no key for one of them.
    bool Type(const QString &text) const;
    // How many pop-up windows (lists, menus: windows that no window manager frames) are on the screen.
    int ShownPopups() const;
    // The screen as it shows now; a null image when the display is not there.
    QImage Picture() const;
    // Asks the window to close as a window manager asks when its close button is clicked.
    bool RequestClose(unsigned long window) const;
    // Raises the window above the others and gives it the input focus, as a window manager does when the
    // user clicks it.
    bool Raise(unsigned long window) const;
    // Minimises the window as a window manager does when its minimise button is clicked.
    bool Minimize(unsigned long window) const;
    // Brings a minimised window back as a window manager does when its entry in a task bar is clicked.
    bool Restore(unsigned long window) const;
    // Whether the top-level window upper stands above lower; false when either is not there.
    bool StackedOver(unsigned long upper, unsigned long lower) const;
    // Ends the server now and waits for its end.
    void Stop();

private:
    QProcess m_server;
    QString m_name;
    QSize m_screen;
};
