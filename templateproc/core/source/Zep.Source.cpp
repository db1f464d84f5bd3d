#include "templateproc/core/source/Zep.Source.h"

#include "templateproc/core/base/LocalTime.h"
#include "templateproc/core/base/Zep.Format.h"
#include "templateproc/core/importers/Zep.Import.Markdown.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/Zep.Report.Types.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringBuilder>

#include <libxml/tree.h>

#include <algorithm>
#include <utility>

namespace {

// An XPath string literal of any text: quoted with the quote it does not hold, or joined by concat().
QString XPathLiteral(const QString &text)
{
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    if (!text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    QStringList parts;
    for (const QString &piece : text.split(QLatin1Char('\'')))
        parts << QLatin1Char('\'') + piece + QLatin1Char('\'');
    return QStringLiteral("concat(") + parts.join(QStringLiteral(", \"'\", ")) + QLatin1Char(')');
}

// Text for an attribute value in double quotes. Tabs and line ends go as character references: the parser
// would turn them into blanks, in a string literal of an expression or a variable's value as anywhere.
QString EscapeAttribute(const QString &text)
{
    // Most expressions hold none of these, and every replace would set up a search of its own.
    const auto special = [](QChar c) {
        return c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
               c == QLatin1Char('"') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    };
    if (std::none_of(text.begin(), text.end(), special))
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('\t'), QLatin1String("&#9;"))
        .replace(QLatin1Char('\n'), QLatin1String("&#10;"))
        .replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    return escaped;
}

// A CDATA section holding any text: "]]>" is split across two sections, and a carriage return, which the
// parser turns into a line feed inside a section as in any text, stands between two sections as a
// character reference.
QString CData(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    inner.replace(QLatin1Char('\r'), QLatin1String("]]>&#13;<![CDATA["));
    return QStringLiteral("<![CDATA[") + inner + QStringLiteral("]]>");
}

QString VariableText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true()") : QStringLiteral("false()");
    return value.toString();
}

} // namespace

QString TEventInfo::GetRule()
{
    return FFrame.Context && FFrame.Context->Rule ? FFrame.Context->Rule->GetRuleName() : QString();
}

xmlNode *TEventInfo::GetSource()
{
    return FFrame.Context ? FFrame.Context->SourceNode : nullptr;
}

QString TEventInfo::GetPath()
{
    return GetNodePath(FFrame.Context ? FFrame.Context->HtmlNode : nullptr);
}

QVariant TEventInfo::Parameter(const QString &name, const QVariant &dflt)
{
    if (!FFrame.Context || !FFrame.Context->Rule)
        return TextToVariant(dflt.toString());
    return TextToVariant(FFrame.Context->Rule->GetParameter(name, dflt).toString());
}

QVariant TEventInfo::Variable(const QString &name, const QVariant &dflt)
{
    return FFrame.Source->Variables().Find(name, dflt);
}

QVariant TEventInfo::Value(const QString &expression, const QVariant &dflt)
{
    if (expression.isEmpty())
        return dflt;
    const QString text = FFrame.Source->EvaluateText(expression, FFrame, QString());
    return text.isEmpty() ? dflt : QVariant(text);
}

void TEventInfo::Error(const QString &message)
{
    throw EZelError(message);
}

QString TSource::Value(const QString &value, const TFrame &frame, const QString &filter)
{
    try {
        TSession &session = ZelSession();
        QVariant result;
        if (session.OnGetSource && frame.Context && frame.Context->Rule) {
            if (!FEventInfo)
                FEventInfo = std::make_unique<TEventInfo>();
            FEventInfo->Point(frame);
            session.OnGetSource(value, result, FEventInfo.get());
        }
        if (!result.isValid() || result.isNull())
            return EvaluateText(value, frame, filter);
        const QString text = result.toString();
        if (session.HasReport())
            ReportTerm(termExt, frame, value, NullText(text));
        return text;
    } catch (...) {
        throw EValError(value, frame.Param, std::current_exception());
    }
}

QString TSource::EvaluateText(const QString &text, const TFrame &frame, const QString &match)
{
    if (text.isEmpty())
        return text;
    // The length rules most texts out before the comparisons, which fold the case of every character.
    if ((text.size() == 4 && text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) ||
        (text.size() == 5 && text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0))
        return text;
    const QChar quote = text.front();
    if (text.size() >= 2 && (quote == QLatin1Char('\'') || quote == QLatin1Char('"')) &&
        text.indexOf(quote, 1) == text.size() - 1)
        return text.mid(1, text.size() - 2);
    QString result;
    if (!Variables().GetVar(text, result))
        result = SelectText(text, ContextNode(frame), match);
    if (ZelSession().HasReport())
        ReportTerm(termTrans, frame, text, NullText(result));
    return result;
}

void TSource::ReportTerm(TTermType type, const TFrame &frame, const QString &value, const QString &result)
{
    ZelSession().Report()->AddTerm(type, TParamStrings::DecodeSave(frame.Param), value, result);
}

xmlNode *TSource::ContextNode(const TFrame &frame)
{
    if (frame.Context && frame.Context->SourceNode)
        return frame.Context->SourceNode;
    return reinterpret_cast<xmlNode *>(Document().Doc());
}

bool TSource::InSourceFolder(const QString &path)
{
    const QString folder =
        QFileInfo(ZelSession().SourcePath().Expand(QStringLiteral("."))).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

QString TSource::StylesheetText(const QString &expression, const QString &match)
{
    QString declarations;
    if (expression.contains(QLatin1Char('$')))
        for (TVariable *variable = Variables().Top(); variable; variable = variable->Prev()) {
            if (!variable->IsValid())
                continue;
            const QString name = variable->ContextName();
            const QVariant &value = variable->Value();
            switch (variable->VariableType()) {
            case vLiteral:
                declarations +=
                    QStringLiteral("<xsl:variable name=\"%1\">%2</xsl:variable>").arg(name, value.toString());
                break;
            case vCData:
                // In xsl:text, where the stylesheet keeps text that is only white space: a carriage
                // return between two sections.
                declarations +=
                    QStringLiteral("<xsl:variable name=\"%1\"><xsl:text>%2</xsl:text></xsl:variable>")
                        .arg(name, CData(value.toString()));
                break;
            default: {
                const bool text = value.typeId() == QMetaType::QString || !value.isValid() || value.isNull();
                const QString select = text ? XPathLiteral(value.toString()) : VariableText(value);
                declarations += QStringLiteral("<xsl:variable name=\"%1\" select=\"%2\"/>")
                                    .arg(name, EscapeAttribute(select));
                break;
            }
            }
        }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" ") +
           Namespaces().SelectionList() +
           QStringLiteral("><xsl:output method=\"text\" encoding=\"UTF-8\"/>") + declarations +
           QStringLiteral(
               "<xsl:template match=\"%1\"><xsl:value-of select=\"%2\"/></xsl:template></xsl:stylesheet>")
               .arg(EscapeAttribute(match.isEmpty() ? QStringLiteral("*|@*") : match),
                    EscapeAttribute(expression));
}

QString TSource::SelectText(const QString &expression, xmlNode *context, const QString &match)
{
    // Two captures keep the function object in std::function's own storage instead of on the heap:
    // this runs for every evaluation, the text is made only when the cache lacks it.
    const std::pair<const QString &, const QString &> texts(expression, match);
    const auto make = [this, &texts] { return StylesheetText(texts.first, texts.second); };
    // Variables are declared with their values only for an expression that names one. Any other
    // expression's stylesheet follows from the expression, the match and the namespaces, which key it
    // without building its text; the leading NUL keeps such keys apart from stylesheet texts.
    if (expression.contains(QLatin1Char('$')))
        return FEvaluator.Evaluate(make(), context);
    return FEvaluator.Evaluate(StylesheetKey(expression, match), make, context);
}

QString TSource::StylesheetKey(const QString &expression, const QString &match)
{
    // The values of a repeated element ask for the same few keys in turn: comparing the parts with the
    // keys made last costs less than joining them into a new text for every evaluation.
    const QString &namespaces = Namespaces().SelectionList();
    for (const TStylesheetKey &recent : FRecentKeys)
        if (!recent.Key.isNull() && recent.Expression == expression && recent.Match == match &&
            recent.Namespaces == namespaces)
            return recent.Key;
    const QChar separator(u'\0');
    TStylesheetKey &made = FRecentKeys[FNextKey];
    FNextKey = (FNextKey + 1) % FRecentKeys.size();
    made = {expression, match, namespaces,
            separator % match % separator % expression % separator % namespaces};
    return made.Key;
}

xmlNode *TSource::Node(const QString &value, const TFrame &frame)
{
    const QString path = Variables().Substitute(value, frame.Param);
    if (path.isEmpty())
        return nullptr;
    const std::vector<xmlNode *> nodes = SelectNodesOf(ContextNode(frame), path, Namespaces());
    xmlNode *node = nodes.empty() ? nullptr : nodes.front();
    if (ZelSession().HasReport())
        ReportTerm(termTrans, frame, path, NodeLogText(node));
    return node;
}

std::vector<xmlNode *> TSource::Nodes(const QString &value, const TFrame &frame)
{
    const QString path = Variables().Substitute(value, frame.Param);
    std::vector<xmlNode *> nodes = SelectNodesOf(ContextNode(frame), path, Namespaces());
    if (ZelSession().HasReport())
        ReportTerm(termTrans, frame, path, NodeListLogText(nodes));
    return nodes;
}

QString TSource::NodeLabel(xmlNode *node, const TFrame &frame)
{
    const QString label = node && node->type == XML_ELEMENT_NODE ? ::NodeLabel(node) : QString();
    if (!label.isEmpty() && ZelSession().HasReport())
        ReportTerm(termTrans, frame, NodeLogText(node), QStringLiteral("Label=") + label);
    return label;
}

QString TSource::FormatValue(const QString &value, const TContext &context) const
{
    const QVariant typed = TextToVariant(value);
    switch (typed.typeId()) {
    case QMetaType::Int:
    case QMetaType::Double:
        return context.FormatN.isEmpty() ? value : FormatFloatText(context.FormatN, typed.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime stamp =
            ZelSession().SourceAsUtc ? UtcToLocal(typed.toDateTime()) : typed.toDateTime();
        return FormatDateTimeText(context.FormatT, stamp);
    }
    case QMetaType::Bool:
        return context.FormatB[typed.toBool() ? 1 : 0];
    default:
        return value;
    }
}

xmlNode *TSource::ParseXml(const QString &value)
{
    auto fragment = CreateDom();
    LoadFromText(QString(), *fragment,
                 (QStringLiteral("<temp-XML>") + value + QStringLiteral("</temp-XML>")).toUtf8());
    FFragments.push_back(std::move(fragment));
    return FFragments.back()->DocumentElement();
}

xmlNode *TSource::ParseMd(const QString &value)
{
    TMarkdn import(*this);
    import.CreateFromText(value);
    FFragments.push_back(import.TakeDocument(QStringLiteral("markdown")));
    return FFragments.back()->DocumentElement();
}

void TSource::Done()
{
    TStore::Done();
    FFragments.clear();
}
