/*
 * Loads the FTDI library at run time, resolves its functions into a table of pointers and wraps
 * them in methods that turn a non-zero status into an EFT_Error. GetInstance() creates the shared
 * binding under a mutex; Open() or OpenByLocation() then sets m_handle, which the info, port and
 * EEPROM calls pass on until Close() clears it. Texts cross the C boundary through fixed char
 * buffers and are cut at the first zero byte on the way back. GetDeviceInfo() and the EEPROM
 * methods share those buffers, so such calls must not overlap.
 */
#include "box/transport/D2XX.h"

#include <QCoreApplication>

#include <cstring>
#include <mutex>

// Our own declarations of the library's entry points: status and 32-bit values as unsigned 32-bit
// integers, handles as pointers.
namespace {
using FtStatus = uint32_t;
using FtHandle = void *;
// Tells OpenEx to take its first argument as a USB location instead of a pointer to a text.
constexpr uint32_t OpenByLocationFlag = 4;

QString LibraryName()
{
    return QStringLiteral("libftd2xx.so");
}

// Guards instance and libraryPath; it covers creating and dropping the binding, not the calls made
// through it.
std::mutex instanceMutex;
std::unique_ptr<TD2XX> instance;
QString libraryPath = LibraryName();

// strnlen stops at N, so a buffer without a zero byte yields N bytes instead of a read past its
// end.
template <std::size_t N>
QByteArray ZeroTerminated(const std::array<char, N> &buffer)
{
    return QByteArray(buffer.data(), static_cast<int>(strnlen(buffer.data(), N)));
}

// Copies at most N-1 bytes and terminates; the library reads 8-bit text.
template <std::size_t N>
void FillBuffer(std::array<char, N> &buffer, const QByteArray &text)
{
    // The zero fill supplies the terminator: with N = 16, a text of 20 bytes is cut to 15 and the
    // last byte stays 0.
    buffer.fill(0);
    std::memcpy(buffer.data(), text.constData(), std::min<std::size_t>(text.size(), N - 1));
}
} // namespace

// The signatures must match the library's C functions exactly, as resolve() returns an untyped
// address and nothing checks the cast.
struct TD2XX::Api
{
    FtStatus (*CreateDeviceInfoList)(uint32_t *count) = nullptr;
    FtStatus (*GetDeviceInfoDetail)(uint32_t index, uint32_t *flags, uint32_t *type, uint32_t *id,
                                    uint32_t *locId, char *serialNumber, char *description,
                                    FtHandle *handle) = nullptr;
    FtStatus (*Open)(int index, FtHandle *handle) = nullptr;
    FtStatus (*OpenEx)(void *arg, uint32_t flags, FtHandle *handle) = nullptr;
    FtStatus (*Close)(FtHandle handle) = nullptr;
    FtStatus (*GetDeviceInfo)(FtHandle handle, uint32_t *type, uint32_t *id, char *serialNumber,
                              char *description, void *dummy) = nullptr;
    FtStatus (*EEPROM_Read)(FtHandle handle, void *data, uint32_t size, char *manufacturer,
                            char *manufacturerId, char *description, char *serialNumber) = nullptr;
    FtStatus (*EEPROM_Program)(FtHandle handle, const void *data, uint32_t size, char *manufacturer,
                               char *manufacturerId, char *description, char *serialNumber) = nullptr;
    // Not every build of the library has it; checked when it is called.
    FtStatus (*GetComPortNumber)(FtHandle handle, int32_t *number) = nullptr;
};

EFT_Error::EFT_Error(int errorCode, const QString &message) : Exception(message), m_errorCode(errorCode)
{}

TFT_ProgramXSeries TFT_ProgramXSeries::ForDeviceType(uint32_t deviceType)
{
    TFT_ProgramXSeries image;
    // Stores the type low byte first whatever the host's byte order: 9 gives Data[0] = 9 and zeros
    // in the next three bytes.
    for (int i = 0; i < 4; ++i)
        image.Data[i] = static_cast<uint8_t>(deviceType >> (8 * i));
    return image;
}

uint32_t TFT_ProgramXSeries::DeviceType() const
{
    uint32_t value = 0;
    // Goes from the highest byte down and so undoes ForDeviceType(): the bytes 9, 0, 0, 0 are read
    // back as 9.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | Data[i];
    return value;
}

// The returned reference is valid only until SetLibraryPath() or FreeInstance() destroys the
// binding; callers have to fetch it anew after either.
TD2XX &TD2XX::GetInstance()
{
    const std::lock_guard lock(instanceMutex);
    if (!instance)
        instance = std::make_unique<TD2XX>(libraryPath);
    return *instance;
}

void TD2XX::SetLibraryPath(const QString &path)
{
    const std::lock_guard lock(instanceMutex);
    libraryPath = path;
    instance.reset();
}

void TD2XX::FreeInstance()
{
    const std::lock_guard lock(instanceMutex);
    instance.reset();
}

TD2XX::TD2XX(const QString &path) : m_library(path), m_api(std::make_unique<Api>())
{
    if (!m_library.load())
        throw EFT_Error(LibraryMissing, QStringLiteral("%1 is missing").arg(LibraryName()));
    const auto bind = [this](auto &entry, const char *name, bool required) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(m_library.resolve(name));
        if (!entry && required) {
            // A throw from the constructor skips the destructor, and QLibrary does not unload when
            // it is destroyed, so the library is unloaded here.
            m_library.unload();
            throw EFT_Error(LibraryMissing,
                            QCoreApplication::translate("D2XX", "%1 fehlt der Einsprungpunkt %2")
                                .arg(LibraryName(), QLatin1String(name)));
        }
    };
    bind(m_api->CreateDeviceInfoList, "FT_CreateDeviceInfoList", true);
    bind(m_api->GetDeviceInfoDetail, "FT_GetDeviceInfoDetail", true);
    bind(m_api->Open, "FT_Open", true);
    bind(m_api->OpenEx, "FT_OpenEx", true);
    bind(m_api->Close, "FT_Close", true);
    bind(m_api->GetDeviceInfo, "FT_GetDeviceInfo", true);
    bind(m_api->EEPROM_Read, "FT_EEPROM_Read", true);
    bind(m_api->EEPROM_Program, "FT_EEPROM_Program", true);
    bind(m_api->GetComPortNumber, "FT_GetComPortNumber", false);
}

TD2XX::~TD2XX()
{
    // The status is not passed to Check(), because an exception must not leave a destructor. The
    // chip is closed before unload(), after which the function pointers can no longer be called.
    if (m_handle)
        m_api->Close(m_handle);
    m_library.unload();
}

uint32_t TD2XX::CreateDeviceInfoList()
{
    uint32_t count = 0;
    // Builds the library's device list, which GetDeviceInfoDetail() then indexes from 0 to count -
    // 1. A chip plugged in later appears only after another call.
    Check("CreateDeviceInfoList", m_api->CreateDeviceInfoList(&count));
    return count;
}

TD2XX::TDeviceInfoNode TD2XX::GetDeviceInfoDetail(uint32_t index)
{
    std::array<char, 16> serial{};
    std::array<char, 64> description{};
    TDeviceInfoNode node;
    FtHandle handle = nullptr;
    Check("GetDeviceInfoDetail",
          m_api->GetDeviceInfoDetail(index, &node.Flags, &node.DeviceType, &node.ID, &node.LocID,
                                     serial.data(), description.data(), &handle));
    // The library writes at most the buffer sizes; the last byte is forced to end the text.
    serial.back() = 0;
    description.back() = 0;
    node.SerialNumber = ZeroTerminated(serial);
    node.Description = ZeroTerminated(description);
    // Kept as a plain number for information; the calls of this binding use m_handle.
    node.DeviceHandle = reinterpret_cast<quintptr>(handle);
    return node;
}

void TD2XX::Open(int index)
{
    // Overwrites m_handle, so a chip opened earlier has to be closed first or its handle is lost.
    Check("Open", m_api->Open(index, &m_handle));
}

void TD2XX::OpenByLocation(uint32_t location)
{
    // The location travels in the pointer argument itself; widening it to quintptr first gives the
    // integer the size of a pointer.
    Check("Open.Location", m_api->OpenEx(reinterpret_cast<void *>(static_cast<quintptr>(location)),
                                         OpenByLocationFlag, &m_handle));
}

void TD2XX::Close()
{
    FtHandle handle = m_handle;
    // Cleared before the status is checked: if Close raises, the destructor does not close the
    // same handle again.
    m_handle = nullptr;
    Check("Close", m_api->Close(handle));
}

TFT_DeviceInfo TD2XX::GetDeviceInfo()
{
    TFT_DeviceInfo info;
    // These buffers also serve the EEPROM calls; clearing them keeps an earlier text out of this
    // result.
    m_serialNumber.fill(0);
    m_description.fill(0);
    Check("GetDeviceInfo", m_api->GetDeviceInfo(m_handle, &info.DeviceType, &info.ID, m_serialNumber.data(),
                                                m_description.data(), nullptr));
    m_serialNumber.back() = 0;
    m_description.back() = 0;
    info.SerialNumber = ZeroTerminated(m_serialNumber);
    info.Description = ZeroTerminated(m_description);
    return info;
}

int TD2XX::GetComPortNumber()
{
    // 17 is the index of "Not supported" in StatusText(), so a library without this function
    // raises "FT_GetComPortNumber - Not supported" instead of being called through a null pointer.
    if (!m_api->GetComPortNumber)
        Check("GetComPortNumber", 17);
    int32_t number = 0;
    Check("GetComPortNumber", m_api->GetComPortNumber(m_handle, &number));
    return number;
}

// programData must point to at least dataSize writable bytes. programInfo is filled only once
// Check() has passed, so a failed read leaves it unchanged.
void TD2XX::EEPROM_Read(void *programData, uint32_t dataSize, TFT_ProgramInfo &programInfo)
{
    m_manufacturer.fill(0);
    m_manufacturerId.fill(0);
    m_description.fill(0);
    m_serialNumber.fill(0);
    Check("EEPROM_Read",
          m_api->EEPROM_Read(m_handle, programData, dataSize, m_manufacturer.data(), m_manufacturerId.data(),
                             m_description.data(), m_serialNumber.data()));
    m_manufacturer.back() = m_manufacturerId.back() = m_description.back() = m_serialNumber.back() = 0;
    programInfo.Manufacturer = ZeroTerminated(m_manufacturer);
    programInfo.ManufacturerId = ZeroTerminated(m_manufacturerId);
    programInfo.Description = ZeroTerminated(m_description);
    programInfo.SerialNumber = ZeroTerminated(m_serialNumber);
}

void TD2XX::EEPROM_Program(const void *programData, uint32_t dataSize, const TFT_ProgramInfo &programInfo)
{
    // Each text is cut to its buffer: 63 bytes for manufacturer and description, 15 for
    // manufacturer ID and serial number. All four go out in one call, so the caller must also
    // supply those it means to keep.
    FillBuffer(m_manufacturer, programInfo.Manufacturer);
    FillBuffer(m_manufacturerId, programInfo.ManufacturerId);
    FillBuffer(m_description, programInfo.Description);
    FillBuffer(m_serialNumber, programInfo.SerialNumber);
    Check("EEPROM_Program",
          m_api->EEPROM_Program(m_handle, programData, dataSize, m_manufacturer.data(),
                                m_manufacturerId.data(), m_description.data(), m_serialNumber.data()));
}

void TD2XX::EEPROM_Read_XSeries(TFT_ProgramXSeries &programData, TFT_ProgramInfo &programInfo)
{
    // The library expects the chip type at the head of the image before the read, which is what
    // ForDeviceType() prepares.
    EEPROM_Read(programData.Data.data(), TFT_ProgramXSeries::Size, programInfo);
}

void TD2XX::EEPROM_Program_XSeries(const TFT_ProgramXSeries &programData, const TFT_ProgramInfo &programInfo)
{
    EEPROM_Program(programData.Data.data(), TFT_ProgramXSeries::Size, programInfo);
}

void TD2XX::Check(const char *operation, uint32_t status)
{
    if (status != 0)
        throw EFT_Error(static_cast<int>(status),
                        QStringLiteral("FT_%1 - %2").arg(QLatin1String(operation), StatusText(status)));
}

QString TD2XX::StatusText(uint32_t status)
{
    static const char *const texts[] = {
        "",
        "Invalid handle...",
        "Device not found...",
        "Device not opened...",
        "General IO error...",
        "Insufficient resources...",
        "Invalid parameter...",
        "Invalid baud rate...",
        "Device not opened for erase...",
        "Device not opened for write...",
        "Failed to write device...",
        "EEPROM read failed...",
        "EEPROM write failed...",
        "EEPROM erase failed...",
        "EEPROM not present...",
        "EEPROM not programmed...",
        "Invalid arguments...",
        "Not supported",
        "Other error ...",
    };
    // Status 1 to 18 has a text. Entry 0 only keeps the numbers aligned, and the range check stops
    // a larger status from reading past the table: 42 gives "Error 42".
    if (status >= 1 && status < std::size(texts))
        return QString::fromLatin1(texts[status]);
    return QStringLiteral("Error %1").arg(status);
}
