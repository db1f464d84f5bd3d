#include "box/conversation/fake/FakeBoxPty.h"

#include "box/protocol/Sensor.Errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseOs(const char *what)
{
    const int code = errno;
    throw EOSError(
        code, QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(code))));
}

} // namespace

TFakeBoxPty::TFakeBoxPty(TFakeBox &box) : m_box(box)
{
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
    m_thread = std::thread([this] { Serve(); });
}

TFakeBoxPty::~TFakeBoxPty()
{
    m_stop = true;
    m_thread.join();
    ::close(m_slave);
    ::close(m_master);
}

void TFakeBoxPty::Serve()
{
    uint8_t buffer[512];
    while (!m_stop) {
        const int due = m_box.NextDueInMs();
        pollfd fd{m_master, POLLIN, 0};
        ::poll(&fd, 1, due < 0 ? 5 : std::min(due, 5));
        // The program sets the line's rate on its side of the pair; both sides share the settings.
        termios line{};
        if (tcgetattr(m_slave, &line) == 0)
            m_box.SetLineHighRate(cfgetospeed(&line) == B115200);
        if (fd.revents & POLLIN) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                m_box.Write(buffer, static_cast<int>(n));
        }
        int pending = 0;
        while ((pending = m_box.Read(buffer, sizeof buffer)) > 0) {
            int written = 0;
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
