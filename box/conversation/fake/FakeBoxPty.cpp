/*
 * Creates a pseudo-terminal pair and runs one thread that carries bytes between its master side
 * and the box. In each turn the thread waits briefly, tells the box the line's current rate, hands
 * over request bytes that have come in and then writes out what the box has due. At wire speed
 * both directions share one clock that holds the bytes back. The destructor stops the thread
 * before it closes the pair.
 */
#include "box/conversation/fake/FakeBoxPty.h"

#include "box/protocol/Sensor.Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void RaiseOs(const char *what)
{
    // Saved first, because building the message may itself change errno.
    const int code = errno;
    throw EOSError(
        code, QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(code))));
}

// Bits a second of a speed code, 0 for one without a rate.
int BaudOf(speed_t speed)
{
    // A rate missing here gives 0, and PassLine then does not wait at all.
    static constexpr std::pair<speed_t, int> Rates[] = {
        {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
        {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const auto &[code, baud] : Rates)
        if (code == speed)
            return baud;
    return 0;
}

} // namespace

TFakeBoxPty::TFakeBoxPty(TFakeBox &box, TPace pace) : m_box(box), m_pace(pace)
{
    // Non-blocking, so a write to a full line returns at once and Serve can still notice m_stop.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        RaiseOs("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        RaiseOs("grantpt");
    }
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        ::close(m_master);
        RaiseOs("ptsname");
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        ::close(m_master);
        RaiseOs("open pty");
    }
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    // Started last, since Serve uses both descriptors from its first turn.
    m_thread = std::thread([this] { Serve(); });
}

TFakeBoxPty::~TFakeBoxPty()
{
    m_stop = true;
    // The thread still uses both descriptors until it ends, so the closes have to follow the join.
    m_thread.join();
    ::close(m_slave);
    ::close(m_master);
}

void TFakeBoxPty::PassLine(int count, const termios &line)
{
    const int baud = BaudOf(cfgetospeed(&line));
    if (m_pace != TPace::WireSpeed || baud == 0)
        return;
    // Bytes queue behind earlier ones, or start now if the line has been idle. At 9600 baud a
    // piece of 32 bytes takes 32 * 11 / 9600 s, about 37 ms.
    const auto start = std::max(TClock::now(), m_lineFree);
    m_lineFree = start + std::chrono::duration_cast<TClock::duration>(
                             std::chrono::duration<double>(count * 11.0 / baud));
    std::this_thread::sleep_until(m_lineFree);
}

void TFakeBoxPty::Serve()
{
    // At wire speed the box's output goes out in small pieces, so that the program receives it about
    // as a serial port hands it over.
    const int piece = m_pace == TPace::WireSpeed ? 32 : 512;
    uint8_t buffer[512];
    while (!m_stop) {
        // Output due in 2 ms shortens the wait to 2 ms. With 40 ms to go, or -1 for none, it stays
        // at 5 ms, so a new rate or a stop is noticed soon.
        const int due = m_box.NextDueInMs();
        pollfd fd{m_master, POLLIN, 0};
        ::poll(&fd, 1, due < 0 ? 5 : std::min(due, 5));
        // The program sets the line's rate on its side of the pair; both sides share the settings.
        termios line{};
        // The rate is set before the request is handed over, because the box uses it to decide
        // whether it hears the bytes.
        if (tcgetattr(m_slave, &line) == 0)
            m_box.SetLineHighRate(cfgetospeed(&line) == B115200);
        if (fd.revents & POLLIN) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                PassLine(static_cast<int>(n), line);
                m_box.Write(buffer, static_cast<int>(n));
            }
        }
        int pending = 0;
        while ((pending = m_box.Read(buffer, piece)) > 0) {
            PassLine(pending, line);
            int written = 0;
            // A write may take only part of the piece, so the rest is retried after 1 ms. Checking
            // m_stop ends the loop when nobody reads the slave side.
            while (written < pending && !m_stop) {
                const ssize_t n = ::write(m_master, buffer + written, pending - written);
                if (n > 0)
                    written += static_cast<int>(n);
                else
                    ::poll(nullptr, 0, 1);
            }
        }
    }
}

TFakeBoxPtyDevice::TFakeBoxPtyDevice(const TFakeBoxPty &line)
    : TComDevice(TComPort{line.SlavePath(), {}, btNone, false, 0, {}})
{}

int TFakeBoxPtyDevice::StdWaitTime(TJob) const
{
    return ReplyWaitMs;
}
