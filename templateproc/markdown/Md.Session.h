#pragma once

#include "templateproc/markdown/Md.Inline.Chain.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace Markdown {

class TDefineStore;
class TElement;
class TFinders_;
class TMainSession;
class TParser;
class TSubSession;
struct TStatistics;
enum TReference : int;

// One source text with its end sentinel (character 28) at position FileEnd.
class TSession_
{
public:
    TSession_() = default;
    virtual ~TSession_() = default;
    TSession_(const TSession_ &) = delete;
    TSession_ &operator=(const TSession_ &) = delete;

    // Empties the source; FileEnd becomes 0.
    virtual void Clear();
    void SetSource(const QString &Value);
    const QString &Source() const { return FSource; }
    int FileEnd() const { return FFileEnd; }
    // Len characters from position Cursor (1-based), shorter at the end.
    QString AsText(int Cursor, int Len) const;
    // The same characters, read in place.
    QStringView TextView(int Cursor, int Len) const;
    // The first position from Cursor on that holds Close or ends its line. The last answer for each
    // character is kept with the source: every opening bracket of a long line whose closing bracket
    // never comes would otherwise scan the rest of the line again.
    int LineStop(int Cursor, QChar Close);
    // The last position at which Markup stands, 0 when it stands nowhere; with NotAfter, only where the
    // character before it is none of these. Kept for each question with the source: openings whose closing
    // markup comes nowhere after them ask at every opening of a long text.
    int LastAt(const QString &Markup, const TCharSet &NotAfter = TCharSet());
    // The same for one character, kept for each ASCII character in a table: asked at every opening bracket
    // and asterisk of a hostile text, a search through the markups kept cost more than the rest of the test.
    int LastAt(QChar Ch)
    {
        if (Ch.unicode() >= FLastChars.size())
            return int(FSource.lastIndexOf(Ch)) + 1;
        int &known = FLastChars[Ch.unicode()];
        if (known < 0)
            known = int(FSource.lastIndexOf(Ch)) + 1;
        return known;
    }
    // The first position of the last run of Ch that is not Length characters long, 0 when there is none.
    // Kept with the source like LastAt.
    int LastRunOtherThan(QChar Ch, int Length);
    // The last position of two Ch that follow a character other than a blank or line end, 0 when there is
    // none; not counting two inside a run of Ch that follows a blank, a line end or the start. Kept with
    // the source like LastAt.
    int LastPairAfterText(QChar Ch);
    // Whether Cursor stands inside a run of Ch, after its first character, and the run follows a blank, a
    // line end or the start of the source.
    bool InsideRunAfterWhite(int Cursor, QChar Ch) const;

    TStatistics *Statistics = nullptr;
    // Non-zero while the open inline elements end one after the other without their closing markup: one
    // of them reached the end of its block (this position) unclosed, and every element around it was asked
    // for its closing markup all the way there too. Reset by the next content loop of a block.
    int InlineUnwindEnd = 0;
    // The paired inline elements whose content loops run.
    TInlineChain InlineChain;

protected:
    QString FSource;
    int FFileEnd = 0;

private:
    // A scan for Close from From that ended at Stop: no position between them holds Close or a line end.
    struct TLineStop
    {
        QChar Close;
        int From = 0;
        int Stop = 0;
    };
    std::vector<TLineStop> FLineStops;
    struct TLastAt
    {
        QString Markup;
        TCharSet NotAfter;
        int Position = 0;
    };
    std::vector<TLastAt> FLastAts;
    struct TLastRun
    {
        QChar Ch;
        int Length = 0;
        int Position = 0;
    };
    std::vector<TLastRun> FLastRuns;
    std::vector<std::pair<QChar, int>> FLastPairs;
    // LastAt of each ASCII character, -1 where not asked yet.
    std::array<int, 128> FLastChars = UnknownChars();

    static std::array<int, 128> UnknownChars()
    {
        std::array<int, 128> unknown;
        unknown.fill(-1);
        return unknown;
    }
};

// A source with its body and the shared parser, finders, definition stores and trace list.
class TSession : public TSession_
{
public:
    ~TSession() override;

    void Clear() override;
    // The body of the included file (owned by the sub-session that parsed it).
    virtual TElement *Include(const QString &Path) = 0;

    // The internal store's definition, else the external store's.
    TElement *FindDefinition(TReference Reference, const QString &Name) const;

    TElement *Body() const { return FBody.get(); }
    // The session takes ownership of the body; the old one is freed.
    void SetBody(TElement *Body);
    TFinders_ &Finders() const { return *FFinders; }
    TParser &Parser() const { return *FParser; }
    TDefineStore &DefineStore() const { return *FDefStoreInt; }
    // The external store (macros from outside) of the main session, created on first read.
    TDefineStore &DefineStoreExt();
    bool HasDefineStoreExt() const;
    TMainSession *MainSession() const { return FMain; }
    // The trace list, not owned; null without tracing.
    QStringList *Trace() const { return FTrace; }
    void SetTrace(QStringList *Trace) { FTrace = Trace; }

protected:
    std::unique_ptr<TElement> FBody;
    TFinders_ *FFinders = nullptr;
    TParser *FParser = nullptr;
    TDefineStore *FDefStoreInt = nullptr;
    QStringList *FTrace = nullptr;
    // Owns what the sessions share, the external store among it.
    TMainSession *FMain = nullptr;
};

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

protected:
    TSubSession() = default;
};

// The session of the document handed to the converter; owns the parser, the finders and the stores.
class TMainSession : public TSubSession
{
public:
    // Finders of its own replace the registry's (for converters with other generators).
    explicit TMainSession(std::unique_ptr<TFinders_> Finders = nullptr);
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

    friend class TSession;
};

} // namespace Markdown
