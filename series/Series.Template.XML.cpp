/*
 * Maps the template's state onto a libxml2 tree and back. Loading parses the file into the tree
 * and reads the inspection before the points, because the points take their standard and limit
 * from the rule it sets. Saving walks the same tree, finds or appends the sections and changes
 * their attributes in place before the tree is written out. Both directions share one convention:
 * an absent attribute stands for empty, false, no limit kind or the standard layout, so these
 * values are removed instead of written.
 */
#include "series/Series.Template.XML.h"

#include "foundation/xml/SaxDates.h"
#include "foundation/xml/XmlDom.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>

#include <vector>

namespace {

using TLayoutStrings = TEnumStrings<TXmlTemplate::TReportLayout, TEnumFilterPrefix>;
using TPointTypeStrings = TEnumStrings<TPointType, TPointTypeFilter>;

const char *const XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// The line breaks and indentation of the elements the program adds.
const char *const Indent1 = "\n\t";
const char *const Indent2 = "\n\t\t";

// Casts the pointer and copies nothing; libxml2 works in UTF-8, so the text must be UTF-8 or plain
// ASCII.
const xmlChar *X(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// Accepts null, so the last child or next sibling of a node can be passed without a check.
bool IsText(const xmlNode *node)
{
    return node && node->type == XML_TEXT_NODE;
}

// The comparison is case-sensitive and looks at the local name; the namespace plays no part.
bool IsElement(const xmlNode *node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

// Searches direct children, not deeper levels, and takes the first match when a name occurs twice.
xmlNode *FindChild(xmlNode *parent, const char *name)
{
    for (xmlNode *child : TEnumChildNodes(parent))
        if (IsElement(child, name))
            return child;
    return nullptr;
}

// If the parent already ends with text, libxml2 merges the new text into that node and frees the
// new one, so the pointer of the added node must not be used afterwards.
void AppendText(xmlNode *parent, const char *text)
{
    xmlAddChild(parent, xmlNewDocText(parent->doc, X(text)));
}

// The child of that name; a missing one is appended on a new line.
xmlNode *NeedChild(xmlNode *parent, const char *name, const char *indent)
{
    if (xmlNode *child = FindChild(parent, name))
        return child;
    AppendText(parent, indent);
    return xmlNewChild(parent, nullptr, X(name), nullptr);
}

// Sets an attribute only when its value changed; an empty value removes it.
void PutAttr(xmlNode *node, const char *name, const QString &value)
{
    if (value.isEmpty()) {
        xmlUnsetProp(node, X(name));
        return;
    }
    if (GetAttributeValue(node, QLatin1String(name)) != value)
        SetAttributeValue(node, QLatin1String(name), value);
}

// False is stored as a missing attribute, which Bool reads back as false.
void PutBool(xmlNode *node, const char *name, bool value)
{
    PutAttr(node, name, value ? QStringLiteral("true") : QString());
}

QString Attr(const xmlNode *node, const char *name)
{
    return GetAttributeValue(node, QLatin1String(name));
}

// At most 63 characters, as the property records keep them.
QString Prop(const xmlNode *node, const char *name)
{
    return Attr(node, name).left(string64::MaxLength);
}

bool Bool(const xmlNode *node, const char *name)
{
    // "TRUE" and "True" count as well; any other text, "1" included, is false.
    return Attr(node, name).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

TXmlTemplate::TXmlTemplate() : TQzFile(DefaultStandard()), FDocument(NewDomDocument())
{
    // The white space between the elements is the user's layout, kept when the file is saved again.
    FDocument->SetPreserveWhiteSpace(true);
}

// Defined here because the header only forward-declares TDomDocument, and the unique_ptr needs the
// complete type to delete it.
TXmlTemplate::~TXmlTemplate() = default;

void TXmlTemplate::LoadFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        FFileInfo.FileName = fileName;
        return;
    }
    TQzFile::LoadFile(fileName);
}

void TXmlTemplate::SaveFile(const QString &fileName)
{
    if (fileName.isEmpty()) {
        FFileInfo.FileName = fileName;
        return;
    }
    TQzFile::SaveFile(fileName);
}

// Runs past the first test while the document has no root element, as in a template that has not
// read a file. The xsi namespace has to be declared on the element before the prefixed schema
// attribute can use it.
xmlNode *TXmlTemplate::Root()
{
    if (xmlNode *root = FDocument->DocumentElement())
        return root;
    xmlNode *root = FDocument->CreateElement(QStringLiteral("Profile"));
    FDocument->SetDocumentElement(root);
    xmlNs *xsi = xmlNewNs(root, X(XsiNamespace), X("xsi"));
    const QByteArray schema =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QZ.Template.xsd")).toUtf8();
    xmlNewNsProp(root, xsi, X("noNamespaceSchemaLocation"), X(schema.constData()));
    return root;
}

// Sections that are missing are appended in the order of these calls, so a new document gets
// Inspection, Points, Report and, with a text, Remark. Sections that exist stay where they are.
void TXmlTemplate::WriteFormat(const QString &fileName)
{
    xmlNode *root = Root();
    WriteInspection(NeedChild(root, "Inspection", Indent1));
    WritePoints(NeedChild(root, "Points", Indent1));
    xmlNode *report = NeedChild(root, "Report", Indent1);
    PutAttr(report, "Layout", FLayout == ltStandard ? QString() : TLayoutStrings::AsString(FLayout));
    PutAttr(report, "Routing", FRouting);
    const QString remark = FRule ? FRule->Bemerkung : QString();
    // An empty remark takes its element out of the document instead of leaving an empty one.
    if (remark.isEmpty()) {
        if (xmlNode *node = FindChild(root, "Remark"))
            RemoveXmlNode(node, true);
    } else {
        xmlNode *node = NeedChild(root, "Remark", Indent1);
        // The old content is dropped first, and the remark goes in as a text node:
        // xmlNodeSetContent would take its argument as markup-escaped text, so a raw "&" in a
        // remark would not survive it.
        xmlNodeSetContent(node, nullptr);
        xmlAddChild(node, xmlNewDocText(FDocument->Doc(), X(remark.toUtf8().constData())));
    }
    // Puts the closing tag of the root on its own line, unless white space from the file already
    // does.
    if (!IsText(root->last))
        AppendText(root, "\n");
    FDocument->Save(fileName);
}

// Without a rule the element keeps whatever attributes it has.
void TXmlTemplate::WriteInspection(xmlNode *node)
{
    const TRule *rule = FRule.get();
    if (!rule)
        return;
    const TPropBas &prop = rule->Prop.Bas;
    // ReadInspection does not read this attribute back; the standard is restored from Guideline
    // alone.
    PutAttr(node, "Rule", rule->Law);
    PutAttr(node, "Guideline", QString::number(int(rule->Richtlinie())));
    PutAttr(node, "Tester", prop.Pruefer.ToString());
    PutAttr(node, "Customer", prop.Kunde.ToString());
    PutAttr(node, "Object", prop.Objekt.ToString());
    PutAttr(node, "System", prop.System.ToString());
    // A time of 0 means no date and writes no attribute; loading such a file then sets the current
    // time.
    PutAttr(node, "Date", prop.Zeitpunkt == 0 ? QString() : IsoDateText(prop.Zeitpunkt));
    // Type and Drive belong to one rule class each, and the properties of the other classes are
    // not touched. ReadInspection makes the same distinction.
    const TRuleClass ruleClass = StandardRuleClass(rule->Richtlinie());
    if (ruleClass == rcKom)
        PutAttr(node, "Type", QString::number(rule->Prop.Kom.Pruefart));
    else if (ruleClass == rcTut)
        PutAttr(node, "Drive", rule->Prop.Tut.Antrieb.ToString());
}

// Points and elements are paired by position, so an existing element is reused for whatever point
// now stands at its index.
void TXmlTemplate::WritePoints(xmlNode *node)
{
    PutBool(node, "Readonly", FNoEdit);
    std::vector<xmlNode *> elements;
    for (xmlNode *child : TEnumChildNodes(node))
        if (IsElement(child, "Point"))
            elements.push_back(child);
    const int count = FPunkte.Count();
    // Surplus elements go from the end: with 5 elements and 3 points the fifth and then the fourth
    // are removed, and the first three are reused.
    while (int(elements.size()) > count) {
        RemoveXmlNode(elements.back(), true);
        elements.pop_back();
    }
    for (int k = 0; k < count; ++k) {
        // With 2 elements and 3 points this is reached at k = 2. The new element joins the vector,
        // so that a further new point is placed behind it.
        if (k >= int(elements.size())) {
            // New points go behind the last point, before the closing white space.
            xmlNode *after = elements.empty() ? nullptr : elements.back();
            xmlNode *point = xmlNewDocNode(FDocument->Doc(), nullptr, X("Point"), nullptr);
            xmlNode *indent = xmlNewDocText(FDocument->Doc(), X(Indent2));
            if (after) {
                xmlAddNextSibling(after, indent);
                xmlAddNextSibling(indent, point);
            } else {
                xmlAddChild(node, indent);
                xmlAddChild(node, point);
            }
            elements.push_back(point);
        }
        // An empty slot in the list still has its element, which keeps the positions aligned; its
        // attributes are left alone.
        if (FPunkte[k])
            WritePoint(elements[size_t(k)], *FPunkte[k]);
    }
    // Brings the closing tag of Points onto its own line, one level further out than the points.
    if (!elements.empty() && !IsText(elements.back()->next))
        xmlAddNextSibling(elements.back(), xmlNewDocText(FDocument->Doc(), X(Indent1)));
}

// System holds the point's Messort and Title its Messpunkt; ReadPoints relies on the same pairing.
// A point of type ptNone gets no Limit attribute.
void TXmlTemplate::WritePoint(xmlNode *node, const TPunkt &point)
{
    PutAttr(node, "Name", point.Name());
    PutAttr(node, "System", point.Messort());
    PutAttr(node, "Title", point.Messpunkt());
    PutAttr(node, "Limit",
            point.PointType() == ptNone ? QString() : TPointTypeStrings::AsString(point.PointType()));
    PutBool(node, "Manual", point.Manuell());
    PutBool(node, "Optional", point.Optional());
}

void TXmlTemplate::ReadFormat(const QString &fileName)
{
    FDocument->Load(fileName);
    xmlNode *root = FDocument->DocumentElement();
    if (xmlNode *inspection = FindChild(root, "Inspection"))
        ReadInspection(inspection);
    if (xmlNode *points = FindChild(root, "Points"))
        ReadPoints(points);
    xmlNode *report = FindChild(root, "Report");
    TReportLayout layout = ltStandard;
    // A missing Report, a missing Layout or a name that cannot be decoded all end in the standard
    // layout.
    FLayout = report && TLayoutStrings::Decode(Attr(report, "Layout"), layout) ? layout : ltStandard;
    FRouting = report ? Attr(report, "Routing") : QString();
    if (FRule) {
        xmlNode *remark = FindChild(root, "Remark");
        // xmlNodeGetContent returns a copy that belongs to the caller, hence the xmlFree below
        // once the text is converted.
        xmlChar *text = remark ? xmlNodeGetContent(remark) : nullptr;
        FRule->Bemerkung = text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
        xmlFree(text);
    }
}

void TXmlTemplate::ReadInspection(xmlNode *node)
{
    const QString guideline = Attr(node, "Guideline");
    bool ok = false;
    const int ordinal = guideline.toInt(&ok);
    TRichtlinie standard = DefaultStandard();
    // A missing or non-numeric Guideline keeps the default standard. A number outside the range
    // from richtKein up to, but not including, richtNil gives richtNil, so the cast never yields
    // an undefined standard.
    if (ok)
        standard = ordinal >= richtKein && ordinal < richtNil ? TRichtlinie(ordinal) : richtNil;
    PRule rule = TRule::CreateRule(standard);
    // The defaults come first, so that the attributes read below are laid over them.
    rule->LoadDefault();
    TPropBas &prop = rule->Prop.Bas;
    prop.Pruefer = Prop(node, "Tester");
    prop.Kunde = Prop(node, "Customer");
    prop.Objekt = Prop(node, "Object");
    prop.System = Prop(node, "System");
    double date = 0;
    // A missing or unreadable date becomes the time of loading.
    prop.Zeitpunkt =
        IsoTextToDays(Attr(node, "Date"), date) ? date : DateTimeToDays(QDateTime::currentDateTime());
    const TRuleClass ruleClass = StandardRuleClass(standard);
    if (ruleClass == rcKom)
        rule->Prop.Kom.Pruefart = Attr(node, "Type").toInt();
    else if (ruleClass == rcTut)
        rule->Prop.Tut.Antrieb = Prop(node, "Drive");
    // The rule is handed over once it is filled; ReadPoints and the remark in ReadFormat then work
    // on this rule.
    SetRule(rule);
}

void TXmlTemplate::ReadPoints(xmlNode *node)
{
    FPunkte.Clear();
    FNoEdit = Bool(node, "Readonly");
    // Needs the rule from ReadInspection; without one the points get richtNil and a default limit.
    const TRichtlinie standard = FRule ? FRule->Richtlinie() : richtNil;
    const TRulePoint *rulePoint = TemplateRulePoint(standard);
    const TLimit limit = FRule ? FRule->Limit : TLimit();
    for (xmlNode *child : TEnumChildNodes(node)) {
        if (!IsElement(child, "Point"))
            continue;
        const QString limitText = Attr(child, "Limit");
        bool isIndex = false;
        // The conversion succeeds for a text that is a number as a whole: "2" is taken as an
        // index, a name goes to Decode, and an unknown name or an empty text ends as ptNone.
        const int index = limitText.toInt(&isIndex);
        TPointType type = ptNone;
        // Older files keep the limit kind as index into the standard's point list.
        if (isIndex)
            type = rulePoint->TypeFromIndex(index);
        else if (!TPointTypeStrings::Decode(limitText, type))
            type = ptNone;
        // Create takes the title before the system, the reverse of the order in which WritePoint
        // sets the attributes.
        FPunkte.Add(TPunkt::Create(Attr(child, "Name"), Attr(child, "Title"), Attr(child, "System"), type,
                                   rulePoint, Bool(child, "Manual"), Bool(child, "Optional"), limit));
    }
}
