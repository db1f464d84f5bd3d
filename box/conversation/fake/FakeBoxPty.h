#pragma once

#include "box/conversation/fake/FakeBox.h"
#include "box/transport/Sensor.ComPort.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <termios.h>

// Serves a TFakeBox as a serial peer over a real pseudo-terminal pair (posix_openpt). The program
// under test opens SlavePath() like a serial port; a thread moves request bytes from the master side
// into the box and the box's output back, with the delays the script asks for.
//
// The slave side is put into raw mode and kept open by this object, so the line discipline changes no
// byte and the pair stays usable while the program closes and reopens its port. Linux refuses parity
// settings and modem-line ioctls on a pty; the serial layer treats those as non-fatal. The speed the
// program sets on the line is the box's line rate: 115200 baud is the high rate, any other the low.
//
// At wire speed the pair carries the bytes no faster than a serial line at the speed the program set
// (11 bits a byte: 8 data bits, parity, a stop bit), one direction at a time as the box talks: a request
// takes its line time before the box hears it, and the box's output leaves at the line's pace. At once
// (the default) every byte passes as soon as it is there.
class TFakeBoxPty
{
public:
    enum class TPace
    {
        AtOnce,
        WireSpeed
    };

    // Raises EOSError when no pseudo-terminal can be had.
    explicit TFakeBoxPty(TFakeBox &box, TPace pace = TPace::AtOnce);
    ~TFakeBoxPty();
    TFakeBoxPty(const TFakeBoxPty &) = delete;
    TFakeBoxPty &operator=(const TFakeBoxPty &) = delete;

    const QString &SlavePath() const { return m_slavePath; }

private:
    using TClock = std::chrono::steady_clock;

    void Serve();
    // Waits until count bytes more have passed the line at its rate, following what passed before.
    void PassLine(int count, const termios &line);

    TFakeBox &m_box;
    TPace m_pace;
    TClock::time_point m_lineFree{};
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The program's serial device on the slave side of a TFakeBoxPty. A real port gives the box 50 ms for
// most replies. The fake box answers at once, but on a loaded test machine (sanitizers, tests run in
// parallel on two cores) the threads at the two ends of the pty can be held up longer than that, and a
// test then failed with "Keine Antwort" for how busy the machine was instead of for what the program
// did. This device gives every reply a second; tests of the reply budget itself use TComDevice.
class TFakeBoxPtyDevice : public TComDevice
{
public:
    static constexpr int ReplyWaitMs = 1000;

    explicit TFakeBoxPtyDevice(const TFakeBoxPty &line);
    int StdWaitTime(TJob job) const override;
};
