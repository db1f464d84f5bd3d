/*
 * Reads one-line definitions of links and abbreviations and enters them in the session's store
 * when they are mounted. For links, CheckNameAndUrl serves both probing and detection, and only
 * Detect goes on to look for a title. The findings wait in members until CreateElement, except for
 * the abbreviation's expansion, which stays in the parser; so no other scan may come between
 * Detect and CreateElement.
 */
#include "templateproc/markdown/Md.Definition.Line.h"

#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

namespace {

const QString SquareBrackets = QStringLiteral("[]");

} // namespace

TGeneratorFlags TDefineLinkGenerator::Flags() const
{
    return gfNormal;
}

TCharSet TDefineLinkGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("["));
}

bool TDefineLinkGenerator::CheckNameAndUrl(int &Cursor)
{
    TParser &parser = Parser();
    int probe = Cursor;
    QString name;
    QString url;
    if (!parser.DecodeParenthesedName(probe, SquareBrackets, name) || !parser.DecodeDefinition(probe))
        return false;
    // The form in angle brackets is tried first; a plain word is the fallback. Without either
    // there is no definition, and neither the members nor the cursor have changed.
    if (!parser.CheckParenthesed(probe, QStringLiteral("<>"), url) && !parser.CheckWord(probe, url))
        return false;
    FName = name;
    FUrl = url;
    // Without this, a definition that has no title would get the one left over from an earlier
    // link.
    FTitle.clear();
    Cursor = probe;
    return true;
}

void TDefineLinkGenerator::CheckTitle(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    TGenerator_ *container = Parent->Generator();
    int probe = Cursor;
    // If the scan moves on to the next line, that line must carry the markers of the container and
    // must not be blank. Otherwise the search ends and the cursor stays behind the URL.
    if (container->CheckNextLine(probe, Parent)) {
        bool blank = false;
        if (!container->CheckNesting(probe, Parent, blank) || blank)
            return;
    }
    parser.SkipSpace(probe);
    QString title;
    // The three delimiter pairs are tried in turn from the same position. When none fits, the
    // cursor keeps its place, so that the text there can still be read as ordinary text.
    if (!parser.CheckParenthesed(probe, QStringLiteral("\"\""), title) &&
        !parser.CheckParenthesed(probe, QStringLiteral("''"), title) &&
        !parser.CheckParenthesed(probe, QStringLiteral("()"), title))
        return;
    FTitle = title;
    parser.SeekEol(probe);
    Cursor = probe;
}

bool TDefineLinkGenerator::CanDetect(int &Cursor, TElement *)
{
    return CheckNameAndUrl(Cursor);
}

// A missing title is no failure: the name and the URL alone make the definition.
bool TDefineLinkGenerator::Detect(int &Cursor, TElement *Parent)
{
    if (!CheckNameAndUrl(Cursor))
        return false;
    CheckTitle(Cursor, Parent);
    return true;
}

TElement *TDefineLinkGenerator::CreateElement(int StartPos)
{
    auto *link = new TLink(this, StartPos, FName, TAsDefinition{});
    link->SetLink(FUrl, FTitle);
    return link;
}

void TDefineLinkGenerator::MountElement(TElement *Parent, TElement *Element)
{
    TSingleGenerator::MountElement(Parent, Element);
    Session()->DefineStore().EnterDefinition(refLinks, Element);
}

TGeneratorFlags TDefineAbbrGenerator::Flags() const
{
    return gfNormal;
}

TCharSet TDefineAbbrGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("*"));
}

// The definition needs no look at a following line, so probing can be the full detection; on
// success it also overwrites FName.
bool TDefineAbbrGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    return Detect(Cursor, Parent);
}

bool TDefineAbbrGenerator::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    int probe = Cursor;
    QString name;
    // CheckTextLine has to stay the last scan here, because CreateElement takes the expansion from
    // the span it leaves.
    if (!parser.CheckKey(probe, QChar(u'*')) || !parser.DecodeParenthesedName(probe, SquareBrackets, name) ||
        !parser.DecodeDefinition(probe) || !parser.CheckTextLine(probe))
        return false;
    FName = name;
    Cursor = probe;
    return true;
}

TElement *TDefineAbbrGenerator::CreateElement(int StartPos)
{
    // The expansion is the scanner's span of the line just detected.
    return new TString(this, StartPos, FName, Parser().AsString());
}

void TDefineAbbrGenerator::MountElement(TElement *Parent, TElement *Element)
{
    TSingleGenerator::MountElement(Parent, Element);
    Session()->DefineStore().EnterDefinition(refAbbrs, Element);
}

} // namespace Markdown
