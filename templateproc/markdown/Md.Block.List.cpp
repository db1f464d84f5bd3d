/*
 * Recognises list items by their markers and provides the "ul" and "ol" containers. A container
 * generator creates the list element and names the item generator, which tests each marker and
 * creates the item. The marker of a successful detection stays in FKey, from which ElementClass
 * derives the class of the item, so it has to be read before the next item is detected.
 */
#include "templateproc/markdown/Md.Block.List.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

QString TListItemGenerator::ElementClass() const
{
    switch (FKey.unicode()) {
    case u'*':
        return QStringLiteral("asterisk");
    case u'+':
        return QStringLiteral("plus");
    default:
        return QStringLiteral("dash");
    }
}

TGeneratorFlags TListItemGenerator::Flags() const
{
    return gfInnerBlockIndent | gfIsDelegated;
}

TCharSet TListItemGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("*+-"));
}

bool TListItemGenerator::Detect(int &Cursor, TElement *Parent)
{
    int probe = Cursor;
    // Read before CheckKey moves the probe past the marker.
    const QChar key = Parser().AsKey(probe);
    if (!Parser().CheckKey(probe, StartChars()) || !CheckMarkerSpace(probe, Parent))
        return false;
    // Set after both checks, so a failed attempt leaves the previous marker in place.
    FKey = key;
    Cursor = probe;
    return true;
}

TElement *TListItemGenerator::CreateElement(int StartPos)
{
    return new TListItem(this, StartPos);
}

QString TNumListItemGenerator::ElementClass() const
{
    return FKey == u')' ? QStringLiteral("bracket") : QStringLiteral("point");
}

TCharSet TNumListItemGenerator::StartChars() const
{
    return CharRange('0', '9');
}

bool TNumListItemGenerator::Detect(int &Cursor, TElement *Parent)
{
    TParser &parser = Parser();
    int probe = Cursor;
    if (parser.SkipAll(probe, StartChars()) == 0)
        return false;
    const QChar key = parser.AsKey(probe);
    if (key != u')' && key != u'.')
        return false;
    ++probe;
    // The ')' after a point is optional and does not change the key: "1.)" and "1." are both
    // "point", "1)" is "bracket".
    if (key == u'.')
        parser.CheckKey(probe, QChar(u')'));
    if (!CheckMarkerSpace(probe, Parent))
        return false;
    // This is the FKey of the numbered class, which hides the inherited one.
    FKey = key;
    Cursor = probe;
    return true;
}

TElement *TListGenerator::CreateElement(int StartPos)
{
    return new TList(this, StartPos);
}

TGenerator *TListGenerator::CreateItemGenerator()
{
    // The item generator is looked up in the delegate list, not created here.
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TListItemGenerator>();
}

TElement *TNumListGenerator::CreateElement(int StartPos)
{
    return new TNumList(this, StartPos);
}

TGenerator *TNumListGenerator::CreateItemGenerator()
{
    return Finders().GeneratorsList->DelegateGenerators->FindByClass<TNumListItemGenerator>();
}

} // namespace Markdown
