/*
 * Converts expression values between text, Boolean, integer, float, variant and node forms. TData
 * builds its scalar conversions on the virtual FetchText and the static parsers, so a class that
 * supplies its text gets them for free; the Boolean and numeric classes override them and skip the
 * detour through text. The CreateFrom functions ask a source for the target form and derive the
 * new validity from it. A single value can also make a text node in a document of its own, while
 * nodes, node lists and value lists hold pointers that others must keep alive.
 */
#include "templateproc/core/expr/Zep.Funct.Types.h"

#include "templateproc/core/base/Zep.TextValue.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/xml/XmlUtils.Chars.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/Zep.Report.Types.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/xml/SaxDates.h"
#include "foundation/xml/XmlDom.h"

#include <QCoreApplication>

#include <libxml/tree.h>

#include <cmath>
#include <limits>

namespace {

// Truncated toward zero and held within 32 bits.
int TruncToInt(double value)
{
    // NaN would fail both range tests below, and casting it to int is undefined, so it is caught
    // first.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    // The limits are tested on the double because a cast from outside the int range is undefined:
    // 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (truncated <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (truncated >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(truncated);
}

// The first rules of the number and float conversions of a text that is neither integer nor float.
bool WordOrDate(const QString &text, double &value)
{
    bool word = false;
    if (TDataString::ScanBool(text, word)) {
        value = word ? 1.0 : 0.0;
        return true;
    }
    return TData::IsDateTime(text, value);
}

std::shared_ptr<TXMLDOMNodeList> OneNodeList(xmlNode *node)
{
    // No node gives no list rather than an empty one, so the result can be tested for null.
    if (!node)
        return nullptr;
    auto list = std::make_shared<TXMLDOMNodeList>();
    list->AddNode(node);
    return list;
}

} // namespace

QString NodeText(xmlNode *node)
{
    if (!node)
        return {};
    // xmlNodeGetContent returns an allocation of its own, which has to be released with xmlFree
    // once the QString has copied it.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

QString NodeXml(xmlNode *node)
{
    if (!node)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    // Level 0 and format 0 keep libxml2 from adding indentation, so the blanks in the result are
    // the node's own.
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    const QString xml =
        QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return xml;
}

QString NodeContentXml(xmlNode *node)
{
    QString xml;
    // An attribute has no child elements to serialise; its value is escaped as a whole instead,
    // quotes included.
    if (node && node->type != XML_ATTRIBUTE_NODE)
        for (xmlNode *child = node->children; child; child = child->next)
            xml += NodeXml(child);
    else if (node)
        xml = NodeText(node).toHtmlEscaped();
    return xml;
}

void TOrderStrings::FillNames()
{
    TEnumStrings::FillNames();
    AddString(QStringLiteral("asc"), oAscending);
    AddString(QStringLiteral("desc"), oDescending);
}

void TOrderStrings::NotFound(const QString &text)
{
    throw EFunctError(
        QCoreApplication::translate("Zep.Funct.Types", "\"%1\" ist ungültiges Ordnungskriterium").arg(text),
        parOrder);
}

TData::~TData() = default;

QString TData::FetchReport()
{
    return FetchText();
}

bool TData::FetchBoolean()
{
    return FIsValid && TDataString::FetchBool(FetchText());
}

int TData::FetchNumber()
{
    if (!FIsValid)
        return 0;
    const QString text = FetchText();
    int integer = 0;
    // The integer reading goes first because it handles hexadecimal: "$10" gives 16. After that
    // "3,7" is read as 3.7 and cut to 3, "ja" gives 1, and "5000000000", too large for IsNumber,
    // is read as a float and held at 2147483647.
    if (IsNumber(text, integer))
        return integer;
    double value = 0;
    if (IsFloat(text, value) || WordOrDate(text, value))
        return TruncToInt(value);
    return 0;
}

double TData::FetchFloat()
{
    if (!FIsValid)
        return 0;
    const QString text = FetchText();
    double value = 0;
    if (IsFloat(text, value) || WordOrDate(text, value))
        return value;
    return 0;
}

// Comparisons use the plain variant unless a class overrides this, as TDataString and TDataList
// do.
QVariant TData::FetchCompare()
{
    return FetchVariant();
}

// Strips one sign, then the base prefix, and parses the rest as 64 bits before narrowing. "-$10"
// loses "-" and "$", parses "10" in base 16 and gives -16. On failure value is left untouched.
bool TData::IsNumber(const QString &text, int &value)
{
    QStringView digits(text);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        digits = digits.mid(1);
        base = 16;
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    }
    // toLongLong would accept a sign of its own, so "--5" and "$-5" have to be stopped here. The
    // test for empty, met by "$" alone, also protects front() and back() below.
    if (digits.isEmpty() || digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+'))
        return false;
    bool ok = false;
    // 64 bits leave room for 2147483648, which fits an int only after the minus sign is applied.
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    // toLongLong tolerates blanks around the digits but this syntax does not: " 5" is refused
    // here, and callers that go on to IsFloat read it as 5.0.
    if (!ok || digits.front().isSpace() || digits.back().isSpace())
        return false;
    const qlonglong number = negative ? -magnitude : magnitude;
    // Hexadecimal texts cover the 32 bits without sign ("$FFFFFFFF" is -1).
    if (base == 16 && !negative && number <= 0xFFFFFFFFLL) {
        value = int(quint32(number));
        return true;
    }
    // Signed hexadecimal texts are checked here too: "-$FFFFFFFF" is -4294967295 and is refused.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    value = int(number);
    return true;
}

bool TData::IsFloat(const QString &text, double &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // A single comma without any point is the decimal separator, so "1,234" is 1.234. With a point
    // or several commas the text is passed on unchanged. An infinite result is refused after value
    // has been written, so value counts only when true is returned.
    if (!trimmed.contains(QLatin1Char('.')) && trimmed.count(QLatin1Char(',')) == 1) {
        QString point = trimmed;
        point.replace(QLatin1Char(','), QLatin1Char('.'));
        return MachineTextToFloat(point, value) && std::isfinite(value);
    }
    return MachineTextToFloat(trimmed, value) && std::isfinite(value);
}

bool TData::IsDateTime(const QString &text, double &value)
{
    return IsoTextToDays(text, value);
}

// Defined here because unique_ptr needs the complete TDomDocument to delete it, and the header
// only declares that class.
TDataSingle::~TDataSingle() = default;

// Nothing is cached: a further call adds another text node to the same document, and the earlier
// nodes stay usable while this value lives.
xmlNode *TDataSingle::FetchNode()
{
    if (!FIsValid)
        return nullptr;
    if (!FDom) {
        FDom = NewDomDocument();
        FDom->SetDocumentElement(FDom->CreateElement(QStringLiteral("values")));
    }
    // xmlNewDocTextLen copies the bytes, so the local array may go when the method returns.
    const QByteArray text = XmlUtf8(FetchText());
    xmlNode *node =
        xmlNewDocTextLen(FDom->Doc(), reinterpret_cast<const xmlChar *>(text.constData()), int(text.size()));
    // Linked into the document so that the document frees it; each in an element of its own, since
    // libxml2 merges text nodes that become siblings.
    xmlNode *holder = FDom->CreateElement(QStringLiteral("v"));
    xmlAddChild(FDom->DocumentElement(), holder);
    xmlAddChild(holder, node);
    return node;
}

TNodeListRef TDataSingle::FetchNodeList()
{
    return OneNodeList(FetchNode());
}

TDataString::TDataString(const QString &value) : FValue(value)
{
    // Emptiness is judged without trimming: a text of blanks is valid, although FetchBool reads it
    // as false.
    FIsValid = !value.isEmpty();
}

std::unique_ptr<TDataString> TDataString::CreateFrom(TData *source)
{
    auto data = std::make_unique<TDataString>(source ? source->FetchText() : QString());
    data->FIsValid = data->FIsValid && source && source->IsValid();
    return data;
}

QVariant TDataString::FetchVariant()
{
    if (!FIsValid)
        return {};
    int integer = 0;
    // The order of the tests decides the type. "1" and "0" are Boolean words as well but come out
    // as integers, since numbers are tried first; "12,5" gives 12.5, "ja" gives true, and what
    // nothing matches stays text.
    if (IsNumber(FValue, integer))
        return integer;
    double number = 0;
    if (IsFloat(FValue, number))
        return number;
    bool word = false;
    if (ScanBool(FValue, word))
        return word;
    // The time of day is dropped: "2000-01-01T18:00" is day 36526.75 and gives 36526.
    if (IsDateTime(FValue, number))
        return qlonglong(std::floor(number));
    return FValue;
}

QVariant TDataString::FetchCompare()
{
    // TextToVariant decides here instead of the tests in FetchVariant, so the two variants of one
    // text need not agree.
    return FIsValid ? TextToVariant(FValue) : QVariant();
}

bool TDataString::ScanBool(const QString &text, bool &value)
{
    const QString word = text.trimmed().toLower();
    // The longest word, "falsch", has 6 characters, so longer texts skip the comparisons. When
    // false is returned, value is not written.
    if (word.isEmpty() || word.size() >= 7)
        return false;
    static const char *const falseWords[] = {"false", "falsch", "no", "nein", "off", "f", "0"};
    static const char *const trueWords[] = {"true", "wahr", "yes", "ja", "on", "t", "1"};
    for (const char *candidate : falseWords)
        if (word == QLatin1String(candidate)) {
            value = false;
            return true;
        }
    for (const char *candidate : trueWords)
        if (word == QLatin1String(candidate)) {
            value = true;
            return true;
        }
    return false;
}

bool TDataString::FetchBool(const QString &text)
{
    bool value = false;
    if (ScanBool(text, value))
        return value;
    // The numeric value of a text is not looked at: "0.0" is no Boolean word and gives true,
    // whereas a TDataFloat of 0.0 gives false.
    return !text.trimmed().isEmpty();
}

TDataBool::TDataBool(bool value) : FValue(value)
{
    FIsValid = true;
}

std::unique_ptr<TDataBool> TDataBool::CreateFrom(TData *source)
{
    auto data = std::make_unique<TDataBool>(source && source->FetchBoolean());
    // The constructor marks the value valid, so this must follow it; otherwise a missing source
    // would pass for a genuine false.
    data->FIsValid = source && source->IsValid();
    return data;
}

QString TDataBool::FetchText()
{
    return FIsValid ? DefaultBoolStrings()[FValue ? 1 : 0] : QString();
}

bool TDataBool::FetchBoolean()
{
    return FIsValid && FValue;
}

int TDataBool::FetchNumber()
{
    return FetchBoolean() ? 1 : 0;
}

double TDataBool::FetchFloat()
{
    return FetchBoolean() ? 1.0 : 0.0;
}

QVariant TDataBool::FetchVariant()
{
    return FIsValid ? QVariant(FValue) : QVariant();
}

TDataNumb::TDataNumb(int value) : FValue(value)
{
    FIsValid = true;
}

std::unique_ptr<TDataNumb> TDataNumb::CreateFrom(TData *source)
{
    auto data = std::make_unique<TDataNumb>(source ? source->FetchNumber() : 0);
    // Validity follows the source, not the success of the reading: a valid text "abc" gives a
    // valid 0.
    data->FIsValid = source && source->IsValid();
    return data;
}

QString TDataNumb::FetchText()
{
    return FIsValid ? QString::number(FValue) : QString();
}

bool TDataNumb::FetchBoolean()
{
    return FIsValid && FValue != 0;
}

int TDataNumb::FetchNumber()
{
    return FIsValid ? FValue : 0;
}

double TDataNumb::FetchFloat()
{
    return FIsValid ? FValue : 0.0;
}

QVariant TDataNumb::FetchVariant()
{
    return FIsValid ? QVariant(FValue) : QVariant();
}

TDataFloat::TDataFloat(double value) : FValue(value)
{
    FIsValid = true;
}

std::unique_ptr<TDataFloat> TDataFloat::CreateFrom(TData *source)
{
    auto data = std::make_unique<TDataFloat>(source ? source->FetchFloat() : 0.0);
    data->FIsValid = source && source->IsValid();
    return data;
}

QString TDataFloat::FetchText()
{
    // 15 digits hide the rounding of binary fractions: 0.1 + 0.2 is written as "0.3". From 1e15 on
    // the format changes to an exponent, "1e+15".
    return FIsValid ? QString::number(FValue, 'g', 15) : QString();
}

bool TDataFloat::FetchBoolean()
{
    return FIsValid && FValue != 0;
}

int TDataFloat::FetchNumber()
{
    return FIsValid ? TruncToInt(FValue) : 0;
}

double TDataFloat::FetchFloat()
{
    return FIsValid ? FValue : 0.0;
}

QVariant TDataFloat::FetchVariant()
{
    return FIsValid ? QVariant(FValue) : QVariant();
}

// The node is borrowed, neither copied nor freed here, so its document must outlive this value.
TDataNode::TDataNode(xmlNode *value) : FValue(value)
{
    FIsValid = value != nullptr;
}

std::unique_ptr<TDataNode> TDataNode::CreateFrom(TData *source)
{
    // A single value that is no node answers with a text node from its own document, so the source
    // has to outlive the result.
    return std::make_unique<TDataNode>(source ? source->FetchNode() : nullptr);
}

QString TDataNode::FetchText()
{
    return NodeText(FValue);
}

QString TDataNode::FetchReport()
{
    return NodeLogText(FValue);
}

QVariant TDataNode::FetchVariant()
{
    return FValue ? QVariant::fromValue(FValue) : QVariant();
}

xmlNode *TDataNode::FetchNode()
{
    return FValue;
}

TNodeListRef TDataNode::FetchNodeList()
{
    return OneNodeList(FValue);
}

QString TXmlNode::FetchText()
{
    // The numeric and Boolean conversions of TData call this override too and so read the XML: for
    // a 5 inside a child element TDataNode gives the number 5, while here the tags around it make
    // IsNumber fail.
    return NodeContentXml(FValue);
}

TDataNodeList::TDataNodeList(TNodeListRef value) : FValue(std::move(value))
{
    // Null and empty lists are treated alike, which lets FetchNode take item(0) without checking
    // the length.
    FIsValid = FValue && FValue->length() > 0;
}

std::unique_ptr<TDataNodeList> TDataNodeList::CreateFrom(TData *source)
{
    return std::make_unique<TDataNodeList>(source ? source->FetchNodeList() : nullptr);
}

QString TDataNodeList::FetchText()
{
    QString text;
    if (FValue)
        for (int i = 0; i < FValue->length(); ++i)
            text += NodeText(FValue->item(i));
    return text;
}

QString TDataNodeList::FetchReport()
{
    return NodeListLogText(FValue.get());
}

QVariant TDataNodeList::FetchVariant()
{
    return FIsValid ? QVariant::fromValue(FValue) : QVariant();
}

xmlNode *TDataNodeList::FetchNode()
{
    return FIsValid ? FValue->item(0) : nullptr;
}

TNodeListRef TDataNodeList::FetchNodeList()
{
    // Hands out the same list object, not a copy of it.
    return FIsValid ? FValue : nullptr;
}

// The pointers are borrowed and used without a null test, so entries must not be null and must
// live as long as the list is read.
TDataList::TDataList(std::vector<TData *> list) : FList(std::move(list))
{
    FIsValid = !FList.empty();
}

void TDataList::Assign(std::vector<TData *> list)
{
    FList = std::move(list);
    // Validity depends on the count alone: a list is valid even if none of its values is.
    FIsValid = !FList.empty();
}

QString TDataList::FetchText()
{
    QString text;
    for (TData *data : FList)
        text += data->FetchText();
    return text;
}

QString TDataList::FetchReport()
{
    return FetchText();
}

QVariant TDataList::FetchVariant()
{
    QVariantList values;
    // Positions are kept: an element that is not valid contributes a null variant instead of being
    // left out.
    for (TData *data : FList)
        values.append(data->FetchVariant());
    return FIsValid ? QVariant(values) : QVariant();
}

QVariant TDataList::FetchCompare()
{
    QVariantList values;
    for (TData *data : FList)
        values.append(data->FetchCompare());
    return FIsValid ? QVariant(values) : QVariant();
}

xmlNode *TDataList::FetchNode()
{
    // Later elements are not tried when the first one has no node.
    return FIsValid ? FList.front()->FetchNode() : nullptr;
}

TNodeListRef TDataList::FetchNodeList()
{
    if (!FIsValid)
        return nullptr;
    auto list = std::make_shared<TXMLDOMNodeList>();
    // An element gives one node at most: a node list contributes its first, and elements without a
    // node are left out. A valid list can therefore give an empty node list, not null.
    for (TData *data : FList)
        if (xmlNode *node = data->FetchNode())
            list->AddNode(node);
    return list;
}
