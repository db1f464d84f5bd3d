#pragma once

#include "foundation/base/CommParam.h"
#include "foundation/registry/HiveFolders.h"

#include <QString>

#include <cstdint>
#include <memory>

class TRegNode;

// A serial port driven through termios, with the parameters of TCommParam. Failures raise EOSError
// with the errno value.
//
// On a pseudo-terminal, which stands in for a box's port in tests, Linux refuses parity (EINVAL) and
// the modem-line ioctls (ENOTTY): exactly these are tolerated there.

// Time-outs in milliseconds. A read returns when its bytes are there, when ReadIntervalTimeout passed
// after the last byte, or when the total (multiplier x size + constant) passed; a write fails when it
// has not finished within its total. Zero totals mean: a read returns at once with what is there,
// a write waits as long as it takes.
struct TCommTimeouts
{
    int ReadIntervalTimeout = 0;
    int ReadTotalTimeoutMultiplier = 0;
    int ReadTotalTimeoutConstant = 0;
    int WriteTotalTimeoutMultiplier = 0;
    int WriteTotalTimeoutConstant = 0;
};

// How RTS is driven; toggle means RTS stays at its idle level (low) between transmissions.
enum TRtsControl
{
    rtsDisable,
    rtsEnable,
    rtsToggle
};

class TComm
{
public:
    // With a registry key, the port, baud rate, data bits, stop bits and parity are kept under it as
    // "Port", "Baud", "Data", "Stop" and "Parity": read here (a missing value gives COM1, 9600, 8, 1
    // and 0), written by SetPort and SetParameter.
    explicit TComm(const TCommParam &defaultParam, HKEY root = HKEY_CURRENT_USER, const QString &regKey = {});
    TComm(const TCommParam &defaultParam, const TCommTimeouts &timeouts, HKEY root = HKEY_CURRENT_USER,
          const QString &regKey = {});
    ~TComm();
    TComm(const TComm &) = delete;
    TComm &operator=(const TComm &) = delete;

    const QString &Port() const { return FParam.Port; }
    // An empty name or the current one changes nothing.
    void SetPort(const QString &value);
    const TCommParam &Parameter() const { return FParam; }
    // Takes every field that is in range and keeps the current value of the others.
    void SetParameter(const TCommParam &value);
    TCommTimeouts TimeOuts() const { return FTimeouts; }
    void SetTimeOuts(const TCommTimeouts &value);
    bool IsOpen() const { return FHandle >= 0; }
    // True when the open port is a pseudo-terminal.
    bool IsPty() const { return FIsPty; }

    // Opens the port exclusively with the parameters and time-outs.
    void Open();
    void Close();
    // Writes all bytes or raises.
    void Write(const void *block, int size);
    // Reads up to size bytes; returns how many arrived (0 when the time-out passed with nothing).
    // messageEnd, when not -1, is a byte that only ever ends a message: a read whose bytes so far end
    // with it returns at once instead of waiting for the interval, as nothing more is due.
    int Read(void *block, int size, int messageEnd = -1);
    // Wakes a box: RTS low 8 ms, high 8 ms, then back to toggle control.
    void PulseRTS();
    void SetRTS(TRtsControl state);

private:
    void BuildRegNode(HKEY root, const QString &regKey);
    void WriteRegNode();
    void Apply();
    void SetModemLine(int line, bool on);
    [[noreturn]] void RaiseLastError(const char *operation) const;

    int FHandle = -1;
    bool FIsPty = false;
    TCommParam FParam;
    TCommTimeouts FTimeouts;
    bool FTimeoutsValid = false;
    std::unique_ptr<TRegNode> FRegNode;
};

// The serial ports the system knows, by device path.
QStringList GetSerialPorts();
