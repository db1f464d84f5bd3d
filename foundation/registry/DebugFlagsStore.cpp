/*
 * Moves the debug flags between the running program and the registry. Loading and saving share
 * WriteFlags, so both store the same two values, and loading ends by making the result the current
 * flags with SetDebugFlags.
 */
#include "foundation/registry/DebugFlagsStore.h"

#include "foundation/registry/Registry.h"

#include <QCoreApplication>

namespace {

const QString DebugKey = QStringLiteral("\\Software\\Quarnetix\\Morvellant\\Debug");
const QString FlagsValue = QStringLiteral("DebugFlags");
const QString VersionValue = QStringLiteral("DebugVers");

QByteArray FlagBytes(const TDebugFlags &flags)
{
    return QByteArray(reinterpret_cast<const char *>(flags.bytes().data()),
                      qsizetype(TDebugFlags::ByteCount));
}

void WriteFlags(TRegistry &registry, const TDebugFlags &flags)
{
    // The flags go first and the version last: if the first write raises, an outdated version
    // stays in place and the next load starts afresh.
    registry.WriteBinary(FlagsValue, FlagBytes(flags));
    registry.WriteInteger(VersionValue, DebugFlagsVersion);
}

} // namespace

void LoadDebugFlags()
{
    TRegistry registry;
    // Without the key the current flags stay as they are, whereas a value of the wrong length
    // empties them.
    if (!registry.OpenKey(DebugKey, true))
        return;
    qint32 version = 0;
    registry.ReadInteger(VersionValue, version);
    TDebugFlags flags;
    if (version != DebugFlagsVersion) {
        WriteFlags(registry, flags);
    } else if (registry.BinaryLength(FlagsValue) == int(TDebugFlags::ByteCount)) {
        // Checked first: a value of another length (another layout) would raise when read.
        QByteArray stored;
        if (registry.ReadBinary(FlagsValue, stored, int(TDebugFlags::ByteCount)) ==
            int(TDebugFlags::ByteCount))
            std::copy_n(stored.constData(), TDebugFlags::ByteCount, flags.bytes().begin());
    }
    SetDebugFlags(flags);
}

void SaveDebugFlags()
{
    TRegistry registry;
    if (!registry.OpenKey(DebugKey, true))
        throw ERegistryException(
            QCoreApplication::translate("DebugFlags", "Der Registry-Schlüssel %1 kann nicht geöffnet werden")
                .arg(DebugKey));
    WriteFlags(registry, DebugFlags());
}
