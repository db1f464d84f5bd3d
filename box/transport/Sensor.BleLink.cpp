/*
 * Implements the link and radio interfaces on Qt Bluetooth. Qt calls go through
 * QtRadioThread::Run(), which blocks the caller until they have run on the thread that owns the Qt
 * objects. A discovery agent turns matching advertisements into links; a connected link searches
 * the services, then the details of one, and records the outcome in Finish(). The flags, service
 * UUID and handlers are shared with callers under m_mutex, while the controller and service
 * pointers are touched only on the radio's thread. m_mutex must not be held across Run(), because
 * the work there may take it too.
 */
#include "box/transport/Sensor.BleLink.h"

#include "foundation/base/Exceptions.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QCoreApplication>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>

#include <mutex>

namespace {
// A thread with an event loop on which the Qt Bluetooth objects live; calls from other threads wait
// until the call has run there.
class QtRadioThread
{
public:
    QtRadioThread()
    {
        m_thread.setObjectName(QStringLiteral("BLE-Radio"));
        m_thread.start();
        // From here on, slots and calls bound to m_context run on m_thread; what is posted before
        // its event loop runs waits in the queue.
        m_context.moveToThread(&m_thread);
    }
    ~QtRadioThread()
    {
        m_thread.quit();
        // Once wait() returns, no event can run any more, so m_context is destroyed with no thread
        // using it.
        m_thread.wait();
    }
    QObject *Context() { return &m_context; }
    // f may capture locals by reference, as Run() returns only after it has finished. It must not
    // throw: on the radio's thread the exception would pass into Qt's event loop instead of
    // reaching the caller.
    template <typename F>
    void Run(F f)
    {
        // A blocking queued call to the current thread would wait for itself, so work already on
        // the radio's thread, such as a write made from a Read handler, runs directly.
        if (QThread::currentThread() == &m_thread)
            f();
        else
            QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

class QtBleLink : public IBleLink
{
public:
    explicit QtBleLink(const QBluetoothDeviceInfo &info) : m_info(info) {}
    ~QtBleLink() override
    {
        // The Qt objects have to be deleted on their own thread, before m_radio ends it. This also
        // stops their signals before m_mutex and m_handlers are destroyed, which happens earlier
        // than the end of m_radio.
        if (m_radio)
            m_radio->Run([this] {
                delete m_service;
                delete m_controller;
            });
    }

    QString Identifier() const override { return m_info.address().toString().remove(QLatin1Char(':')); }
    QString LocalName() const override { return m_info.name(); }

    void SetHandlers(THandlers handlers) override
    {
        const std::lock_guard lock(m_mutex);
        m_handlers = std::move(handlers);
    }

    void Connect() override
    {
        // Each advertisement makes a link; only one that is connected needs a thread of its own.
        if (!m_radio)
            m_radio = std::make_unique<QtRadioThread>();
        m_radio->Run([this] {
            // The controller and its connections are made once and reused by a later Connect();
            // connecting the signals again would run every handler twice.
            if (!m_controller) {
                QObject *context = m_radio->Context();
                m_controller = QLowEnergyController::createCentral(m_info, context);
                QObject::connect(m_controller, &QLowEnergyController::connected, context, [this] {
                    if (const THandlers handlers = Handlers(); handlers.Connected)
                        handlers.Connected();
                    StartSearch();
                });
                QObject::connect(m_controller, &QLowEnergyController::disconnected, context, [this] {
                    // Clears the result first, so that the Disconnected handler already finds the
                    // characteristics gone.
                    Finish(false);
                    if (const THandlers handlers = Handlers(); handlers.Disconnected)
                        handlers.Disconnected();
                });
                // An error can end a search without discoveryFinished; if m_searching stayed set,
                // no later search could start.
                QObject::connect(m_controller, &QLowEnergyController::errorOccurred, context,
                                 [this] { Finish(false); });
                QObject::connect(m_controller, &QLowEnergyController::discoveryFinished, context,
                                 [this] { DiscoverDetails(); });
            }
            m_controller->connectToDevice();
        });
    }

    void Disconnect() override
    {
        if (!m_radio)
            return;
        m_radio->Run([this] {
            if (m_controller)
                m_controller->disconnectFromDevice();
        });
    }

    // Answers at once with what the last search found; when it ended without the characteristics, a
    // new search starts, so that the caller's next attempt may find them.
    bool FindCharacteristics(const QBluetoothUuid &service) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_serviceUuid = service;
            if (m_found || m_searching)
                return m_found;
        }
        // The lock has to be released by now: StartSearch() takes it on the radio's thread while
        // this thread waits for that one.
        if (m_radio)
            m_radio->Run([this] { StartSearch(); });
        return false;
    }

    void SetNotifications(int number, bool on) override
    {
        if (!m_radio)
            return;
        m_radio->Run([&] {
            // There is no service object before the details search, so an earlier request is
            // dropped.
            if (!m_service)
                return;
            const QLowEnergyCharacteristic characteristic =
                m_service->characteristic(BleCharacteristicUuid(number));
            // Notifications are switched by writing the characteristic's client configuration
            // descriptor; a characteristic without one is left alone.
            const QLowEnergyDescriptor config =
                characteristic.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
            if (config.isValid())
                m_service->writeDescriptor(config, on ? QLowEnergyCharacteristic::CCCDEnableNotification
                                                      : QLowEnergyCharacteristic::CCCDDisable);
        });
    }

    void WriteValue(int number, const QByteArray &value) override
    {
        if (!m_radio)
            return;
        m_radio->Run([&] {
            // Qt's default write mode asks for a response, which arrives later as
            // characteristicWritten and leads to the Written handler.
            if (m_service)
                m_service->writeCharacteristic(m_service->characteristic(BleCharacteristicUuid(number)),
                                               value);
        });
    }

private:
    THandlers Handlers()
    {
        // Returns a copy so that the handler runs without the lock; the mutex is not recursive,
        // and a handler calling SetHandlers() or FindCharacteristics() would otherwise block
        // itself.
        const std::lock_guard lock(m_mutex);
        return m_handlers;
    }

    // On the radio's thread: searches the services of a connected link, or only their details once
    // the services are known. Before the link is connected, its connect event starts the search.
    void StartSearch()
    {
        if (!m_controller)
            return;
        const QLowEnergyController::ControllerState state = m_controller->state();
        if (state != QLowEnergyController::ConnectedState && state != QLowEnergyController::DiscoveredState)
            return;
        {
            const std::lock_guard lock(m_mutex);
            // Checked again here, as the connect event may have started a search after
            // FindCharacteristics() released the lock.
            if (m_searching)
                return;
            m_searching = true;
        }
        // discoverServices() continues through discoveryFinished into DiscoverDetails().
        if (state == QLowEnergyController::ConnectedState)
            m_controller->discoverServices();
        else
            DiscoverDetails();
    }

    void DiscoverDetails()
    {
        QBluetoothUuid uuid;
        {
            const std::lock_guard lock(m_mutex);
            uuid = m_serviceUuid;
        }
        // Deleting the former service object also removes its connections, so it cannot report
        // into the new search.
        delete m_service;
        m_service = m_controller->createServiceObject(uuid, m_radio->Context());
        // Null when the remote device does not offer the service; Finish(false) lets the next
        // FindCharacteristics() try again.
        if (!m_service) {
            Finish(false);
            return;
        }
        QObject *context = m_radio->Context();
        QObject::connect(m_service, &QLowEnergyService::stateChanged, context,
                         [this](QLowEnergyService::ServiceState state) {
                             // Intermediate states are passed over, as the characteristics are
                             // known only once discovery is complete. If one of the four is
                             // missing, the whole search counts as failed.
                             if (state != QLowEnergyService::RemoteServiceDiscovered)
                                 return;
                             bool all = true;
                             for (int number = 1; number <= 4; ++number)
                                 all = all &&
                                       m_service->characteristic(BleCharacteristicUuid(number)).isValid();
                             Finish(all);
                         });
        // A service error also withdraws an earlier success, so the next FindCharacteristics()
        // searches anew.
        QObject::connect(m_service, &QLowEnergyService::errorOccurred, context, [this] { Finish(false); });
        // Both signals that use this come only with a received value, hence the fixed status 0.
        const auto read = [this](const QLowEnergyCharacteristic &c, const QByteArray &value) {
            const THandlers handlers = Handlers();
            if (handlers.Read)
                handlers.Read(c.uuid(), value, 0);
        };
        QObject::connect(m_service, &QLowEnergyService::characteristicChanged, context, read);
        QObject::connect(m_service, &QLowEnergyService::characteristicRead, context, read);
        QObject::connect(m_service, &QLowEnergyService::characteristicWritten, context,
                         [this](const QLowEnergyCharacteristic &c, const QByteArray &) {
                             const THandlers handlers = Handlers();
                             if (handlers.Written)
                                 handlers.Written(c.uuid(), 0);
                         });
        m_service->discoverDetails();
    }

    void Finish(bool found)
    {
        // Both flags change under one lock, so FindCharacteristics() cannot see the search ended
        // without its result.
        const std::lock_guard lock(m_mutex);
        m_found = found;
        m_searching = false;
    }

    QBluetoothDeviceInfo m_info;
    // Empty until Connect(); the other calls then skip the radio.
    std::unique_ptr<QtRadioThread> m_radio;
    QLowEnergyController *m_controller = nullptr;
    QLowEnergyService *m_service = nullptr;
    std::mutex m_mutex;
    THandlers m_handlers;
    QBluetoothUuid m_serviceUuid;
    bool m_searching = false;
    bool m_found = false;
};

class QtBleRadio : public IBleRadio
{
public:
    ~QtBleRadio() override
    {
        // The agent belongs to the radio's thread, so it is deleted there before m_radio stops
        // that thread.
        m_radio.Run([this] { delete m_agent; });
    }

    // Support here means that the computer has at least one Bluetooth adapter.
    bool GattClientSupported() const override { return !QBluetoothLocalDevice::allDevices().isEmpty(); }

    void StartDiscovery(const QBluetoothUuid &service, TDiscovered discovered) override
    {
        bool failed = false;
        m_radio.Run([&] {
            if (!m_agent) {
                m_agent = new QBluetoothDeviceDiscoveryAgent(m_radio.Context());
                m_agent->setLowEnergyDiscoveryTimeout(0);
            }
            // Drops the connections of the previous start; otherwise each restart would add
            // another set and hand over the same advertisement several times.
            QObject::disconnect(m_agent, nullptr, m_radio.Context(), nullptr);
            ForwardAdvertisements(*m_agent, m_radio.Context(), service, discovered);
            m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
            failed = m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError;
        });
        // The failure leaves the lambda as a flag and is raised on the caller's thread, since an
        // exception cannot cross the queued call.
        if (failed)
            throw Exception(
                QCoreApplication::translate("Sensor.BleLink", "Bluetooth-LE-Suche nicht möglich"));
    }

    void StopDiscovery() override
    {
        m_radio.Run([this] {
            if (m_agent)
                m_agent->stop();
        });
    }

private:
    QtRadioThread m_radio;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
};
} // namespace

QBluetoothUuid BleCharacteristicUuid(int number)
{
    // The number becomes eight hexadecimal digits with leading zeros: 3 gives 00000003 as the
    // first group.
    return QBluetoothUuid(
        QStringLiteral("{%1-0000-1000-8000-008025000000}").arg(number, 8, 16, QLatin1Char('0')));
}

void ForwardAdvertisements(QBluetoothDeviceDiscoveryAgent &agent, QObject *context,
                           const QBluetoothUuid &service, IBleRadio::TDiscovered discovered)
{
    // The service and the callback are captured by value because the connections outlive this
    // call. The configuration is a bit test, so a device that also speaks classic Bluetooth
    // passes.
    const auto seen = [service, discovered](const QBluetoothDeviceInfo &info) {
        if (info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration &&
            info.serviceUuids().contains(service))
            discovered(CreateQtBleLink(info));
    };
    QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, context, seen);
    // A box seen before in this discovery, such as one that dropped its connection, comes back only
    // through updates of its advertisement.
    QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, context,
                     [seen](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { seen(info); });
}

std::unique_ptr<IBleLink> CreateQtBleLink(const QBluetoothDeviceInfo &info)
{
    return std::make_unique<QtBleLink>(info);
}

std::unique_ptr<IBleRadio> CreateQtBleRadio()
{
    return std::make_unique<QtBleRadio>();
}
