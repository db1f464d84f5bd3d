#include "templateproc/markdown/Md.Source.h"

#include <algorithm>

namespace Markdown {

namespace {

// The control character SUB that stands in for an end sentinel inside a text.
constexpr char16_t StraySentinel = 26;

} // namespace

void TSession_::Clear()
{
    FSource.clear();
    FFileEnd = 0;
    FLineStops.clear();
    FLastAts.clear();
    FLastRuns.clear();
    FLastPairs.clear();
    FLastChars = UnknownChars();
}

void TSession_::SetSource(const QString &Value)
{
    // Only the character after the text may be the end sentinel: one inside the text would end lines that
    // no rule can step over, and a block would look for its next line there for ever. It becomes another
    // control character, which the text drops like every other one, so the positions stay those of the text.
    FSource = Value;
    FSource.replace(QChar(EndSentinel), QChar(StraySentinel));
    FSource += QChar(EndSentinel);
    FFileEnd = int(FSource.size());
    FLineStops.clear();
    FLastAts.clear();
    FLastRuns.clear();
    FLastPairs.clear();
    FLastChars = UnknownChars();
}

int TSession_::LastAt(const QString &Markup, const TCharSet &NotAfter)
{
    for (const TLastAt &known : FLastAts)
        if (known.Markup == Markup && known.NotAfter == NotAfter)
            return known.Position;
    const QStringView source(FSource);
    int position = 0;
    // The closing markups that the openings of a hostile text ask for often stand nowhere, or only after
    // characters they must not follow. A markup whose first character stands nowhere is settled by one
    // forward search for that character, which the library runs over many characters at a time; the others
    // by one pass from the end that looks at the first character before comparing the markup (a library
    // search started again after each place rejected prepared its search each time).
    const bool absent = !Markup.isEmpty() && !source.contains(Markup.front());
    const qsizetype length = Markup.size();
    for (qsizetype index = source.size() - length; !absent && index >= 0; --index)
        if ((length == 0 || source.at(index) == Markup.front()) && source.sliced(index, length) == Markup &&
            (NotAfter.none() || (index > 0 && !InSet(NotAfter, source.at(index - 1))))) {
            position = int(index) + 1;
            break;
        }
    FLastAts.push_back(TLastAt{Markup, NotAfter, position});
    return position;
}

int TSession_::LastRunOtherThan(QChar Ch, int Length)
{
    for (const TLastRun &known : FLastRuns)
        if (known.Ch == Ch && known.Length == Length)
            return known.Position;
    const QStringView source(FSource);
    int position = 0;
    for (qsizetype end = source.lastIndexOf(Ch); end >= 0 && position == 0;) {
        qsizetype start = end;
        while (start > 0 && source.at(start - 1) == Ch)
            --start;
        if (end - start + 1 != Length)
            position = int(start) + 1;
        end = start > 0 ? source.lastIndexOf(Ch, start - 1) : -1;
    }
    FLastRuns.push_back(TLastRun{Ch, Length, position});
    return position;
}

bool TSession_::InsideRunAfterWhite(int Cursor, QChar Ch) const
{
    const qsizetype index = Cursor - 1;
    if (index < 1 || index > FSource.size() || FSource.at(index - 1) != Ch)
        return false;
    qsizetype run = index - 1;
    while (run > 0 && FSource.at(run - 1) == Ch)
        --run;
    return run == 0 || InSet(EmptyChars, FSource.at(run - 1));
}

int TSession_::LastPairAfterText(QChar Ch)
{
    for (const auto &[known, position] : FLastPairs)
        if (known == Ch)
            return position;
    const QStringView source(FSource);
    int position = 0;
    for (qsizetype index = source.size() - 2; index > 0 && position == 0; --index)
        if (source.at(index) == Ch && source.at(index + 1) == Ch &&
            !InSet(EmptyChars, source.at(index - 1)) && !InsideRunAfterWhite(int(index) + 1, Ch))
            position = int(index) + 1;
    FLastPairs.emplace_back(Ch, position);
    return position;
}

int TSession_::LineStop(int Cursor, QChar Close)
{
    auto known = std::find_if(FLineStops.begin(), FLineStops.end(),
                              [Close](const TLineStop &stop) { return stop.Close == Close; });
    if (known != FLineStops.end() && known->From <= Cursor && Cursor <= known->Stop)
        return known->Stop;
    // A scan from before the known stretch that reaches its start stops where that one stopped: an element
    // given up sends the parse back, and each opening it reads again would scan the stretch again, up to
    // the end of a long line.
    const bool reachesKnown = known != FLineStops.end() && Cursor < known->From;
    // Outside the source stands the end sentinel, which ends every line. The set of line ends is fetched
    // once and the characters are read in place: the first scan of a line without the closing character runs
    // over every character up to its end, a hundred thousand of them in a hostile text of one long line.
    int stop = Cursor;
    if (stop >= 1 && stop <= FFileEnd) {
        const TCharSet &lineEnds = LineEndChars;
        const QChar *const first = FSource.constData() + (stop - 1);
        // The position the scan does not reach: the start of the known stretch or the one after the source.
        const int end = reachesKnown ? std::min(known->From, FFileEnd + 1) : FFileEnd + 1;
        const QChar *const limit = FSource.constData() + (end - 1);
        const QChar *at = first;
        while (at < limit && *at != Close && !InSet(lineEnds, *at))
            ++at;
        stop += int(at - first);
    }
    if (reachesKnown && stop == known->From)
        stop = known->Stop;
    if (known == FLineStops.end())
        known = FLineStops.insert(FLineStops.end(), TLineStop{Close});
    *known = TLineStop{Close, Cursor, stop};
    return stop;
}

QString TSession_::AsText(int Cursor, int Len) const
{
    if (Cursor < 1 || Len < 1)
        return QString();
    return FSource.mid(Cursor - 1, Len);
}

QStringView TSession_::TextView(int Cursor, int Len) const
{
    if (Cursor < 1 || Len < 1 || Cursor > FSource.size())
        return QStringView();
    return QStringView(FSource).sliced(Cursor - 1, std::min<qsizetype>(Len, FSource.size() - (Cursor - 1)));
}

} // namespace Markdown
