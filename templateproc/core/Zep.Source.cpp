/*
 * Evaluates template expressions against the XML source and the variables. Value first asks a
 * handler of the session; without its answer EvaluateText tries constants, quoted text and
 * variables, and last SelectText, which wraps the expression in a small stylesheet and runs it at
 * the context node. Node and Nodes substitute variables in a path and select by XPath instead.
 * While the session has a report, these steps add terms to it. Documents made by ParseXml and
 * ParseMd stay in the source until Done, and their nodes must not be used after that.
 */
#include "templateproc/core/Zep.Source.h"

#include "templateproc/core/LocalTime.h"
#include "templateproc/core/XmlUtils.Naming.h"
#include "templateproc/core/Zep.Format.h"
#include "templateproc/core/Zep.Import.Markdown.h"
#include "templateproc/core/Zep.Report.Types.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <libxml/tree.h>

#include <cmath>

namespace {

// An XPath string literal of any text: quoted with the quote it does not hold, or joined by concat().
QString XPathLiteral(const QString &text)
{
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    if (!text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    // XPath 1.0 has no escape inside a literal, so the text is cut at each single quote: a'b"c
    // gives concat('a', "'", 'b"c'). At least one quote is present here, so concat gets the two or
    // more arguments it demands.
    QStringList parts;
    for (const QString &piece : text.split(QLatin1Char('\'')))
        parts << QLatin1Char('\'') + piece + QLatin1Char('\'');
    return QStringLiteral("concat(") + parts.join(QStringLiteral(", \"'\", ")) + QLatin1Char(')');
}

// Text for an attribute value in double quotes.
QString EscapeAttribute(const QString &text)
{
    // The ampersand must come first; otherwise the entities written by the later steps would be
    // escaped a second time.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return escaped;
}

// A CDATA section holding any text: "]]>" is split across two sections.
QString CData(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + inner + QStringLiteral("]]>");
}

// Writes a value as an XPath expression. 17 significant digits bring a double back unchanged, and
// truth values need the function form because a bare true would select elements of that name.
QString VariableText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true()") : QStringLiteral("false()");
    return value.toString();
}

// Reads exactly count ASCII digits, without sign or blanks: "2024-05" from 5 with count 2 gives 5.
// The value counts only when the answer is true.
bool Digits(const QString &text, qsizetype from, qsizetype count, int &value)
{
    if (from + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

// "hh:nn", ":ss", ".zzz" from the position on to the end of the text.
bool ReadTime(const QString &text, qsizetype at, QTime &time)
{
    // Only the lengths 5, 8 and 12 pass, for minutes, seconds and milliseconds. Each length test
    // stands before the access to a character, which keeps the index inside the text.
    const qsizetype rest = text.size() - at;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (rest < 5 || text.at(at + 2) != QLatin1Char(':') || !Digits(text, at, 2, hour) ||
        !Digits(text, at + 3, 2, minute))
        return false;
    if (rest > 5) {
        if (rest < 8 || text.at(at + 5) != QLatin1Char(':') || !Digits(text, at + 6, 2, second))
            return false;
        if (rest > 8 && (rest != 12 || text.at(at + 8) != QLatin1Char('.') || !Digits(text, at + 9, 3, msec)))
            return false;
    }
    // Digits alone do not make a time: "24:00" reads well but is refused here.
    if (!QTime::isValid(hour, minute, second, msec))
        return false;
    time = QTime(hour, minute, second, msec);
    return true;
}

// Demands full groups of three after the first comma: "1,234.5" matches, "12,34" and "1234,567" do
// not.
bool IsGroupedNumber(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    return grouped.match(text).hasMatch();
}

} // namespace

bool TryIsoToDateTime(const QString &text, QDateTime &value)
{
    // A date without a time keeps this midnight.
    QTime time(0, 0);
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        int year = 0, month = 0, day = 0;
        if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
            !QDate::isValid(year, month, day))
            return false;
        // After the date comes either nothing or a separator and at least "hh:nn", which makes 16
        // characters. A text that looks like a date but fails here is not tried as a time.
        if (text.size() > 10 &&
            (text.size() < 16 || (text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' ')) ||
             !ReadTime(text, 11, time)))
            return false;
        value = QDateTime(QDate(year, month, day), time);
        return true;
    }
    if (!ReadTime(text, 0, time))
        return false;
    // A time alone is put on one fixed day, so that such values still compare by the clock.
    value = QDateTime(QDate(1899, 12, 30), time);
    return true;
}

// Gives a text the narrowest type that fits: date and time, integer, double, truth value, else the
// text itself. Empty text gives an invalid variant.
QVariant TextToVariant(const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    const QChar first = text.front();
    // Only a sign or a digit in front leads to the number and date attempts, so ".5" stays text.
    if (first == QLatin1Char('+') || first == QLatin1Char('-') || first.isDigit()) {
        QDateTime stamp;
        if (TryIsoToDateTime(text, stamp))
            return stamp;
        bool ok = false;
        // Fails on overflow as well, so "3000000000" goes on and becomes a double.
        const int integer = text.toInt(&ok);
        if (ok)
            return integer;
        // The comma has two meanings: full groups are thousands, so "1,500" is 1500, while a
        // single other comma without a point is the decimal sign, so "1,5" is 1.5. The grouped
        // form must be tested first, or "1,500" would become 1.5.
        QString number = text;
        if (IsGroupedNumber(text))
            number.remove(QLatin1Char(','));
        else if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
            number.replace(QLatin1Char(','), QLatin1Char('.'));
        const double value = QLocale::c().toDouble(number, &ok);
        if (ok && std::isfinite(value))
            return value;
        // Returns the original, not the copy whose commas may have been changed.
        return text;
    }
    // Only these three spellings count; "fALSE" stays text.
    if (text.size() == 5 &&
        (text == QLatin1String("false") || text == QLatin1String("False") || text == QLatin1String("FALSE")))
        return false;
    if (text.size() == 4 &&
        (text == QLatin1String("true") || text == QLatin1String("True") || text == QLatin1String("TRUE")))
        return true;
    return text;
}

EValError::EValError(const QString &value, const QString &param, std::exception_ptr inner)
    : EZelError(QCoreApplication::translate("Zep.Source", "Berechnung von \"%1\" gescheitert").arg(value),
                std::move(inner)),
      FValue(value), FParam(param)
{
    // The reason stays empty when Inner gives no exception.
    if (const std::exception *cause = Inner())
        FReason = ExceptionMessage(*cause);
}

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

// The default goes through the same conversion as a parameter, so "5" arrives as an integer with
// or without a rule.
QVariant TEventInfo::Parameter(const QString &name, const QVariant &dflt)
{
    if (!FFrame.Context || !FFrame.Context->Rule)
        return TextToVariant(dflt.toString());
    return TextToVariant(FFrame.Context->Rule->GetParameter(name, dflt).toString());
}

QVariant TEventInfo::Variable(const QString &name, const QVariant &dflt)
{
    // Needs a frame with a source; there is no fallback as there is for a missing context.
    return FFrame.Source->Variables().Find(name, dflt);
}

QVariant TEventInfo::Value(const QString &expression, const QVariant &dflt)
{
    if (expression.isEmpty())
        return dflt;
    // Goes to EvaluateText and not to Value, so a handler that calls this is not asked again for
    // the same expression. An empty result counts as none and gives the default.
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
        // The handler is asked only where a rule is at work; other frames go straight to the
        // evaluation.
        if (session.OnGetSource && frame.Context && frame.Context->Rule) {
            // One object is made at first need and pointed at the current frame for each question,
            // so what it tells holds only during the handler's call.
            if (!FEventInfo)
                FEventInfo = std::make_unique<TEventInfo>();
            FEventInfo->Point(frame);
            session.OnGetSource(value, result, FEventInfo.get());
        }
        // A handler that leaves the result unset declines. The filter is used on this path only; a
        // handler's answer is taken as it is.
        if (!result.isValid() || result.isNull())
            return EvaluateText(value, frame, filter);
        const QString text = result.toString();
        if (session.HasReport())
            ReportTerm(termExt, frame, value, NullText(text));
        return text;
    } catch (...) {
        // Any exception is kept as the inner one, and the outer one adds the expression and the
        // parameter.
        throw EValError(value, frame.Param, std::current_exception());
    }
}

QString TSource::EvaluateText(const QString &text, const TFrame &frame, const QString &match)
{
    if (text.isEmpty())
        return text;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return text;
    const QChar quote = text.front();
    // The next quote of the same kind must be the last character: 'a' gives a, while 'a' = 'b'
    // finds its second quote too early and goes on as an expression.
    if (text.size() >= 2 && (quote == QLatin1Char('\'') || quote == QLatin1Char('"')) &&
        text.indexOf(quote, 1) == text.size() - 1)
        return text.mid(1, text.size() - 2);
    QString result;
    // Variables come before the document: a text that GetVar answers is never selected as a path.
    if (!Variables().GetVar(text, result))
        result = SelectText(text, ContextNode(frame), match);
    if (ZelSession().HasReport())
        ReportTerm(termTrans, frame, text, NullText(result));
    return result;
}

// Callers check HasReport first, because the report is used here without a test.
void TSource::ReportTerm(TTermType type, const TFrame &frame, const QString &value, const QString &result)
{
    ZelSession().Report()->AddTerm(type, TParamStrings::DecodeSave(frame.Param), value, result);
}

xmlNode *TSource::ContextNode(const TFrame &frame)
{
    if (frame.Context && frame.Context->SourceNode)
        return frame.Context->SourceNode;
    // Without a source node the document itself is the context. The cast works because libxml2
    // gives documents and nodes the same leading fields.
    return reinterpret_cast<xmlNode *>(Document().Doc());
}

bool TSource::InSourceFolder(const QString &path)
{
    // The canonical path resolves links and ".." and is empty for what does not exist, so a
    // missing file or folder gives false.
    const QString folder =
        QFileInfo(ZelSession().SourcePath().Expand(QStringLiteral("."))).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // The slash keeps a neighbour with the same beginning out: "/data/src2/a" is not inside
    // "/data/src".
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

QString TSource::StylesheetText(const QString &expression, const QString &match)
{
    QString declarations;
    // Without a "$" the expression cannot refer to a variable, and the declarations are spared.
    if (expression.contains(QLatin1Char('$')))
        for (TVariable *variable = Variables().Top(); variable; variable = variable->Prev()) {
            if (!variable->IsValid())
                continue;
            const QString name = variable->ContextName();
            const QVariant &value = variable->Value();
            switch (variable->VariableType()) {
            case vLiteral:
                // The value goes in as markup and is parsed with the stylesheet, so it must be
                // well-formed; the next case takes any characters as plain text.
                declarations +=
                    QStringLiteral("<xsl:variable name=\"%1\">%2</xsl:variable>").arg(name, value.toString());
                break;
            case vCData:
                declarations += QStringLiteral("<xsl:variable name=\"%1\">%2</xsl:variable>")
                                    .arg(name, CData(value.toString()));
                break;
            default: {
                // Text and null values become string literals, while numbers and truth values keep
                // their type in comparisons. The text it's gives the literal "it's", whose double
                // quotes are then escaped for the attribute; the integer 5 gives select="5".
                const bool text = value.typeId() == QMetaType::QString || !value.isValid() || value.isNull();
                const QString select = text ? XPathLiteral(value.toString()) : VariableText(value);
                declarations += QStringLiteral("<xsl:variable name=\"%1\" select=\"%2\"/>")
                                    .arg(name, EscapeAttribute(select));
                break;
            }
            }
        }
    // Here arg works on the last literal only, so a "%1" inside a variable's value is not
    // replaced. The namespace list must stand in the root element for prefixes in the expression
    // to resolve. The default pattern takes elements and attributes, not text nodes or the
    // document node.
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
    return FEvaluator.Evaluate(StylesheetText(expression, match), context);
}

xmlNode *TSource::Node(const QString &value, const TFrame &frame)
{
    const QString path = Variables().Substitute(value, frame.Param);
    // An empty path gives no node and no term in the report; Nodes has no such shortcut.
    if (path.isEmpty())
        return nullptr;
    const std::vector<xmlNode *> nodes = SelectNodesOf(ContextNode(frame), path, Namespaces());
    // Further matches are dropped without notice.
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
    // The leading "::" reaches the free function; without it the name would mean this method. Null
    // and nodes other than elements give an empty label.
    const QString label = node && node->type == XML_ELEMENT_NODE ? ::NodeLabel(node) : QString();
    if (!label.isEmpty() && ZelSession().HasReport())
        ReportTerm(termTrans, frame, NodeLogText(node), QStringLiteral("Label=") + label);
    return label;
}

QString TSource::FormatValue(const QString &value, const TContext &context) const
{
    // The type only picks the format. Without a number format the original text comes back, so
    // "007" is not shortened to 7.
    const QVariant typed = TextToVariant(value);
    switch (typed.typeId()) {
    case QMetaType::Int:
    case QMetaType::Double:
        return context.FormatN.isEmpty() ? value : FormatFloatText(context.FormatN, typed.toDouble());
    case QMetaType::QDateTime: {
        // The parsed stamp carries no UTC mark; UtcToLocal reads its fields as UTC. Where local
        // time is one hour ahead, "10:00" becomes 11:00.
        const QDateTime stamp =
            ZelSession().SourceAsUtc ? UtcToLocal(typed.toDateTime()) : typed.toDateTime();
        return FormatDateTimeText(context.FormatT, stamp);
    }
    case QMetaType::Bool:
        // Index 0 holds the text for false and index 1 the one for true.
        return context.FormatB[typed.toBool() ? 1 : 0];
    default:
        return value;
    }
}

xmlNode *TSource::ParseXml(const QString &value)
{
    auto fragment = CreateDom();
    // The wrapping element gives the document its single root, so plain text or several elements
    // side by side can be parsed. The caller receives this wrapper, not the first element inside
    // it.
    LoadFromText(QString(), *fragment,
                 (QStringLiteral("<temp-XML>") + value + QStringLiteral("</temp-XML>")).toUtf8());
    // Stored only after loading, so a load that raises leaves no entry. The source owns the
    // document, and the returned node is borrowed from it.
    FFragments.push_back(std::move(fragment));
    return FFragments.back()->DocumentElement();
}

xmlNode *TSource::ParseMd(const QString &value)
{
    TMarkdn import(*this);
    import.CreateFromText(value);
    // The importer ends with this method, so its document is taken over first; the returned root
    // then lives as long as the fragment list.
    FFragments.push_back(import.TakeDocument(QStringLiteral("markdown")));
    return FFragments.back()->DocumentElement();
}

void TSource::Done()
{
    TStore::Done();
    // Frees the fragment documents and with them each node that ParseXml and ParseMd returned.
    FFragments.clear();
}
