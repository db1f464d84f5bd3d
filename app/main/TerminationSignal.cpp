/*
 * Carries SIGTERM and SIGINT out of the signal handler over a socket pair into the Qt event loop,
 * where Read emits Requested.
 */
#include "app/main/TerminationSignal.h"

#include "foundation/base/Global.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The write end is used by the signal handler, where only async-signal-safe calls are allowed.
int Pipe[2] = {-1, -1};
} // namespace

TTerminationSignal::TTerminationSignal(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pipe) != 0)
        throw EMorvellant(QStringLiteral("Das Signal zum Beenden kann nicht empfangen werden"));
    FNotifier = new QSocketNotifier(Pipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignal::Read);
    // The sockets and the notifier come first, because Handler may run as soon as sigaction
    // returns.
    struct sigaction action = {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TTerminationSignal::~TTerminationSignal()
{
    // The default handling returns before the sockets close, so that Handler is not entered with
    // closed descriptors.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
}

void TTerminationSignal::Handler(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(Pipe[0], &byte, 1);
}

void TTerminationSignal::Read()
{
    char byte;
    // Takes one byte per activation: two signals leave two bytes, the notifier fires again, and
    // Requested comes twice.
    [[maybe_unused]] const ssize_t read = ::read(Pipe[1], &byte, 1);
    emit Requested();
}
