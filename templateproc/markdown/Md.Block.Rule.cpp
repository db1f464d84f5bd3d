/*
 * Recognizes a horizontal rule as a run of one repeated character. CheckRule scans for both entry
 * points; CanDetect then only checks the rest of the line, while Detect mounts it. The character
 * found stays in FKey, from which ElementClass derives the class, so detection has to come before
 * the element is created.
 */
#include "templateproc/markdown/Md.Block.Rule.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

QString THorRuleGenerator::ElementClass() const
{
    switch (FKey.unicode()) {
    case u'*':
        return QStringLiteral("asterisk");
    case u'-':
        return QStringLiteral("dash");
    default:
        return QStringLiteral("underline");
    }
}

TCharSet THorRuleGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("*-_"));
}

bool THorRuleGenerator::CheckRule(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    const QChar key = parser.AsKey(Cursor);
    if (!InSet(StartChars(), key) || !FollowsBlank(Parent))
        return false;
    int count = 0;
    int probe = Cursor;
    while (!parser.IsEoL(probe)) {
        int next = probe;
        // The gap before a rule character is one tab or up to two blanks: "* * *" counts three,
        // while three blanks after the first '*' end the scan at one.
        if (!parser.CheckKey(next, QChar(u'\t')) && parser.SkipAll(next, QChar(u' ')) > 2)
            break;
        if (!parser.CheckKey(next, key))
            break;
        probe = next;
        ++count;
    }
    if (count < 3)
        return false;
    FKey = key;
    Cursor = probe;
    return true;
}

bool THorRuleGenerator::CanDetect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!CheckRule(probe, Parent) || !CheckLineRest(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

bool THorRuleGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    if (!CheckRule(probe, Parent) || !MountLineRest(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

TElement *THorRuleGenerator::CreateElement(int StartPos)
{
    return new THorRule(this, StartPos);
}

} // namespace Markdown
