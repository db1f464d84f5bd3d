#pragma once

#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxLine.h"
#include "box/drivers/Sensor.OTR2.h"
#include "box/drivers/tests/OlderBox.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One configuration write as the box received it.
struct TKonfigWrite
{
    uint8_t Op;
    uint8_t Par;
    uint8_t Index;
    QByteArray Value;
};

// Sets the firmware access code in the user's settings for the life of a scope.
class TAccessCodeSetting
{
public:
    explicit TAccessCodeSetting(const QString &code);
    ~TAccessCodeSetting();
    TAccessCodeSetting(const TAccessCodeSetting &) = delete;
    TAccessCodeSetting &operator=(const TAccessCodeSetting &) = delete;
};

// The box's reply to a direct access: the operation, the address and dataBytes of the data.
QByteArray DirektReply(TOp op, const TDirekt &direkt, int dataBytes);

// A slot with the older box's driver on its conversation, the box played by TOlderBox. Every test of
// the older box's driver runs over both links.
class OlderDriver : public testing::TestWithParam<TFakeLink>
{
protected:
    OlderDriver();
    ~OlderDriver() override;

    // Connects a box of this firmware build as the sensor service's ticker does: the port is opened, the
    // version read, the driver's online handling and the first status poll run.
    void Connect(uint16_t build, uint16_t idNr = 272);
    // One ticker cycle of the slot (a status poll while online).
    void Tick();

    // The configuration writes the box received (operation Setzen or Schreiben), in order.
    std::vector<TKonfigWrite> KonfigWrites();
    int KonfigReads();
    // Forgets the requests so far, so that a test looks only at what its operation sent.
    int Mark();
    std::vector<TSegment> RequestsSince(int mark);
    std::vector<TKonfigWrite> KonfigWritesSince(int mark);

    TFakeBox box;
    TOlderBox older{box};
    TFakeBoxLine line{box, GetParam()};
    TSensorComm comm{snMain, true, nullptr};
    std::unique_ptr<TSensorOTR2> driver;
};

#define OLDER_DRIVER_LINES(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Lines, suite, testing::Values(TFakeLink::Pty, TFakeLink::InProcess),            \
                             FakeLinkName<testing::TestParamInfo<TFakeLink>>)
