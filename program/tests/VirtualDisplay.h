#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A virtual X display of a test's own (Xvfb), on which the real program shows its windows as on a
// desktop without a window manager; the windows are read back with xwininfo.
class TVirtualDisplay
{
public:
    TVirtualDisplay();
    // Ends the server, as when a desktop session goes away.
    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay &) = delete;
    TVirtualDisplay &operator=(const TVirtualDisplay &) = delete;

    // The display's name (":<number>"); empty when the server did not start.
    const QString &Name() const { return m_name; }
    // One line per window of the display's tree: its id, its name in quotes and its geometry.
    QStringList Windows() const;
    // Ends the server now and waits for its end.
    void Stop();

private:
    QProcess m_server;
    QString m_name;
};
