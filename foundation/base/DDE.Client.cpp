#include "foundation/base/DDE.Client.h"

#include "foundation/base/DDE.Server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QRegularExpression>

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

TDdeClientConv::TDdeClientConv(QString service, QString topic, int timeoutMs)
    : FBusName(DdeBusName(service)), FPath(QLatin1Char('/') + topic), FTimeoutMs(timeoutMs)
{}

TDdeClientConv::~TDdeClientConv()
{
    if (FOpen)
        QDBusConnection::sessionBus().disconnect(FBusName, FPath, QLatin1String(TDdeTopic::Interface),
                                                 QStringLiteral("Advise"), this,
                                                 SLOT(Advised(QString, QString)));
}

TDdeClientItem &TDdeClientConv::Item(const QString &name)
{
    auto found = FItems.find(name);
    if (found == FItems.end())
        found = FItems.emplace(name, std::make_unique<TDdeClientItem>(name)).first;
    return *found->second;
}

bool TDdeClientConv::OpenLink()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (FOpen || !bus.isConnected() || !bus.interface()->isServiceRegistered(FBusName).value())
        return false;
    FWatcher =
        std::make_unique<QDBusServiceWatcher>(FBusName, bus, QDBusServiceWatcher::WatchForUnregistration);
    connect(FWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] { ServerGone(); });
    if (!bus.connect(FBusName, FPath, QLatin1String(TDdeTopic::Interface), QStringLiteral("Advise"), this,
                     SLOT(Advised(QString, QString)))) {
        FWatcher.reset();
        return false;
    }
    FOpen = true;
    if (OnOpen)
        OnOpen();
    for (const auto &[name, item] : FItems)
        if (FOpen)
            RefreshData(*item);
    return true;
}

void TDdeClientConv::CloseLink()
{
    if (!FOpen)
        return;
    QDBusConnection::sessionBus().disconnect(FBusName, FPath, QLatin1String(TDdeTopic::Interface),
                                             QStringLiteral("Advise"), this, SLOT(Advised(QString, QString)));
    ServerGone();
}

void TDdeClientConv::ServerGone()
{
    if (!FOpen)
        return;
    FOpen = false;
    // Dropped later: this may run inside the watcher's own signal.
    FWatcher.release()->deleteLater();
}

bool TDdeClientConv::PokeData(const QString &item, const QString &text)
{
    if (!FOpen)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(FBusName, FPath, QLatin1String(TDdeTopic::Interface),
                                                       QStringLiteral("Poke"));
    call << item << text;
    return QDBusConnection::sessionBus().call(call, QDBus::Block, FTimeoutMs).type() ==
           QDBusMessage::ReplyMessage;
}

bool TDdeClientConv::PokeDataLines(const QString &item, const QStringList &lines)
{
    return PokeData(item, lines.join(QStringLiteral("\r\n")));
}

void TDdeClientConv::RefreshData(TDdeClientItem &item)
{
    QDBusMessage call = QDBusMessage::createMethodCall(FBusName, FPath, QLatin1String(TDdeTopic::Interface),
                                                       QStringLiteral("Request"));
    call << item.Name();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, FTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
        TakeData(item, reply.arguments().constFirst().toString());
}

void TDdeClientConv::Advised(const QString &item, const QString &text)
{
    const auto found = FItems.find(item);
    if (FOpen && found != FItems.end())
        TakeData(*found->second, text);
}

void TDdeClientConv::TakeData(TDdeClientItem &item, const QString &text)
{
    item.FLines =
        text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (item.OnChange)
        item.OnChange();
}
