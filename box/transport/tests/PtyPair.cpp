/*
 * Opens a pseudo-terminal pair and moves raw bytes through its master end, so that a test can play
 * the device on a serial line. The constructor prepares both ends and keeps a slave descriptor of
 * its own; the program under test opens the slave by its path. Reads are bounded by a time-out,
 * while a failed write throws.
 */
#include "PtyPair.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    // Raw master side, so that no byte is translated on the way.
    termios settings{};
    tcgetattr(m_master, &settings);
    cfmakeraw(&settings);
    tcsetattr(m_master, TCSANOW, &settings);
    // Holding the slave open keeps the line up between the program's own opens.
    m_keepSlave = open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    tcgetattr(m_keepSlave, &settings);
    cfmakeraw(&settings);
    tcsetattr(m_keepSlave, TCSANOW, &settings);
}

PtyPair::~PtyPair()
{
    CloseMaster();
    if (m_keepSlave >= 0)
        close(m_keepSlave);
}

void PtyPair::CloseMaster()
{
    if (m_master >= 0)
        close(m_master);
    // Marks the master as closed, so that the destructor does not close the descriptor again after
    // a test has done so.
    m_master = -1;
}

void PtyPair::WriteMaster(const QByteArray &bytes)
{
    // A partial write counts as a failure too; nothing is retried.
    if (write(m_master, bytes.constData(), bytes.size()) != bytes.size())
        throw std::runtime_error("pty write failed");
}

QByteArray PtyPair::ReadMaster(int count, int timeoutMs)
{
    QByteArray result;
    QElapsedTimer timer;
    timer.start();
    while (result.size() < count) {
        // The time left is worked out anew in each round, so many small pieces cannot stretch the
        // wait beyond timeoutMs in total.
        const int left = static_cast<int>(timeoutMs - timer.elapsed());
        pollfd entry{m_master, POLLIN, 0};
        if (left <= 0 || poll(&entry, 1, left) <= 0)
            break;
        char buffer[256];
        // Never asks for more than is still missing, so surplus bytes stay in the line for the
        // next call.
        const ssize_t got = read(m_master, buffer, std::min<int>(sizeof buffer, count - result.size()));
        if (got <= 0)
            break;
        result.append(buffer, static_cast<int>(got));
    }
    return result;
}
