#pragma once

#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/drivers/tests/OlderBox.h"
#include "box/drivers/tests/TestBoxOptions.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.ComPort.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/WaitFor.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The port options of the device manager, set by the test.
struct TestPortOptions : IPortOptions
{
    QString port = QStringLiteral("None");
    QString refPort = QStringLiteral("None");
    bool simulation = false;

    QString Port() const override { return port; }
    QString RefPort() const override { return refPort; }
    void SwapPorts() override { std::swap(port, refPort); }
    bool SensorSimulation() const override { return simulation; }
};

// The serial class manager with the test's ports instead of the system's. The ports of patient lines
// give every reply a second (TFakeBoxPtyDevice), the others a real port's budget. Records what it was
// asked to scan and to program.
class TestComManager : public TComManager
{
public:
    TestComManager(TDeviceMan &manager, std::vector<TComPort> ports,
                   std::vector<const TFakeBoxPty *> patientLines = {})
        : TComManager(manager), m_ports(std::move(ports)), m_patientLines(std::move(patientLines))
    {}
    void ScanDevices(TScanMode scanMode) override;
    // Counts the request; the test ports have no chip to program.
    void ProgramDevice(TDevice &device) override;
    // How often the manager was asked to stop its discovery.
    int Stops();
    // How often it was asked to program a port's chip.
    int Programs();

private:
    std::vector<TComPort> m_ports;
    std::vector<const TFakeBoxPty *> m_patientLines;
    std::mutex m_lock;
    int m_stops = 0;
    int m_programs = 0;
};

// A box window's model as the service sees it: records what reaches it, on which thread, and runs its
// tasks on a thread of their own while the main thread keeps running queued calls.
class TestModel : public ISensorModel
{
public:
    struct Error
    {
        QString Message;
        bool FromTicker;
        int TryCount;
    };

    TestModel(TSensorServer &server, TSensorNum sn, QString name, TUpdateInterval interval)
        : Server(server), Sn(sn), Name(std::move(name)), Interval(interval)
    {}

    void AddTask(std::function<void()> func) override { AddTaskAndWait(std::move(func)); }
    void AddTaskAndWait(std::function<void()> func) override;
    void HandleTicker(ISensor &sender) override;
    void SetSensor(ISensor &) override { Note(MainCalls, "SetSensor"); }
    void UpdateSensorInfo(ISensor &, bool online) override;
    void SensorConnected(ISensor &sender, bool online) override;
    void SensorEvent(ISensor &, TModus mode, TModus lastMode) override;
    void SensorMessage(ISensor &, TModus, TModus) override { Note(MainCalls, "SensorMessage"); }
    void HandleException(std::exception_ptr error, bool fromTicker, int tryCount) override;
    TUpdateInterval GetUpdInterval() const override { return Interval; }
    void ShutdownForm() override { Note(MainCalls, "ShutdownForm"); }
    void RestartForm() override;
    QString GetModelName() const override { return Name; }

    // Milliseconds between the starts of the last count recorded cycles.
    std::vector<int64_t> TickSpacing(std::size_t count);
    std::vector<Error> Errors();
    std::vector<std::pair<TModus, TModus>> Events();
    int Count(const char *call);
    bool Online();
    // Every call came on the thread its contract names.
    bool ThreadsKept();

    TSensorServer &Server;
    TSensorNum Sn;
    QString Name;
    std::atomic<TUpdateInterval> Interval;
    // Runs in the model's part of every cycle while set (on the ticker thread); any thread sets it.
    void SetOnTicker(std::function<void()> onTicker);
    // Runs when the window is asked to rebuild itself (main thread).
    std::function<void()> OnRestart;
    // The window asks for its rate again when the box comes or goes, as the measuring window does.
    bool FollowOnline = true;

private:
    void Note(std::vector<QString> &calls, const char *call);

    std::mutex m_lock;
    std::vector<std::chrono::steady_clock::time_point> m_ticks;
    std::vector<QString> MainCalls;
    std::vector<QString> TickerCalls;
    std::vector<Error> m_errors;
    std::vector<std::pair<TModus, TModus>> m_events;
    std::function<void()> m_onTicker;
    bool m_online = false;
    bool m_offMain = true;
};

// The service over real pseudo-terminals: the fake box on the port that the options name for the main
// slot, which expects an older box, and a spare box on a second port that the options may name
// instead. Both are silent until a test lets an older box answer.
class SensorService : public testing::Test
{
protected:
    // patient: the ports give every reply a second, for tests that cannot repeat an exchange.
    explicit SensorService(bool patient = false);
    ~SensorService() override;

    // From now on an older box answers on the main port.
    void Answer() { older.emplace(box); }
    // The box on the main port falls silent.
    void Silence();
    // A service made anew, for options that its factories read when they are made.
    void NewServer();

    TempHives hives;
    TestBoxOptions options;
    TestPortOptions ports;
    TFakeBox box;
    std::optional<TOlderBox> older;
    std::unique_ptr<TFakeBoxPty> line = std::make_unique<TFakeBoxPty>(box);
    TFakeBox spareBox;
    std::optional<TOlderBox> spareOlder;
    std::unique_ptr<TFakeBoxPty> spareLine = std::make_unique<TFakeBoxPty>(spareBox);
    TestComManager *comManager = nullptr;
    // What the service made of the main window's load action, in order.
    std::vector<bool> loadVisible;
    std::unique_ptr<TSensorServer> server;
};
