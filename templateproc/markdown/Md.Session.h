#pragma once

#include "templateproc/markdown/Md.Inline.Chain.h"
#include "templateproc/markdown/Md.Source.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Markdown {

class TDefineStore;
class TElement;
class TFinders_;
class TMainSession;
class TParser;
struct TStatistics;
enum TReference : int;

// A source with its body and the shared parser, finders, definition stores and trace list: the session as
// the generators see it, while they parse its source. The sessions that own what they share are
// TSubSession and TMainSession.
class TSession : public TSession_
{
public:
    ~TSession() override;

    void Clear() override;
    // The body of the included file (owned by the sub-session that parsed it).
    virtual TElement *Include(const QString &Path) = 0;

    // The internal store's definition, else the external store's.
    virtual TElement *FindDefinition(TReference Reference, const QString &Name) const = 0;

    TElement *Body() const { return FBody.get(); }
    // The session takes ownership of the body; the old one is freed.
    void SetBody(TElement *Body);
    TFinders_ &Finders() const { return *FFinders; }
    TParser &Parser() const { return *FParser; }
    TDefineStore &DefineStore() const { return *FDefStoreInt; }
    // The external store (macros from outside) of the main session, created on first read.
    virtual TDefineStore &DefineStoreExt() = 0;
    virtual bool HasDefineStoreExt() const = 0;
    TMainSession *MainSession() const { return FMain; }
    // The trace list, not owned; null without tracing.
    QStringList *Trace() const { return FTrace; }
    void SetTrace(QStringList *Trace) { FTrace = Trace; }

    TStatistics *Statistics = nullptr;
    // Non-zero while the open inline elements end one after the other without their closing markup: one
    // of them reached the end of its block (this position) unclosed, and every element around it was asked
    // for its closing markup all the way there too. Reset by the next content loop of a block.
    int InlineUnwindEnd = 0;
    // The paired inline elements whose content loops run.
    TInlineChain InlineChain;

protected:
    std::unique_ptr<TElement> FBody;
    TFinders_ *FFinders = nullptr;
    TParser *FParser = nullptr;
    TDefineStore *FDefStoreInt = nullptr;
    QStringList *FTrace = nullptr;
    // Owns what the sessions share, the external store among it.
    TMainSession *FMain = nullptr;
};

} // namespace Markdown
