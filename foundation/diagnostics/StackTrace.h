#pragma once

#include "foundation/base/Exceptions.h"

#include <QString>

#include <cstdint>
#include <functional>

// Call stacks of exceptions: the capture that the project's exception base class calls while stack
// tracing is on, and the text forms of a recorded stack, plain for the exception dialog or XML for
// the error report. Addresses are 64-bit; a module is a loaded ELF object (the program or a shared
// library), and a module offset is the address as the module was linked, as its map file has it.

enum TStackMode
{
    stmAddresses,     // raw addresses
    stmModuleOffsets, // module and offset in it
    stmModuleList,    // module offsets, then the modules met
};

enum TStackFormat
{
    stfText,
    stfXml,
};

// The module an address lies in.
struct TCodeModule
{
    std::uint64_t Base = 0; // what the module was moved by when loaded; address - Base = link address
    QString FileName;       // without folder
    bool Program = false;   // the program's own executable
    bool Found = false;
};
TCodeModule CodeModuleOf(std::uint64_t address);

class TMap;

// Turns one address into text (the XML form escaped); set over a loaded map by the exception hook.
using TStackResolver = std::function<QString(std::uint64_t address, const TCodeModule &module, bool xml)>;

// With depth above 0 every new exception records up to depth return addresses; depth 0 or less
// switches the recording off. Any thread may call; the settings are process-wide.
void SetStackTracing(TStackMode mode, TStackFormat format, int depth);
void SetStackResolver(TStackResolver resolver);
// The resolver's text of an address of the program's own module over its map: offset in the
// module, module (compilation unit) and symbol of the map, with the line number when the map has
// one; for an address the map does not know, the offset and the file name of its module.
QString ResolveAddress(const TMap &map, std::uint64_t address, const TCodeModule &module, bool xml);
int StackTracingDepth();

// The return addresses of the calling thread's stack, innermost first, without the frame of
// GetCallStack itself and skip further ones; firstAddress, when not 0, is put in front. At most
// maxCount entries.
void GetCallStack(TAddresses &addresses, int maxCount, int skip = 0, std::uint64_t firstAddress = 0);

// The text of a stack in the current settings, or in the given ones.
QString StackTraceText(const TAddresses &addresses);
QString StackTraceText(const TAddresses &addresses, TStackMode mode, TStackFormat format);
