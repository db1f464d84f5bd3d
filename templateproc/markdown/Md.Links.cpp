/*
 * Reads links and images, which share one course: Detect accepts the opening and resets the
 * fields, CheckEnd fills them at a "]" that a link part or reference follows, and CloseElement
 * copies the name to the element and applies the URL. Reference links get their URL later, when
 * Resolve looks the name up and applies it through the same ApplyLink. Hyperlinks and images
 * differ in their opening, in the attributes they write and in what they do with their content.
 */
#include "templateproc/markdown/Md.Links.h"

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Inline.Chain.h"
#include "templateproc/markdown/Md.Parser.h"
#include "templateproc/markdown/Md.Session.h"

namespace Markdown {

namespace {

// A link text begins with a blank, a letter or digit, "@" or "]" (empty text); not with punctuation,
// a tab or another markup character.
bool BeginsLinkText(QChar Ch)
{
    static const TCharSet chars = CharsOf(QStringLiteral(" @]")) | CharRange('0', '9') | CharRange('A', 'Z') |
                                  CharRange('a', 'z') | CharRange(128, 159) | CharRange(192, 214) |
                                  CharRange(216, 246) | CharRange(249, 255);
    // Neither "^" nor "[" is in the set, so "[^name]" and "[[name]]" never open a link.
    return Ch.unicode() > 255 || InSet(chars, Ch);
}

} // namespace

TCharSet TLinkGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("["));
}

TCharSet TLinkGenerator::StoppChars() const
{
    return CharsOf(QStringLiteral("]"));
}

bool TLinkGenerator::OpensAt(int Cursor, TElement *Parent)
{
    // A "[" after which no "]" stands anywhere can never be closed: it is text, and what follows it is
    // read as if it were not there.
    return Parser().At(Cursor) == u'[' && BeginsLinkText(Parser().At(Cursor + 1)) &&
           Session()->LastAt(u']') > Cursor && !InlineDepthExhausted(Session()->InlineChain, Parent);
}

bool TLinkGenerator::MayOpenAt(int Cursor, TElement *Parent)
{
    // OpensAt is virtual, so for an image the cursor is expected on the "!", for a link on the
    // "[".
    return TGiveUpOnce::MayOpenAt(Cursor, Parent) && OpensAt(Cursor, Parent);
}

bool TLinkGenerator::Detect(int &Cursor, TElement *Parent)
{
    // The image reads its "[" here too: the link's own test.
    if (!TLinkGenerator::OpensAt(Cursor, Parent))
        return false;
    ++Cursor;
    // CheckEnd cuts the name of a reference with empty brackets out of the source from here. The
    // other fields are cleared so that no value of the link read before gets into this one.
    FTextPos = Cursor;
    FName.clear();
    FUrl.clear();
    FTitle.clear();
    return true;
}

TEndChars TLinkGenerator::EndChars(const TElement *) const
{
    return TEndChars::At(QStringLiteral("]"));
}

bool TLinkGenerator::CheckEnd(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    if (parser.At(Cursor) != u']')
        return false;
    // The probe keeps the cursor on the "]" until a form has matched. A "]" that neither a link
    // part nor a reference follows does not end the element.
    int probe = Cursor + 1;
    FUrl.clear();
    FTitle.clear();
    if (parser.CheckLink(probe, FUrl, FTitle)) {
        Cursor = probe;
        return true;
    }
    FName.clear();
    probe = Cursor + 1;
    if (!parser.DecodeReference(probe, FName))
        return false;
    // In "[Qt][]" opened at 0, FTextPos is 1 and the cursor 3, so the two characters "Qt" become
    // the name.
    if (FName.isEmpty())
        FName = Session()->AsText(FTextPos, Cursor - FTextPos);
    Cursor = probe;
    return true;
}

bool TLinkGenerator::NoneClosesAfter(int Start) const
{
    return Session()->LastAt(u']') <= Start && NoneAfter(Start, {QStringLiteral("**"), QStringLiteral("__"),
                                                                 QStringLiteral("`"), QStringLiteral("{")});
}

bool TLinkGenerator::IsValidElement(TElement *)
{
    // A closing that yielded neither a URL nor a name has nothing to link to.
    return !FUrl.isEmpty() || !FName.isEmpty();
}

void TLinkGenerator::CloseElement(int &Cursor, TElement *Element)
{
    TGiveUpOnce::CloseElement(Cursor, Element);
    // The name has to live on the element: the next link read overwrites FName before the resolve
    // pass asks for it.
    Element->SetName(FName);
    ApplyLink(Element);
}

void TLinkGenerator::Resolve(TElement *Element)
{
    TElement *definition = Session()->FindDefinition(refLinks, Element->Name());
    if (!definition) {
        RevertToText(Element);
        return;
    }
    // The definition's values go into the shared fields because ApplyLink reads them from there.
    definition->GetLink(FUrl, FTitle);
    ApplyLink(Element);
}

TElement *THyperlinkGenerator::CreateElement(int StartPos)
{
    return new THyperlink(this, StartPos);
}

void THyperlinkGenerator::ApplyLink(TElement *Element)
{
    // With an empty URL nothing is applied yet, which leaves a reference link to Resolve.
    if (!Element->Terminated() || FUrl.isEmpty())
        return;
    Element->SetLink(FUrl, FTitle);
    // "[ ](u)" has only white content, which is replaced by the text "u" so that the link can be
    // seen.
    if (Element->IsWhite()) {
        Element->Clear();
        AddClosed(Element, new TString(this, Element->StartPos(), FUrl));
    }
    Element->AddAttribute(new THrefAttr(FUrl));
    Element->AddAttribute(new TTitleAttr(FTitle));
}

bool THyperlinkGenerator::NeverCloses(int Start)
{
    return NoneClosesAfter(Start) && NoneAfter(Start, {QStringLiteral("![")});
}

TCharSet TImageGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("!"));
}

bool TImageGenerator::Detect(int &Cursor, TElement *Parent)
{
    if (Parser().At(Cursor) != u'!')
        return false;
    // In "![a](u)" at 0 the link test runs at 1 and leaves the probe at 2, where the text begins.
    // The cursor moves only on success.
    int probe = Cursor + 1;
    if (!TLinkGenerator::Detect(probe, Parent))
        return false;
    Cursor = probe;
    return true;
}

bool TImageGenerator::OpensAt(int Cursor, TElement *Parent)
{
    return Parser().At(Cursor) == u'!' && TLinkGenerator::OpensAt(Cursor + 1, Parent);
}

TElement *TImageGenerator::CreateElement(int StartPos)
{
    return new TImage(this, StartPos);
}

void TImageGenerator::ApplyLink(TElement *Element)
{
    if (!Element->Terminated() || FUrl.isEmpty())
        return;
    Element->SetLink(FUrl, FTitle);
    Element->AddAttribute(new TSrcAttr(FUrl));
    Element->AddAttribute(new TTitleAttr(FTitle));
    // The alternative text has to be taken before Clear removes the content it is built from.
    if (!Element->IsWhite())
        Element->AddAttribute(new TAltAttr(Element->GetString()));
    Element->Clear();
}

bool TImageGenerator::NeverCloses(int Start)
{
    return NoneClosesAfter(Start);
}

void TImageGenerator::RefusedIn(int From, TElement *Block)
{
    auto *link = Finders().GeneratorsList->InlineGenerators->FindByClass<THyperlinkGenerator>();
    // From is the position of the "!"; the link's own opening is one character further.
    if (link)
        link->Refuse(From + 1, Block);
}

void TImageGenerator::GaveUp(int GivenUp, int From, int To)
{
    auto *link = Finders().GeneratorsList->InlineGenerators->FindByClass<THyperlinkGenerator>();
    // The given-up position shifts from the "!" to the "[", so 7 becomes 8. A negative value means
    // there is none and stays -1, since adding one would turn it into position 0.
    if (link)
        link->TakeOver(GivenUp >= 0 ? GivenUp + 1 : -1, From, To);
}

} // namespace Markdown
