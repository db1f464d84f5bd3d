/*
 * Reads a markdown source into an element tree and writes the tree out as XHTML text, so that
 * tests can compare plain strings. Render chains Parse and Build; Parse sets source, finders, root
 * generator and body in that order, generates, closes the body and then resolves names. Links,
 * abbreviations and macros are entered beforehand, through the session's definition store.
 */
#include "templateproc/markdown/tests/MdInlineFixture.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"

#include "foundation/xml/SaxWriter.h"

namespace Markdown::Testing {

namespace {

// The resolve pass of the body: every named element that is no definition, parents before children.
void ResolveAll(TElement *Element)
{
    // An element without a child list ends the recursion here.
    const TElementList *children = Element->Elements();
    if (!children)
        return;
    for (int index = 0; index < children->Count(); ++index) {
        TElement *child = children->At(index);
        if (!child->Name().isEmpty() && !child->IsDefinition())
            child->Generator()->Resolve(child);
        // The child's own list is read after its Resolve call, so elements which that call puts in
        // are visited too.
        ResolveAll(child);
    }
}

} // namespace

TGeneratorFlags TInlineRootGenerator::Flags() const
{
    return {};
}

TCharSet TInlineRootGenerator::Delimiter(TElement *)
{
    return CharsOf(QString(QChar(EndSentinel)));
}

bool TInlineRootGenerator::CheckRangeBegin(int &Cursor, TElement *)
{
    return Parser().IsBoL(Cursor);
}

bool TInlineRootGenerator::RangeEnd(int &Cursor, TElement *)
{
    return Parser().CheckLineEnd(Cursor);
}

bool TInlineRootGenerator::BlockEnd(int &Cursor, TElement *)
{
    return Parser().IsEoF(Cursor);
}

bool TInlineRootGenerator::IsBlockEnd(int Cursor, TElement *)
{
    return Parser().IsEoF(Cursor);
}

InlineFixture::InlineFixture() : FStopwatch(std::make_unique<TStopwatch>(10'000'000))
{
    SetSeekStopwatch(FStopwatch.get());
    FSession.Statistics = &FStatistics;
    FRoot.Init(&FSession);
}

InlineFixture::~InlineFixture()
{
    FSession.Clear();
    // The session code holds a raw pointer to the stopwatch, so it is taken back before the member
    // that owns it is destroyed.
    SetSeekStopwatch(nullptr);
}

TElement *InlineFixture::Parse(const QString &Source)
{
    FSession.SetSource(Source);
    FSession.Finders().Init(&FSession);
    FRoot.Init(&FSession);
    auto *body = new TBody(&FRoot, 1);
    FSession.SetBody(body);
    // Reading starts at position 1, and the same cursor then tells Close where the body ends.
    int cursor = 1;
    FRoot.Generate(cursor, body);
    body->Close(cursor);
    ResolveAll(body);
    return body;
}

QString InlineFixture::Build(const TElement *Body) const
{
    TSAXWriter writer(true, true);
    writer.StartDocument();
    Body->BuildNode(writer);
    writer.EndDocument();
    QString text = QString::fromUtf8(writer.output());
    // A leading byte order mark is cut off, so that the text begins with the body tag.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString InlineFixture::Render(const QString &Source)
{
    return Build(Parse(Source));
}

void InlineFixture::DefineLink(const QString &Name, const QString &Url, const QString &Title)
{
    auto link = std::make_unique<TLink>(&FRoot, 0, Name, TAsDefinition{});
    link->SetLink(Url, Title);
    // The store gets the raw pointer and FDefinitions the ownership; moving the unique_ptr leaves
    // the address unchanged.
    FSession.DefineStore().EnterDefinition(refLinks, link.get());
    FDefinitions.push_back(std::move(link));
}

void InlineFixture::DefineAbbr(const QString &Name, const QString &Expansion)
{
    auto abbreviation = std::make_unique<TString>(&FRoot, 0, Name, Expansion);
    FSession.DefineStore().EnterDefinition(refAbbrs, abbreviation.get());
    FDefinitions.push_back(std::move(abbreviation));
}

void InlineFixture::DefineMacro(const QString &Name, const QString &Text)
{
    auto macro = std::make_unique<TMacro>(&FRoot, 0, Name, TAsDefinition{});
    // The macro gets its text and is closed before it is entered, so the store receives a complete
    // body.
    FRoot.AddClosed(macro.get(), new TString(&FRoot, 0, Text));
    macro->Close(0);
    FSession.DefineStore().EnterDefinition(refMacros, macro.get());
    FDefinitions.push_back(std::move(macro));
}

} // namespace Markdown::Testing
