#include "boxwindows/BoxWindows.h"

#include "foundation/base/Exceptions.h"

namespace {
TBoxWindows *current = nullptr;
} // namespace

TBoxWindows::TBoxWindows(TOptions &options, TMeas &meas, IBoxPlugIns *plugIns, TFormDDELookup formDDE)
    : FOptions(options), FMeas(meas), FPlugIns(plugIns), FFormDDE(std::move(formDDE))
{
    current = this;
}

TBoxWindows::~TBoxWindows()
{
    if (current == this)
        current = nullptr;
}

TBoxWindows &TBoxWindows::Current()
{
    if (!current)
        throw Exception(QStringLiteral("Die Box-Fenster sind nicht eingerichtet"));
    return *current;
}
