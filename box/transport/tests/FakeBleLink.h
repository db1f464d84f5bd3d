#pragma once

#include "box/transport/Sensor.BleLink.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The radio's own thread as the platform has it: a write waits until that thread has run it, and
// the box's notifications are delivered on it.
class FakeRadioThread
{
public:
    FakeRadioThread() : m_thread([this] { Loop(); }) {}
    ~FakeRadioThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void Post(std::function<void()> task)
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_changed.notify_all();
    }

    // Runs the task on the radio's thread and waits for it; false when it had not run within the
    // limit (it still runs later).
    bool RunAndWait(std::function<void()> task, std::chrono::milliseconds limit)
    {
        auto done = std::make_shared<bool>(false);
        std::unique_lock lock(m_mutex);
        m_tasks.push_back([this, task = std::move(task), done] {
            task();
            const std::lock_guard inner(m_mutex);
            *done = true;
            m_changed.notify_all();
        });
        ++m_waiting;
        m_changed.notify_all();
        const bool ran = m_changed.wait_for(lock, limit, [&] { return *done; });
        --m_waiting;
        return ran;
    }

    // On the radio's thread: waits until another thread waits for the radio.
    bool WaitForWaitingCaller(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_waiting > 0; });
    }

private:
    void Loop()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
            if (m_stop)
                return;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    int m_waiting = 0;
    bool m_stop = false;
    std::thread m_thread;
};

// A stand-in for the radio: records what the program writes to the box's characteristics and lets
// the test deliver the box's notifications. The state outlives the link, which the device drops
// when its thread ends.
struct FakeBleState
{
    bool FindsCharacteristics = true;
    bool SendsConnect = true;
    int Connects = 0;
    int Disconnects = 0;
    std::vector<QByteArray> DataOut;  // characteristic 1
    std::vector<int> CreditsGranted;  // characteristic 3
    std::vector<int> NotificationsOn; // characteristics switched on
    // Writes that found the radio's thread blocked for good (only with a radio thread).
    int StalledWrites = 0;
    std::shared_ptr<FakeRadioThread> Radio;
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
    {}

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
    void Disconnect() override
    {
        Record([&] { ++m_state->Disconnects; });
    }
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
        const auto write = [state = m_state, number, value] {
            const std::lock_guard lock(state->Mutex);
            if (number == 1)
                state->DataOut.push_back(value);
            else if (number == 3)
                state->CreditsGranted.push_back(static_cast<uint8_t>(value.at(0)));
            state->Changed.notify_all();
        };
        if (!m_state->Radio)
            write();
        else if (!m_state->Radio->RunAndWait(write, std::chrono::seconds(2)))
            Record([&] { ++m_state->StalledWrites; });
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

// A stand-in for the discovery: the test hands boxes to the handler that the manager gave it.
class FakeRadio : public IBleRadio
{
public:
    bool GattClientSupported() const override { return true; }
    void StartDiscovery(const QBluetoothUuid &service, TDiscovered discovered) override
    {
        Service = service;
        Discovered = std::move(discovered);
        ++Starts;
    }
    void StopDiscovery() override { ++Stops; }

    QBluetoothUuid Service;
    TDiscovered Discovered;
    int Starts = 0;
    int Stops = 0;
};
