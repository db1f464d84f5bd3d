#include "templateproc/markdown/Md.Trim.h"

#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Generator.Inline.h"
#include "templateproc/markdown/Md.Inline.Text.h"

#include <algorithm>

namespace Markdown {

void TTrimGenerator::TrimElement(TElement *Element)
{
    for (int i = 0; i < Element->ChildCount(); ++i) {
        TElement *child = Element->Elements()->At(i);
        // Most elements of a hostile text are leaves, which hold nothing to walk.
        if (child->HasChildren())
            TrimElement(child);
        TGenerator_ *generator = child->Generator();
        if (generator && generator != this)
            generator->TrimElement(child);
        // A hook may have taken the child out of the tree.
        if (i < Element->ChildCount() && Element->Elements()->At(i) != child)
            --i;
    }
}

void TTrimGenerator::TrimEmpty(TElement *Element)
{
    for (int i = Element->ChildCount() - 1; i >= 0; --i) {
        TElement *child = Element->Elements()->At(i);
        if (child->HasChildren())
            TrimEmpty(child);
        if (!child->IsDefinition() && child->Empty())
            child->Delete();
    }
}

namespace {

// Whether Piece, a text piece, is written as its source reads and begins where Before stops in the same
// source.
bool ContinuesSource(const TElement *Before, const TElement *Piece)
{
    const TSession_ *session = Piece->Session();
    if (!session || session != Before->Session() || Piece->Canceled() ||
        Piece->StartPos() != Before->StopPos())
        return false;
    if (IsExactly<TText>(*Piece))
        return true;
    const bool blank = IsExactly<TBlank>(*Piece);
    if ((!blank && !IsExactly<TSymbol>(*Piece)) || Piece->StopPos() != Piece->StartPos() + 1)
        return false;
    const QChar written = blank ? QChar(u' ') : static_cast<const TSymbol *>(Piece)->Value();
    return session->TextView(Piece->StartPos(), 1) == QStringView(&written, 1);
}

// Paired markup left without its closing markup is written as its text, blanks and all.
bool IsMarkupGivenUp(const TElement *Element)
{
    return Element->IsInline() && !Element->Finalized() &&
           dynamic_cast<const TInlineGenerator *>(Element->Generator()) != nullptr;
}

} // namespace

void TTrimGenerator::TrimLine(TElement *Element)
{
    if (!Element->HasChildren() || Element->IsDefinition() || !Element->CanTrimLine())
        return;
    if (!IsMarkupGivenUp(Element)) {
        while (Element->HasChildren() && Element->FirstChild()->Space(false))
            Element->FirstChild()->Delete();
        TElement *first = Element->HasChildren() ? Element->FirstChild() : nullptr;
        if (first && IsExactly<TText>(*first) && TSpaceGenerator::MadeRun(first))
            static_cast<TText *>(first)->CutLeadingBlank();
        while (Element->HasChildren() && Element->LastChild()->Space(false))
            Element->LastChild()->Delete();
        TElement *last = Element->HasChildren() ? Element->LastChild() : nullptr;
        if (last && IsExactly<TText>(*last))
            static_cast<TText *>(last)->CutTrailingBlank();
    }
    for (TElement *child : *Element->Elements())
        if (child->HasChildren())
            TrimLine(child);
}

void TTrimGenerator::TrimText(TElement *Element)
{
    if (!Element->HasChildren() || Element->Empty() || Element->IsDefinition())
        return;
    // A single child has nothing to be joined with (an emphasis around its text, every few characters of a
    // hostile text): the list stays as it is.
    if (Element->ChildCount() == 1) {
        TElement *child = Element->FirstChild();
        if (child->HasChildren())
            TrimText(child);
        return;
    }
    // The length of a text piece, or -1 for another element.
    const auto textLength = [](const TElement *element) {
        int length = 0;
        return !element->IsDefinition() && element->IsTextOnly(length) ? length : -1;
    };
    // The list is rebuilt in one pass: removing each merged piece from the list on its own would cost a
    // search and a move of the rest for every piece, quadratic in a paragraph of many runs.
    TElementList &children = *Element->Elements();
    const TElementVector items = children.TakeAll();
    std::size_t i = 0;
    while (i < items.size()) {
        if (items[i]->HasChildren())
            TrimText(items[i]);
        std::size_t end = i;
        qsizetype total = 0;
        for (int length = 0; end < items.size() && (length = textLength(items[end])) >= 0; ++end)
            total += length;
        if (end - i < 2) {
            children.Append(items[i++]);
            continue;
        }
        // A run that is one stretch of the source from a text on becomes that text, taking the stretch in:
        // written from the source, it needs no string of its own.
        std::size_t stretch = i + 1;
        while (stretch < end && ContinuesSource(items[stretch - 1], items[stretch]))
            ++stretch;
        if (stretch == end && IsExactly<TText>(*items[i]) && !items[i]->Canceled()) {
            static_cast<TText *>(items[i])->Extend(items[end - 1]->StopPos());
            for (std::size_t k = i + 1; k < end; ++k)
                delete items[k];
            children.Append(items[i]);
            i = end;
            continue;
        }
        // Room for the whole run at once: growing the text piece by piece frees ever larger blocks (the
        // allocator sweeps all small freed blocks at each of them, millions after a hostile text), and
        // costs a call into the string class for every piece.
        QString text(total, Qt::Uninitialized);
        QChar *out = text.data();
        const int start = items[i]->StartPos();
        const int stop = items[end - 1]->StopPos();
        for (std::size_t k = i; k < end; ++k) {
            if (!items[k]->Canceled())
                out = items[k]->WriteText(out, text.constData() + total);
            delete items[k];
        }
        // A span of the source may stop short at its end.
        text.truncate(out - text.constData());
        auto *merged = new TString(this, start, text);
        Element->AddAt(children.Count(), merged);
        merged->Close(stop);
        i = end;
    }
}

TTrimResult TTrimGenerator::TrimFormat(TElement *Element, int Level)
{
    TTrimResult result = Element->TrimFormat(Level);
    if (!Element->HasChildren() || Element->IsDefinition())
        return result;
    const bool tag = Element->CanBuildNode();
    const int inner = tag ? Level + 1 : Level;
    for (int i = 0; i < Element->ChildCount(); ++i)
        result = std::max(result, TrimFormat(Element->Elements()->At(i), inner));
    if (result == trLine && tag) {
        InsertClosed(Element, TFormatLine::CreateIndent(this, inner), 0);
        AddClosed(Element, TFormatLine::CreateIndent(this, inner - 1));
    } else if (result == trBlock) {
        bool inserted = false;
        for (int i = Element->ChildCount() - 1; i >= 0; --i) {
            const TElement *child = Element->Elements()->At(i);
            if (child->CanBuildNode() && !child->IsDefinition()) {
                InsertClosed(Element, TFormatLine::CreateIndent(this, inner), i);
                inserted = true;
            }
        }
        if (inserted)
            AddClosed(Element, TFormatLine::CreateIndent(this, inner - 1));
    }
    return result;
}

} // namespace Markdown
