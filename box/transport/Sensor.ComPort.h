#pragma once

#include "box/transport/Communications.h"
#include "box/transport/Sensor.Device.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

// Serial transport devices (a real port or the serial port of a box's FTDI USB chip) and the class
// manager that finds them, recognises the box model behind an FTDI chip from the chip's USB product
// description, identifies ports whose description was unknown at scan time through the FTDI driver
// library, and re-programs a chip's description when the user asks for it.

// The two parameter sets of the boxes: 38400 or 115200 baud, 8 data bits, even parity checked, one
// stop bit; reads end 5 ms after a burst or 32 ms after they began.
extern const TCommParam LowSpeedParam;
extern const TCommParam HighSpeedParam;
extern const TCommTimeouts BoxTimeouts;

// What a scan knows of one serial port.
struct TComPort
{
    QString PortName;
    QString Description; // USB product description of an FTDI chip, else empty
    TBoxType BoxType = btNone;
    bool IsFTDI = false;
    uint32_t Location = 0; // USB location number, 0 when unknown
    QDateTime LastSeen;
};

// One FTDI X-series chip of the driver library's list.
struct TD2xxDevice
{
    uint32_t Location = 0;
    QString Description;
};

// The box model named by a USB description "Quarnetix <model>...", btNone for any other text.
TBoxType ModelFromDescription(const QString &description);
// The last model whose name begins the text, so "OTR2-2" gives btOTR2_2 although it begins with "OTR2".
TBoxType ModelFromName(const QString &text);
// The USB location number from the bus number and the port path ("1.4.2"): one hex digit per
// level, each port number kept whole. 0 (unknown) when a port number does not fit into a digit,
// so that two different paths can never give the same number.
uint32_t UsbLocation(int busNumber, const QString &portPath);
// How long a box takes at most to begin its reply to a request of job on a serial line, in ms.
int SerialWaitTime(TJob job);

class TComDevice : public TDevice
{
public:
    explicit TComDevice(const TComPort &comPort);
    ~TComDevice() override;

    QString Name() const override;
    QString MenuName() const override;
    QString Identifier() const override;
    TBoxType BoxType() const override;
    void SetBoxType(TBoxType value) override;
    bool IsFTDI() const override;
    bool IsIdle() const override;
    uint32_t Location() const override;
    void Open() override;
    void Close() override;
    bool IsOpen() override;
    int StdWaitTime(TJob job) const override;
    void SwitchBaudrate(bool high) override;
    void WakeUp() override;
    void NoWakeUp() override;
    int Read(TPage &page) override;
    void Write(const TPage &page, int size) override;
    void Assign(const TDevice &device) override;

    const TComPort &Port() const { return FPort; }

private:
    // Opens the port at the current speed; raises the OS error.
    void OpenPort();

    TComPort FPort;
    std::unique_ptr<TComm> FComm;
    bool FNoWakeUp = false;
};

class TComManager : public TClassManager
{
public:
    using TClassManager::TClassManager;

    void ScanDevices(TScanMode scanMode) override;
    bool ScanIdleDevices(const std::vector<TDevice *> &devices) override;
    // Writes the model the box reported into its FTDI chip's description, so that the next time the
    // box is plugged in the automatic choice recognises it at once. A failure of the driver library
    // (on Linux the kernel's serial driver may hold the chip) is logged and raised as EFT_Error; the
    // description then stays as it was.
    void ProgramDevice(TDevice &device) override;

    // Takes a scanned port into the device list: a known port becomes active, or is replaced when
    // its description changed; an unknown one is added.
    void AddOrUpdate(const TComPort &port);

private:
    void ScanFtdiPorts();
    void ScanSystemPorts();
    bool ReadD2xxList();
    void IdentifyIdleDevice(TDevice &device);
    void ProgramDescription(uint32_t location, const QString &text);

    std::optional<std::vector<TD2xxDevice>> FD2xxDevices;
};
