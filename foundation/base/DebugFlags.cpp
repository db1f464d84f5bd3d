/*
 * Keeps the process-wide set of debug switches behind one mutex and forms the flag editor's texts
 * from the flag identifiers. Readers work on a copy of the set, so a test made on it holds no lock
 * and a later SetDebugFlags() does not change it.
 */
#include "foundation/base/DebugFlags.h"

#include <mutex>

// The ordinals are stored; the groups must start where they always did.
static_assert(TEnumInfo<TDebugFlag>::DeclaredCount == 84 && TDebugFlags::ByteCount == 11);
static_assert(debugGroupOberfläche == 5 && debugGroupMessreihe == 15 && debugGroupMessung == 27 &&
              debugGroupKalibrierung == 34 && debugGroupDateiLaden == 38 && debugGroupDateiSpeichern == 47 &&
              debugGroupReport == 53 && debugGroupRichtlinien == 55 && debugGroupKommunikation == 57 &&
              debugGroupSimulation == 65 && debugGroupProtokoll == 77 && debugLogBLEcredits_OT3 == 83);

namespace {

struct TCurrentFlags
{
    std::mutex lock;
    TDebugFlags flags;
};

TCurrentFlags &Current()
{
    // Built on the first call, so the set is usable however early a flag is asked for.
    static TCurrentFlags current;
    return current;
}

} // namespace

QString TDebugFlagFilter::Filter(const QString &identifier) const
{
    QString text = TEnumFilterPhrase::Filter(identifier);
    // The sign is looked for after the base class has formed the phrase, so it must still be the
    // last character there.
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
