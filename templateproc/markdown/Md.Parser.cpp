/*
 * Answers the small lexical questions of the generators: line ends, indents, text runs, bracketed
 * spans, links and definition marks. Single characters come through At, whose end sentinel lets
 * look-ahead run past the source. The text readers go through ScanSpan or DecodeParenthesed and
 * leave their result as a span, which AsText and AsString copy out, so a caller must fetch the
 * text before the next read. A failed read can overwrite the span even where the cursor stays.
 */
#include "templateproc/markdown/Md.Parser.h"

#include "templateproc/markdown/Md.Source.h"

namespace Markdown {

namespace {

constexpr char16_t Tab = 9;
constexpr char16_t LF = 10;
constexpr char16_t CR = 13;

TCharSet MakeTextStopSet()
{
    // The gaps between the ranges are what counts as text: among others tab, blank, comma, digits,
    // "@" and the ASCII letters.
    return CharRange(0, 8) | CharRange(10, 31) | CharRange('!', '+') | CharRange('-', '/') |
           CharRange(':', '?') | CharRange('[', '`') | CharRange('{', 127) | CharRange(160, 191) |
           CharRange(215, 215) | CharRange(247, 248);
}

TCharSet MakeAttribNameStopSet()
{
    // Unlike in the text set, tab, blank and comma stop a name, while "_" belongs to it:
    // "data_x-y" reads as "data_x".
    return CharRange(0, '/') | CharRange(':', '?') | CharRange('[', '^') | CharRange('`', '`') |
           CharRange('{', 127) | CharRange(160, 191) | CharRange(215, 215) | CharRange(247, 248);
}

} // namespace

const TCharSet &TParser::TextStopSet()
{
    static const TCharSet set = MakeTextStopSet();
    return set;
}

const TCharSet &TParser::AttribNameStopSet()
{
    static const TCharSet set = MakeAttribNameStopSet();
    return set;
}

void TParser::Init(TSession_ *Session)
{
    FSession = Session;
}

bool TParser::IsXoF(int Cursor) const
{
    return Cursor < 1;
}

bool TParser::IsBoL(int Cursor) const
{
    if (Cursor < 2)
        return true;
    const QChar previous = At(Cursor - 1);
    return previous == QChar(LF) || previous == QChar(CR);
}

bool TParser::IsEmpty(int Cursor) const
{
    return Cursor < 1 || InSet(EmptySet(), At(Cursor));
}

bool TParser::IsEqual(int Cursor, QChar Value) const
{
    return At(Cursor) == Value;
}

bool TParser::IsEqual(int Cursor, const TCharSet &Value) const
{
    return InSet(Value, At(Cursor));
}

bool TParser::IsLineEnd(int Cursor) const
{
    while (IsBlankOrTab(At(Cursor)))
        ++Cursor;
    return IsEoL(Cursor);
}

bool TParser::SkipUntil(int &Cursor, const TCharSet &Set) const
{
    while (Cursor < FileEnd() && !InSet(Set, At(Cursor)))
        ++Cursor;
    return Cursor < FileEnd();
}

int TParser::SkipAll(int &Cursor, QChar Value) const
{
    int count = 0;
    while (Cursor < FileEnd() && At(Cursor) == Value) {
        ++Cursor;
        ++count;
    }
    return count;
}

int TParser::SkipAll(int &Cursor, const TCharSet &Value) const
{
    int count = 0;
    while (Cursor < FileEnd() && InSet(Value, At(Cursor))) {
        ++Cursor;
        ++count;
    }
    return count;
}

bool TParser::SkipTo(int &Cursor, QChar Value) const
{
    while (!IsEoL(Cursor)) {
        // A character behind a backslash is passed over: in "a\)b)" the search for ")" stops at
        // the fifth character, not the third.
        if (At(Cursor) == Value && At(Cursor - 1) != QChar('\\'))
            return true;
        ++Cursor;
    }
    return false;
}

bool TParser::SkipLine(int &Cursor) const
{
    SeekEol(Cursor);
    CheckEoL(Cursor);
    // Tells whether source is left after the line, not whether the line held text.
    return Cursor < FileEnd();
}

void TParser::SeekEol(int &Cursor) const
{
    // No test for the end of the source: the end sentinel must stay a member of the line-end set,
    // or this loop would not stop there.
    while (!IsEoL(Cursor))
        ++Cursor;
}

bool TParser::TrimTextEnd(int &Cursor)
{
    // FBegText is the lower limit, so the cursor must come from the scan that set it: with "ab"
    // and two blanks from position 5, cursor 9 goes back to 7.
    while (Cursor > FBegText && IsBlankOrTab(At(Cursor - 1)))
        --Cursor;
    FEndText = Cursor;
    return FBegText < Cursor;
}

QString TParser::AsText() const
{
    if (!FSession || FEndText <= FBegText)
        return QString();
    return FSession->AsText(FBegText, FEndText - FBegText);
}

QString TParser::AsString() const
{
    return AsText().trimmed();
}

QString TParser::TextAtCursor(int Cursor) const
{
    return FSession ? FSession->AsText(Cursor, 40) : QString();
}

bool TParser::CheckAny(int &Cursor, const TCheck &Check) const
{
    // The check runs on a copy, so one that moves on before it fails leaves the caller's cursor
    // alone.
    int probe = Cursor;
    if (!Check(probe))
        return false;
    Cursor = probe;
    return true;
}

bool TParser::CheckKey(int &Cursor, const TCharSet &Value) const
{
    if (!InSet(Value, At(Cursor)))
        return false;
    ++Cursor;
    return true;
}

bool TParser::CheckKey(int &Cursor, QChar Value, int Count) const
{
    // Longer runs match too: with Count 2, "***" is accepted and the cursor then stands on the
    // third star.
    for (int i = 0; i < Count; ++i)
        if (At(Cursor + i) != Value)
            return false;
    Cursor += Count;
    return true;
}

bool TParser::CheckEoL(int &Cursor) const
{
    const QChar ch = At(Cursor);
    if (ch == QChar(CR)) {
        // CR LF is one line end: from a CR at 10 the cursor goes to 12.
        Cursor += At(Cursor + 1) == QChar(LF) ? 2 : 1;
        return true;
    }
    if (ch == QChar(LF)) {
        ++Cursor;
        return true;
    }
    // At the end of the source the answer is true without a move, so a loop over line ends needs
    // its own end test.
    return ch == QChar(EndSentinel);
}

bool TParser::CheckBlank(int &Cursor) const
{
    return CheckKey(Cursor, QChar(' '));
}

bool TParser::CheckSpace(int &Cursor) const
{
    if (!IsBlankOrTab(At(Cursor)))
        return false;
    SkipSpace(Cursor);
    return true;
}

bool TParser::ScanSpan(int &Cursor, const TCharSet &Stop)
{
    FBegText = Cursor;
    while (Cursor < FileEnd() && !InSet(Stop, At(Cursor)))
        ++Cursor;
    FEndText = Cursor;
    return FEndText > FBegText;
}

bool TParser::CheckText(int &Cursor)
{
    int probe = Cursor;
    ScanSpan(probe, TextStopSet());
    // The length is tested before trimming: "a" alone is refused, "a" with a blank behind it
    // passes and is then cut to "a".
    if (TextLength() < 2 || !TrimTextEnd(probe))
        return false;
    Cursor = probe;
    return true;
}

void TParser::SkipText(int &Cursor)
{
    ScanSpan(Cursor, TextStopSet());
    TrimTextEnd(Cursor);
}

bool TParser::CheckIdent(int &Cursor, QString &Value)
{
    // Blanks are no stop characters here, so a span of blanks alone answers true with an empty
    // Value.
    const bool found = ScanSpan(Cursor, TextStopSet());
    Value = AsString();
    return found;
}

bool TParser::CheckWord(int &Cursor, QString &Value)
{
    const bool found = ScanSpan(Cursor, WordStopSet());
    Value = AsString();
    return found;
}

bool TParser::CheckTextLine(int &Cursor)
{
    // An empty line answers false, yet the cursor still moves past its line end.
    const bool found = ScanSpan(Cursor, LineEndSet());
    CheckEoL(Cursor);
    return found;
}

bool TParser::CheckAttribName(int &Cursor)
{
    return ScanSpan(Cursor, AttribNameStopSet());
}

bool TParser::CheckAttribText(int &Cursor)
{
    // A quote character also stops a name, so a value with an unclosed quote is refused and not
    // read as a name.
    return CheckParenthesed(Cursor, QStringLiteral("\"\"")) ||
           CheckParenthesed(Cursor, QStringLiteral("''")) || CheckAttribName(Cursor);
}

bool TParser::CheckCodeText(int &Cursor, const TCharSet &Delimiter)
{
    int probe = Cursor;
    if (!ScanSpan(probe, CharRange(0, 8) | CharRange(10, 31) | Delimiter) || !TrimTextEnd(probe))
        return false;
    Cursor = probe;
    return true;
}

bool TParser::CheckNormalIndent(int &Cursor, const TCharSet &Delimiter) const
{
    int probe = Cursor;
    int blanks = 0;
    while (At(probe) == QChar(' ') && blanks < 4) {
        ++probe;
        ++blanks;
    }
    // Up to three blanks are a normal indent; a fourth makes the check fail and leaves the line to
    // CheckBlockIndent.
    if (blanks > 3 || IsEmpty(probe) || InSet(Delimiter, At(probe)))
        return false;
    Cursor = probe;
    return true;
}

bool TParser::CheckBlockIndent(int &Cursor) const
{
    if (At(Cursor) == QChar(Tab)) {
        ++Cursor;
        return true;
    }
    for (int i = 0; i < 3; ++i)
        if (At(Cursor + i) != QChar(' '))
            return false;
    // Besides a single tab, four blanks or three blanks and a tab count as one indent level.
    const QChar fourth = At(Cursor + 3);
    if (fourth != QChar(' ') && fourth != QChar(Tab))
        return false;
    Cursor += 4;
    return true;
}

bool TParser::CheckAnyIndent(int &Cursor) const
{
    int probe = Cursor;
    SkipSpace(probe);
    // False means a line of nothing but blanks; a line without any indent answers true with the
    // cursor unmoved.
    if (IsEoL(probe))
        return false;
    Cursor = probe;
    return true;
}

bool TParser::DecodeParenthesed(int &Cursor, const QString &Brackets)
{
    const QChar open = Brackets.at(0);
    const QChar close = Brackets.at(1);
    FBegText = Cursor + 1;
    bool found = false;
    // A doubled opening bracket is refused, so "[[x]]" is not read as a "[]" pair; with quotes,
    // where both brackets are the same, this also refuses an empty pair.
    if (CheckKey(Cursor, open) && At(Cursor) != open) {
        if (FSession)
            Cursor = FSession->LineStop(Cursor, close);
        found = Cursor < FileEnd() && CheckKey(Cursor, close);
    }
    // After a find the cursor is behind the closing bracket, which the span leaves out: "[abc]" at
    // 10 gives cursor 15 and the span 11 to 14. After a failure the span means nothing.
    FEndText = Cursor - 1;
    return found;
}

bool TParser::DecodeParenthesed(int &Cursor, const QString &Brackets, QString &Value)
{
    if (!DecodeParenthesed(Cursor, Brackets))
        return false;
    Value = AsString();
    return true;
}

bool TParser::DecodeParenthesedName(int &Cursor, const QString &Brackets, QString &Name)
{
    return DecodeParenthesed(Cursor, Brackets, Name) && !Name.isEmpty();
}

bool TParser::CheckParenthesed(int &Cursor, const QString &Brackets)
{
    int probe = Cursor;
    if (!DecodeParenthesed(probe, Brackets))
        return false;
    Cursor = probe;
    return true;
}

bool TParser::CheckParenthesed(int &Cursor, const QString &Brackets, QString &Value)
{
    int probe = Cursor;
    if (!DecodeParenthesed(probe, Brackets, Value))
        return false;
    Cursor = probe;
    return true;
}

bool TParser::CheckLink(int &Cursor, QString &Url, QString &Title)
{
    Url.clear();
    Title.clear();
    int end = Cursor;
    // This fixes the end of the link first; address and title are then read from inside. Without a
    // session it already fails, so FSession can be used below.
    if (!DecodeParenthesed(end, QStringLiteral("()")))
        return false;
    int position = Cursor + 1;
    if (!DecodeParenthesed(position, QStringLiteral("<>"), Url)) {
        position = Cursor + 1;
        const int start = position;
        // A bare address ends at a blank, a control character or ")".
        while (position < FileEnd() && At(position).unicode() > 32 && At(position) != QChar(')'))
            ++position;
        Url = FSession->AsText(start, position - start);
    }
    if (Url.isEmpty())
        return false;
    Cursor = end;
    // The title is optional and never makes the link fail: "(a.htm "T")" gives the address "a.htm"
    // and the title "T".
    if (At(position) == QChar(' ')) {
        int probe = position + 1;
        if (!DecodeParenthesed(probe, QStringLiteral("\"\""), Title)) {
            // The failed try has moved probe, so the second one starts again from the blank.
            probe = position + 1;
            DecodeParenthesed(probe, QStringLiteral("''"), Title);
        }
    }
    return true;
}

bool TParser::DecodeReference(int &Cursor, QString &Reference)
{
    Reference.clear();
    // One blank or tab may stand before the bracket. The cursor keeps this step also on false, so
    // callers with other choices need a copy.
    if (IsBlankOrTab(At(Cursor)))
        ++Cursor;
    return DecodeParenthesed(Cursor, QStringLiteral("[]"), Reference);
}

bool TParser::DecodeDefinition(int &Cursor) const
{
    if (IsBlankOrTab(At(Cursor)))
        ++Cursor;
    if (!CheckKey(Cursor, QChar(':')))
        return false;
    SkipSpace(Cursor);
    return true;
}

} // namespace Markdown
