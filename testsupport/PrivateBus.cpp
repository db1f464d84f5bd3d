/*
 * Runs dbus-daemon as a child process and takes the bus address from the first line it prints. A
 * configuration that cannot be written, or a daemon that ends or stays silent for 30 seconds,
 * leaves the address empty.
 */
#include "testsupport/PrivateBus.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {
const char *EveryUsersBus =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
} // namespace

TPrivateBus::TPrivateBus(TUsers users)
{
    // Without forking, the daemon remains the process that FDaemon knows, so terminate() in the
    // destructor reaches it.
    QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
    if (users == TUsers::Own) {
        arguments << QStringLiteral("--session");
    } else {
        const QString configFile = FFolder.filePath(QStringLiteral("bus.conf"));
        // The file is closed, and so written out, when this block ends, before the daemon reads
        // it.
        QFile config(configFile);
        if (!config.open(QIODevice::WriteOnly) || config.write(EveryUsersBus) < 0)
            return;
        arguments << QStringLiteral("--config-file=") + configFile;
    }
    FDaemon.start(QStringLiteral("dbus-daemon"), arguments);
    const QDeadlineTimer limit(30000);
    while (!FDaemon.canReadLine() && FDaemon.state() != QProcess::NotRunning && !limit.hasExpired())
        FDaemon.waitForReadyRead(int(limit.remainingTime()));
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
}

TPrivateBus::~TPrivateBus()
{
    FDaemon.terminate();
    FDaemon.waitForFinished(10000);
}
