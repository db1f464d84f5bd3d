#include "foundation/base/DDE.Server.h"

#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <QTimer>

namespace {
QString TopicPath(const QString &topic)
{
    return QLatin1Char('/') + topic;
}
} // namespace

QString DdeBusName(const QString &service)
{
    QString name = service;
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return QStringLiteral("com.quarnetix.") + name;
}

TDdeTopic::TDdeTopic(const QString &name) : FName(name)
{}

void TDdeTopic::Execute(const QString &macro)
{
    const QStringList lines = macro.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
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
        bus.unregisterObject(TopicPath(name));
    if (FRegistered)
        bus.unregisterService(FBusName);
}

TDdeTopic &TDdeServer::Topic(const QString &name)
{
    auto found = FTopics.find(name);
    if (found == FTopics.end()) {
        found = FTopics.emplace(name, std::make_unique<TDdeTopic>(name)).first;
        if (FRegistered)
            QDBusConnection::sessionBus().registerObject(TopicPath(name), found->second.get(),
                                                         QDBusConnection::ExportScriptableSlots);
    }
    return *found->second;
}
