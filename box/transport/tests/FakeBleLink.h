#pragma once

#include "box/transport/Sensor.BleLink.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// A stand-in for the radio: records what the program writes to the box's characteristics and lets
// the test deliver the box's notifications. The state outlives the link, which the device drops
// when its thread ends.
struct FakeBleState
{
    bool FindsCharacteristics = true;
    bool SendsConnect = true;
    int Connects = 0;
    int Disconnects = 0;
    std::vector<QByteArray> DataOut;   // characteristic 1
    std::vector<int> CreditsGranted;   // characteristic 3
    std::vector<int> NotificationsOn;  // characteristics switched on
    IBleLink::THandlers Handlers;
    std::mutex Mutex;
    std::condition_variable Changed;

    // Waits until the condition holds; false when it did not within the time limit.
    template <typename Predicate>
    bool WaitUntil(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, limit, [&] { return predicate(); });
    }

    // The box notifies characteristic 2 (data) or 4 (credits).
    void Notify(int number, const QByteArray &value)
    {
        IBleLink::THandlers handlers;
        {
            const std::lock_guard lock(Mutex);
            handlers = Handlers;
        }
        if (handlers.Read)
            handlers.Read(BleCharacteristicUuid(number), value, 0);
    }

    void DisconnectFromBox()
    {
        IBleLink::THandlers handlers;
        {
            const std::lock_guard lock(Mutex);
            handlers = Handlers;
        }
        if (handlers.Disconnected)
            handlers.Disconnected();
    }
};

class FakeBleLink : public IBleLink
{
public:
    FakeBleLink(std::shared_ptr<FakeBleState> state, QString ident, QString name)
        : m_state(std::move(state)), m_ident(std::move(ident)), m_name(std::move(name))
    {
    }

    QString Identifier() const override { return m_ident; }
    QString LocalName() const override { return m_name; }
    void SetHandlers(THandlers handlers) override
    {
        const std::lock_guard lock(m_state->Mutex);
        m_state->Handlers = std::move(handlers);
        m_state->Changed.notify_all();
    }
    void Connect() override
    {
        THandlers handlers;
        {
            const std::lock_guard lock(m_state->Mutex);
            ++m_state->Connects;
            handlers = m_state->Handlers;
        }
        if (m_state->SendsConnect && handlers.Connected)
            handlers.Connected();
    }
    void Disconnect() override { Record([&] { ++m_state->Disconnects; }); }
    bool FindCharacteristics(const QBluetoothUuid &) override { return m_state->FindsCharacteristics; }
    void SetNotifications(int number, bool on) override
    {
        Record([&] {
            if (on)
                m_state->NotificationsOn.push_back(number);
        });
    }
    void WriteValue(int number, const QByteArray &value) override
    {
        Record([&] {
            if (number == 1)
                m_state->DataOut.push_back(value);
            else if (number == 3)
                m_state->CreditsGranted.push_back(static_cast<uint8_t>(value.at(0)));
        });
    }

private:
    template <typename F>
    void Record(F f)
    {
        const std::lock_guard lock(m_state->Mutex);
        f();
        m_state->Changed.notify_all();
    }

    std::shared_ptr<FakeBleState> m_state;
    QString m_ident;
    QString m_name;
};
