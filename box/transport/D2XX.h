#pragma once

#include "foundation/base/Exceptions.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// Run-time binding of the FTDI D2XX driver library (libftd2xx.so). The serial layer uses it only to
// list the FTDI chips with their USB locations and to re-program a chip's product description; the
// bytes to and from a box travel through the chip's serial port. A missing library means no FTDI
// chips, never a failed program.
//
// The binding holds one open chip and shared string buffers: callers use it from one thread at a
// time (the device manager's lock covers scans; re-programming and reports run on the main thread).

// A failure of the D2XX library: ErrorCode is its status, or 100 when the library cannot be used.
class EFT_Error : public Exception
{
public:
    EFT_Error(int errorCode, const QString &message);
    int ErrorCode() const override { return m_errorCode; }

private:
    int m_errorCode;
};

// The information of the open chip.
struct TFT_DeviceInfo
{
    uint32_t DeviceType = 0;
    uint32_t ID = 0;
    QByteArray SerialNumber;
    QByteArray Description;
};

// The strings of a chip's EEPROM, 8-bit text.
struct TFT_ProgramInfo
{
    QByteArray Manufacturer;
    QByteArray ManufacturerId;
    QByteArray Description;
    QByteArray SerialNumber;
};

// The X-series EEPROM image as the library lays it out. The program only reads it and writes it back
// unchanged, so it stays an opaque block; only the chip type at its head is ever set.
struct TFT_ProgramXSeries
{
    static constexpr int Size = 56;
    std::array<uint8_t, Size> Data{};

    // An all-zero image whose header names the chip type.
    static TFT_ProgramXSeries ForDeviceType(uint32_t deviceType);
    uint32_t DeviceType() const;
};

class TD2XX
{
public:
    static constexpr uint32_t DeviceTypeXSeries = 9;
    static constexpr int LibraryMissing = 100;

    // One entry of the library's device list.
    struct TDeviceInfoNode
    {
        uint32_t Flags = 0;
        uint32_t DeviceType = 0;
        uint32_t ID = 0;
        uint32_t LocID = 0; // 0 when the driver does not know the location
        QByteArray SerialNumber;
        QByteArray Description;
        quintptr DeviceHandle = 0;
    };

    // The single binding, created on first use: one per process, as the loaded driver library keeps the
    // device list and the open handles of the whole process. A failed creation raises and is tried again
    // next time.
    static TD2XX &GetInstance();
    // Where the library is looked for; by default the dynamic linker searches for libftd2xx.so.
    // Changing it drops the current binding, so that the next use loads from the new place.
    static void SetLibraryPath(const QString &path);
    static void FreeInstance();

    // Loads the library and resolves every entry point that this program calls.
    explicit TD2XX(const QString &libraryPath);
    ~TD2XX();
    TD2XX(const TD2XX &) = delete;
    TD2XX &operator=(const TD2XX &) = delete;

    uint32_t CreateDeviceInfoList();
    TDeviceInfoNode GetDeviceInfoDetail(uint32_t index);
    void Open(int index);
    void OpenByLocation(uint32_t location);
    void Close();
    TFT_DeviceInfo GetDeviceInfo();
    int GetComPortNumber();
    void EEPROM_Read(void *programData, uint32_t dataSize, TFT_ProgramInfo &programInfo);
    void EEPROM_Program(const void *programData, uint32_t dataSize, const TFT_ProgramInfo &programInfo);
    void EEPROM_Read_XSeries(TFT_ProgramXSeries &programData, TFT_ProgramInfo &programInfo);
    void EEPROM_Program_XSeries(const TFT_ProgramXSeries &programData, const TFT_ProgramInfo &programInfo);

    // Raises EFT_Error "FT_<operation> - <status text>" for every status but 0.
    static void Check(const char *operation, uint32_t status);
    static QString StatusText(uint32_t status);

private:
    struct Api;
    QLibrary m_library;
    std::unique_ptr<Api> m_api;
    void *m_handle = nullptr;
    std::array<char, 64> m_manufacturer{};
    std::array<char, 16> m_manufacturerId{};
    std::array<char, 64> m_description{};
    std::array<char, 16> m_serialNumber{};
};
