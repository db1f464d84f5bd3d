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

    TLogHandlerSensor &Handler() { return *m_handler; }

    // The lines written so far, without the date line.
    QStringList Lines() const;
    // Waits until a line matches pattern and answers it; fails the test after 10 s.
    QString WaitForLine(const QString &pattern) const;

private:
    QTemporaryDir m_folder;
    std::shared_ptr<TLogHandlerSensor> m_handler;
};
