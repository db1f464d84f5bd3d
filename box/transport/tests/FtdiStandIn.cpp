// A stand-in for the FTDI D2XX driver library with the same exports, so that the binding's real
// loading path runs in the tests. Chips are added and failures injected through the StandIn_*
// functions, which the tests resolve from the same loaded library.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
// One simulated chip. Its address in the chips vector is the handle that the FT_ functions hand
// out, and open decides whether that handle is still accepted.
struct Chip
{
    uint32_t type;
    uint32_t locId;
    std::string serial;
    std::string description;
    // EEPROM content: reading copies it out, and programming accepts nothing but the same bytes
    // back.
    std::vector<uint8_t> image;
    bool open = false;
};

// State shared by all exports of the loaded library. It outlasts a single test, so StandIn_Reset
// has to clear it in between.
std::vector<Chip> chips;
// Pending status per entry point name; injecting a second one for the same name replaces the
// first.
std::map<std::string, uint32_t> failures;
int programCount = 0;

// Looks up the status injected for this entry point and removes it, so one injection fails one
// call and the next call works again. Returns 0 when nothing is pending, which callers take as "go
// on".
uint32_t Failure(const char *entry)
{
    const auto it = failures.find(entry);
    if (it == failures.end())
        return 0;
    const uint32_t status = it->second;
    failures.erase(it);
    return status;
}

// Compares addresses without dereferencing the handle, so a null, foreign or already closed handle
// gives nullptr instead of a crash.
Chip *FromHandle(void *handle)
{
    for (Chip &chip : chips)
        if (&chip == handle && chip.open)
            return &chip;
    return nullptr;
}

// Clears the whole target, then copies at most size - 1 bytes so that a terminating zero remains:
// a serial of 20 characters in a field of 16 keeps its first 15. The target must really have size
// bytes, and size must be at least 1.
void CopyText(char *target, const std::string &text, std::size_t size)
{
    std::memset(target, 0, size);
    std::memcpy(target, text.data(), std::min(text.size(), size - 1));
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) void StandIn_Reset()
{
    chips.clear();
    failures.clear();
    programCount = 0;
}

__attribute__((visibility("default"))) void StandIn_AddChip(uint32_t type, uint32_t locId, const char *serial,
                                                            const char *description)
{
    // 56 filler bytes whose first four are then overwritten with the chip type, because
    // FT_EEPROM_Read compares that head with what the caller passes in.
    Chip chip{type, locId, serial, description, std::vector<uint8_t>(56, 0xA5)};
    std::memcpy(chip.image.data(), &type, 4);
    // Handles are addresses inside this vector, so growing it would invalidate them. With room for
    // 16 reserved up front, adding a chip while another is open moves nothing up to that number.
    chips.reserve(16);
    chips.push_back(chip);
}

__attribute__((visibility("default"))) void StandIn_Fail(const char *entry, uint32_t status)
{
    failures[entry] = status;
}

__attribute__((visibility("default"))) int StandIn_ProgramCount()
{
    return programCount;
}

__attribute__((visibility("default"))) int StandIn_OpenCount()
{
    // Counts open chips, not open calls: a chip opened twice counts once.
    int count = 0;
    for (const Chip &chip : chips)
        count += chip.open ? 1 : 0;
    return count;
}

__attribute__((visibility("default"))) const char *StandIn_Description(int index)
{
    // An index out of range throws. The pointer refers to the chip's own string and is good until
    // the chip is reprogrammed or the list is cleared.
    return chips.at(index).description.c_str();
}

__attribute__((visibility("default"))) uint32_t FT_CreateDeviceInfoList(uint32_t *count)
{
    if (const uint32_t status = Failure("FT_CreateDeviceInfoList"))
        return status;
    *count = static_cast<uint32_t>(chips.size());
    return 0;
}

__attribute__((visibility("default"))) uint32_t FT_GetDeviceInfoDetail(uint32_t index, uint32_t *flags,
                                                                       uint32_t *type, uint32_t *id,
                                                                       uint32_t *locId, char *serial,
                                                                       char *description, void **handle)
{
    if (const uint32_t status = Failure("FT_GetDeviceInfoDetail"))
        return status;
    // Also covers an empty list, where index 0 is already out of range.
    if (index >= chips.size())
        return 2;
    const Chip &chip = chips[index];
    *flags = chip.open ? 1 : 0;
    *type = chip.type;
    *id = 0x04036015;
    *locId = chip.locId;
    CopyText(serial, chip.serial, 16);
    CopyText(description, chip.description, 64);
    *handle = nullptr;
    return 0;
}

__attribute__((visibility("default"))) uint32_t FT_Open(int index, void **handle)
{
    if (const uint32_t status = Failure("FT_Open"))
        return status;
    if (index < 0 || static_cast<std::size_t>(index) >= chips.size())
        return 2;
    chips[index].open = true;
    *handle = &chips[index];
    return 0;
}

__attribute__((visibility("default"))) uint32_t FT_OpenEx(void *arg, uint32_t flags, void **handle)
{
    if (const uint32_t status = Failure("FT_OpenEx"))
        return status;
    // The lookup below goes by location, and 4 is the one flag value accepted for it.
    if (flags != 4)
        return 6;
    // The argument carries the location number itself, cast to a pointer, and is never
    // dereferenced. Of several chips with the same location the first one is opened.
    for (Chip &chip : chips)
        if (chip.locId == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg))) {
            chip.open = true;
            *handle = &chip;
            return 0;
        }
    return 2;
}

__attribute__((visibility("default"))) uint32_t FT_Close(void *handle)
{
    Chip *chip = FromHandle(handle);
    if (!chip)
        return 1;
    // The chip is closed before an injected failure is reported, so OpenCount drops even when
    // FT_Close answers with an error. A bad handle returns earlier and leaves the injected failure
    // pending.
    chip->open = false;
    return Failure("FT_Close");
}

__attribute__((visibility("default"))) uint32_t FT_GetDeviceInfo(void *handle, uint32_t *type, uint32_t *id,
                                                                 char *serial, char *description, void *)
{
    if (const uint32_t status = Failure("FT_GetDeviceInfo"))
        return status;
    const Chip *chip = FromHandle(handle);
    if (!chip)
        return 1;
    *type = chip->type;
    *id = 0x04036015;
    CopyText(serial, chip->serial, 16);
    CopyText(description, chip->description, 64);
    return 0;
}

// Derives the port number from the low byte of the location, so 0x121 gives 0x21, which is 33.
// Failure is not asked here, so no status can be injected for this call.
__attribute__((visibility("default"))) uint32_t FT_GetComPortNumber(void *handle, int32_t *number)
{
    const Chip *chip = FromHandle(handle);
    if (!chip)
        return 1;
    *number = static_cast<int32_t>(chip->locId & 0xFF);
    return 0;
}

__attribute__((visibility("default"))) uint32_t FT_EEPROM_Read(void *handle, void *data, uint32_t size,
                                                               char *manufacturer, char *manufacturerId,
                                                               char *description, char *serial)
{
    if (const uint32_t status = Failure("FT_EEPROM_Read"))
        return status;
    const Chip *chip = FromHandle(handle);
    if (!chip)
        return 1;
    // The caller must announce the chip type at the head of the image.
    if (size != chip->image.size() || std::memcmp(data, chip->image.data(), 4) != 0)
        return 6;
    // The size was checked against the image above, so this fills exactly the caller's buffer.
    std::memcpy(data, chip->image.data(), size);
    CopyText(manufacturer, "Quarnetix", 64);
    CopyText(manufacturerId, "QX", 16);
    CopyText(description, chip->description, 64);
    CopyText(serial, chip->serial, 16);
    return 0;
}

#ifndef STANDIN_WITHOUT_PROGRAM
__attribute__((visibility("default"))) uint32_t FT_EEPROM_Program(void *handle, const void *data,
                                                                  uint32_t size, char *manufacturer, char *,
                                                                  char *description, char *)
{
    if (const uint32_t status = Failure("FT_EEPROM_Program"))
        return status;
    Chip *chip = FromHandle(handle);
    if (!chip)
        return 1;
    // The image must come back exactly as it was read.
    if (size != chip->image.size() || std::memcmp(data, chip->image.data(), size) != 0 ||
        std::strcmp(manufacturer, "Quarnetix") != 0)
        return 6;
    // Only the description is taken over; the image is unchanged by definition, and the unnamed
    // manufacturer id and serial arguments are ignored. Later detail queries and
    // StandIn_Description show the new text.
    chip->description = description;
    ++programCount;
    return 0;
}
#endif
}
