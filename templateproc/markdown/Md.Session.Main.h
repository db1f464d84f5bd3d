#pragma once

#include "templateproc/markdown/Md.Session.h"

#include <QString>

#include <memory>
#include <vector>

namespace Markdown {

class TSubSession;

using TSessions = std::vector<std::unique_ptr<TSubSession>>;

// A session of an included file or macro text: shares everything of its main session but source and
// body.
class TSubSession : public TSession
{
public:
    // A sub-session of Session, deployed.
    static std::unique_ptr<TSubSession> CreateSub(TSession *Session);
    // Binds the finders (and with them every generator), the parser and both stores to this session.
    void Deploy();
    TElement *Include(const QString &Path) override;
    TElement *FindDefinition(TReference Reference, const QString &Name) const override;
    TDefineStore &DefineStoreExt() override;
    bool HasDefineStoreExt() const override;

protected:
    TSubSession() = default;
};

// The session of the document handed to the converter; owns the parser, the finders and the stores.
class TMainSession : public TSubSession
{
public:
    // Parses with the finders given (the registry's, or those of a converter with other generators).
    explicit TMainSession(std::unique_ptr<TFinders_> Finders);
    ~TMainSession() override;

    // Clears source, body, trace list, included sub-sessions and internal definitions; macro sessions
    // and the external store stay.
    void Clear() override;
    TElement *Include(const QString &Path) override;
    // A new sub-session kept until the converter is destroyed.
    TSubSession *MacroSession();
    TSubSession *NewSubSession();
    void SetSourcePath(const QString &Value) { FSourcePath = Value; }
    const QString &SourcePath() const { return FSourcePath; }
    // The text of the file, decoded by its byte-order mark (UTF-8 without one); a name that does not begin
    // with "/" or "\\" and holds no ":" is read below the source path. Raises EReadError.
    QString ReadSource(const QString &Path) const;

private:
    TSessions FSubSessions;
    TSessions FMacroSessions;
    QString FSourcePath;
    std::unique_ptr<TParser> FOwnParser;
    std::unique_ptr<TFinders_> FOwnFinders;
    std::unique_ptr<TDefineStore> FOwnDefStoreInt;
    std::unique_ptr<TDefineStore> FOwnDefStoreExt;

    friend class TSubSession;
};

} // namespace Markdown
