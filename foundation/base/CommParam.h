#pragma once

#include <QString>

#include <cstdint>

// The parameters of a serial port in the codes of the classic serial API, which the stored settings of
// every port keep: stop bits 0 one, 1 one and a half, 2 two; parity 0 none, 1 odd, 2 even, 3 mark,
// 4 space. The queue sizes are carried along, not used on Linux.
struct TCommParam
{
    QString Port;
    std::int32_t BaudRate = 9600;
    std::int32_t DataBits = 8;
    std::int32_t StopBits = 0;
    std::int32_t Parity = 0;
    std::int32_t CheckParity = 0;
    std::uint32_t InQueue = 0;
    std::uint32_t OutQueue = 0;

    friend bool operator==(const TCommParam &, const TCommParam &) = default;
};

// current with every field of value that is in range: the port name when not empty, the baud rate
// above 0, data bits 4 to 8, stop bits 0 to 2 and parity 0 to 4; the other fields stay.
TCommParam MergeCommParam(const TCommParam &current, const TCommParam &value);
