/*
 * Holds the parameters of a rule, taken from an element's namespace declarations, attributes and
 * text, and evaluates them on request. Append fills the list, Prepare sets the source and unfolds
 * a set into single parameters, and the Value methods then deliver results. TParameter parses and
 * evaluates its expression once and keeps both. Being asked for makes a parameter legal, so
 * Validate belongs after the rule's reads, when it can reject what nobody asked for.
 */
#include "templateproc/core/expr/Zep.Params.h"

#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/expr/Zep.Functs.Nodes.h"

#include <QCoreApplication>

#include <libxml/tree.h>

using namespace Functs;

namespace {

const char *const TemplateNamespace = "urn:xslt-zel";

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Params", text);
}

QString Utf8(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

} // namespace

TParameter::TParameter(const QString &name, const QString &expr) : FValue(expr)
{
    FName = TParamStrings::Decode(name, FDisabled);
    // An empty expression disables the parameter, so lookups pass over it and a default can take
    // its place.
    FDisabled = FDisabled || expr.isEmpty();
    FLegal = FName == parValue || FName == parDefault;
}

TParameter::TParameter(TParamName name, const QString &expr)
    : FName(name), FLegal(name == parValue || name == parDefault), FDisabled(expr.isEmpty()), FValue(expr)
{}

TParameter::TParameter(const QString &name, TFunctItem *result, const QString &expr) : TParameter(name, expr)
{
    // The item comes already evaluated and is not owned here; Evaluate returns it without parsing
    // the expression text.
    FResult = result;
    if (FResult)
        FResult->SetParam(FName);
}

TParameter::~TParameter() = default;

QString TParameter::FriendlyName(TParamName name)
{
    return TParamStrings::AsString(name);
}

bool TParameter::Find(TParamName name, TParameter *&found)
{
    if (name != FName || name == parNone)
        return false;
    // Marked before the check for disabled: the question alone shows that the name is permitted
    // here.
    FLegal = true;
    if (FDisabled)
        return false;
    found = this;
    return true;
}

QString TParameter::AsExpr()
{
    return FValue;
}

QString TParameter::AsExpr(TParamName name, const QString &dflt)
{
    TParameter *found = nullptr;
    return Find(name, found) ? found->AsExpr() : dflt;
}

QString TParameter::AsExpr(const QString &name, const QString &dflt)
{
    return AsExpr(TParamStrings::DecodeSave(name), dflt);
}

TFunctItem *TParameter::Value(IExprSource *source, TContext *context)
{
    return Evaluate(TExprFrame{source, context, FName}, nullptr, nullptr);
}

TFunctItem *TParameter::Parsed(TExprFrame frame)
{
    if (!FRoot) {
        // The frame is a copy, so naming this parameter in it for error messages does not reach
        // the caller's frame.
        frame.Param = FName;
        if (frame.Source->HasReport())
            frame.Source->AddTerm(termParam, FName, FValue, QString());
        FRoot = TExplorer::Parse(FValue, frame);
    }
    return FRoot.get();
}

TFunctItem *TParameter::Evaluate(TExprFrame frame, const TDefaultItem &dflt, const TDemandItem &demand)
{
    FLegal = true;
    // The first result is kept, so the frame and callbacks of later calls have no effect.
    if (!FResult) {
        frame.Param = FName;
        TFunctItem *root = Parsed(frame);
        FResult = TExplorer::Evaluate(root, dflt, demand, frame);
    }
    return FResult;
}

TParamList::TParamList() : TParameter(parNone, QString())
{
    SetDisabled(true);
}

TParamList::~TParamList() = default;

TParameter *TParamList::Add(std::unique_ptr<TParameter> parameter)
{
    // Only enabled parameters clash; a disabled one may stand beside another of the same name.
    if (!parameter->Disabled() && Enabled(parameter->Name()))
        throw ERuleError(Tr("Parameter \"%1\" erscheint mehrmals").arg(FriendlyName(parameter->Name())));
    FItems.push_back(std::move(parameter));
    return FItems.back().get();
}

TParameter *TParamList::Enabled(TParamName name) const
{
    for (const auto &item : FItems)
        if (item->Name() == name && !item->Disabled())
            return item.get();
    return nullptr;
}

void TParamList::Append(xmlNode *element)
{
    // Namespace declarations are not among the attributes in libxml2, so they are read separately;
    // one without a prefix gets the name "xmlns".
    for (xmlNs *ns = element->nsDef; ns; ns = ns->next)
        Add(std::make_unique<TParameter>(ns->prefix ? Utf8(ns->prefix) : QStringLiteral("xmlns"),
                                         Utf8(ns->href)));
    for (xmlAttr *attr = element->properties; attr; attr = attr->next) {
        xmlChar *value = xmlNodeGetContent(reinterpret_cast<xmlNode *>(attr));
        const QString text = Utf8(value);
        // xmlNodeGetContent returns a copy that the caller has to free; the QString already holds
        // its own text by then.
        xmlFree(value);
        Add(std::make_unique<TParameter>(Utf8(attr->name), text));
    }
    const QString text = NodeText(element);
    // The element's text acts as parValue, so it raises the duplicate error if an enabled parValue
    // was added before.
    if (!text.isEmpty())
        Add(std::make_unique<TParameter>(parValue, text));
}

void TParamList::GetParams(xmlNode *element)
{
    const auto *href = reinterpret_cast<const xmlChar *>(TemplateNamespace);
    // A declaration already in scope is reused, whatever its prefix; a new one is made on this
    // element only if none is found.
    xmlNs *ns = xmlSearchNsByHref(element->doc, element, href);
    if (!ns)
        ns = xmlNewNs(element, href, reinterpret_cast<const xmlChar *>("zel"));
    for (const auto &item : FItems)
        if (!item->Disabled())
            xmlSetNsProp(element, ns,
                         reinterpret_cast<const xmlChar *>(FriendlyName(item->Name()).toUtf8().constData()),
                         reinterpret_cast<const xmlChar *>(item->Expression().toUtf8().constData()));
}

void TParamList::Prepare(IExprSource *source, TContext *context)
{
    FFrame.Source = source;
    FFrame.Context = context;
    TParameter *main = Enabled(parValue);
    if (!main)
        return;
    TFunctItem *root = main->Parsed(FFrame);
    if (!root || root->Funct() != fuSet)
        return;
    // Disabled before its entries are added, since one of them may be parValue itself and Add
    // would reject it as a duplicate. Later reads then find that entry instead of the set.
    main->SetDisabled(true);
    TFunctItem *set = main->Evaluate(
        FFrame, [this](TContext *c) { return DefaultItem(c); },
        [this](TParamName name) { return DemandItem(name); });
    TFunctItem *list = set->AsList();
    for (int i = 0; i < list->GetCount(); ++i) {
        TFunctItem *element = list->GetItem(i);
        if (!element || element->IsNull())
            continue;
        // The entry is passed as a finished result that the set still owns, so the disabled
        // parameter has to stay in the list as long as its entries are used.
        TParameter *added =
            Add(std::make_unique<TParameter>(element->GetName(), element, element->ParamContent()));
        if (source->HasReport())
            source->AddTerm(termParam, added->Name(), added->Expression(), QString());
    }
}

TFunctItem *TParamList::Null()
{
    return TExplorer::Null(FFrame);
}

TFunctItem *TParamList::DefaultItem(TContext *context)
{
    TParameter *dflt = Enabled(parDefault);
    if (!dflt)
        return Null();
    // A copy, so the context passed in applies to the default alone and FFrame keeps its own. No
    // default callback is given, as a default has no further one.
    TExprFrame frame = FFrame;
    frame.Context = context;
    return dflt->Evaluate(frame, nullptr, [this](TParamName name) { return DemandItem(name); });
}

TFunctItem *TParamList::DemandItem(TParamName name)
{
    TParameter *parameter = Enabled(name);
    if (!parameter)
        return Null();
    // What a node set takes on demand is a parameter the rule uses.
    parameter->Touch();
    // An unevaluated parameter is handed over as its parsed root, so that a node set can evaluate
    // the expression itself, such as a sort key at each node.
    return parameter->Result() ? parameter->Result() : parameter->Parsed(FFrame);
}

TFunctItem *TParamList::Value(TContext *context, const QString &dflt)
{
    FFrame.Context = context;
    const TDemandItem demand = [this](TParamName name) { return DemandItem(name); };
    // The order is parValue, parDefault, then the caller's text. That text is added as parDefault,
    // so a later call finds it there and reuses its result.
    if (TParameter *main = Enabled(parValue))
        return main->Evaluate(
            FFrame, [this](TContext *c) { return DefaultItem(c); }, demand);
    if (TParameter *fallback = Enabled(parDefault))
        return fallback->Evaluate(FFrame, nullptr, demand);
    if (!dflt.isEmpty())
        return Add(std::make_unique<TParameter>(parDefault, dflt))->Evaluate(FFrame, nullptr, nullptr);
    return Null();
}

TFunctItem *TParamList::Value(TContext *context, TParamName name, const QString &dflt)
{
    if (name == parValue)
        return Value(context, dflt);
    FFrame.Context = context;
    // This reaches disabled parameters as well, which Enabled passes over and Evaluate therefore
    // never marks as legal.
    for (const auto &item : FItems)
        if (item->Name() == name)
            item->Touch();
    if (TParameter *parameter = Enabled(name))
        return parameter->Evaluate(FFrame, nullptr, [this](TParamName n) { return DemandItem(n); });
    if (!dflt.isEmpty())
        return Add(std::make_unique<TParameter>(name, dflt))->Evaluate(FFrame, nullptr, nullptr);
    return Null();
}

void TParamList::Touch(std::initializer_list<TParamName> names)
{
    for (const TParamName name : names)
        for (const auto &item : FItems)
            if (item->Name() == name)
                item->Touch();
}

void TParamList::Validate()
{
    for (const auto &item : FItems)
        if (!item->Legal())
            throw ERuleError(Tr("Parameter \"%1\" hier nicht definiert").arg(FriendlyName(item->Name())));
}

bool TParamList::Find(TParamName name, TParameter *&found)
{
    if (name == parNone)
        return false;
    bool any = false;
    // The search does not stop at a hit, so every parameter of that name is marked legal and the
    // last enabled one is returned. Without a hit, found stays unchanged.
    for (const auto &item : FItems) {
        TParameter *candidate = nullptr;
        if (item->Find(name, candidate)) {
            found = candidate;
            any = true;
        }
    }
    return any;
}

QString TParamList::AsExpr()
{
    // After Prepare has unfolded a set, this is the expression of its own parValue entry, or empty
    // if it has none.
    TParameter *main = Enabled(parValue);
    return main ? main->Expression() : QString();
}
