#pragma once

#include "box/drivers/Sensor.OTR2.h"
#include "box/drivers/tests/OlderBox.h"
#include "box/protocol/Sensor.Comm.h"
#include "box/protocol/fake/FakeBox.h"
#include "box/protocol/fake/FakeBoxPty.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class TDevice;

// How the driver reaches the fake box: through a real pseudo-terminal pair opened as a serial port, or
// in-process as the slot's device. Every test of the older box's driver runs both ways.
enum class TLine
{
    Pty,
    InProcess
};

// One configuration write as the box received it.
struct TKonfigWrite
{
    uint8_t Op;
    uint8_t Par;
    uint8_t Index;
    QByteArray Value;
};

// A slot with the older box's driver on its conversation, the box played by TOlderBox.
class OlderDriver : public testing::TestWithParam<TLine>
{
protected:
    OlderDriver();
    ~OlderDriver() override;

    // Connects a box of this firmware build as the sensor service's ticker does: the port is opened, the
    // version read, the driver's online handling and the first status poll run.
    void Connect(uint16_t build, uint16_t idNr = 272);
    // One ticker cycle of the slot (a status poll while online).
    void Tick();

    std::vector<TSegment> RequestsOf(TJob job);
    // The configuration writes the box received (operation Setzen or Schreiben), in order.
    std::vector<TKonfigWrite> KonfigWrites();
    int KonfigReads();
    // Forgets the requests so far, so that a test looks only at what its operation sent.
    int Mark();
    std::vector<TSegment> RequestsSince(int mark);
    std::vector<TKonfigWrite> KonfigWritesSince(int mark);

    TFakeBox box;
    TOlderBox older{box};
    std::unique_ptr<TFakeBoxPty> pty;
    std::unique_ptr<TDevice> device;
    TSensorComm comm{snMain, true};
    std::unique_ptr<TSensorOTR2> driver;
};

// Runs the main thread's queued calls until done() holds or the time is up; answers done().
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000);

// The name of a line for the test names.
std::string LineName(const testing::TestParamInfo<TLine> &info);

#define OLDER_DRIVER_LINES(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Lines, suite, testing::Values(TLine::Pty, TLine::InProcess), LineName)
