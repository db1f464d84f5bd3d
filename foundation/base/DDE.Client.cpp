/*
 * Talks to another program's DDE service over the session bus, by single calls or as a lasting
 * conversation. Execute, request and poke share one blocking call and one check of its reply. A
 * conversation adds a signal subscription and a watcher on the bus name; fetched and announced
 * texts both end in TakeData, which stores the lines and raises the item's OnChange. Closing by
 * hand and losing the server take the same path.
 */
#include "foundation/base/DDE.Client.h"

#include "foundation/base/DDE.Server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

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
    // A timeout or a refused call comes back as an error message, so one type test covers these
    // failures.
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
    // Success means the service accepted the macro: TDdeTopic answers before it runs it.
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

TDdeClientConv::TDdeClientConv(QString service, QString topic, int timeoutMs)
    : FService(std::move(service)), FTopic(std::move(topic)), FTimeoutMs(timeoutMs)
{}

TDdeClientConv::~TDdeClientConv() = default;

TDdeClientItem &TDdeClientConv::Item(const QString &name)
{
    auto found = FItems.find(name);
    // Items are held by pointer and stay until the conversation ends, so a returned reference
    // remains valid until then. One first asked for after OpenLink has no lines until the server
    // announces it or the link is reopened.
    if (found == FItems.end())
        found = FItems.emplace(name, std::make_unique<TDdeClientItem>(name)).first;
    return *found->second;
}

bool TDdeClientConv::OpenLink()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString busName = DdeBusName(FService);
    if (FOpen || !bus.isConnected() || !bus.interface()->isServiceRegistered(busName).value())
        return false;
    // Subscribing before the first fetch leaves no gap in which a change could go unheard. The
    // object stays local until it is connected, so a failure leaves the members as they were.
    auto advise = std::make_unique<TDdeAdvise>(FService, FTopic);
    if (!advise->Connected())
        return false;
    advise->OnAdvise = [this](const QString &item, const QString &text) {
        const auto found = FItems.find(item);
        if (FOpen && found != FItems.end())
            TakeData(*found->second, text);
    };
    FAdvise = std::move(advise);
    FWatcher =
        std::make_unique<QDBusServiceWatcher>(busName, bus, QDBusServiceWatcher::WatchForUnregistration);
    connect(FWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] { ServerGone(); });
    FOpen = true;
    if (OnOpen)
        OnOpen();
    // OnOpen or an item's OnChange may close the link, hence the test before each fetch. A handler
    // may also add items, since inserting into the map leaves its iterators valid.
    for (const auto &[name, item] : FItems)
        if (FOpen)
            RefreshData(*item);
    return true;
}

void TDdeClientConv::CloseLink()
{
    ServerGone();
}

void TDdeClientConv::ServerGone()
{
    // Makes a second close do nothing. While FOpen is true the watcher exists, so the release
    // below never gives null.
    if (!FOpen)
        return;
    FOpen = false;
    FAdvise.reset();
    // Dropped later: this may run inside the watcher's own signal.
    FWatcher.release()->deleteLater();
}

bool TDdeClientConv::PokeData(const QString &item, const QString &text)
{
    return FOpen && DdePoke(FService, FTopic, item, text, nullptr, FTimeoutMs);
}

bool TDdeClientConv::PokeDataLines(const QString &item, const QStringList &lines)
{
    return PokeData(item, lines.join(QStringLiteral("\r\n")));
}

void TDdeClientConv::RefreshData(TDdeClientItem &item)
{
    QString text;
    // On failure the item keeps its old lines and OnChange stays silent.
    if (DdeRequest(FService, FTopic, item.Name(), text, nullptr, FTimeoutMs))
        TakeData(item, text);
}

void TDdeClientConv::TakeData(TDdeClientItem &item, const QString &text)
{
    // Splitting an empty text would give one empty line, not none.
    item.FLines = text.isEmpty() ? QStringList() : DdeLines(text);
    if (item.OnChange)
        item.OnChange();
}
