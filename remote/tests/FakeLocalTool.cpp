#include "remote/tests/FakeLocalTool.h"

#include "foundation/base/DDE.Server.h"

#include <QDBusConnection>
#include <QMutexLocker>

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

QStringList TFakeToolTopic::Pokes(const QString &item) const
{
    QMutexLocker lock(&FMutex);
    QStringList texts;
    for (const auto &[name, text] : FPokes)
        if (name == item)
            texts << text;
    return texts;
}

void TFakeToolTopic::SetUpdate(const QString &text)
{
    QMutexLocker lock(&FMutex);
    FUpdate = text;
}

QString TFakeToolTopic::Request(const QString &item)
{
    QMutexLocker lock(&FMutex);
    return item == QLatin1String("Update") ? FUpdate : QString();
}

void TFakeToolTopic::Poke(const QString &item, const QString &text)
{
    QMutexLocker lock(&FMutex);
    FPokes.append({item, text});
}

FakeLocalTool::FakeLocalTool(const QString &service, const QStringList &present)
    : FTopic(std::make_unique<TFakeToolTopic>()), FService(DdeBusName(service)),
      FConnection(QStringLiteral("fake-local-tool"))
{
    FTopic->SetUpdate(present.join(CrLf));
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, FConnection);
    // Registered before it moves: the bus gives the object a helper child, which moves along.
    FRegistered = bus.registerObject(QStringLiteral("/Localize"), FTopic.get(),
                                     QDBusConnection::ExportScriptableSlots |
                                         QDBusConnection::ExportScriptableSignals) &&
                  bus.registerService(FService);
    FTopic->moveToThread(&FThread);
    FThread.start();
}

FakeLocalTool::~FakeLocalTool()
{
    Quit();
    QDBusConnection::disconnectFromBus(FConnection);
    // Goes where it lives: the bus relays its signals, the last one included, only from its thread.
    TFakeToolTopic *topic = FTopic.release();
    QMetaObject::invokeMethod(
        topic, [topic] { delete topic; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

void FakeLocalTool::Send(const QStringList &lines)
{
    const QString text = lines.join(CrLf);
    FTopic->SetUpdate(text);
    TFakeToolTopic *topic = FTopic.get();
    QMetaObject::invokeMethod(topic, [topic, text] { emit topic->Advise(QStringLiteral("Update"), text); });
}

QList<QStringList> FakeLocalTool::Live() const
{
    QList<QStringList> records;
    for (const QString &text : FTopic->Pokes(QStringLiteral("Live")))
        records << text.split(CrLf);
    return records;
}

int FakeLocalTool::Done() const
{
    int count = 0;
    for (const QString &text : FTopic->Pokes(QStringLiteral("Request")))
        count += text == QLatin1String("<Done>") ? 1 : 0;
    return count;
}

void FakeLocalTool::Quit()
{
    QDBusConnection bus(FConnection);
    bus.unregisterService(FService);
    bus.unregisterObject(QStringLiteral("/Localize"));
}
