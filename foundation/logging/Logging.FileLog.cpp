#include "foundation/logging/Logging.FileLog.h"

void TLogHandlerFile::Add(TSaxStep step, const QString &text, int level)
{
    AddText(step, text, std::uint32_t(std::max(level, 0)));
}

void TLogVarFile::SetHandler(std::shared_ptr<TLogHandlerFile> handler)
{
    // The binding lets go of the handler before the variable frees it.
    SetSaxLog(handler.get());
    TLogHandlerVar<TLogHandlerFile>::SetHandler(std::move(handler));
}
