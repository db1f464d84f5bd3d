/*
 * Scans and evaluates expressions of the form name{arg;arg} by recursive descent, without building
 * a tree. Evaluate starts ScanSequence, which gathers literal text and hands over to Call at a
 * "{"; Call scans its arguments through ScanSequence again, so an inner call is finished before
 * the outer one uses its result. Both share a TState with the read position, and scanning stops on
 * a ";" or "}" without consuming it; NextArg and CloseCall do that. Paths are read through
 * FFrame.Source relative to the context's SourceNode, which is moved for a single read and then
 * put back.
 */
#include "templateproc/core/expr/Zep.Legacy.Scan.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Rule.Types.h"
#include "templateproc/core/base/Zep.TextValue.h"
#include "templateproc/core/expr/Zep.Funct.Types.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    // The context string and the German text together are the key of the translation; if either
    // changes, the entry is no longer found and Qt returns the text as it stands.
    return QCoreApplication::translate("Zep.Legacy", text);
}

// Restores the context's source node when it goes.
class TSourceGuard
{
public:
    explicit TSourceGuard(TContext *context) : FContext(context), FSaved(context->SourceNode) {}
    ~TSourceGuard() { FContext->SourceNode = FSaved; }
    // A copy would write the saved node back a second time, when the node may already have been
    // moved on purpose.
    TSourceGuard(const TSourceGuard &) = delete;
    TSourceGuard &operator=(const TSourceGuard &) = delete;

private:
    TContext *FContext;
    xmlNode *FSaved;
};

bool IsSpecial(QChar c, bool topLevel)
{
    return c == QLatin1Char('{') || c == QLatin1Char('}') || (!topLevel && c == QLatin1Char(';'));
}

// Appends text to a scanned result: text joins text, and an empty result becomes text.
void AppendText(TResult &result, const QString &text)
{
    if (text.isEmpty())
        return;
    if (result.Item.VType == etEmpty) {
        result.Item.Value = text;
        result.Item.VType = etText;
        result.Item.Funct = fuConst;
        return;
    }
    // The type drops to etText even if the first part was a looked-up value, so LookUp takes the
    // joined text as one path: if a holds "x", the argument "{a}/y" is read as "x/y".
    result.Item.Value += text;
    result.Item.VType = etText;
    result.Item.Funct = fuConcat;
}

} // namespace

TEnumFindOptions TLegacyFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultAny};
}

void TFunctionStringsLeg::AddString(const QString &text, TFunction value)
{
    static const struct
    {
        TFunction funct;
        const char *name;
    } names[] = {
        {fuEval, "val"},    {fuValue, "reent"},   {fuIf, "if"},         {fuIfnot, "ifnot"},
        {fuIfdef, "ifdef"}, {fuIfndef, "ifndef"}, {fuSwitch, "case"},   {fuOuter, "outer"},
        {fuOwner, "owner"}, {fuFilter, "filter"}, {fuFormat, "format"}, {fuExtern, "extern"},
        {fuSequel, "sep"},  {fuAsNode, "node"},   {fuRank, "rank"},     {fuList, "list"},
        {fuSet, "set"},
    };
    Q_UNUSED(text);
    // A function missing from the table gets no name here. The qualified call goes past this
    // override, which would otherwise call itself without end.
    for (const auto &name : names)
        if (name.funct == value)
            TEnumStrings::AddString(QLatin1String(name.name), value);
}

void TFunctionStringsLeg::FillNames()
{
    TEnumStrings::FillNames();
    // The aliases go straight to the base class, because this class's AddString ignores its text
    // and would register the long name again.
    TEnumStrings::AddString(QString(), fuEval);
    TEnumStrings::AddString(QStringLiteral("°"), fuValue);
    TEnumStrings::AddString(QStringLiteral("?"), fuIf);
    TEnumStrings::AddString(QStringLiteral("^"), fuOuter);
}

struct TLegScanner::TState
{
    // Held by reference, so the string has to outlive the state.
    const QString &Text;
    qsizetype Pos = 0;

    bool AtEnd() const { return Pos >= Text.size(); }
    QChar At() const { return Text.at(Pos); }
};

void TLegScanner::RaiseNesting() const
{
    throw EFunctError(Tr("Verschachtelung von Ausdrücken fehlerhaft"), FFrame.Param);
}

void TLegScanner::RaiseSurplus(TFunction funct) const
{
    throw EFunctError(
        Tr("Überzähliges Argument bei ZEL-Funktion \"%1\"").arg(TFunctionStringsLeg::AsString(funct)),
        FFrame.Param);
}

TResult TLegScanner::Evaluate(const QString &text)
{
    // Only braces make calls or end the text at the top level (";" is literal there, and a backslash
    // escapes nothing but a brace): a text without them is its own literal. Every copy of a repeated
    // element reads its values anew, most of them plain paths, so they skip the scan.
    if (!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('}'))) {
        TResult result;
        AppendText(result, text);
        result.Item.Origin = text;
        return result;
    }
    try {
        TState state{text};
        TResult result = ScanSequence(state, true);
        // At the top level the scan stops only at the end or at a "}" that no call has opened, so
        // text left over means unbalanced braces.
        if (!state.AtEnd())
            RaiseNesting();
        return result;
    } catch (EFunctError &error) {
        // Caught by reference and rethrown as the same object, so the detail travels on with the
        // error.
        error.AddDetail(text);
        throw;
    }
}

xmlNode *TLegScanner::NodeAt(const QString &path, int outer)
{
    TSourceGuard guard(FFrame.Context);
    if (outer > 0)
        FFrame.Context->SourceNode = FFrame.Context->OuterSource(outer);
    return FFrame.Source->Node(path, FFrame);
}

void TLegScanner::LookUp(TExprItem &item, const QString &filter)
{
    if (item.VType >= etValue)
        return;
    TSourceGuard guard(FFrame.Context);
    if (item.Outer > 0)
        FFrame.Context->SourceNode = FFrame.Context->OuterSource(item.Outer);
    // Phrase keeps the path while Value is overwritten with what was read there, so ifdef can
    // still test the path itself. The type etValue then makes a second LookUp return at once.
    item.Phrase = item.Value.trimmed();
    item.Value = FFrame.Source->Value(item.Phrase, FFrame, filter);
    item.VType = etValue;
}

TResult TLegScanner::ScanSequence(TState &state, bool topLevel)
{
    const qsizetype start = state.Pos;
    TResult result;
    QString literal;
    while (!state.AtEnd()) {
        const QChar c = state.At();
        if (c == QLatin1Char('\\') && state.Pos + 1 < state.Text.size() &&
            IsSpecial(state.Text.at(state.Pos + 1), topLevel)) {
            literal += state.Text.at(state.Pos + 1);
            state.Pos += 2;
            continue;
        }
        // The stop character stays unread: by it the caller tells whether another argument
        // follows, the call closes or the braces do not match.
        if (c == QLatin1Char('}') || (!topLevel && c == QLatin1Char(';')))
            break;
        if (c != QLatin1Char('{')) {
            literal += c;
            ++state.Pos;
            continue;
        }
        // The name runs back from the "{" to a blank, "*" or "-" of the literal text before it.
        qsizetype nameStart = literal.size();
        QChar delimiter;
        if (!literal.isEmpty() && !literal.back().isSpace() &&
            literal.back().category() != QChar::Other_Control) {
            while (nameStart > 0) {
                const QChar before = literal.at(nameStart - 1);
                if (before == QLatin1Char(' ') || before == QLatin1Char('*') || before == QLatin1Char('-')) {
                    delimiter = before;
                    break;
                }
                --nameStart;
            }
        }
        QString name = literal.mid(nameStart);
        int repetition = 1;
        // Trailing carets are counted only for "outer", where they give the default number of
        // levels: "^^{a}" has the name "^" and repetition 2. A name with other characters before
        // its carets keeps them and is decoded as written.
        if (name.endsWith(QLatin1Char('^'))) {
            qsizetype carets = 0;
            while (carets < name.size() && name.at(name.size() - 1 - carets) == QLatin1Char('^'))
                ++carets;
            repetition = int(std::min<qsizetype>(carets, std::numeric_limits<int>::max()));
            if (carets == name.size())
                name = QStringLiteral("^");
        }
        TFunction funct = fuNull;
        if (!TFunctionStringsLeg::Decode(name, funct) || funct == fuNull)
            throw EFunctError(Tr("Der Name \"%1\" einer ZEL-Funktion ist nicht definiert").arg(name),
                              FFrame.Param);
        // A "*" or "-" is removed together with the name, a blank stays in the text. In "Nr. *if{"
        // the name is "if", so cut is 2 + 1 = 3 and "Nr. " remains.
        const qsizetype cut = literal.size() - nameStart +
                              (delimiter == QLatin1Char('*') || delimiter == QLatin1Char('-') ? 1 : 0);
        literal.chop(cut);
        AppendText(result, literal);
        literal.clear();
        TResult call = Call(state, funct, repetition, state.Pos);
        // Setting etFunc gets the item past the check in LookUp even if the call ended as etValue,
        // so its result is read as a path in turn: if a holds "b", "*{a}" gives what b holds.
        if (delimiter == QLatin1Char('*')) {
            // Looked up once more, whatever the call made of it.
            call.Item.VType = etFunc;
            LookUp(call.Item);
            call.Item.VType = etText;
        } else if (call.Item.VType <= etText)
            call.Item.VType = etFunc;
        // A call with neither text nor list leaves the result as it was; if that is still empty,
        // the next call can be taken over whole.
        if (call.Item.Value.isEmpty() && call.List.empty())
            continue;
        // The first part is taken over with its type, outer level and list; of a later call only
        // the text survives.
        if (result.Item.VType == etEmpty)
            result = call;
        else
            AppendText(result, call.Item.Value);
    }
    AppendText(result, literal);
    // The raw text is kept because sort keys are scanned again from it at each node, and set
    // entries carry it as their expression.
    result.Item.Origin = state.Text.mid(start, state.Pos - start);
    return result;
}

TExprItem TLegScanner::ScanArg(TState &state)
{
    return ScanSequence(state, false).Item;
}

TExprItem TLegScanner::ScanLookedUp(TState &state)
{
    TExprItem item = ScanArg(state);
    LookUp(item);
    return item;
}

bool TLegScanner::NextArg(TState &state)
{
    if (state.AtEnd())
        RaiseNesting();
    if (state.At() != QLatin1Char(';'))
        return false;
    ++state.Pos;
    return true;
}

// Steps over an argument without decoding names or reading values, so a branch not taken can
// neither raise an undefined name nor reach the source. Braces are counted to pass the ";" of
// nested calls: from "b{c;d};e" it stops at the ";" before e.
void TLegScanner::SkipArg(TState &state)
{
    int level = 0;
    while (!state.AtEnd()) {
        const QChar c = state.At();
        if (c == QLatin1Char('\\') && state.Pos + 1 < state.Text.size()) {
            state.Pos += 2;
            continue;
        }
        if (level == 0 && (c == QLatin1Char(';') || c == QLatin1Char('}')))
            return;
        if (c == QLatin1Char('{'))
            ++level;
        else if (c == QLatin1Char('}'))
            --level;
        ++state.Pos;
    }
    RaiseNesting();
}

// Each function reads the arguments it knows and leaves the position on the next ";" or "}", so a
// ";" found here is one argument too many.
void TLegScanner::CloseCall(TState &state, TFunction funct)
{
    if (state.AtEnd())
        RaiseNesting();
    if (state.At() == QLatin1Char(';'))
        RaiseSurplus(funct);
    ++state.Pos;
}

TExprItem TLegScanner::ScanWhole(TState &state)
{
    TExprItem item = ScanSequence(state, true).Item;
    if (state.AtEnd())
        RaiseNesting();
    return item;
}

TResult TLegScanner::Call(TState &state, TFunction funct, int repetition, qsizetype brace)
{
    // Calls may nest 200 deep; the 201st raises the error, which bounds the recursion through
    // ScanSequence.
    if (++FDepth > MaxDepth)
        RaiseNesting();
    struct TDepth
    {
        int &Depth;
        ~TDepth() { --Depth; }
    } depth{FDepth};
    ++state.Pos;
    TResult result;
    TExprItem &item = result.Item;
    switch (funct) {
    case fuEval:
        // Takes the first argument whose value is not empty and skips the rest unevaluated: in
        // "{a;b;c}" with a empty and b filled, c is never read.
        do {
            item = ScanLookedUp(state);
            if (!item.Value.isEmpty()) {
                while (NextArg(state))
                    SkipArg(state);
                break;
            }
        } while (NextArg(state));
        break;
    case fuValue: {
        const TExprItem text = ScanWhole(state);
        // Text that is scanned again may itself contain "reent" and so go on without end. The new
        // scanner therefore continues this depth instead of starting at 0, and the limit here is
        // half the usual one, so a "reent" at depth 101 raises the error.
        if (FDepth > MaxDepth / 2)
            RaiseNesting();
        TLegScanner again(FFrame);
        again.FDepth = FDepth;
        TState inner{text.Value};
        item = again.ScanSequence(inner, true).Item;
        if (!inner.AtEnd())
            RaiseNesting();
        break;
    }
    case fuIf:
    case fuIfnot:
    case fuIfdef:
    case fuIfndef: {
        bool chosen = false;
        if (funct == fuIf || funct == fuIfnot) {
            const TExprItem condition = ScanLookedUp(state);
            // The comparison turns the condition round for "ifnot": a false condition equals the
            // false of funct == fuIf, so the first branch is chosen.
            chosen = TDataString::FetchBool(condition.Value) == (funct == fuIf);
        } else {
            const TExprItem condition = ScanArg(state);
            // An argument that was already looked up has its path in Phrase, so "ifdef{{a};x}"
            // asks whether node a exists and not whether a node named by its value does. An empty
            // path counts as undefined.
            const QString path = condition.Phrase.isEmpty() ? condition.Value : condition.Phrase;
            const bool defined = !path.isEmpty() && (path.startsWith(QLatin1Char('$'))
                                                         ? FFrame.Source->IsDefined(path)
                                                         : NodeAt(path, condition.Outer) != nullptr);
            chosen = defined == (funct == fuIfdef);
        }
        if (NextArg(state)) {
            if (chosen)
                item = ScanArg(state);
            else
                SkipArg(state);
            if (NextArg(state)) {
                if (chosen)
                    SkipArg(state);
                else
                    item = ScanArg(state);
            }
        }
        break;
    }
    case fuSwitch: {
        const QVariant selector = TextToVariant(ScanLookedUp(state).Value);
        if (!NextArg(state))
            break;
        // The second argument is the default and is evaluated in any case; a matching constant
        // then replaces it. The loop runs on after a match, so the last of several equal constants
        // wins. With selector 2, "case{n;none;1:one;2:two}" gives "two".
        item = ScanArg(state);
        while (NextArg(state)) {
            qsizetype colon = state.Pos;
            while (colon < state.Text.size() && !QStringView(u";{}:").contains(state.Text.at(colon)))
                ++colon;
            if (colon >= state.Text.size() || state.Text.at(colon) != QLatin1Char(':'))
                throw EFunctError(Tr("Syntax-Fehler: Konstante erwartet"), FFrame.Param);
            const QVariant constant = TextToVariant(state.Text.mid(state.Pos, colon - state.Pos).trimmed());
            state.Pos = colon + 1;
            if (constant == selector)
                item = ScanArg(state);
            else
                SkipArg(state);
        }
        break;
    }
    case fuOuter: {
        item = ScanArg(state);
        // The second argument overrides the carets, unless its value is null. Nothing is read
        // here: the count is stored in Outer, and LookUp or NodeAt climbs that far later.
        int count = repetition;
        if (NextArg(state)) {
            const TExprItem levels = ScanLookedUp(state);
            const QVariant typed = TextToVariant(levels.Value);
            if (!typed.isNull()) {
                bool ok = false;
                count = typed.toInt(&ok);
                if (!ok || typed.typeId() != QMetaType::Int)
                    throw EFunctError(Tr("\"%1\" konnte nicht als Zahl verwendet werden").arg(levels.Value),
                                      FFrame.Param);
            }
        }
        if (count > 0)
            item.Outer = count;
        break;
    }
    case fuOwner: {
        item = ScanArg(state);
        TSourceGuard guard(FFrame.Context);
        // Moved only after the argument was scanned, so calls inside it still read from the usual
        // source node and just the final lookup starts at HtmlNode.
        FFrame.Context->SourceNode = FFrame.Context->HtmlNode;
        LookUp(item);
        break;
    }
    case fuFilter: {
        item = ScanArg(state);
        const TExprItem pattern = NextArg(state) ? ScanArg(state) : TExprItem();
        item.Value = FFrame.Source->Value(item.Value.trimmed(), FFrame, pattern.Value);
        item.VType = etValue;
        break;
    }
    case fuFormat: {
        item = ScanWhole(state);
        item.Value = FFrame.Source->FormatValue(item.Value, FFrame.Context);
        item.VType = etValue;
        break;
    }
    case fuExtern: {
        item = ScanLookedUp(state);
        QString text;
        item.Value = FFrame.Source->ExternRead(item.Value, text) ? text : QString();
        break;
    }
    case fuSequel: {
        const QString separator = ScanArg(state).Value;
        QString joined;
        while (NextArg(state)) {
            const QString value = ScanLookedUp(state).Value;
            // Empty values are left out together with their separator: "sep{, ;a;b;c}" with b
            // empty joins only a and c with one ", ".
            if (!value.isEmpty())
                joined += (joined.isEmpty() ? QString() : separator) + value;
        }
        item.Value = joined;
        item.VType = etValue;
        break;
    }
    case fuAsNode:
        item = ScanArg(state);
        // Marks the path as meant for a node; ScanSequence leaves this type alone, since it ranks
        // above etText.
        item.VType = etNode;
        break;
    case fuRank:
        item = ScanLookedUp(state);
        item.Value = TRuleProperties::Ranking(item.Value);
        break;
    case fuList:
    case fuSet:
        // The loop runs at least once, so the list has a front entry even for empty braces. In a
        // set, text before a ":" becomes the entry's name, provided no ";", "{" or "}" comes
        // first.
        do {
            QString name;
            if (funct == fuSet) {
                qsizetype colon = state.Pos;
                while (colon < state.Text.size() && !QStringView(u";{}:").contains(state.Text.at(colon)))
                    ++colon;
                if (colon < state.Text.size() && state.Text.at(colon) == QLatin1Char(':')) {
                    name = state.Text.mid(state.Pos, colon - state.Pos).trimmed();
                    state.Pos = colon + 1;
                }
            }
            TExprItem entry = ScanArg(state);
            entry.Name = name;
            result.List.push_back(entry);
        } while (NextArg(state));
        item = result.List.front();
        break;
    default:
        break;
    }
    CloseCall(state, funct);
    item.Funct = funct;
    // CloseCall has moved the position past the "}", so the slice from brace on covers both
    // braces.
    if (FFrame.Source->HasReport())
        FFrame.Source->AddTerm(termEval, FFrame.Param,
                               TEnumInfo<TFunction>::Name(funct) + state.Text.mid(brace, state.Pos - brace),
                               item.Value);
    return result;
}
