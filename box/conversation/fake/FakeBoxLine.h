#pragma once

#include "box/protocol/Sensor.Types.h"

#include <memory>
#include <string>

class TDevice;
class TFakeBox;
class TFakeBoxPty;

// How the program reaches a fake box in a test: through a transport device in the same process, or
// through a serial port on a real pseudo-terminal pair.
enum class TFakeLink
{
    InProcess,
    Pty
};

// The name of a link in the names of parameterised tests.
template <class TParamInfo>
std::string FakeLinkName(const TParamInfo &info)
{
    return info.param == TFakeLink::Pty ? "Pty" : "InProcess";
}

// The device of a box slot behind which a fake box answers, by link. It is the slot's device
// (SlotDevice) while this object lives.
class TFakeBoxLine
{
public:
    TFakeBoxLine(TFakeBox &box, TFakeLink link, TSensorNum sn = snMain);
    ~TFakeBoxLine();
    TFakeBoxLine(const TFakeBoxLine &) = delete;
    TFakeBoxLine &operator=(const TFakeBoxLine &) = delete;

    TDevice &Device() const { return *m_device; }

private:
    TSensorNum m_sn;
    std::unique_ptr<TFakeBoxPty> m_pty;
    std::unique_ptr<TDevice> m_device;
};
