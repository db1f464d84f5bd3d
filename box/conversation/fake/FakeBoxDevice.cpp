/*
 * Turns a slot's writes, reads and rate switches into direct calls on the box, which run on the
 * caller's own thread.
 */
#include "box/conversation/fake/FakeBoxDevice.h"

#include "box/conversation/fake/FakeBox.h"
#include "box/transport/Sensor.ComPort.h"

TFakeBoxDevice::TFakeBoxDevice(TFakeBox &box, bool switchableRate) : m_box(box)
{
    if (switchableRate)
        FFeatures = {dfHasBaudrate};
}

QString TFakeBoxDevice::Name() const
{
    return QStringLiteral("FakeBox");
}

QString TFakeBoxDevice::Identifier() const
{
    return QStringLiteral("FakeBox");
}

TBoxType TFakeBoxDevice::BoxType() const
{
    return btNone;
}

void TFakeBoxDevice::Write(const TPage &page, int size)
{
    m_box.Write(page.data(), size);
}

int TFakeBoxDevice::Read(TPage &page)
{
    // The page's size is the upper limit, so output longer than one page takes several reads.
    return m_box.Read(page.data(), static_cast<int>(page.size()));
}

int TFakeBoxDevice::StdWaitTime(TJob job) const
{
    return SerialWaitTime(job);
}

void TFakeBoxDevice::SwitchBaudrate(bool high)
{
    m_box.SetLineHighRate(high);
}
