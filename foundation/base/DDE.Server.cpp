/*
 * Publishes topics as objects on the session bus and routes client calls to their items and macro
 * handler. The server owns the topics, while a topic only points to items that register and remove
 * themselves. A request is answered directly; a poke is answered before its handlers run, and a
 * macro waits for the event loop. The name and path helpers also serve the client side, which
 * keeps both ends on the same address.
 */
#include "foundation/base/DDE.Server.h"

#include "foundation/base/DDE.Item.h"

#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <QTimer>

QString DdeBusName(const QString &service)
{
    QString name = service;
    // "Lab 2.x" becomes "Lab_2_x", so names that differ only in replaced characters share one bus
    // name.
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return QStringLiteral("com.quarnetix.") + name;
}

QString DdeTopicPath(const QString &topic)
{
    return QLatin1Char('/') + topic;
}

QStringList DdeLines(const QString &text)
{
    // CR LF stands first so that it counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

TDdeTopic::TDdeTopic(const QString &name) : FName(name)
{}

TDdeTopic::~TDdeTopic()
{
    // An item left over would later call RemoveItem on a destroyed topic.
    Q_ASSERT(FItems.empty());
}

TDdeServerItem *TDdeTopic::FindItem(const QString &name) const
{
    const auto found = FItems.find(name);
    return found == FItems.end() ? nullptr : found->second;
}

void TDdeTopic::AddItem(TDdeServerItem &item)
{
    FItems[item.Name()] = &item;
}

void TDdeTopic::RemoveItem(const TDdeServerItem &item)
{
    FItems.erase(item.Name());
}

TDdeServerItem *TDdeTopic::ItemForCall(const QString &name)
{
    TDdeServerItem *item = FindItem(name);
    // A call from inside the program has no message to answer and gets just the null pointer.
    if (!item && calledFromDBus())
        sendErrorReply(QLatin1String(UnknownItemError),
                       QStringLiteral("Das Thema \"%1\" hat keinen Eintrag \"%2\".").arg(FName, name));
    return item;
}

QString TDdeTopic::Request(const QString &item)
{
    const TDdeServerItem *found = ItemForCall(item);
    return found ? found->WholeText() : QString();
}

void TDdeTopic::Poke(const QString &item, const QString &text)
{
    TDdeServerItem *found = ItemForCall(item);
    if (!found)
        return;
    if (calledFromDBus()) {
        // Stops Qt from sending a second reply when the slot returns.
        setDelayedReply(true);
        connection().send(message().createReply());
    }
    found->Poke(text);
}

void TDdeTopic::Execute(const QString &macro)
{
    const QStringList lines = DdeLines(macro);
    // With this as context the call is dropped if the topic is destroyed first; the handler is
    // looked up when it runs.
    QTimer::singleShot(0, this, [this, lines] {
        if (OnExecuteMacro)
            OnExecuteMacro(lines);
    });
}

TDdeServer::TDdeServer(const QString &service) : FBusName(DdeBusName(service))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked first: a connection that holds the name already would be granted it a second time.
    FRegistered = bus.isConnected() && !bus.interface()->isServiceRegistered(FBusName).value() &&
                  bus.registerService(FBusName);
}

TDdeServer::~TDdeServer()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const auto &[name, topic] : FTopics)
        bus.unregisterObject(DdeTopicPath(name));
    if (FRegistered)
        bus.unregisterService(FBusName);
}

TDdeTopic &TDdeServer::Topic(const QString &name)
{
    auto found = FTopics.find(name);
    if (found == FTopics.end()) {
        found = FTopics.emplace(name, std::make_unique<TDdeTopic>(name)).first;
        // Without the bus name the topic still works inside the program but is not exported.
        if (FRegistered)
            QDBusConnection::sessionBus().registerObject(DdeTopicPath(name), found->second.get(),
                                                         QDBusConnection::ExportScriptableSlots |
                                                             QDBusConnection::ExportScriptableSignals);
    }
    return *found->second;
}
