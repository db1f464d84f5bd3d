/*
 * Drives a serial port through termios on Linux with millisecond time-outs. Port, framing and
 * time-outs are held as members and reach the device when Open locks the port, has Apply set up
 * the line and raises DTR; later changes to port or framing therefore take effect at the next
 * Open. The descriptor is non-blocking, so Write and Read do their own waiting with poll against a
 * budget worked out per call. System call failures leave through RaiseLastError, which reads
 * errno, so code that detects an error itself sets errno first.
 */
#include "box/transport/Communications.h"

#include "box/protocol/Sensor.Errors.h"
#include "foundation/registry/RegNode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Termios takes B constants, not plain numbers. 0 marks an unsupported rate, which Apply turns
// into EINVAL.
speed_t SpeedCode(int baudRate)
{
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return 0;
    }
}

tcflag_t DataBitsFlag(int dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// Unix98 pseudo-terminal slaves have the majors 136 to 143.
bool IsPtySlave(int handle)
{
    struct stat info
    {
    };
    if (fstat(handle, &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned int major = ::major(info.st_rdev);
    return major >= 136 && major <= 143;
}

// Milliseconds left of a budget, never negative.
int Remaining(const QElapsedTimer &timer, qint64 budget)
{
    // The clamp matters because poll takes a negative time as "wait forever": with a budget of 100
    // and 130 elapsed the result is 0, not -30.
    return static_cast<int>(std::max<qint64>(0, budget - timer.elapsed()));
}

// Waits for the handle to become ready; the events that came, 0 on time-out.
short WaitFor(int handle, short events, int milliseconds)
{
    pollfd entry{handle, events, 0};
    for (;;) {
        const int result = poll(&entry, 1, milliseconds);
        // The events returned may include POLLHUP or POLLERR, which poll reports unasked; Read
        // relies on them to notice a lost line.
        if (result >= 0)
            return result > 0 ? entry.revents : short(0);
        if (errno != EINTR)
            return 0;
    }
}
} // namespace

// FTimeoutsValid stays false here, so until SetTimeOuts is called reads do not wait and writes
// wait without limit.
TComm::TComm(const TCommParam &defaultParam, HKEY root, const QString &regKey) : FParam(defaultParam)
{
    BuildRegNode(root, regKey);
}

TComm::TComm(const TCommParam &defaultParam, const TCommTimeouts &timeouts, HKEY root, const QString &regKey)
    : FParam(defaultParam), FTimeouts(timeouts), FTimeoutsValid(true)
{
    BuildRegNode(root, regKey);
}

TComm::~TComm()
{
    Close();
}

void TComm::BuildRegNode(HKEY root, const QString &regKey)
{
    // Without a key FRegNode stays null and WriteRegNode does nothing.
    if (regKey.isEmpty())
        return;
    // The chain is built from its tail: each new item takes over the ones made before it, so Port,
    // made last, heads the list.
    std::unique_ptr<TRegItem<>> items =
        std::make_unique<TRegItem<int>>(QStringLiteral("Parity"), FParam.Parity, 0, TRegFlags());
    items = std::make_unique<TRegItem<int>>(QStringLiteral("Stop"), FParam.StopBits, 1, TRegFlags(),
                                            std::move(items));
    items = std::make_unique<TRegItem<int>>(QStringLiteral("Data"), FParam.DataBits, 8, TRegFlags(),
                                            std::move(items));
    items = std::make_unique<TRegItem<int>>(QStringLiteral("Baud"), FParam.BaudRate, 9600, TRegFlags(),
                                            std::move(items));
    items = std::make_unique<TRegItem<QString>>(QStringLiteral("Port"), FParam.Port, QStringLiteral("COM1"),
                                                TRegFlags(), std::move(items));
    FRegNode = std::make_unique<TRegNode>(root, regKey, TRegFlags(), std::move(items));
    FRegNode->Read();
}

void TComm::WriteRegNode()
{
    if (FRegNode)
        FRegNode->Write();
}

void TComm::SetPort(const QString &value)
{
    if (value.isEmpty() || value == FParam.Port)
        return;
    FParam.Port = value;
    WriteRegNode();
}

void TComm::SetParameter(const TCommParam &value)
{
    FParam = MergeCommParam(FParam, value);
    WriteRegNode();
}

void TComm::SetTimeOuts(const TCommTimeouts &value)
{
    FTimeouts = value;
    FTimeoutsValid = true;
}

void TComm::Open()
{
    Close();
    const QByteArray path = FParam.Port.toLocal8Bit();
    // O_NONBLOCK keeps open from waiting for a carrier and lets the loops in Read and Write get
    // control back; O_NOCTTY keeps the port from becoming the controlling terminal.
    const int handle = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        RaiseLastError("open");
    // Stored before the try block so that Close in the handler can release it. FIsPty must be
    // known before Apply and SetModemLine, which both consult it.
    FHandle = handle;
    FIsPty = IsPtySlave(handle);
    try {
        // Not shared: a second opener gets EBUSY. The lock also holds against privileged openers,
        // which the exclusive mode of the tty lets through.
        if (flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
            errno = errno == EWOULDBLOCK ? EBUSY : errno;
            RaiseLastError("lock");
        }
        if (ioctl(FHandle, TIOCEXCL) != 0)
            RaiseLastError("TIOCEXCL");
        Apply();
        SetModemLine(TIOCM_DTR, true);
    } catch (...) {
        Close();
        throw;
    }
}

void TComm::Apply()
{
    termios settings{};
    if (tcgetattr(FHandle, &settings) != 0)
        RaiseLastError("tcgetattr");
    // Raw mode also resets character size and parity, so the framing flags have to be set after
    // it.
    cfmakeraw(&settings);
    const speed_t speed = SpeedCode(FParam.BaudRate);
    if (speed == 0) {
        errno = EINVAL;
        RaiseLastError("baud rate");
    }
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    // Clears what an earlier user of the port may have left. With CRTSCTS off, RTS is left to
    // SetRTS.
    settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    settings.c_cflag |= DataBitsFlag(FParam.DataBits) | CLOCAL | CREAD;
    if (FParam.StopBits != 0)
        settings.c_cflag |= CSTOPB;
    // 1 is odd, 2 even, 3 mark and 4 space parity; CMSPAR makes the parity bit constant, with
    // PARODD choosing mark. Other values mean no parity.
    switch (FParam.Parity) {
    case 1:
        settings.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        settings.c_cflag |= PARENB;
        break;
    case 3:
        settings.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        settings.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (FParam.CheckParity != 0)
        settings.c_iflag |= INPCK;
    // With both at 0 a read returns at once with whatever is there; the waiting is done in
    // WaitFor.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(FHandle, TCSANOW, &settings) == 0)
        return;
    if (!(FIsPty && errno == EINVAL))
        RaiseLastError("tcsetattr");
    settings.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    settings.c_iflag &= ~INPCK;
    if (tcsetattr(FHandle, TCSANOW, &settings) != 0)
        RaiseLastError("tcsetattr");
}

void TComm::Close()
{
    // Makes repeated calls harmless: Open, its error handler and the destructor all call this
    // without checking.
    if (FHandle < 0)
        return;
    ::close(FHandle);
    FHandle = -1;
    FIsPty = false;
}

void TComm::Write(const void *block, int size)
{
    if (!IsOpen()) {
        errno = EBADF;
        RaiseLastError("write");
    }
    const auto *bytes = static_cast<const char *>(block);
    // For example, multiplier 2, constant 50 and 10 bytes give 70 ms for the whole block, not for
    // each write call. The arithmetic is 64-bit so that large sizes do not overflow.
    const qint64 budget =
        qint64(FTimeouts.WriteTotalTimeoutMultiplier) * size + FTimeouts.WriteTotalTimeoutConstant;
    const bool bounded = FTimeoutsValid && budget > 0;
    QElapsedTimer timer;
    timer.start();
    int written = 0;
    while (written < size) {
        const ssize_t count = ::write(FHandle, bytes + written, size - written);
        if (count > 0) {
            written += static_cast<int>(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            RaiseLastError("write");
        if (!WaitFor(FHandle, POLLOUT, bounded ? Remaining(timer, budget) : -1)) {
            errno = ETIMEDOUT;
            RaiseLastError("write");
        }
    }
}

int TComm::Read(void *block, int size, int messageEnd)
{
    if (!IsOpen()) {
        errno = EBADF;
        RaiseLastError("read");
    }
    auto *bytes = static_cast<char *>(block);
    const qint64 total =
        qint64(FTimeouts.ReadTotalTimeoutMultiplier) * size + FTimeouts.ReadTotalTimeoutConstant;
    const qint64 budget = FTimeoutsValid ? total : 0;
    QElapsedTimer timer;
    timer.start();
    int count = 0;
    // The line is waited for before it is read, except right after bytes came, when more are likely
    // there already: few calls per reply keep the host's share of a job small beside the line time.
    bool waitFirst = true;
    short ready = 0;
    int wait = 0;
    while (count < size) {
        if (waitFirst) {
            // After the first byte a gap of the interval time ends the burst.
            wait = Remaining(timer, budget);
            // The shorter limit wins: with an interval of 20, a total of 70 and 55 ms elapsed, the
            // wait is 15.
            if (count > 0 && FTimeouts.ReadIntervalTimeout > 0)
                wait = std::min(wait, FTimeouts.ReadIntervalTimeout);
            ready = WaitFor(FHandle, POLLIN, wait);
            if (ready == 0)
                break;
        }
        const ssize_t got = ::read(FHandle, bytes + count, size - count);
        if (got > 0) {
            count += static_cast<int>(got);
            // The cast keeps bytes from 128 up positive. Without it 0xFF could compare equal to
            // -1, the value for "no end byte". Only the last byte of each chunk is checked.
            if (static_cast<uint8_t>(bytes[count - 1]) == messageEnd)
                break;
            waitFirst = false;
            continue;
        }
        // A tty whose line hung up (USB port pulled, other end of a pseudo-terminal closed) reads as
        // end of file; that is a lost port.
        if (got == 0 && waitFirst && (ready & (POLLHUP | POLLERR)) != 0)
            errno = EIO;
        else if (got >= 0 || errno == EAGAIN || errno == EINTR)
            errno = 0;
        if (errno != 0) {
            // The bytes already read are delivered; a lost port shows on the next read.
            if (count > 0)
                return count;
            RaiseLastError("read");
        }
        // The budget is spent and the read brought nothing, so another round would only spin.
        if (waitFirst && wait == 0)
            break;
        waitFirst = true;
    }
    return count;
}

void TComm::PulseRTS()
{
    SetRTS(rtsDisable);
    QThread::msleep(8);
    SetRTS(rtsEnable);
    QThread::msleep(8);
    SetRTS(rtsToggle);
}

void TComm::SetRTS(TRtsControl state)
{
    // Disable and toggle both drive the line low, so the last step of PulseRTS lowers RTS again.
    SetModemLine(TIOCM_RTS, state == rtsEnable);
}

void TComm::SetModemLine(int line, bool on)
{
    // These requests set or clear just the given bit, leaving the other modem lines as they are.
    if (ioctl(FHandle, on ? TIOCMBIS : TIOCMBIC, &line) == 0)
        return;
    if (FIsPty && (errno == ENOTTY || errno == EINVAL))
        return;
    RaiseLastError("modem line");
}

void TComm::RaiseLastError(const char *operation) const
{
    // Saved first, because building the message may change errno.
    const int code = errno;
    throw EOSError(code,
                   QCoreApplication::translate("Communications", "%1 (%2): %3")
                       .arg(FParam.Port, QLatin1String(operation), QString::fromLocal8Bit(strerror(code))));
}

QStringList GetSerialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    return ports;
}
