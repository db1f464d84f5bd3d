/*
 * Repeats an element by copying it in front of itself and walking each copy at once. TRuleIterate
 * and TRuleRepeat work out a count and a callback that sets the variables of one copy, and share
 * Iterate for the copying. While a copy is walked its context carries a RepeatIndex above zero;
 * TRuleBreak searches the context chain for that mark and sets RepeatBreak there, which Iterate
 * reads after the walk.
 */
#include "templateproc/rules/Zep.Rules.Repeat.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/store/Zep.Variables.h"
#include "templateproc/core/xml/XmlUtils.Blanks.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/XmlUtils.SiblingCopy.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QCoreApplication>

#include <libxml/tree.h>

using Functs::TFunctItem;

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

// Variables set on the level of the repeated element, so the walk of a copy can read them.
const QString Count = QStringLiteral("count");
const QString Position = QStringLiteral("position");
const QString Index = QStringLiteral("index");

} // namespace

void TRuleIterate::PrepareIteration(TContext &context)
{
    FErrBreak = IsParamValue(context, parBreak, QStringLiteral("onError"));
    RemoveAttribute(context.HtmlNode, QStringLiteral("id"), TZelBase::XhtmlNamespace);
}

void TRuleIterate::Apply(TContext &context)
{
    PrepareIteration(context);
    const int count = MainValue(context)->AsNumber();
    const bool descending = TOrderStrings::Decode(Param(context, parOrder)->AsText()) == oDescending;
    LogValue(QString::number(count));
    const int limit = Shuttle().Session->MaxIterate;
    // Checked before anything is copied. A count of zero or less passes and merely removes the
    // pattern.
    if (count > limit)
        throw ERuleError(
            Tr("Die Anzahl der Wiederholungen %1 übersteigt die Grenze von %2").arg(count).arg(limit));
    TVariables &variables = Shuttle().Source->Variables();
    Iterate(context, count, [&](int i) {
        // With a count of 3 and descending order, Position runs 3, 2, 1 while Index still runs 1,
        // 2, 3.
        variables.SetTo(Position, descending ? count - i : i + 1, context.Level());
        variables.SetTo(Index, i + 1, context.Level());
        return QString();
    });
}

// Works in the order prepare, copy, insert, walk, so the variables and the source node are in
// place before a rule of the copy runs. The context itself is lent to each copy in turn and gets
// the pattern back afterwards.
void TRuleIterate::Iterate(TContext &context, int count, const std::function<QString(int i)> &prepare)
{
    xmlNode *pattern = context.HtmlNode;
    if (count > 0) {
        TVariables &variables = Shuttle().Source->Variables();
        variables.SetTo(Count, count, context.Level());
        variables.SetTo(Position, 0, context.Level());
        variables.SetTo(Index, 0, context.Level());
        // Copies go in front of the pattern's indentation, and each gets a duplicate of it. With
        // indentation W and pattern P, two rounds leave W c1 W c2 W P, so the lines stay aligned.
        xmlNode *indent = context.Tidy() == tidyAll ? nullptr : SplitIndentBefore(pattern);
        xmlNode *insertAt = indent ? indent : pattern;
        // Must come before the copier is built: a copy that still carried this rule would start
        // the repetition again when walked.
        RemoveZelNode(context);
        const bool declares = DeclaresNamespaces(pattern);
        const TSiblingCopier copier(pattern);
        // The pattern comes back into the context also when a copy's walk lets an error out.
        struct TRestore
        {
            TContext &Context;
            xmlNode *Pattern;
            xmlNode *Source;
            ~TRestore()
            {
                // This also runs at the normal end of the block, before RemoveElement below, which
                // would otherwise take away the last copy instead of the pattern. RepeatIndex 0
                // tells TRuleBreak that no repetition is running here any more.
                Context.HtmlNode = Pattern;
                Context.SourceNode = Source;
                Context.RepeatIndex = 0;
            }
        } restore{context, pattern, context.SourceNode};
        for (int i = 0; i < count; ++i) {
            const QString path = prepare(i);
            // Set before the walk, since a break rule inside the copy finds its repetition by this
            // number.
            context.RepeatIndex = i + 1;
            xmlNode *copy = copier.Copy();
            InsertBefore(copy, insertAt);
            // The copy uses the declarations in scope; of those the pattern makes itself, the ones
            // its ancestors make already go, as they would in a copy made outside the tree.
            if (declares)
                DropRedundantDeclarations(copy);
            if (indent)
                InsertBefore(xmlDocCopyNode(indent, pattern->doc, 1), copy);
            context.HtmlNode = copy;
            ReportRepetition(context, path);
            Shuttle().HandleNode(context, nullptr);
            // Tested after the walk, so the current copy stays in the document whichever condition
            // ends the loop.
            if (Shuttle().Stop != TStop::sNone || (FErrBreak && context.Error) || context.RepeatBreak)
                break;
        }
    }
    // Outside the count check, so an empty repetition leaves no trace of the pattern either.
    RemoveElement(context);
}

void TRuleIterate::ReportRepetition(TContext &context, const QString &path)
{
    IReport *report = Shuttle().Session->Report();
    if (!report)
        return;
    // The number is built from the inside out: copy 3 inside copy 2 of an outer repetition reads
    // "2-3".
    QString index = QString::number(context.RepeatIndex);
    for (const TContext *outer = context.Parent(); outer; outer = outer->Parent())
        if (outer->RepeatIndex > 0)
            index = QStringLiteral("%1-%2").arg(outer->RepeatIndex).arg(index);
    report->EnterNode(context);
    report->EnterRule(*this);
    report->RuleIndexValue(index, path);
    report->LeaveRule();
}

void TRuleRepeat::Apply(TContext &context)
{
    PrepareIteration(context);
    TFunctItem *set = MainValue(context)->AsNodeSet();
    // A missing node set counts as empty. The callback uses the set only when count is above zero,
    // so it never meets the null pointer.
    const int count = set ? set->GetCount() : 0;
    if (!set)
        LogValue(QStringLiteral("0"));
    TVariables &variables = Shuttle().Source->Variables();
    Iterate(context, count, [&](int i) {
        TFunctItem *item = set->GetItem(i);
        // Position is the place in the set, Index the node's own position plus one: if the second
        // item answers 4 from GetPosition, Position is 2 and Index is 5.
        variables.SetTo(Position, i + 1, context.Level());
        variables.SetTo(Index, item->GetPosition() + 1, context.Level());
        context.SourceNode = item->GetNode();
        // A path counts the node's siblings, so only the report pays for it.
        return Shuttle().Session->Report() ? GetNodePath(context.SourceNode) : QString();
    });
}

void TRuleBreak::Apply(TContext &context)
{
    const bool stop = MainValue(context, QStringLiteral("true"))->AsBool();
    LogBool(stop);
    if (!stop)
        return;
    // The search starts at the element's own context and goes outwards. Only the first running
    // repetition is marked, so those around it go on; without one the rule has no effect.
    for (TContext *owner = &context; owner; owner = owner->Parent())
        if (owner->RepeatIndex != 0) {
            owner->RepeatBreak = true;
            return;
        }
}
