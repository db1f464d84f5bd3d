#pragma once

#include "foundation/base/Exceptions.h"

// The errors of the DDE layer, by their codes.
inline constexpr unsigned DdeErrLowMemory = 0x4007;
inline constexpr unsigned DdeErrMemoryError = 0x4008;
inline constexpr unsigned DdeErrNotProcessed = 0x4009;
inline constexpr unsigned DdeErrNoConvEstablished = 0x400A;

// The message of a DDE error code, the code in it.
QString DdeErrorText(unsigned code);

class EDdeError : public Exception
{
public:
    explicit EDdeError(unsigned code) : Exception(DdeErrorText(code)), FCode(code) {}
    unsigned Code() const { return FCode; }

private:
    unsigned FCode;
};
