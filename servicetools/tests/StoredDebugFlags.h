#pragma once

#include "foundation/base/DebugFlags.h"
#include "foundation/registry/Registry.h"

#include <QByteArray>
#include <QString>

// The debug flags as the registry keeps them, for the tests of the flag editor.

inline const QString DebugKey = QStringLiteral("\\Software\\Quarnetix\\Morvellant\\Debug");

// The stored flag bytes; empty while nothing is stored.
inline QByteArray StoredFlags()
{
    TRegistry registry;
    QByteArray stored;
    if (registry.OpenKey(DebugKey, false))
        registry.ReadBinary(QStringLiteral("DebugFlags"), stored, 64);
    return stored;
}

inline QByteArray BytesOf(const TDebugFlags &flags)
{
    return QByteArray(reinterpret_cast<const char *>(flags.bytes().data()),
                      qsizetype(TDebugFlags::ByteCount));
}
