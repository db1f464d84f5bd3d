#pragma once

#include "foundation/base/CommParam.h"
#include "foundation/base/Exceptions.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QSerialPort;

// The plug-in's log: where a label was cut short.
Q_DECLARE_LOGGING_CATEGORY(lcRurudov)

// The label printer's serial port of the plug-in, a QSerialPort under its Linux name ("/dev/ttyS0"),
// with the parameters of TCommParam. Linux has no one and a half stop bits: that setting fails to open
// as any other setting the port refuses. Main thread only.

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
    // Takes the fields of value that are in range (MergeCommParam) and stores the five values.
    void SetParameter(const TCommParam &value);

    bool IsOpen() const;
    // Opens the port exclusively with the parameters; raises ECommError.
    void Open();
    void Close();
    // Reads what arrives: the first bytes within the total time-out of a read of bufferSize bytes, then
    // on until the port stays quiet for the interval, maxSize bytes came or limitMs passed since the
    // read began (a device that sends slowly or never stops would hold the caller's thread otherwise); a
    // read cut by the size or the time ends with what came and says so in the log "morv.rurudov". Raises
    // ECommError on a failure of the port.
    QByteArray Read(int bufferSize, int maxSize, int limitMs);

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
