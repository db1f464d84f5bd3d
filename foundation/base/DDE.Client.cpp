#include "foundation/base/DDE.Client.h"

#include "foundation/base/DDE.Server.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {
// Calls method of the topic with arguments; the reply, or an error message with the reason.
QDBusMessage Call(const QString &service, const QString &topic, const char *method,
                  const QVariantList &arguments, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QDBusMessage::createError(bus.lastError());
    QDBusMessage call = QDBusMessage::createMethodCall(
        DdeBusName(service), DdeTopicPath(topic), QLatin1String(TDdeTopic::Interface), QLatin1String(method));
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, timeoutMs);
}

bool Succeeded(const QDBusMessage &reply, QString *error)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = reply.errorMessage();
    return false;
}
} // namespace

bool DdeExecute(const QString &service, const QString &topic, const QString &macro, QString *error,
                int timeoutMs)
{
    return Succeeded(Call(service, topic, "Execute", {macro}, timeoutMs), error);
}

bool DdeRequest(const QString &service, const QString &topic, const QString &item, QString &text,
                QString *error, int timeoutMs)
{
    const QDBusMessage reply = Call(service, topic, "Request", {item}, timeoutMs);
    if (!Succeeded(reply, error))
        return false;
    text = reply.arguments().value(0).toString();
    return true;
}

bool DdePoke(const QString &service, const QString &topic, const QString &item, const QString &text,
             QString *error, int timeoutMs)
{
    return Succeeded(Call(service, topic, "Poke", {item, text}, timeoutMs), error);
}

TDdeAdvise::TDdeAdvise(const QString &service, const QString &topic)
    : FBusName(DdeBusName(service)), FPath(DdeTopicPath(topic))
{
    FConnected = QDBusConnection::sessionBus().connect(FBusName, FPath, QLatin1String(TDdeTopic::Interface),
                                                       QStringLiteral("Advise"), this,
                                                       SLOT(Advised(QString, QString)));
}

TDdeAdvise::~TDdeAdvise()
{
    if (FConnected)
        QDBusConnection::sessionBus().disconnect(FBusName, FPath, QLatin1String(TDdeTopic::Interface),
                                                 QStringLiteral("Advise"), this,
                                                 SLOT(Advised(QString, QString)));
}

void TDdeAdvise::Advised(const QString &item, const QString &text)
{
    if (OnAdvise)
        OnAdvise(item, text);
}
