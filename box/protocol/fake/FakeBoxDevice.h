#pragma once

#include "box/protocol/fake/FakeBox.h"
#include "box/transport/Sensor.Device.h"

// Serves a TFakeBox in-process as the transport device of a box slot: what the conversation writes goes
// straight into the box, and a read takes what the box has due. No thread and no port is involved, so a
// test sees exactly the conversation's own behaviour.
class TFakeBoxDevice : public TDevice
{
public:
    // replyMs: how long the conversation waits for each reply.
    explicit TFakeBoxDevice(TFakeBox &box, int replyMs = 200);

    QString GetName() const override;
    QString GetIdentifier() const override;
    TBoxType GetBoxType() const override;
    void Write(const TPage &page, int size) override;
    int Read(TPage &page) override;
    int StdWaitTime(TJob job) const override;

private:
    TFakeBox &m_box;
    int m_replyMs;
};
