#pragma once

#include "box/transport/Sensor.Device.h"

class TFakeBox;

// The fake box as a transport device in the same process: what the conversation writes goes straight
// into the box, what the box sends is read back at once. Waits for replies as long as a serial port
// does. With a switchable rate it offers dfHasBaudrate, and switching sets the box's line rate.
class TFakeBoxDevice : public TDevice
{
public:
    explicit TFakeBoxDevice(TFakeBox &box, bool switchableRate = true);

    QString GetName() const override;
    QString GetIdentifier() const override;
    TBoxType GetBoxType() const override;
    void Write(const TPage &page, int size) override;
    int Read(TPage &page) override;
    int StdWaitTime(TJob job) const override;
    void SwitchBaudrate(bool high) override;

private:
    TFakeBox &m_box;
};
