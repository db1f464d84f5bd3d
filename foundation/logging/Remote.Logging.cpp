/*
 * Hands remote log entries to the current handler, which each logging routine fetches through
 * Enabled() and holds as a shared pointer for the whole call, so that a handler replaced meanwhile
 * stays alive until the entry is in.
 */
#include "foundation/logging/Remote.Logging.h"

namespace RemoteLog {

namespace {
std::shared_ptr<TLogHandlerRemote> Enabled()
{
    // Fetched once, so the pointer tested and the pointer returned are the same even if the
    // current handler changes in between.
    auto handler = TLogVar::Handler();
    return handler && handler->Enabled() ? handler : nullptr;
}
} // namespace

TLogError::TLogError(TLogRemote type, const QString &text) : TLogText(LogKind(type), Line(text), 0)
{}

QString TLogError::Line(const QString &text)
{
    return QStringLiteral("========== Error: ") + text;
}

void LogRemoteEmpty()
{
    if (const auto handler = Enabled())
        handler->AddText(lrElse, QString());
}

void LogRemoteText(TLogRemote type, const QString &text)
{
    if (const auto handler = Enabled())
        handler->AddText(type, text);
}

void LogRemoteFmt(TLogRemote type, const QString &format, TLogArgs args)
{
    if (const auto handler = Enabled())
        handler->AddTextFmt(type, format, std::move(args));
}

void LogRemoteError(TLogRemote type, const QString &text)
{
    if (const auto handler = Enabled())
        handler->AddItem(std::make_unique<TLogError>(type, text));
}

} // namespace RemoteLog
