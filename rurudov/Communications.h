#pragma once

#include "foundation/base/Exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QSerialPort;

// The label printer's serial port of the plug-in, a QSerialPort under its Linux name ("/dev/ttyS0").
// Stop bits and parity keep the codes of the stored settings: stop bits 0 one, 1 one and a half, 2 two;
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space. Linux has no one and a half stop bits: that setting
// fails to open as any other setting the port refuses. Main thread only.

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

// Time-outs in milliseconds: the first byte of a read is awaited for the total (multiplier x size +
// constant); the read then goes on while the next byte follows within the interval.
struct TCommTimeouts
{
    int ReadIntervalTimeout = 0;
    int ReadTotalTimeoutMultiplier = 0;
    int ReadTotalTimeoutConstant = 0;
    int WriteTotalTimeoutMultiplier = 0;
    int WriteTotalTimeoutConstant = 0;
};

// A failure of the port with the system's code: 2 the port does not exist, 5 access denied (no
// permission or in use), another code for anything else.
class ECommError : public Exception
{
public:
    ECommError(int code, QString message) : Exception(std::move(message)), FCode(code) {}
    int ErrorCode() const override { return FCode; }

private:
    int FCode;
};

class TComm
{
public:
    // Takes the defaults, then reads "Port", "Baud", "Data", "Stop" and "Parity" from the key of the user
    // hive; a missing value gives "/dev/ttyS0", 9600, 8, 0 and 0.
    TComm(const TCommParam &defaultParam, const TCommTimeouts &timeouts, const QString &regKey);
    ~TComm();
    TComm(const TComm &) = delete;
    TComm &operator=(const TComm &) = delete;

    const TCommParam &Parameter() const { return FParam; }
    // Takes the port name when not empty, the baud rate above 0, data bits 4 to 8, stop bits 0 to 2 and
    // parity 0 to 4, keeping the current value of every other field, and stores the five values.
    void SetParameter(const TCommParam &value);

    bool IsOpen() const;
    // Opens the port exclusively with the parameters; raises ECommError.
    void Open();
    void Close();
    // Reads what arrives: the first bytes within the total time-out of a read of bufferSize bytes, then
    // on until the port stays quiet for the interval or maxSize bytes came. Raises ECommError on a failure
    // of the port.
    QByteArray Read(int bufferSize, int maxSize);

private:
    void WriteSettings();
    [[noreturn]] void RaisePortError();

    QString FRegKey;
    TCommParam FParam;
    TCommTimeouts FTimeouts;
    std::unique_ptr<QSerialPort> FPort;
};

// The serial ports of the machine by their device names; empty when it has none.
QStringList GetCommPortNames();
