#include "BlueZStandIn.h"

#include "testsupport/WaitFor.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>

namespace {
const QString ServiceName = QStringLiteral("org.bluez");
const QString ConnectionName = QStringLiteral("bluez-standin");
} // namespace

void BlueZObjectManager::SetObjects(TBlueZObjects objects)
{
    const std::lock_guard lock(m_lock);
    m_objects = std::move(objects);
}

void BlueZObjectManager::SetAnswer(BlueZAnswer answer)
{
    const std::lock_guard lock(m_lock);
    m_answer = answer;
}

int BlueZObjectManager::Calls()
{
    const std::lock_guard lock(m_lock);
    return m_calls;
}

TBlueZObjects BlueZObjectManager::GetManagedObjects()
{
    const std::lock_guard lock(m_lock);
    // Counted before the answer is chosen, so a call that never gets a reply counts too.
    ++m_calls;
    switch (m_answer) {
    case BlueZAnswer::Objects:
        break;
    case BlueZAnswer::OtherLayout:
        // Turns off the automatic reply, so the empty return value is not sent and the caller sees
        // only the list of texts.
        setDelayedReply(true);
        connection().send(message().createReply(QVariant(QStringList{QStringLiteral("/org/bluez/hci0")})));
        return {};
    case BlueZAnswer::Never:
        // With the automatic reply off and none sent, the caller waits until its own time-out.
        setDelayedReply(true);
        return {};
    }
    return m_objects;
}

BlueZStandIn::BlueZStandIn()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName)),
      m_manager(new BlueZObjectManager)
{
    // Both types must be known to Qt D-Bus before a reply can carry them.
    qDBusRegisterMetaType<TBlueZInterfaces>();
    qDBusRegisterMetaType<TBlueZObjects>();
    m_thread.setObjectName(QStringLiteral("BlueZ stand-in"));
    m_manager->moveToThread(&m_thread);
    // The manager has no parent and lives on the thread, so it is deleted there when the thread
    // finishes.
    QObject::connect(&m_thread, &QThread::finished, m_manager, &QObject::deleteLater);
    m_thread.start();
    m_bus.registerObject(QStringLiteral("/"), m_manager, QDBusConnection::ExportAllSlots);
    if (m_bus.interface())
        m_bus.interface()->registerService(ServiceName, QDBusConnectionInterface::QueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    // The wait is limited and its result is not used here, so a test asserts OwnsName before it
    // relies on the service.
    WaitFor([this] { return OwnsName(); }, 30000);
}

BlueZStandIn::~BlueZStandIn()
{
    m_bus.unregisterObject(QStringLiteral("/"));
    if (m_bus.interface())
        m_bus.interface()->unregisterService(ServiceName);
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(ConnectionName);
}

bool BlueZStandIn::OwnsName()
{
    return m_bus.isConnected() && m_bus.interface() &&
           m_bus.interface()->serviceOwner(ServiceName).value() == m_bus.baseService();
}

TBlueZInterfaces BlueZStandIn::Device(const QString &address, const QString &name, bool paired,
                                      const QStringList &uuids)
{
    // The RSSI is wrapped as qint16 because a plain int would travel as another D-Bus type.
    return {{QStringLiteral("org.freedesktop.DBus.Introspectable"), {}},
            {QStringLiteral("org.bluez.Device1"),
             {{QStringLiteral("Address"), address},
              {QStringLiteral("Name"), name},
              {QStringLiteral("Paired"), paired},
              {QStringLiteral("UUIDs"), uuids},
              {QStringLiteral("RSSI"), QVariant::fromValue<qint16>(-60)}}}};
}
