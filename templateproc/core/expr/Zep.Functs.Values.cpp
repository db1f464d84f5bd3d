/*
 * Computes the results of functions from their arguments when they are bound. A Bind first runs
 * the base Bind, then fetches arguments with Present, stores its result through SetData and
 * returns the item itself, or nullptr when it yields nothing. Where FNameFunct is set, it points
 * to the argument that gives the item its name. TCasting differs: it stores no data and hands out
 * that of its argument.
 */
#include "templateproc/core/expr/Zep.Functs.Values.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.Rule.Types.h"
#include "templateproc/core/expr/Zep.Functs.Parser.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>

#include <libxml/tree.h>

namespace Functs {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Functs", text);
}

} // namespace

TFunctItem *TValue::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *arg = Present(0);
    if (!arg)
        return nullptr;
    FNameFunct = arg;
    SetData(std::make_unique<TDataString>(arg->AsValue()));
    return this;
}

TParse::~TParse() = default;

// CheckPlaces calls this on arguments while a tree is being parsed, so a surplus argument fails
// there and not at evaluation.
void TParse::Validate()
{
    if (Arg(1))
        throw EFunctError(Tr("Überzähliges Argument bei ZEL-Funktion \"%1\"").arg(FunctionName()),
                          FFrame.Param);
}

TFunctItem *TParse::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *arg = Present(0);
    if (!arg)
        return nullptr;
    const QString value = arg->AsValue();
    if (value.isEmpty())
        return nullptr;
    // A value that parses to itself again would recurse without end.
    static thread_local int depth = 0;
    // The counter covers the nested Binds of one thread: 200 may be active at once, the next one
    // throws.
    if (depth >= TParser::MaxDepth)
        throw EFunctError(Tr("Verschachtelung von Ausdrücken fehlerhaft"), FFrame.Param);
    ++depth;
    // Set up right after the increment, so that the count also drops when parsing or evaluation
    // throws.
    const auto leave = qScopeGuard([] { --depth; });
    FTree.reset();
    FTree = TParser::Execute(value, FFrame);
    TFunctItem *result = Evaluation(FTree.get(), context);
    if (!result)
        return nullptr;
    // Just the text of the result is kept; nodes that the inner expression selected are not passed
    // on.
    SetData(std::make_unique<TDataString>(result->GetText()));
    return this;
}

TFunctItem *TSequel::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *separator = Present(0);
    FSeparator = separator ? separator->GetText() : QStringLiteral(",");
    // A further Bind must not append to the result of the last one.
    FResult.clear();
    for (TArgumentEnumerator args = Args(1); args.MoveNext();)
        if (TFunctItem *item = Present(args.Current()))
            AddItem(item);
    // Arguments that are all missing or empty yield nothing, not an empty text.
    if (FResult.isEmpty())
        return nullptr;
    SetData(std::make_unique<TDataString>(FResult));
    return this;
}

void TSequel::AddItem(TFunctItem *item)
{
    Append(item->AsValue());
}

// An empty result stands for "nothing added yet". The values "", "a", "", "b" with "," give
// "a,,b": the leading empty value leaves no trace, the later one keeps its separator.
void TSequel::Append(const QString &text)
{
    if (FResult.isEmpty())
        FResult = text;
    else
        FResult += FSeparator + text;
}

void TSequel2::AddItem(TFunctItem *item)
{
    switch (item->Funct()) {
    case fuAsNodes:
        // Without a node list nothing is added; there is no fallback to the value of the item.
        if (const TNodeListRef nodes = item->AsNodes())
            for (int i = 0; i < nodes->length(); ++i)
                Append(NodeText(nodes->item(i)));
        return;
    case fuList:
    case fuSet:
    case fuSort:
        for (int i = 0; i < item->GetCount(); ++i)
            if (TFunctItem *element = item->GetItem(i))
                Append(element->AsValue());
        return;
    default:
        TSequel::AddItem(item);
    }
}

TData *TEqual::DataOf(TFunctItem *item)
{
    return item->DataInput() ? item->DataInput() : item->GetData();
}

TFunctItem *TEqual::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *first = Present(0);
    TFunctItem *second = Present(1);
    const QString firstXml = first ? first->AsXML() : QString();
    const QString secondXml = second ? second->AsXML() : QString();
    // A missing argument counts as empty XML, so two missing arguments are equal. The function
    // yields a result in either case.
    SetData(std::make_unique<TDataBool>(firstXml == secondXml));
    return this;
}

TFunctItem *TFilter::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *path = Present(0);
    if (!path)
        return nullptr;
    TFunctItem *pattern = Present(1);
    FNameFunct = path;
    SetData(std::make_unique<TDataString>(
        LookUp(path->GetText().trimmed(), pattern ? pattern->GetText() : QString())));
    return this;
}

TFunctItem *TFormat::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *value = Present(0);
    if (!value)
        return nullptr;
    FNameFunct = value;
    const QString text = value->AsValue();
    if (TFunctItem *format = Present(1)) {
        // The format is set on a child context, so it applies to this one value and leaves the
        // caller's context unchanged.
        TContext child(context);
        child.SetFormat(format->GetText());
        SetData(std::make_unique<TDataString>(FFrame.Source->FormatValue(text, &child)));
    } else
        SetData(std::make_unique<TDataString>(FFrame.Source->FormatValue(text, context)));
    return this;
}

TFunctItem *TRegExp::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *value = Present(0);
    TFunctItem *pattern = Present(1);
    if (!value || !pattern)
        return nullptr;
    FNameFunct = value;
    const QRegularExpression expression(pattern->GetText());
    // Tested before matching, because an invalid expression would otherwise look like one that
    // finds nothing.
    if (!expression.isValid())
        throw EFunctError(Tr("Regulärer Ausdruck \"%1\" ist fehlerhaft: %2")
                              .arg(pattern->GetText(), expression.errorString()),
                          FFrame.Param);
    // The whole first match, whatever groups the pattern has: "[0-9]+" in "ab12c34" gives "12".
    // Without a match the result is an empty text, not nullptr.
    SetData(std::make_unique<TDataString>(expression.match(value->AsValue()).captured(0)));
    return this;
}

TFunctItem *TExtern::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *value = Present(0);
    if (!value)
        return nullptr;
    QString text;
    // A failed read yields nothing, which differs from a successful read of an empty text.
    if (!FFrame.Source->ExternRead(value->AsValue(), text))
        return nullptr;
    FNameFunct = value;
    SetData(std::make_unique<TDataString>(text));
    return this;
}

TFunctItem *TScript::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *script = Present(0);
    if (!script)
        throw EFunctError(Tr("JavaScript-Datei fehlt"), FFrame.Param);
    TFunctItem *call = Present(1);
    if (!call)
        throw EFunctError(Tr("JavaScript-Funktionsaufruf fehlt"), FFrame.Param);
    TFunctItem *body = Present(2);
    // The flag tells a missing page body from an empty one, as both arrive as an empty text.
    SetData(std::make_unique<TDataString>(FFrame.Source->ExecuteScript(script->GetText(), call->GetText(),
                                                                       body ? body->AsValue() : QString(),
                                                                       body != nullptr, FFrame.Param)));
    return this;
}

TFunctItem *TRank::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *rule = Present(0);
    if (!rule)
        return nullptr;
    SetData(std::make_unique<TDataString>(TRuleProperties::Ranking(rule->AsValue())));
    return this;
}

TFunctItem *TReturnNode::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *text = Present(0);
    if (!text)
        return nullptr;
    // The subclass decides through ParseText how the text becomes a node.
    SetData(std::make_unique<TXmlNode>(ParseText(text->AsValue())));
    return this;
}

xmlNode *TParseXml::ParseText(const QString &text)
{
    return FFrame.Source->ParseXml(text);
}

xmlNode *TParseMd::ParseText(const QString &text)
{
    return FFrame.Source->ParseMd(text);
}

TNodeListRef TParseMd::AsNodes()
{
    TData *data = GetData();
    xmlNode *node = data ? data->FetchNode() : nullptr;
    if (!node)
        return nullptr;
    // An element without children gives an empty list; nullptr is returned just when there is no
    // node. The walk covers all direct children, text nodes included.
    auto nodes = std::make_shared<TXMLDOMNodeList>();
    for (xmlNode *child = node->children; child; child = child->next)
        nodes->AddNode(child);
    return nodes;
}

// Reads the argument's data at the time of the call, so the conversion done by Cast shows here.
// Without a bound argument there is no data.
TData *TCasting::GetData()
{
    return FArgument ? FArgument->GetData() : nullptr;
}

TFunctItem *TCasting::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    // Overwritten on each Bind, so a missing argument also clears the pointer of an earlier
    // evaluation.
    FArgument = Present(0);
    if (!FArgument)
        return nullptr;
    FNameFunct = FArgument;
    Cast(FArgument);
    return this;
}

// The returned values are dropped on purpose: the calls matter for the converted data they leave
// in the argument, which GetData passes on. A function without a case of its own is converted to a
// node list.
void TCasting::Cast(TFunctItem *argument)
{
    switch (FFunct) {
    case fuAsText:
        argument->AsText();
        break;
    case fuAsValue:
        argument->AsValue();
        break;
    case fuAsNumb:
        argument->AsNumber();
        break;
    case fuAsFloat:
        argument->AsFloat();
        break;
    case fuAsBool:
        argument->AsBool();
        break;
    case fuAsXml:
        argument->AsXML();
        break;
    case fuAsNode:
        argument->AsNode();
        break;
    default:
        argument->AsNodeList();
        break;
    }
}

} // namespace Functs
