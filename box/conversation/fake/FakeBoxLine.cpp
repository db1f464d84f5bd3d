/*
 * Puts the device for the chosen link into the slot table on construction and empties the slot on
 * destruction.
 */
#include "box/conversation/fake/FakeBoxLine.h"

#include "box/conversation/fake/FakeBoxDevice.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/transport/Sensor.ComPort.h"

TFakeBoxLine::TFakeBoxLine(TFakeBox &box, TFakeLink link, TSensorNum sn) : m_sn(sn)
{
    if (link == TFakeLink::Pty) {
        // The pair comes first, because the port needs its slave path.
        m_pty = std::make_unique<TFakeBoxPty>(box);
        m_device = std::make_unique<TComDevice>(TComPort{m_pty->SlavePath(), {}, btNone, false, 0, {}});
    } else {
        m_device = std::make_unique<TFakeBoxDevice>(box);
    }
    SlotDevice[m_sn] = m_device.get();
}

TFakeBoxLine::~TFakeBoxLine()
{
    // Cleared before the device goes, so the slot does not point at a destroyed object.
    SlotDevice[m_sn] = nullptr;
    // The port closes before its peer goes.
    m_device.reset();
}
