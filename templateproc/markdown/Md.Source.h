#pragma once

#include "templateproc/markdown/Md.CharSet.h"

#include <QString>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Markdown {

// The end sentinel that follows every source.
inline constexpr char16_t EndSentinel = 28;

// A set of character codes below 64, made at compile time.
constexpr TCharSet LowCharSet(std::initializer_list<char16_t> Codes)
{
    unsigned long long bits = 0;
    for (const char16_t code : Codes)
        bits |= 1ULL << code;
    return TCharSet(bits);
}

// What ends a line of a source: CR, LF and the end sentinel; and what is blank: tab and blank.
inline constexpr TCharSet LineEndChars = LowCharSet({u'\n', u'\r', EndSentinel});
inline constexpr TCharSet BlankChars = LowCharSet({u'\t', u' '});
inline constexpr TCharSet EmptyChars = LowCharSet({u'\n', u'\r', EndSentinel, u'\t', u' '});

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

} // namespace Markdown
