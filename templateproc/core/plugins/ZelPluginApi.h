#pragma once

// The contract between the template processor and its plug-in libraries: shared objects loaded at run
// time whose exports are looked up by the unmangled names given below, all with the C calling convention.
// This header is the whole of it; a plug-in includes it and needs nothing else of the processor.
//
// Two kinds of library share the export names. A plug-in that exports "LVDLLStatus" is of the run-time
// kind: it exchanges string handles of its run-time engine and fills an error cluster; every other one
// is of the plain kind.
//
// The plain kind passes UTF-16 strings of char16_t, each ending in a NUL character. An input string
// belongs to the caller and is valid only during the call. An output string is allocated by the library
// with malloc and freed by the caller with free; the caller frees it whatever the call answered, and the
// library leaves it null when it has nothing to give.
//
// Booleans are 32 bits wide; non-zero means true. A plain library reports no errors: false means that it
// did not handle the request, and the processor asks the next plug-in.

#include <cstddef>
#include <cstdint>

// Put before each export of a plug-in: unmangled, C calling convention, visible outside the library.
#define ZEL_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

using ZelBool = std::int32_t;

// What a plug-in is asked whether it supports ("Supports").
enum ZelFeature : std::int32_t
{
    zelImport = 1,   // "Import": a file converted into XML text for the data store
    zelExport = 2,   // "CanExport" and "Export": a run's result written in a format of the plug-in
    zelOpenRead = 3, // "Open", "Read", "Close": a source taken over and read value by value during a run
};

extern "C" {

// The plain kind. "Supports" is required, "Config" expected (a library without it is refused after
// loading), every other export optional.
using TZelConfig = void (*)(const char16_t *data);
using TZelSupports = ZelBool (*)(std::int32_t feature);
using TZelOpen = ZelBool (*)(const char16_t *name, const char16_t *fileName);
using TZelClose = void (*)();
using TZelRead = ZelBool (*)(const char16_t *expr, char16_t **value);
using TZelImport = ZelBool (*)(const char16_t *name, const char16_t *fileName, char16_t **value);
using TZelCanExport = ZelBool (*)(const char16_t *fileName);
using TZelExport = ZelBool (*)(const char16_t *value, const char16_t *fileName);

// The run-time kind's strings: a handle points to a pointer to a block of a byte count and that many
// bytes in the system's 8-bit encoding. Handles are made and freed only by the engine's functions
// "DSNewHandle" (size in bytes of the whole block, zero-filled) and "DSDisposeHandle" (0 on success).
struct TLStringBlock
{
    std::int32_t Len;
    unsigned char Text[1];
};
using TLString = TLStringBlock *;
using TLStringHandle = TLString *;
using PLStringHandle = TLStringHandle *;

// The error cluster, packed: a status byte, the code and the handle of the text naming the failing
// source. The library fills it; the processor disposes the source handle.
#pragma pack(push, 1)
struct TLError
{
    std::uint8_t Status;
    std::int32_t Code;
    TLStringHandle Source;
};
#pragma pack(pop)
static_assert(offsetof(TLError, Code) == 1 && offsetof(TLError, Source) == 5);

using TLNewHandle = void **(*)(std::size_t size);
using TLDisposeHandle = std::int32_t (*)(void **handle);

// The run-time kind. A string argument is a pointer to a handle the processor made for the call, or null
// for an empty text; a result ("Read", "Import", "ErrInfo") is a pointer to a null handle that the library
// creates through the engine. "Supports" is called as in the plain kind.
using TLConfig = void (*)(PLStringHandle data, TLError *error);
using TLOpen = ZelBool (*)(PLStringHandle name, PLStringHandle fileName, TLError *error);
using TLClose = void (*)(TLError *error);
using TLRead = ZelBool (*)(PLStringHandle expr, PLStringHandle value, TLError *error);
using TLImport = ZelBool (*)(PLStringHandle name, PLStringHandle fileName, PLStringHandle value,
                             TLError *error);
using TLCanExport = ZelBool (*)(PLStringHandle fileName, TLError *error);
using TLExport = ZelBool (*)(PLStringHandle value, PLStringHandle fileName, TLError *error);
// Optional: the text of an error cluster the library filled.
using TLErrInfo = void (*)(const TLError *error, PLStringHandle info);
// Asked once after loading: 0 when the library is ready, else a text in errStr (errStrLen bytes, NUL
// included). module receives the dlopen handle of the module that exports the engine's functions.
using TLDLLStatus = std::int32_t (*)(char *errStr, std::int32_t errStrLen, void **module);
}
