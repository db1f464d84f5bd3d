#include "foundation/base/DDE.Client.h"

#include "foundation/base/DDE.Server.h"

#include <QDBusConnection>
#include <QDBusMessage>

bool DdeExecute(const QString &service, const QString &topic, const QString &macro, QString *error,
                int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = bus.lastError().message();
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(DdeBusName(service), QLatin1Char('/') + topic,
                                       QLatin1String(TDdeTopic::Interface), QStringLiteral("Execute"));
    call << macro;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = reply.errorMessage();
    return false;
}
