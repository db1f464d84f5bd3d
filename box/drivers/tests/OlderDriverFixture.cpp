#include "box/drivers/tests/OlderDriverFixture.h"

#include "box/protocol/fake/FakeBoxDevice.h"
#include "box/transport/Sensor.ComPort.h"
#include "measurement/Rule.BoxStandards.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
std::vector<TKonfigWrite> WritesOf(const std::vector<TSegment> &requests)
{
    std::vector<TKonfigWrite> writes;
    for (const TSegment &request : requests) {
        const uint8_t op = request.Dat[0];
        if (request.Job != RequestLetter(jobKonfig) || (op != opSetzen && op != opSchreiben))
            continue;
        writes.push_back(
            {op, request.Dat[1], request.Dat[2],
             QByteArray(reinterpret_cast<const char *>(request.Dat.data()) + 3, request.Len - 3)});
    }
    return writes;
}
} // namespace

OlderDriver::OlderDriver()
{
    InstallBoxStandards();
    if (GetParam() == TLine::Pty) {
        pty = std::make_unique<TFakeBoxPty>(box);
        device = std::make_unique<TComDevice>(TComPort{pty->SlavePath(), {}, btNone, false, 0, {}});
    } else {
        device = std::make_unique<TFakeBoxDevice>(box);
    }
    SlotDevice[snMain] = device.get();
    // The driver factory tells the conversation which model family the slot expects.
    comm.SetSensorType(btOTR2);
    driver = std::make_unique<TSensorOTR2>(comm, snMain);
}

OlderDriver::~OlderDriver()
{
    driver.reset();
    SlotDevice[snMain] = nullptr;
}

void OlderDriver::Connect(uint16_t build, uint16_t idNr)
{
    older.SetVersion(build, idNr);
    comm.Open();
    ASSERT_EQ(comm.Connected(), cReady);
    comm.Ticker();
    ASSERT_TRUE(comm.Online());
}

void OlderDriver::Tick()
{
    comm.Ticker();
}

std::vector<TSegment> OlderDriver::RequestsOf(TJob job)
{
    std::vector<TSegment> found;
    for (const TSegment &request : box.Requests())
        if (request.Job == RequestLetter(job))
            found.push_back(request);
    return found;
}

std::vector<TKonfigWrite> OlderDriver::KonfigWrites()
{
    return WritesOf(box.Requests());
}

int OlderDriver::KonfigReads()
{
    int reads = 0;
    for (const TSegment &request : RequestsOf(jobKonfig))
        reads += request.Dat[0] == opLesen ? 1 : 0;
    return reads;
}

int OlderDriver::Mark()
{
    return static_cast<int>(box.Requests().size());
}

std::vector<TSegment> OlderDriver::RequestsSince(int mark)
{
    const std::vector<TSegment> all = box.Requests();
    return {all.begin() + mark, all.end()};
}

std::vector<TKonfigWrite> OlderDriver::KonfigWritesSince(int mark)
{
    return WritesOf(RequestsSince(mark));
}

bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

std::string LineName(const testing::TestParamInfo<TLine> &info)
{
    return info.param == TLine::Pty ? "Pty" : "InProcess";
}
