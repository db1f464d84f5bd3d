// Set texts come from files, the registry and command lines. Decoding any text must neither crash nor
// raise anything but the table's own error, and the text of a decoded set must decode to the same set.
#include "foundation/base/ClassesX.Enums.h"

#include <cstdint>
#include <cstdlib>

namespace {

MORV_ENUM(TFuzzZustand, zfNone, zfBusy, zfError, zfLowBat, zfCharging, zfCalibrated, zfLocked, zfOverload,
          zfRemote, zfSleep, zfÄnderung);
using TFuzzZustaende = TEnumSetOf<TFuzzZustand>;

class TCaseless : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override { return {efoDefaultEmpty}; }
};
using TFuzzStrings = TEnumsStrings<TFuzzZustand, TFuzzZustaende, TCaseless>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TFuzzZustaende set;
    QString notFound;
    const bool complete = TFuzzStrings::EnumSet().Decode(text, set, notFound);
    try {
        if (TFuzzStrings::DecodeSet(text) != set || !complete)
            std::abort();
    } catch (const EEnumError &) {
        if (complete)
            std::abort();
    }
    if (TFuzzStrings::DecodeSet(TFuzzStrings::AsString(set, QStringLiteral(" + "))) != set)
        std::abort();
    return 0;
}
