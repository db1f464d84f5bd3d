#include "foundation/base/DebugFlags.h"

#include "foundation/registry/Registry.h"

#include <QCoreApplication>

#include <mutex>

// The ordinals are stored; the groups must start where they always did.
static_assert(TEnumInfo<TDebugFlag>::DeclaredCount == 84 && TDebugFlags::ByteCount == 11);
static_assert(debugGroupOberfläche == 5 && debugGroupMessreihe == 15 && debugGroupMessung == 27 &&
              debugGroupKalibrierung == 34 && debugGroupDateiLaden == 38 && debugGroupDateiSpeichern == 47 &&
              debugGroupReport == 53 && debugGroupRichtlinien == 55 && debugGroupKommunikation == 57 &&
              debugGroupSimulation == 65 && debugGroupProtokoll == 77 && debugLogBLEcredits_OT3 == 83);

namespace {

const QString DebugKey = QStringLiteral("\\Software\\Quarnetix\\Morvellant\\Debug");
const QString FlagsValue = QStringLiteral("DebugFlags");
const QString VersionValue = QStringLiteral("DebugVers");

struct TCurrentFlags
{
    std::mutex lock;
    TDebugFlags flags;
};

TCurrentFlags &Current()
{
    static TCurrentFlags current;
    return current;
}

QByteArray FlagBytes(const TDebugFlags &flags)
{
    return QByteArray(reinterpret_cast<const char *>(flags.bytes().data()),
                      qsizetype(TDebugFlags::ByteCount));
}

void WriteFlags(TRegistry &registry, const TDebugFlags &flags)
{
    registry.WriteBinary(FlagsValue, FlagBytes(flags));
    registry.WriteInteger(VersionValue, DebugFlagsVersion);
}

} // namespace

QString TDebugFlagFilter::Filter(const QString &identifier) const
{
    QString text = TEnumFilterPhrase::Filter(identifier);
    if (text.endsWith(QChar(u'²')))
        text.replace(text.size() - 1, 1, QStringLiteral(" (nur OTR2)"));
    else if (text.endsWith(QChar(u'³')))
        text.replace(text.size() - 1, 1, QStringLiteral(" (nur OT3)"));
    return text;
}

TDebugFlags DebugFlags()
{
    std::lock_guard guard(Current().lock);
    return Current().flags;
}

bool HasDebugFlag(TDebugFlag flag)
{
    return DebugFlags().contains(flag);
}

void SetDebugFlags(const TDebugFlags &flags)
{
    std::lock_guard guard(Current().lock);
    Current().flags = flags;
}

void LoadDebugFlags()
{
    TRegistry registry;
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
