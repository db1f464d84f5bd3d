#pragma once

#include "box/transport/Sensor.Device.h"

class TFakeBox;

// Serves a TFakeBox in-process as the transport device of a box slot: what the conversation writes goes
// straight into the box, and a read takes what the box has due. No thread and no port is involved, so a
// test sees exactly the conversation's own behaviour. It waits for replies as long as a serial port
// does. With a switchable rate it offers dfHasBaudrate, and switching sets the box's line rate.
class TFakeBoxDevice : public TDevice
{
public:
    explicit TFakeBoxDevice(TFakeBox &box, bool switchableRate = true);

    QString Name() const override;
    QString Identifier() const override;
    TBoxType BoxType() const override;
    void Write(const TPage &page, int size) override;
    int Read(TPage &page) override;
    int StdWaitTime(TJob job) const override;
    void SwitchBaudrate(bool high) override;

private:
    TFakeBox &m_box;
};
