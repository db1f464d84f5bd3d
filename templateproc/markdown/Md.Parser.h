#pragma once

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Source.h"

#include <QString>

#include <functional>

namespace Markdown {

// The lexical rules of the converter: reads the source of the session it is bound to at a cursor, a
// 1-based character position that the callers own and pass by reference. The scanner keeps only the
// span of the last text it read (FBegText up to, not including, FEndText). Movers advance the cursor
// also when they answer false; checks move it only when they answer true unless said otherwise.
class TParser
{
public:
    using TCheck = std::function<bool(int &Cursor)>;

    // The sets of line ends and blanks are constants: a rule asks for them at nearly every character.
    static const TCharSet &LineEndSet() { return LineEndChars; }
    static const TCharSet &BlankSet() { return BlankChars; }
    static const TCharSet &EmptySet() { return EmptyChars; }
    static const TCharSet &TextStopSet();
    static const TCharSet &AttribNameStopSet();
    static const TCharSet &WordStopSet() { return FWordStopSet; }

    void Init(TSession_ *Session);
    TSession_ *Session() const { return FSession; }
    int FileEnd() const { return FSession ? FSession->FileEnd() : 0; }
    // The character at the position; the end sentinel outside the source. In the header: the rules ask
    // for nearly every character several times.
    QChar At(int Cursor) const
    {
        // One unsigned comparison for both ends: a cursor below 1 wraps round to a large number.
        if (!FSession || unsigned(Cursor) - 1U >= unsigned(FSession->FileEnd()))
            return QChar(EndSentinel);
        return FSession->Source().at(Cursor - 1);
    }

    // In the header, like At, and so are SkipSpace, CheckKey, CheckEqual and CheckLineEnd: the closing checks
    // of the open inline elements and of the block around them ask them before every child.
    bool IsEoF(int Cursor) const { return Cursor >= FileEnd(); }
    bool IsBoF(int Cursor) const { return Cursor < 2; }
    bool IsXoF(int Cursor) const;
    bool IsEoL(int Cursor) const { return InSet(LineEndSet(), At(Cursor)); }
    bool IsBoL(int Cursor) const;
    bool IsEmpty(int Cursor) const;
    bool IsEqual(int Cursor, QChar Value) const;
    bool IsEqual(int Cursor, const TCharSet &Value) const;
    bool IsLineEnd(int Cursor) const;

    bool SkipUntil(int &Cursor, const TCharSet &Set) const;
    int SkipAll(int &Cursor, QChar Value) const;
    int SkipAll(int &Cursor, const TCharSet &Value) const;
    bool SkipTo(int &Cursor, QChar Value) const;
    bool SkipSpace(int &Cursor) const
    {
        const int start = Cursor;
        while (IsBlankOrTab(At(Cursor)))
            ++Cursor;
        return Cursor != start;
    }
    bool SkipLine(int &Cursor) const;
    void SeekEol(int &Cursor) const;
    bool TrimTextEnd(int &Cursor);

    int TextLength() const { return FEndText - FBegText; }
    int BegText() const { return FBegText; }
    int EndText() const { return FEndText; }
    QChar AsKey(int Cursor) const { return At(Cursor); }
    QString AsText() const;
    QString AsString() const;
    QString TextAtCursor(int Cursor) const;

    bool CheckAny(int &Cursor, const TCheck &Check) const;
    bool CheckKey(int &Cursor, QChar Value) const
    {
        if (At(Cursor) != Value)
            return false;
        ++Cursor;
        return true;
    }
    bool CheckKey(int &Cursor, const TCharSet &Value) const;
    bool CheckKey(int &Cursor, QChar Value, int Count) const;
    bool CheckEqual(int &Cursor, const QString &Ident) const
    {
        for (int i = 0; i < Ident.size(); ++i)
            if (Cursor + i >= FileEnd() || At(Cursor + i) != Ident.at(i))
                return false;
        Cursor += int(Ident.size());
        return true;
    }
    bool CheckEoL(int &Cursor) const;
    bool CheckBlank(int &Cursor) const;
    bool CheckSpace(int &Cursor) const;
    bool CheckLineEnd(int &Cursor) const
    {
        int probe = Cursor;
        SkipSpace(probe);
        if (!IsEoL(probe))
            return false;
        Cursor = probe;
        return true;
    }
    bool CheckText(int &Cursor);
    // Moves the cursor over the text characters from it, up to the blanks and tabs at their end.
    void SkipText(int &Cursor);
    // Moves the cursor and the end of the span of the last text read on to End.
    void ExtendText(int &Cursor, int End) { FEndText = Cursor = End; }
    bool CheckIdent(int &Cursor, QString &Value);
    bool CheckWord(int &Cursor, QString &Value);
    bool CheckTextLine(int &Cursor);
    bool CheckAttribName(int &Cursor);
    bool CheckAttribText(int &Cursor);
    bool CheckCodeText(int &Cursor, const TCharSet &Delimiter);
    bool CheckNormalIndent(int &Cursor, const TCharSet &Delimiter) const;
    bool CheckBlockIndent(int &Cursor) const;
    bool CheckAnyIndent(int &Cursor) const;

    // Brackets is a two-character text: the opening and the closing bracket.
    bool DecodeParenthesed(int &Cursor, const QString &Brackets);
    bool DecodeParenthesed(int &Cursor, const QString &Brackets, QString &Value);
    bool DecodeParenthesedName(int &Cursor, const QString &Brackets, QString &Name);
    bool CheckParenthesed(int &Cursor, const QString &Brackets);
    bool CheckParenthesed(int &Cursor, const QString &Brackets, QString &Value);
    bool CheckLink(int &Cursor, QString &Url, QString &Title);
    bool DecodeReference(int &Cursor, QString &Reference);
    bool DecodeDefinition(int &Cursor) const;

private:
    // The control characters and the blank.
    static constexpr TCharSet FWordStopSet = TCharSet((1ULL << 33) - 1);

    static bool IsBlankOrTab(QChar Ch) { return Ch == u' ' || Ch == u'\t'; }
    // Sets the span from start to the first character of stop (or the end of the source) and moves the
    // cursor there; answers whether the span is not empty.
    bool ScanSpan(int &Cursor, const TCharSet &Stop);

    TSession_ *FSession = nullptr;
    int FBegText = 0;
    int FEndText = 0;
};

} // namespace Markdown
