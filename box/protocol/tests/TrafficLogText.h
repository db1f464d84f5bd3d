#pragma once

#include "box/protocol/Sensor.Logging.Types.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// An open traffic log written as text into a temporary folder, installed for the life of the object:
// every line with its type name, details merged into their frame, dumps in brackets.
class TTrafficLogText
{
public:
    TTrafficLogText();
    ~TTrafficLogText();
    TTrafficLogText(const TTrafficLogText &) = delete;
    TTrafficLogText &operator=(const TTrafficLogText &) = delete;

    // A new log in the file name of the folder; it takes the place of the log open before.
    void Open(const QString &name);
    // The open log; resetting it leaves the log to the facade alone.
    std::shared_ptr<TLogHandlerSensor> &Handler() { return m_handler; }

    // The lines written so far to the current file, without the date line.
    QStringList Lines() const;
    // Waits until a line matches pattern and answers it; fails the test after 10 s.
    QString WaitForLine(const QString &pattern) const;
    // The lines once TLogger::Close(name) is written whole: "End" and the name, then the empty line.
    QStringList LinesAfterClose(const QString &name) const;

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::shared_ptr<TLogHandlerSensor> m_handler;
};
