/*
 * Turns an expression text into a tree of items in one scan from left to right. ScanSequence
 * collects literal runs and calls, ScanCall reads a call's arguments through ScanSequence again,
 * and both share the position FPos and FArgEnd, which tells the caller how the last argument
 * ended. Items refer to the text by slices of start and length. The finished tree is then
 * simplified, given its owners and checked, in that order: owners point at parents, which Simplify
 * may replace, and the checks judge the direct parent that remains.
 */
#include "templateproc/core/expr/Zep.Functs.Parser.h"

#include "templateproc/core/expr/Zep.Functs.Escapes.h"
#include "templateproc/core/expr/Zep.Functs.Table.h"

#include <QCoreApplication>

namespace Functs {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Functs", text);
}

bool IsNameChar(QChar c)
{
    // Letters and digits beyond ASCII end a name: in "Größe{" the name is just "e", and "Größ"
    // stays literal text.
    return c.unicode() < 128 && (c.isLetterOrNumber());
}

bool IsSignName(QChar c)
{
    return QStringView(u"!?^~²³µ").contains(c);
}

// A constant item of the part [start, end) of the expression text.
TItemPtr MakeConstant(const QString &expr, const TExprFrame &frame, qsizetype start, qsizetype end)
{
    auto item = std::make_unique<TConstant>(expr, fuConst, frame);
    item->SetSlice(int(start), int(end - start));
    return item;
}

// A text without braces and escapes holds no call: it scans to one constant of the whole text.
bool IsPlainText(const QString &expr)
{
    for (const QChar c : expr)
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('\\'))
            return false;
    // An empty text is left to the scanner, which yields no item for it.
    return !expr.isEmpty();
}

// How an argument ended.
enum class TArgEnd
{
    Separator,
    Close,
    End,
};

// One parse of one expression text.
class TScanner
{
public:
    TScanner(const QString &expr, const TExprFrame &frame, const TFunctTable &functions)
        : FExpr(expr), FFrame(frame), FFunctions(functions)
    {}

    TItemPtr Run()
    {
        // With inArgs false, "||" and ":=" outside a call are ordinary text. The scan stops early
        // just at a "}" that no call opened.
        TItemPtr root = ScanSequence(false, 0);
        if (FPos < FExpr.size())
            RaiseNesting();
        return root;
    }

private:
    // The item of a function of the table with its argument holder.
    TItemPtr Make(TFunction funct) const
    {
        TItemPtr item = FFunctions.Create(funct, FExpr, FFrame);
        if (item && funct != fuConst)
            item->SetArguments(TArguments::Create(item.get(), FFunctions.Arguments(funct)));
        return item;
    }

    [[noreturn]] void RaiseUndefined(const QString &name) const
    {
        throw EFunctError(Tr("Der Name \"%1\" einer ZEL-Funktion ist nicht definiert").arg(name),
                          FFrame.Param);
    }

    [[noreturn]] void RaiseNesting() const
    {
        throw EFunctError(Tr("Verschachtelung von Ausdrücken fehlerhaft"), FFrame.Param);
    }

    TItemPtr Constant(qsizetype start, qsizetype end) const
    {
        return MakeConstant(FExpr, FFrame, start, end);
    }

    // No parts give nullptr, a single part is handed up as it is, two or more go into a
    // concatenation. FPos must still stand at the end of the parts, since the slice is measured up
    // to it; callers therefore step over "||" or ":=" afterwards.
    TItemPtr Sequence(std::vector<TItemPtr> &parts, qsizetype start) const
    {
        if (parts.empty())
            return nullptr;
        if (parts.size() == 1)
            return std::move(parts.front());
        TItemPtr concat = Make(fuConcat);
        for (TItemPtr &part : parts)
            concat->Arguments()->AddArg(std::move(part));
        concat->SetSlice(int(start), int(FPos - start));
        return concat;
    }

    // Scans up to the end of the text, a "}" (left in place) or, inside arguments, a "||" (consumed).
    TItemPtr ScanSequence(bool inArgs, int depth)
    {
        if (depth > TParser::MaxDepth)
            RaiseNesting();
        const qsizetype start = FPos;
        // Start of the literal text that has not become a constant yet. An escape does not move
        // it, so the backslash stays inside the slice.
        qsizetype run = FPos;
        std::vector<TItemPtr> parts;
        while (FPos < FExpr.size()) {
            const QChar c = FExpr.at(FPos);
            const QChar next = FPos + 1 < FExpr.size() ? FExpr.at(FPos + 1) : QChar();
            if (c == QLatin1Char('\\') && IsEscapable(next)) {
                FPos += 2;
                continue;
            }
            if (c == QLatin1Char('{')) {
                qsizetype constEnd = FPos;
                TItemPtr call = ScanCall(run, constEnd, depth + 1);
                // ScanCall has set constEnd in front of the call's name. In "f{a}" nothing
                // precedes the name, so no empty constant is made.
                if (constEnd > run)
                    parts.push_back(Constant(run, constEnd));
                parts.push_back(std::move(call));
                run = FPos;
                continue;
            }
            // Left in place for the caller: ScanCall steps over it, Run reports it as an error.
            if (c == QLatin1Char('}'))
                break;
            if (inArgs && c == QLatin1Char('|') && next == QLatin1Char('|')) {
                if (FPos > run)
                    parts.push_back(Constant(run, FPos));
                TItemPtr sequence = Sequence(parts, start);
                FPos += 2;
                FArgEnd = TArgEnd::Separator;
                return sequence;
            }
            if (inArgs && c == QLatin1Char(':') && next == QLatin1Char('=')) {
                if (FPos > run)
                    parts.push_back(Constant(run, FPos));
                TItemPtr name = Sequence(parts, start);
                FPos += 2;
                TItemPtr label = Make(fuLabel);
                label->Arguments()->AddArg(std::move(name));
                // The value's scan also consumes the "||" behind it and sets FArgEnd for whoever
                // reads this label. A second ":=" nests: "a:=b:=c" is a label a whose value is the
                // label b.
                TItemPtr value = ScanSequence(true, depth + 1);
                label->Arguments()->AddArg(std::move(value));
                // Leaves out a consumed "||": in "f{a:=b||c}" start is 2 and FPos is 8 after the
                // value, so the slice has 8 - 2 - 2 = 4 characters, "a:=b".
                label->SetSlice(int(start), int((FArgEnd == TArgEnd::Separator ? FPos - 2 : FPos) - start));
                return label;
            }
            ++FPos;
        }
        // A call inside may have left the end of its own last argument behind.
        FArgEnd = FPos < FExpr.size() ? TArgEnd::Close : TArgEnd::End;
        if (FPos > run)
            parts.push_back(Constant(run, FPos));
        return Sequence(parts, start);
    }

    // At the "{" of a call; constEnd becomes the end of the literal text before the call's name.
    TItemPtr ScanCall(qsizetype run, qsizetype &constEnd, int depth)
    {
        // Calls and label values each add a level. Level 200 is still read, level 201 fails.
        if (depth > TParser::MaxDepth)
            RaiseNesting();
        const qsizetype brace = FPos;
        qsizetype nameStart = brace;
        int repetition = 1;
        QString name;
        if (brace > run && IsSignName(FExpr.at(brace - 1))) {
            nameStart = brace - 1;
            if (FExpr.at(nameStart) == QLatin1Char('^')) {
                // Each "^" counts: in "x ^^^{" the brace is at 5 and nameStart goes back to 2, so
                // the repetition is 3 while the name is a single "^". Stopping at run keeps the
                // search out of an earlier call.
                while (nameStart > run && FExpr.at(nameStart - 1) == QLatin1Char('^'))
                    --nameStart;
                repetition = int(std::min<qsizetype>(brace - nameStart, std::numeric_limits<int>::max()));
            }
            name = FExpr.at(brace - 1);
        } else {
            while (nameStart > run && IsNameChar(FExpr.at(nameStart - 1)))
                --nameStart;
            name = FExpr.mid(nameStart, brace - nameStart);
        }
        qsizetype itemStart = nameStart;
        // The sign belongs to the call's slice and not to the text before it: "x°f{a}" gives the
        // constant "x" and a call with the slice "°f{a}".
        if (nameStart > run && FExpr.at(nameStart - 1) == QChar(u'°'))
            --itemStart;
        constEnd = itemStart;

        TFunction funct = fuNull;
        if (!TFunctionStrings::Decode(name, funct) || funct == fuNull)
            RaiseUndefined(name);
        if (funct == fuConst || funct == fuLegacy)
            throw EFunctError(
                Tr("Die %1-Funktion ist hier nicht zulässig").arg(TFunctionStrings::AsString(funct)),
                FFrame.Param);
        // A name of the language that the source's table does not hold is not defined for this source.
        TItemPtr item = Make(funct);
        if (!item)
            RaiseUndefined(name);
        item->SetRepetition(repetition);
        ++FPos;
        bool afterSeparator = false;
        for (;;) {
            TItemPtr arg = ScanSequence(true, depth);
            const TArgEnd end = FArgEnd;
            if (end == TArgEnd::End)
                RaiseNesting();
            // An empty argument counts except when it is the last one after a separator: "f{}"
            // passes one empty argument, "f{a||}" just a, and "f{a||||b}" three with an empty one
            // in the middle.
            if (arg || !afterSeparator || end == TArgEnd::Separator)
                item->Arguments()->AddArg(std::move(arg));
            if (end == TArgEnd::Close) {
                ++FPos;
                break;
            }
            afterSeparator = true;
        }
        item->SetSlice(int(itemStart), int(FPos - itemStart));
        return item;
    }

    const QString &FExpr;
    const TExprFrame &FFrame;
    const TFunctTable &FFunctions;
    qsizetype FPos = 0;
    TArgEnd FArgEnd = TArgEnd::End;
};

bool IsSequenceFunction(TFunction funct)
{
    return funct == fuSequel || funct == fuList || funct == fuSet || funct == fuSort || funct == fuSplit;
}

// A concatenation of one sequence function among blank constants becomes that function.
void Simplify(TItemPtr &item)
{
    if (!item)
        return;
    if (item->Funct() == fuConcat)
        if (TFunctItem *sequel = item->FindSequel(); sequel && IsSequenceFunction(sequel->Funct())) {
            // Taken out first, because the assignment destroys the concatenation together with the
            // blank constants left in it.
            TItemPtr taken = item->Arguments()->Take(sequel);
            item = std::move(taken);
        }
    TArguments *args = item->Arguments();
    if (!args)
        return;
    // By index: a call may have tens of thousands of arguments.
    for (int i = 0; i < args->ArgCount(); ++i) {
        // Ownership leaves the list during the recursion, which may replace the item; SetArg puts
        // the result back at the same index.
        TItemPtr own = args->TakeAt(i);
        if (!own)
            continue;
        Simplify(own);
        args->SetArg(i, std::move(own));
    }
}

void SetOwners(TFunctItem *item)
{
    if (TArguments *args = item->Arguments())
        for (int i = 0; i < args->ArgCount(); ++i)
            if (TFunctItem *arg = args->GetArg(i)) {
                arg->SetOwner(item);
                SetOwners(arg);
            }
}

void CheckPlaces(TFunctItem *item)
{
    TArguments *args = item->Arguments();
    if (!args)
        return;
    for (int i = 0; i < args->ArgCount(); ++i) {
        TFunctItem *arg = args->GetArg(i);
        if (!arg)
            continue;
        const TParamName param = arg->Frame().Param;
        // A split needs a parent with an open argument list. A set must be a direct argument of
        // list, in an expression for one of the three parameters. Blanks around the set do not
        // matter, since Simplify has already removed the concatenation they caused.
        const bool misplaced =
            (arg->Funct() == fuSplit && !args->IsArbitary()) ||
            (arg->Funct() == fuSet &&
             (item->Funct() != fuList || (param != parValue && param != parSource && param != parAttrs)));
        if (misplaced)
            throw EFunctError(Tr("Die %1-Funktion ist hier nicht zulässig").arg(arg->FunctionName()), param);
        arg->Validate();
        CheckPlaces(arg);
    }
}

} // namespace

TItemPtr TParser::Execute(const QString &expr, const TExprFrame &frame)
{
    // The table comes from the frame's source, so the source must not be null here.
    return Execute(expr, frame, frame.Source->Functions());
}

TItemPtr TParser::Execute(const QString &expr, const TExprFrame &frame, const TFunctTable &functions)
{
    // Must come before the plain-text test and the scan, which would make a constant of such a
    // text or read its braces as calls.
    if (expr.startsWith(QLatin1String("Json.Text="), Qt::CaseInsensitive)) {
        auto item = std::make_unique<TExpression>(expr, fuConst, frame);
        item->SetSlice(0, int(expr.size()));
        return item;
    }
    // Rules of repeated elements parse the same plain texts for every copy: no scan for them.
    if (IsPlainText(expr))
        return MakeConstant(expr, frame, 0, expr.size());
    try {
        TItemPtr root = TScanner(expr, frame, functions).Run();
        Simplify(root);
        if (root) {
            SetOwners(root.get());
            CheckPlaces(root.get());
        }
        return root;
    } catch (EZelError &error) {
        error.AddDetail(expr);
        throw;
    }
}

} // namespace Functs
