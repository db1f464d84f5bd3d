/*
 * Hands formats, nodes and tidy modes down a chain of nested contexts. The constructor copies
 * formats and nodes once, so a later change in the parent does not reach an existing child,
 * whereas the tidy mode is looked up along the parent chain on each query. The parent is a raw
 * pointer that even the destructor still writes through, so a parent has to outlive its children.
 */
#include "templateproc/core/base/Zep.Context.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

namespace {

// Ranges under which the parent's mode reaches its children.
bool ReachesChildren(TRange range)
{
    return range == rangeDescOrSelf || range == rangeDescendant || range == rangeChOrSelf ||
           range == rangeChild;
}

bool ReachesDescendants(TRange range)
{
    return range == rangeDescOrSelf || range == rangeDescendant;
}

} // namespace

TContext::TContext(TContext *parent) : FParent(parent)
{
    if (!parent)
        return;
    // FTidy and TidyRange are not copied: a child starts with rangeInherited, which sends the tidy
    // queries up the chain to InheritedTidy.
    FLevel = parent->FLevel + 1;
    HtmlNode = parent->HtmlNode;
    SourceNode = parent->SourceNode;
    RestartNode = parent->RestartNode;
    FormatN = parent->FormatN;
    FormatT = parent->FormatT;
    FormatB = parent->FormatB;
    Default = parent->Default;
    TreeLevel = parent->TreeLevel;
}

TContext::~TContext()
{
    // Climbs one level per destructor; the parent passes the flag on when it is freed itself.
    if (Error && FParent)
        FParent->Error = true;
}

void TContext::Init()
{
    FormatN.clear();
    FormatT = QStringLiteral("c");
    FormatB = DefaultBoolStrings();
    Default = QStringLiteral(" ");
    FTidy = tidyNone;
    TidyRange = rangeDescOrSelf;
}

void TContext::AddPending(std::unique_ptr<TContext> &context)
{
    // The old chain has to move into the new head first; overwriting FPending before that would
    // free it. The context added last comes first.
    context->FNext = std::move(FPending);
    FPending = std::move(context);
}

void TContext::SetFormat(const QString &text)
{
    // Tried first because "[0|1]" holds a "0" and would otherwise be taken for a number format.
    if (SetBoolFormat(text))
        return;
    if (text.contains(QLatin1Char('0')) || text.contains(QLatin1Char('#')))
        FormatN = text;
    else
        FormatT = text;
}

// "[nein|ja]": each word at least one character long and a single bar, so "[|ja]" and "[a|b|c]" are
// ordinary text formats.
bool TContext::SetBoolFormat(const QString &text)
{
    const qsizetype length = text.size();
    if (length < 5 || !text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return false;
    const qsizetype bar = text.indexOf(QLatin1Char('|')); // 0-based: position bar + 1
    // For "[no|yes]" the length is 8 and bar is 3, so the words are the 2 characters from 1 and
    // the 3 characters from 4.
    if (bar < 2 || bar > length - 3 || text.indexOf(QLatin1Char('|'), bar + 1) >= 0)
        return false;
    FormatB = {text.mid(1, bar - 1), text.mid(bar + 1, length - bar - 2)};
    return true;
}

xmlNode *TContext::OuterSource(int level) const
{
    xmlNode *result = SourceNode;
    const TContext *ancestor = this;
    for (int step = 0; step < level && result; ++step) {
        // Contexts that share a node count as one level, since children start with a copy of the
        // parent's node. With the nodes A, A, B, C going outward, level 1 gives B and level 2
        // gives C; level 0 gives the own node.
        do
            ancestor = ancestor->FParent;
        while (ancestor && ancestor->SourceNode == result);
        result = ancestor ? ancestor->SourceNode : nullptr;
    }
    if (!result)
        throw EZelError(
            QCoreApplication::translate("Zep.Types", "Outer-Funktion findet keine gültige Kontext-Ebene"));
    return result;
}

TTidy TContext::InheritedTidy() const
{
    const TContext *parent = FParent;
    if (!parent)
        return tidyNone;
    // The direct parent may reach this context with a child range, while contexts further up count
    // only if their range covers descendants. A rangeChild set two levels up is therefore passed
    // over.
    if (ReachesChildren(parent->TidyRange))
        return parent->FTidy;
    for (const TContext *up = parent->FParent; up; up = up->FParent)
        if (ReachesDescendants(up->TidyRange))
            return up->FTidy;
    return tidyNone;
}

bool TContext::CanTidyElement(TTidy &tidy) const
{
    // The own mode counts here only if the range includes the element itself. With rangeChild the
    // element asks its ancestors, while CanTidyNode uses the own mode for the nodes inside.
    const bool own = TidyRange == rangeDescOrSelf || TidyRange == rangeChOrSelf || TidyRange == rangeSelf;
    tidy = own ? FTidy : InheritedTidy();
    return tidy != tidyNone;
}

bool TContext::CanTidyNode(TTidy &tidy) const
{
    tidy = ReachesChildren(TidyRange) ? FTidy : InheritedTidy();
    return tidy != tidyNone;
}

TTidy TContext::Tidy() const
{
    TTidy tidy = tidyNone;
    CanTidyElement(tidy);
    return tidy;
}
