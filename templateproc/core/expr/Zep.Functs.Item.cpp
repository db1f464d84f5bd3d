/*
 * Evaluates the nodes of a parsed expression and converts their values for the rules that read
 * them. Evaluate calls Bind, which fills FData or returns nullptr for nothing; a conversion such
 * as AsValue or AsNumber then reads that data, looks its text up as a path in the source and
 * stores the outcome through SetData. WithDefault wraps most conversions and repeats them on the
 * rule's default item when the data is missing or invalid afterwards, so SetCallback must have run
 * by then. Bind also writes the context into the item's own frame, which the lookups and report
 * lines use later.
 */
#include "templateproc/core/expr/Zep.Functs.Item.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/expr/Zep.Functs.Escapes.h"
#include "templateproc/core/expr/Zep.Functs.Table.h"
#include "templateproc/core/xml/Zep.Report.Types.h"

#include <QCoreApplication>

namespace Functs {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Functs", text);
}

// The report text of an argument in an evaluation line.
QString ArgumentReport(TFunctItem *owner, TFunctItem *argument)
{
    // The data is asked from the owner through the virtual DataOf, so an owner class can report
    // something other than the argument's own data.
    TData *data = argument ? owner->DataOf(argument) : nullptr;
    if (!data)
        return QStringLiteral("ø");
    if (!data->IsValid())
        return QStringLiteral("▪");
    // Longer texts are cut so that the result is 60 characters again: 56 of the text and 4 for the
    // ellipsis with its blank.
    QString text = data->FetchReport();
    if (text.size() > 60)
        text = text.left(56) + QStringLiteral(" ...");
    return text;
}

} // namespace

TFunctItem::TFunctItem(const QString &expr, TFunction funct, const TExprFrame &frame)
    : FFunct(funct), FExpr(expr), FFrame(frame)
{}

TFunctItem::~TFunctItem() = default;

void TFunctItem::SetSlice(int position, int length)
{
    FParPos = position;
    FParLen = length;
}

// A single item is a list of one, itself; the index is ignored, so range checks are left to the
// list classes.
TFunctItem *TFunctItem::GetItem(int)
{
    return this;
}

TFunctItem *TFunctItem::Evaluation(TFunctItem *item, TContext *context)
{
    return item ? item->Evaluate(context) : nullptr;
}

// Separates "nothing" from an error. A nullptr from Bind is a legal empty result and is passed on,
// whereas an item that comes back without data raises an error unless its function is fuNull or
// fuLegacy. Callers must use the returned item, which may be another one than this.
TFunctItem *TFunctItem::Evaluate(TContext *context)
{
    TFunctItem *result = Bind(context);
    if (!result || result->GetData() || result->Funct() == fuNull || result->Funct() == fuLegacy)
        return result;
    RaiseNoData();
}

void TFunctItem::RaiseNoData()
{
    throw EFunctError(Tr("Die %1-Funktion hat kein Daten-Objekt").arg(FunctionName()), FFrame.Param);
}

// Overrides call this first: it stores the context that Present and the conversions read from the
// frame, and marks the item bound so that Present can reuse it.
TFunctItem *TFunctItem::Bind(TContext *context)
{
    FFrame.Context = context;
    FValid = true;
    return this;
}

QString TFunctItem::AsCleanText()
{
    return Unescaped(Content());
}

QString TFunctItem::DataText()
{
    TData *data = GetData();
    return data ? data->FetchText() : QString();
}

QString TFunctItem::GetText()
{
    return DataText();
}

// A lookup can run under a context the owner has changed; AdjustContext gives the owner the chance
// to put it right again before evaluation goes on.
QString TFunctItem::LookUp(const QString &path, const QString &filter)
{
    const QString value = FFrame.Source->Value(path, FFrame, filter);
    if (FOwner)
        FOwner->AdjustContext();
    return value;
}

QString TFunctItem::GetValue()
{
    return LookUp(DataText().trimmed());
}

QString TFunctItem::Content() const
{
    return FExpr.mid(FParPos, FParLen);
}

QVariant TFunctItem::GetVariant()
{
    TData *data = GetData();
    return data ? data->FetchVariant() : QVariant();
}

QVariant TFunctItem::AsCompare()
{
    TData *data = GetData();
    return data ? data->FetchCompare() : QVariant();
}

xmlNode *TFunctItem::GetNode()
{
    xmlNode *node = FFrame.Source->Node(DataText().trimmed(), FFrame);
    if (FOwner)
        FOwner->AdjustContext();
    return node;
}

TNodeListRef TFunctItem::AsNodes()
{
    TNodeListRef nodes = FFrame.Source->Nodes(DataText().trimmed(), FFrame);
    if (FOwner)
        FOwner->AdjustContext();
    return nodes;
}

// The set is built on the first call and kept, so later calls return the same object, which this
// item owns. Key and order are fetched from the rule through the demand callback; a key item that
// is null counts as no key at all.
TFunctItem *TFunctItem::GetNodeSet()
{
    if (!FNodeSet) {
        TFunctItem *key = FDemand ? FDemand(parKey) : nullptr;
        TFunctItem *order = FDemand ? FDemand(parOrder) : nullptr;
        if (key && key->IsNull())
            key = nullptr;
        FNodeSet = FFrame.Source->Functions().NodeSet(FExpr, FFrame, AsNodes(), key, order);
    }
    return FNodeSet.get();
}

// The item set by SetNameFunct has precedence; the label of the data's own node is used only when
// that gives no name.
QString TFunctItem::GetName()
{
    QString name = FNameFunct ? FNameFunct->GetName() : QString();
    TData *data = GetData();
    if (name.isEmpty() && data && data->IsNode())
        name = FFrame.Source->NodeLabel(data->FetchNode(), FFrame);
    return name;
}

TAttrs TFunctItem::GetAttrs()
{
    const QString name = GetName();
    return {TAttr{name.isEmpty() ? QStringLiteral("attr") : name, GetText()}};
}

TData *TFunctItem::DataOf(TFunctItem *item)
{
    return item->GetData();
}

// Both callbacks are only stored here. The default is not evaluated until a conversion finds the
// value missing.
void TFunctItem::SetCallback(const TDefaultItem &dflt, const TDemandItem &demand)
{
    FDefault = dflt;
    FDemand = demand;
}

QString TFunctItem::FunctionName() const
{
    return TFunctionStrings::AsString(FFunct);
}

void TFunctItem::SetParam(TParamName param)
{
    FFrame.Param = param;
    if (FArguments)
        for (int i = 0; i < FArguments->ArgCount(); ++i)
            if (TFunctItem *arg = FArguments->GetArg(i))
                arg->SetParam(param);
}

// Clears the flag but leaves the data in place. The flag alone makes Present evaluate an argument
// again, which is needed when the same tree is evaluated for another context node.
void TFunctItem::Unbind()
{
    FValid = false;
    if (FArguments)
        for (int i = 0; i < FArguments->ArgCount(); ++i)
            if (TFunctItem *arg = FArguments->GetArg(i))
                arg->Unbind();
}

void TFunctItem::ReportParser()
{
    if (!FFrame.Source->HasReport())
        return;
    if (FArguments)
        for (int i = 0; i < FArguments->ArgCount(); ++i)
            if (TFunctItem *arg = FArguments->GetArg(i))
                arg->ReportParser();
    FFrame.Source->AddTerm(termParse, FFrame.Param, Content(), FunctionName());
}

// Exactly one earlier value is kept, for the "before" side of ReportConv. A pointer to the current
// data therefore survives one call of SetData and is invalid after the second.
void TFunctItem::SetData(TDataPtr data)
{
    FDataInput = std::move(FData);
    FData = std::move(data);
}

TFunctItem *TFunctItem::Arg(int index) const
{
    return FArguments ? FArguments->GetArg(index) : nullptr;
}

// An argument already bound with data is not evaluated again, so repeated access costs nothing
// until Unbind clears the flag. Otherwise the result of Evaluate is returned, which may be nullptr
// or an item other than the argument.
TFunctItem *TFunctItem::Present(TFunctItem *argument)
{
    if (!argument)
        return nullptr;
    if (argument->Valid() && argument->GetData())
        return argument;
    return argument->Evaluate(FFrame.Context);
}

TFunctItem *TFunctItem::Present(int index)
{
    return Present(Arg(index));
}

void TFunctItem::ReportEval()
{
    // Items without arguments write no evaluation line. With arguments a and b the line reads
    // name{a||b}, followed by the result.
    if (!FArguments || !FFrame.Source->HasReport())
        return;
    QStringList args;
    for (int i = 0; i < FArguments->ArgCount(); ++i)
        args.append(ArgumentReport(this, FArguments->GetArg(i)));
    TData *data = GetData();
    FFrame.Source->AddTerm(FFunct == fuExtern ? termExt : termEval, FFrame.Param,
                           QStringLiteral("%1{%2}").arg(FunctionName(), args.join(QStringLiteral("||"))),
                           data ? data->FetchReport() : QStringLiteral("ø"));
}

void TFunctItem::ReportConv(const QString &kind, TData *previous)
{
    if (!previous || !FFrame.Source->HasReport())
        return;
    const QString before = previous->FetchReport();
    TData *data = GetData();
    const QString after = data ? data->FetchReport() : QString();
    // A conversion that leaves the report text unchanged is not worth a line and is left out.
    if (before != after)
        FFrame.Source->AddTerm(termConv, FFrame.Param, QStringLiteral("%1(%2)").arg(kind, before), after);
}

// The data is tested after the conversion because many conversions replace it: what counts is
// whether the converted value is missing, not the text it came from. The conversion is applied to
// the default item directly, so that item's own default is not consulted here. The return type
// follows the conversion, which lets one template serve texts, numbers, nodes and lists.
template <class F>
auto TFunctItem::WithDefault(F conversion) -> decltype(conversion(this))
{
    auto result = conversion(this);
    TData *data = GetData();
    if ((!data || !data->IsValid()) && FDefault) {
        TFunctItem *dflt = FDefault(FFrame.Context);
        if (dflt && dflt->Funct() != fuNull) {
            // Remembered so that AsFinalNode and callers of DefItem can tell which item supplied
            // the value.
            FDefItem = dflt;
            result = conversion(dflt);
        }
    }
    return result;
}

QString TFunctItem::AsText()
{
    return WithDefault([](TFunctItem *item) {
        const QString text = item->GetText();
        item->ReportEval();
        return text;
    });
}

QString TFunctItem::AsValue()
{
    return WithDefault([](TFunctItem *item) {
        const QString value = item->GetValue();
        // The looked-up value replaces the path text as data, so that WithDefault judges the value
        // and the report shows it.
        item->SetData(std::make_unique<TDataString>(value));
        item->ReportEval();
        return value;
    });
}

// Formats the looked-up value with the item's context. The unformatted data is moved to
// FDataInput, which ReportConv needs to show the text before and after formatting.
QString TFunctItem::AsFinal()
{
    return WithDefault([](TFunctItem *item) {
        const QString text = item->FFrame.Source->FormatValue(item->GetValue(), item->FFrame.Context);
        TDataPtr previous = std::move(item->FData);
        item->FData = std::make_unique<TDataString>(text);
        item->FDataInput = std::move(previous);
        item->ReportEval();
        item->ReportConv(QStringLiteral("format"), item->FDataInput.get());
        return text;
    });
}

// Data that is already there is returned in its own type without a path lookup; only an item
// without data goes through GetValue. AsVarValue differs in that it performs the lookup in both
// cases.
QVariant TFunctItem::AsVariant()
{
    return WithDefault([](TFunctItem *item) {
        if (TData *data = item->GetData())
            return data->FetchVariant();
        item->SetData(std::make_unique<TDataString>(item->GetValue()));
        return item->FData->FetchVariant();
    });
}

QVariant TFunctItem::AsVarValue()
{
    return WithDefault([](TFunctItem *item) {
        item->SetData(std::make_unique<TDataString>(item->GetValue()));
        return item->FData->FetchVariant();
    });
}

// The looked-up text is wrapped in a temporary data object because the target type creates itself
// from another data object. After SetData the former data is in FDataInput, so the conversion line
// compares the expression's text with the number.
int TFunctItem::AsNumber()
{
    return WithDefault([](TFunctItem *item) {
        TDataString value(item->GetValue());
        item->SetData(TDataNumb::CreateFrom(&value));
        item->ReportEval();
        item->ReportConv(QStringLiteral("number"), item->FDataInput.get());
        return item->FData->FetchNumber();
    });
}

double TFunctItem::AsFloat()
{
    return WithDefault([](TFunctItem *item) {
        double number = 0;
        // A text that already is a number is returned at once, without lookup, report line or
        // change of data. So 1.5 is taken as the number 1.5 and not searched for as a path.
        if (TData::IsFloat(item->GetText(), number))
            return number;
        TDataString value(item->GetValue());
        item->SetData(TDataFloat::CreateFrom(&value));
        item->ReportEval();
        item->ReportConv(QStringLiteral("float"), item->FDataInput.get());
        return item->FData->FetchFloat();
    });
}

bool TFunctItem::AsBool()
{
    return WithDefault([](TFunctItem *item) {
        TDataString value(item->GetValue());
        item->SetData(TDataBool::CreateFrom(&value));
        item->ReportEval();
        item->ReportConv(QStringLiteral("boolean"), item->FDataInput.get());
        return item->FData->FetchBoolean();
    });
}

// Joins the markup of the nodes in list order; a missing list gives an empty text.
QString TFunctItem::AsXML()
{
    return WithDefault([](TFunctItem *item) {
        const TNodeListRef nodes = item->AsNodes();
        QString xml;
        if (nodes)
            for (int i = 0; i < nodes->length(); ++i)
                xml += NodeXml(nodes->item(i));
        item->SetData(std::make_unique<TDataString>(xml));
        item->ReportEval();
        item->ReportConv(QStringLiteral("xml"), item->FDataInput.get());
        return xml;
    });
}

xmlNode *TFunctItem::AsFinalNode()
{
    const QString text = AsFinal();
    // FDefItem stays set from earlier conversions, so it alone does not prove that the default was
    // used this time. The item's own data is tested as well before the default is preferred.
    TFunctItem *item = FDefItem && (!FData || !FData->IsValid()) ? FDefItem : this;
    return text.isEmpty() ? nullptr : item->FData->FetchNode();
}

xmlNode *TFunctItem::AsNode()
{
    return WithDefault([](TFunctItem *item) {
        xmlNode *node = item->GetNode();
        item->SetData(std::make_unique<TDataNode>(node));
        return node;
    });
}

TNodeListRef TFunctItem::AsNodeList()
{
    return WithDefault([](TFunctItem *item) {
        TNodeListRef nodes = item->AsNodes();
        item->SetData(std::make_unique<TDataNodeList>(nodes));
        return nodes;
    });
}

TFunctItem *TFunctItem::AsNodeSet()
{
    return WithDefault([](TFunctItem *item) {
        // The set must be fetched before SetData, since building it reads the path text from the
        // current data. The item then takes over the set's node list, which is what WithDefault
        // tests.
        TFunctItem *set = item->GetNodeSet();
        TData *data = set ? set->GetData() : nullptr;
        item->SetData(std::make_unique<TDataNodeList>(data ? data->FetchNodeList() : nullptr));
        return set;
    });
}

TFunctItem *TFunctItem::AsList()
{
    return WithDefault([](TFunctItem *item) {
        // The list itself is returned and the data stays as it is; the report gets only the number
        // of elements.
        TFunctItem *list = item->GetList();
        if (item->FFrame.Source->HasReport())
            item->FFrame.Source->AddTerm(termEval, item->FFrame.Param,
                                         QStringLiteral("%1{%2}").arg(item->FunctionName(), item->Content()),
                                         IndexLogText(list ? list->GetCount() : 0));
        return list;
    });
}

TAttrs TFunctItem::AsAttrs()
{
    return WithDefault([](TFunctItem *item) {
        TAttrs attrs = item->GetAttrs();
        item->ReportEval();
        return attrs;
    });
}

// Works on the unescaped text of the item, not on its value. Names the source recognises as
// variables are checked there, anything else is searched as a node. Neither overload uses
// WithDefault, so a default value cannot make a missing name count as defined.
bool TFunctItem::AsDefined()
{
    const QString clean = AsCleanText();
    bool defined = false;
    if (FFrame.Source->IsVariable(clean))
        defined = FFrame.Source->IsDefined(clean);
    else {
        xmlNode *node = nullptr;
        return AsDefined(node);
    }
    SetData(std::make_unique<TDataBool>(defined));
    ReportConv(QStringLiteral("defined"), FDataInput.get());
    return defined;
}

bool TFunctItem::AsDefined(xmlNode *&node)
{
    node = nullptr;
    try {
        node = GetNode();
    } catch (const Exception &error) {
        // An error whose message mentions "namespace" means here that the node does not exist, so
        // the result is false; other errors go on to the caller.
        if (!error.message().contains(QLatin1String("namespace")))
            throw;
    }
    SetData(std::make_unique<TDataBool>(node != nullptr));
    ReportConv(QStringLiteral("defined"), FDataInput.get());
    return node != nullptr;
}

// The text is kept in FText because no slice is set: position and length stay 0, and the base
// class would cut an empty content.
TConstant::TConstant(const QString &text, const TExprFrame &frame)
    : TFunctItem(text, fuConst, frame), FText(text), FOwnText(true)
{}

QString TConstant::Content() const
{
    return FOwnText ? FText : TFunctItem::Content();
}

TFunctItem *TConstant::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    // Only a slice of template source carries escaping backslashes; a text handed in as a value is
    // taken literally.
    const QString text = FOwnText ? FText : Unescaped(Content());
    // An empty constant evaluates to nothing, so Evaluate returns nullptr instead of raising the
    // error for missing data.
    if (text.isEmpty())
        return nullptr;
    SetData(std::make_unique<TDataString>(text));
    return this;
}

bool TConstant::IsEmpty() const
{
    return Content().trimmed().isEmpty();
}

QString TConcat::AsCleanText()
{
    return DataText();
}

// Blank constants around the function do not matter: " ", a sequence function and " " give that
// function. A part with other text, or a second sequence function, makes the result nullptr,
// because the whole is then a text.
TFunctItem *TConcat::FindSequel()
{
    TFunctItem *sequel = nullptr;
    for (int i = 0; i < FArguments->ArgCount(); ++i) {
        TFunctItem *arg = FArguments->GetArg(i);
        if (!arg || (arg->Funct() == fuConst && arg->IsEmpty()))
            continue;
        if (!arg->IsSequel() || sequel)
            return nullptr;
        sequel = arg;
    }
    return sequel;
}

// Missing arguments and those that evaluate to nothing add no text. If nothing remains, the
// concatenation itself is nothing, which lets a default take its place.
TFunctItem *TConcat::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    QString text;
    for (int i = 0; i < FArguments->ArgCount(); ++i)
        if (TFunctItem *arg = Present(i))
            text += arg->GetText();
    if (text.isEmpty())
        return nullptr;
    SetData(std::make_unique<TDataString>(text));
    return this;
}

// Takes the complete FExpr, not the slice. Data is set even for an empty text, so this evaluates
// to an item and not to nullptr.
TFunctItem *TExpression::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    SetData(std::make_unique<TDataString>(FExpr));
    return this;
}

// Reads the node from the function's own data; the base class would search the source with the
// text as a path.
xmlNode *TReturn::GetNode()
{
    TData *data = GetData();
    return data ? data->FetchNode() : nullptr;
}

TNodeListRef TReturn::AsNodes()
{
    TData *data = GetData();
    return data ? data->FetchNodeList() : nullptr;
}

// The caller receives the chosen argument itself. The copy on this item serves its own report
// line, and converting it does not touch the argument's data.
TFunctItem *TTransparent::Evaluate(TContext *context)
{
    TFunctItem *result = TFunctItem::Evaluate(context);
    if (!result)
        return nullptr;
    SetData(TDataString::CreateFrom(result->GetData()));
    ReportEval();
    return result;
}

} // namespace Functs
