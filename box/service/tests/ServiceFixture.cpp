/*
 * Lets tests run the sensor service against fake boxes on pseudo-terminals and see what it asks of
 * its surroundings. The fixture names one fake line as the main port, installs a device manager
 * whose class manager lists the test's lines, and then builds the server on top. The model notes
 * each call by name and checks the thread it came on. Calls from the ticker and from the main
 * thread meet in the same records, so these are written and read back under a lock.
 */
#include "box/service/tests/ServiceFixture.h"

#include "box/service/Sensor.Sync.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "measurement/Rule.BoxStandards.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

void TestComManager::ScanDevices(TScanMode scanMode)
{
    if (scanMode == smStop) {
        const std::lock_guard lock(m_lock);
        ++m_stops;
    }
    if (scanMode != smList)
        return;
    for (const TComPort &port : m_ports)
        AddOrUpdate(port);
    for (const TFakeBoxPty *line : m_patientLines) {
        // A line found by an earlier scan keeps its device and is only set active again; adding it
        // once more would give one path two devices.
        if (TDevice *device = FDeviceManager.InList(line->SlavePath()))
            device->SetState(dsActive);
        else
            FDeviceManager.Add(std::make_unique<TFakeBoxPtyDevice>(*line));
    }
}

int TestComManager::Stops()
{
    const std::lock_guard lock(m_lock);
    return m_stops;
}

void TestComManager::ProgramDevice(TDevice &)
{
    const std::lock_guard lock(m_lock);
    ++m_programs;
}

int TestComManager::Programs()
{
    const std::lock_guard lock(m_lock);
    return m_programs;
}

// The list handed in tells which thread is due: its address is compared, so MainCalls demands the
// main thread and TickerCalls any other. The lock taken here is not recursive, so a caller must
// not hold it.
void TestModel::Note(std::vector<QString> &calls, const char *call)
{
    const std::lock_guard lock(m_lock);
    const bool main = IsMainThread();
    if (&calls == &MainCalls && !main)
        m_offMain = false;
    if (&calls == &TickerCalls && main)
        m_offMain = false;
    calls.push_back(QString::fromLatin1(call));
}

void TestModel::AddTaskAndWait(std::function<void()> func)
{
    std::atomic<bool> done{false};
    std::thread task([&] {
        try {
            func();
        } catch (...) {
            // The model logs the errors of its tasks; the call always returns.
        }
        done = true;
    });
    // A task may wait for a call queued to the main thread. Joining at once would block that
    // thread and neither could go on, so queued calls run until done is set. The join must still
    // come before done, which the task refers to, goes out of scope.
    WaitRunningQueued([&] { return done.load(); });
    task.join();
}

void TestModel::SetOnTicker(std::function<void()> onTicker)
{
    const std::lock_guard lock(m_lock);
    m_onTicker = std::move(onTicker);
}

void TestModel::HandleTicker(ISensor &)
{
    // The hook is copied out and runs without the lock, so it may itself call Count, Errors or
    // SetOnTicker.
    std::function<void()> onTicker;
    {
        const std::lock_guard lock(m_lock);
        m_ticks.push_back(std::chrono::steady_clock::now());
        onTicker = m_onTicker;
    }
    Note(TickerCalls, "HandleTicker");
    if (onTicker)
        onTicker();
}

void TestModel::RestartForm()
{
    Note(MainCalls, "RestartForm");
    if (OnRestart)
        OnRestart();
}

void TestModel::UpdateSensorInfo(ISensor &, bool)
{
    Note(TickerCalls, "UpdateSensorInfo");
}

void TestModel::SensorConnected(ISensor &, bool online)
{
    Note(MainCalls, "SensorConnected");
    {
        const std::lock_guard lock(m_lock);
        m_online = online;
    }
    if (FollowOnline)
        Server.SetUpdInterval(Sn);
}

void TestModel::SensorEvent(ISensor &, TModus mode, TModus lastMode)
{
    Note(TickerCalls, "SensorEvent");
    const std::lock_guard lock(m_lock);
    m_events.emplace_back(mode, lastMode);
}

void TestModel::HandleException(std::exception_ptr error, bool fromTicker, int tryCount)
{
    Note(MainCalls, "HandleException");
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    const std::lock_guard lock(m_lock);
    m_errors.push_back({message, fromTicker, tryCount});
}

// Gives the last count gaps, or as many as there are: with 10 ticks and a count of 3 the loop runs
// over the indexes 7, 8 and 9, each compared with the one before. Fewer than two ticks give an
// empty result.
std::vector<int64_t> TestModel::TickSpacing(std::size_t count)
{
    const std::lock_guard lock(m_lock);
    std::vector<int64_t> spacing;
    const std::size_t first = m_ticks.size() > count ? m_ticks.size() - count : 1;
    for (std::size_t i = std::max<std::size_t>(first, 1); i < m_ticks.size(); ++i)
        spacing.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_ticks[i] - m_ticks[i - 1]).count());
    return spacing;
}

std::vector<TestModel::Error> TestModel::Errors()
{
    const std::lock_guard lock(m_lock);
    return m_errors;
}

std::vector<std::pair<TModus, TModus>> TestModel::Events()
{
    const std::lock_guard lock(m_lock);
    return m_events;
}

int TestModel::Count(const char *call)
{
    const std::lock_guard lock(m_lock);
    const QString name = QString::fromLatin1(call);
    return int(std::count(MainCalls.begin(), MainCalls.end(), name) +
               std::count(TickerCalls.begin(), TickerCalls.end(), name));
}

bool TestModel::Online()
{
    const std::lock_guard lock(m_lock);
    return m_online;
}

// m_offMain starts true and turns false for good at the first call on a wrong thread, so true
// means that the threads were kept.
bool TestModel::ThreadsKept()
{
    const std::lock_guard lock(m_lock);
    return m_offMain;
}

SensorService::SensorService(bool patient)
{
    // The port must be named before the device manager and the server are made, as both start from
    // these options.
    ports.port = line->SlavePath();
    auto manager = std::make_unique<TDeviceManager>(ports);
    std::vector<TComPort> plain;
    std::vector<const TFakeBoxPty *> patientLines;
    for (const TFakeBoxPty *each : {line.get(), spareLine.get()})
        if (patient)
            patientLines.push_back(each);
        else
            plain.push_back({each->SlavePath(), {}, btNone, false, 0, {}});
    auto comPorts = std::make_unique<TestComManager>(*manager, std::move(plain), std::move(patientLines));
    // A plain pointer for the tests, taken before ownership moves into the manager; it ends with
    // Uninstall.
    comManager = comPorts.get();
    manager->AddClassManager(std::move(comPorts));
    TDeviceManager::Install(std::move(manager));
    NewServer();
}

SensorService::~SensorService()
{
    // The server goes before the device manager it works with. The debug flags are program-wide
    // and would otherwise reach the next test.
    server.reset();
    TDeviceManager::Uninstall();
    SetDebugFlags({});
}

void SensorService::Silence()
{
    box.RemoveStanding(jobStatus);
    box.RemoveStanding(jobVersion);
}

void SensorService::NewServer()
{
    // One service at a time: a service hooks program-wide handlers.
    server.reset();
    // An assignment without the reset above would build the new server while the old one still
    // exists.
    server = std::make_unique<TSensorServer>(options, BoxStandardFamilyOf, nullptr);
    server->SetLoadVisible([this](bool visible) { loadVisible.push_back(visible); });
}
