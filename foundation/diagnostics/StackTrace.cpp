/*
 * Records return addresses for exceptions and turns recorded addresses into text. SetStackTracing
 * stores mode and format under SettingsLock and the depth in an atomic, then hands Hooks to the
 * exception class, which from then on reaches CaptureException and CurrentText through them. For
 * the text, StackTraceText copies the settings and asks the resolver for each address; without a
 * resolver, or in stmAddresses mode, the overload with explicit mode and format does the work.
 * ResolveAddress is the map lookup a resolver can be built on.
 */
#include "foundation/diagnostics/StackTrace.h"

#include "foundation/diagnostics/MapFile.h"
#include "foundation/xml/XmlDom.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

struct TSettings
{
    TStackMode Mode = stmModuleList;
    TStackFormat Format = stfXml;
    TStackResolver Resolver;
};

// Guards Settings only. Depth is an atomic beside it, so a capture during a throw takes no lock.
std::mutex SettingsLock;
TSettings Settings;
std::atomic<int> Depth{0};

// Frames a capture may see above the exception's own caller: GetCallStack, the hook and the
// constructor, with room for what an optimising compiler splits off.
constexpr int CaptureOverhead = 8;

// Captures more than depth frames, then cuts off what lies above the caller. With depth 3, up to
// 11 addresses are fetched; if caller stands at index 4, the first four go and the remaining seven
// are cut to three.
void CaptureException(TAddresses &addresses, std::uint64_t caller)
{
    // Read once, so that the fetch and the final cut use the same number even if another thread
    // changes the depth meanwhile.
    const int depth = Depth.load(std::memory_order_relaxed);
    if (depth <= 0)
        return;
    GetCallStack(addresses, depth + CaptureOverhead);
    const auto from = std::find(addresses.begin(), addresses.end(), caller);
    // A caller that is not among the captured addresses leaves the stack uncut at its inner end,
    // so the trace is longer at the top rather than lost.
    if (from != addresses.end())
        addresses.erase(addresses.begin(), from);
    if (addresses.size() > std::size_t(depth))
        addresses.resize(std::size_t(depth));
}

QString CurrentText(const TAddresses &addresses)
{
    return StackTraceText(addresses);
}

const Exception::TStackHooks Hooks = {CaptureException, CurrentText};

QString Hex(std::uint64_t value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0'));
}

} // namespace

TCodeModule CodeModuleOf(std::uint64_t address)
{
    TCodeModule module;
    Dl_info info{};
    link_map *map = nullptr;
    // dladdr1 answers 0 for an address in no loaded object. The result then keeps Base 0 and Found
    // false, and address - Base is the raw address.
    if (!dladdr1(reinterpret_cast<const void *>(address), &info, reinterpret_cast<void **>(&map),
                 RTLD_DL_LINKMAP) ||
        !map)
        return module;
    module.Found = true;
    module.Base = map->l_addr;
    // The program's own entry in the link map has an empty name.
    module.Program = !map->l_name || !*map->l_name;
    if (info.dli_fname)
        module.FileName = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    return module;
}

void SetStackTracing(TStackMode mode, TStackFormat format, int depth)
{
    {
        const std::lock_guard lock(SettingsLock);
        Settings.Mode = mode;
        Settings.Format = format;
    }
    // A negative depth is stored as 0, so readers see either a usable count or "off".
    Depth.store(std::max(depth, 0), std::memory_order_relaxed);
    // Hooks lives as long as the process, so the pointer stays valid for exceptions thrown on
    // other threads.
    Exception::SetStackHooks(depth > 0 ? &Hooks : nullptr);
}

void SetStackResolver(TStackResolver resolver)
{
    const std::lock_guard lock(SettingsLock);
    Settings.Resolver = std::move(resolver);
}

QString ResolveAddress(const TMap &map, std::uint64_t address, const TCodeModule &module, bool xml)
{
    const std::uint64_t offset = address - module.Base;
    const QString where = Hex(offset, 8) + QLatin1Char('h');
    // A return address points behind its call, which may already be the next line: the call's
    // last byte is looked up instead, and the offsets are given from the return address.
    TMap::TResult result;
    // The test for offset 0 comes before the lookup because offset - 1 would wrap around to the
    // largest 64-bit value.
    if (!module.Program || offset == 0 || !map.MapAddress(offset - 1, result))
        return where + QLatin1Char(' ') + (xml ? EscapeXmlText(module.FileName) : module.FileName);
    // Gives back the byte taken off for the lookup. For offset 1235h and a symbol at 1200h the
    // lookup of 1234h yields 34h, and the text says 35h.
    const std::uint64_t symbOffs = result.SymbOffs + 1;
    const std::uint64_t numOffs = result.NumOffs + 1;
    const QString name = result.Module + QLatin1Char('.') + result.Symbol;
    const QString symbol = where + QLatin1Char(' ') + (xml ? EscapeXmlText(name) : name);
    // A line entry farther back than the symbol belongs to code before it, so its number would
    // mislead. With the symbol at 1200h and the last line entry at 11F0h, the text names the
    // symbol's offset only.
    if (result.Number == 0 || symbOffs < numOffs)
        return symbol + QStringLiteral(" + %1h").arg(symbOffs, 0, 16);
    return symbol + QStringLiteral(" [%1] + %2h").arg(result.Number).arg(numOffs, 0, 16);
}

int StackTracingDepth()
{
    return Depth.load(std::memory_order_relaxed);
}

// Must not be inlined: frame 0 is dropped as this function's own, and inlining would make that a
// real caller.
[[gnu::noinline]] void GetCallStack(TAddresses &addresses, int maxCount, int skip, std::uint64_t firstAddress)
{
    addresses.clear();
    if (maxCount <= 0)
        return;
    // One more frame than asked for: the first one is GetCallStack's own.
    std::vector<void *> frames(std::size_t(maxCount + std::max(skip, 0) + 1));
    const int count = backtrace(frames.data(), int(frames.size()));
    addresses.reserve(std::size_t(maxCount));
    if (firstAddress != 0)
        addresses.push_back(firstAddress);
    // Frame 0 and the skipped ones are passed over, and firstAddress counts towards maxCount. With
    // maxCount 2 and skip 1 the buffer holds four frames, of which 2 and 3 are used.
    for (int i = 1 + std::max(skip, 0); i < count && int(addresses.size()) < maxCount; ++i)
        addresses.push_back(reinterpret_cast<std::uintptr_t>(frames[std::size_t(i)]));
    while (!addresses.empty() && addresses.back() == 0)
        addresses.pop_back();
}

QString StackTraceText(const TAddresses &addresses)
{
    TSettings settings;
    {
        const std::lock_guard lock(SettingsLock);
        settings = Settings;
    }
    if (!settings.Resolver)
        return StackTraceText(addresses, settings.Mode, settings.Format);
    // The resolver is used outside the lock: it may take its time over a large map.
    const bool xml = settings.Format == stfXml;
    if (settings.Mode == stmAddresses)
        return StackTraceText(addresses, settings.Mode, settings.Format);
    QString text;
    for (const std::uint64_t address : addresses) {
        const QString entry = settings.Resolver(address, CodeModuleOf(address), xml);
        text += xml ? QStringLiteral("<item>%1</item>").arg(entry) : entry + QLatin1Char('\n');
    }
    if (xml && !text.isEmpty())
        text = QStringLiteral("<stack>") + text + QStringLiteral("</stack>");
    return text;
}

QString StackTraceText(const TAddresses &addresses, TStackMode mode, TStackFormat format)
{
    const bool xml = format == stfXml;
    QString text;
    std::vector<TCodeModule> modules;
    for (const std::uint64_t address : addresses) {
        if (mode == stmAddresses) {
            text += xml ? QStringLiteral("<item>%1</item>").arg(address, 0, 16)
                        : Hex(address, 8) + QLatin1Char('\n');
            continue;
        }
        const TCodeModule module = CodeModuleOf(address);
        const QString base = QString::number(module.Base, 16);
        const QString offset = Hex(address - module.Base, 8);
        text += xml ? QStringLiteral("<item module=\"%1\" addr=\"%2\"/>").arg(base, offset)
                    : base + QLatin1Char(':') + offset + QLatin1Char('\n');
        // Base and file name are compared together, since modules that were not moved when loaded
        // share Base 0. The list keeps the order in which the modules were first met.
        if (mode == stmModuleList &&
            std::none_of(modules.begin(), modules.end(), [&](const TCodeModule &known) {
                return known.Base == module.Base && known.FileName == module.FileName;
            }))
            modules.push_back(module);
    }
    if (!modules.empty()) {
        if (!xml)
            text += QLatin1Char('\n');
        for (const TCodeModule &module : modules) {
            const QString base = QString::number(module.Base, 16);
            text += xml ? QStringLiteral("<module addr=\"%1\" name=\"%2\"/>")
                              .arg(base, EscapeXmlText(module.FileName))
                        : base + QLatin1Char('=') + module.FileName + QLatin1Char('\n');
        }
    }
    if (xml && !text.isEmpty())
        text = QStringLiteral("<stack>") + text + QStringLiteral("</stack>");
    return text;
}
