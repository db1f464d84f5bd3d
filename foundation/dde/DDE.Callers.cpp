/*
 * Admits or refuses callers by the user id the bus reports for their connection. Admitted
 * remembers a positive answer in FAdmitted and watches that name; once the bus reports it gone,
 * the handler set up in the constructor drops both.
 */
#include "foundation/dde/DDE.Callers.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include <unistd.h>

TBusCallers::TBusCallers(const QDBusConnection &bus)
    : FBus(bus), FWatch(std::make_unique<QDBusServiceWatcher>(QString(), FBus,
                                                              QDBusServiceWatcher::WatchForUnregistration))
{
    // A unique name is never given twice, but a long-running program meets many: the answer goes with
    // the connection.
    QObject::connect(FWatch.get(), &QDBusServiceWatcher::serviceUnregistered, FWatch.get(),
                     [this](const QString &caller) {
                         FAdmitted.erase(caller);
                         FWatch->removeWatchedService(caller);
                     });
}

TBusCallers::~TBusCallers() = default;

bool TBusCallers::Admitted(const QDBusMessage &call)
{
    const QString caller = call.service();
    if (FAdmitted.contains(caller))
        return true;
    // Without a bus or a sender name there is no user id to ask for, so the call is refused.
    if (!FBus.isConnected() || caller.isEmpty())
        return false;
    const QDBusReply<uint> uid = FBus.interface()->serviceUid(caller);
    // A refusal is not remembered: a refused caller is looked up again on its next call.
    if (!uid.isValid() || uid.value() != ::getuid())
        return false;
    FAdmitted.insert(caller);
    FWatch->addWatchedService(caller);
    return true;
}

const char *TBusCallers::RefusedError()
{
    return "org.freedesktop.DBus.Error.AccessDenied";
}

QString TBusCallers::RefusedText()
{
    return QStringLiteral("Nur Programme desselben Benutzers dürfen das Programm fernsteuern");
}
