#include "box/transport/Sensor.BleLink.h"

#include "foundation/base/Exceptions.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QCoreApplication>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>

#include <condition_variable>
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
        m_context.moveToThread(&m_thread);
    }
    ~QtRadioThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    QObject *Context() { return &m_context; }
    template <typename F>
    void Run(F f)
    {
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
        m_radio.Run([this] {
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
        m_radio.Run([this] {
            if (!m_controller) {
                m_controller = QLowEnergyController::createCentral(m_info, m_radio.Context());
                QObject::connect(m_controller, &QLowEnergyController::connected, m_radio.Context(), [this] {
                    if (const THandlers handlers = Handlers(); handlers.Connected)
                        handlers.Connected();
                    m_controller->discoverServices();
                });
                QObject::connect(m_controller, &QLowEnergyController::disconnected, m_radio.Context(), [this] {
                    Finish(false);
                    if (const THandlers handlers = Handlers(); handlers.Disconnected)
                        handlers.Disconnected();
                });
                QObject::connect(m_controller, &QLowEnergyController::discoveryFinished, m_radio.Context(),
                                 [this] { DiscoverDetails(); });
            }
            m_controller->connectToDevice();
        });
    }

    void Disconnect() override
    {
        m_radio.Run([this] {
            if (m_controller)
                m_controller->disconnectFromDevice();
        });
    }

    bool FindCharacteristics(const QBluetoothUuid &service) override
    {
        std::unique_lock lock(m_mutex);
        m_serviceUuid = service;
        // The platform discovers services only on a connected link; give it time to do so.
        m_done.wait_for(lock, std::chrono::seconds(5), [&] { return m_finished; });
        return m_found;
    }

    void SetNotifications(int number, bool on) override
    {
        m_radio.Run([&] {
            if (!m_service)
                return;
            const QLowEnergyCharacteristic characteristic = m_service->characteristic(BleCharacteristicUuid(number));
            const QLowEnergyDescriptor config =
                characteristic.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
            if (config.isValid())
                m_service->writeDescriptor(config, on ? QLowEnergyCharacteristic::CCCDEnableNotification
                                                      : QLowEnergyCharacteristic::CCCDDisable);
        });
    }

    void WriteValue(int number, const QByteArray &value) override
    {
        m_radio.Run([&] {
            if (m_service)
                m_service->writeCharacteristic(m_service->characteristic(BleCharacteristicUuid(number)), value);
        });
    }

private:
    THandlers Handlers()
    {
        const std::lock_guard lock(m_mutex);
        return m_handlers;
    }

    void DiscoverDetails()
    {
        QBluetoothUuid uuid;
        {
            const std::lock_guard lock(m_mutex);
            uuid = m_serviceUuid;
        }
        m_service = m_controller->createServiceObject(uuid, m_radio.Context());
        if (!m_service) {
            Finish(false);
            return;
        }
        QObject::connect(m_service, &QLowEnergyService::stateChanged, m_radio.Context(),
                         [this](QLowEnergyService::ServiceState state) {
                             if (state != QLowEnergyService::RemoteServiceDiscovered)
                                 return;
                             bool all = true;
                             for (int number = 1; number <= 4; ++number)
                                 all = all && m_service->characteristic(BleCharacteristicUuid(number)).isValid();
                             Finish(all);
                         });
        const auto read = [this](const QLowEnergyCharacteristic &c, const QByteArray &value) {
            const THandlers handlers = Handlers();
            if (handlers.Read)
                handlers.Read(c.uuid(), value, 0);
        };
        QObject::connect(m_service, &QLowEnergyService::characteristicChanged, m_radio.Context(), read);
        QObject::connect(m_service, &QLowEnergyService::characteristicRead, m_radio.Context(), read);
        QObject::connect(m_service, &QLowEnergyService::characteristicWritten, m_radio.Context(),
                         [this](const QLowEnergyCharacteristic &c, const QByteArray &) {
                             const THandlers handlers = Handlers();
                             if (handlers.Written)
                                 handlers.Written(c.uuid(), 0);
                         });
        m_service->discoverDetails();
    }

    void Finish(bool found)
    {
        const std::lock_guard lock(m_mutex);
        m_found = found;
        m_finished = true;
        m_done.notify_all();
    }

    QBluetoothDeviceInfo m_info;
    QtRadioThread m_radio;
    QLowEnergyController *m_controller = nullptr;
    QLowEnergyService *m_service = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_done;
    THandlers m_handlers;
    QBluetoothUuid m_serviceUuid;
    bool m_finished = false;
    bool m_found = false;
};

class QtBleRadio : public IBleRadio
{
public:
    ~QtBleRadio() override
    {
        m_radio.Run([this] { delete m_agent; });
    }

    bool GattClientSupported() const override { return !QBluetoothLocalDevice::allDevices().isEmpty(); }

    void StartDiscovery(const QBluetoothUuid &service, TDiscovered discovered) override
    {
        bool failed = false;
        m_radio.Run([&] {
            if (!m_agent) {
                m_agent = new QBluetoothDeviceDiscoveryAgent(m_radio.Context());
                m_agent->setLowEnergyDiscoveryTimeout(0);
            }
            QObject::disconnect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, nullptr, nullptr);
            QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, m_radio.Context(),
                             [service, discovered](const QBluetoothDeviceInfo &info) {
                                 if (info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration &&
                                     info.serviceUuids().contains(service))
                                     discovered(std::make_unique<QtBleLink>(info));
                             });
            m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
            failed = m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError;
        });
        if (failed)
            throw Exception(QCoreApplication::translate("Sensor.BleLink", "Bluetooth-LE-Suche nicht möglich"));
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
    return QBluetoothUuid(QStringLiteral("{%1-0000-1000-8000-008025000000}").arg(number, 8, 16, QLatin1Char('0')));
}

std::unique_ptr<IBleRadio> CreateQtBleRadio()
{
    return std::make_unique<QtBleRadio>();
}
