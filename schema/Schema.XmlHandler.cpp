/*
 * Moves a cursor through an XML tree, either reading attribute texts as typed values or growing a
 * new tree element by element. The current position is kept apart from the stack of its open
 * ancestors: opening a child pushes, closing pops, and a sibling leaves the stack alone. Loading,
 * opening the root and traversing start with an empty stack. The reader returns to where it stood
 * when a child or sibling does not match; the writer decides whether to keep an element when it
 * leaves it.
 */
#include "schema/Schema.XmlHandler.h"

#include "schema/Schema.Types.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace {

const QString NameAttribute = QStringLiteral("Name");

QString Tr(const char *text)
{
    return QCoreApplication::translate("Schema.XmlHandler", text);
}

QString TagOf(const xmlNode *element)
{
    return element ? QString::fromUtf8(reinterpret_cast<const char *>(element->name)) : QString();
}

// Tells an absent attribute from one present with an empty text, so that GetValue returns a null
// variant only for the former.
bool HasAttribute(const xmlNode *element, const QString &tag)
{
    return xmlHasProp(element, reinterpret_cast<const xmlChar *>(tag.toUtf8().constData())) != nullptr;
}

} // namespace

// TCursor ------------------------------------------------------------------------------------------

QString TCursor::ElementName() const
{
    return XmlElement ? GetAttributeValue(XmlElement, NameAttribute) : QString();
}

void TCursor::SetElementName(const QString &name)
{
    if (XmlElement && !name.isEmpty())
        SetAttributeValue(XmlElement, NameAttribute, name);
    FHasContent = false;
}

QString TCursor::NodeName() const
{
    return TagOf(XmlElement);
}

bool TCursor::IsOpen(const QString &tag, const QString &name) const
{
    if (!XmlElement)
        return false;
    if (!tag.isEmpty() && tag != NodeName())
        return false;
    return name.isEmpty() || name == ElementName();
}

// TXmlHandler --------------------------------------------------------------------------------------

TXmlHandler::TXmlHandler() : FDocument(NewDomDocument()), FCursor(std::make_unique<TCursor>())
{}

TXmlHandler::~TXmlHandler() = default;

QString TXmlHandler::ParentName() const
{
    return FStack.empty() ? QString() : FStack.back()->NodeName();
}

void TXmlHandler::CloseSchema()
{
    // CloseChild is virtual, so a writer also finishes each level on the way up, innermost first.
    // The loop ends because each call takes one cursor off the stack.
    while (!FStack.empty())
        CloseChild();
}

void TXmlHandler::PushCursor(xmlNode *element)
{
    // The cursor object itself moves onto the stack, so PopCursor brings back the parent's
    // position and FHasContent unchanged.
    FStack.push_back(std::move(FCursor));
    FCursor = std::make_unique<TCursor>(element);
}

void TXmlHandler::PopCursor()
{
    // Needs a non-empty stack; the callers test FStack or have just pushed.
    FCursor = std::move(FStack.back());
    FStack.pop_back();
}

xmlNode *TXmlHandler::ParentElement() const
{
    return FStack.empty() ? nullptr : FStack.back()->XmlElement;
}

// TXmlReader ---------------------------------------------------------------------------------------

namespace {

// The first error the parser raises while it is installed; the DOM's message names only the line of the
// last one, which for a tag left open is the end of the document.
class TFirstXmlError
{
public:
    // libxml2 keeps one structured error handler with its context, so the previous pair is saved
    // here and put back by the destructor, also when loading throws.
    TFirstXmlError() : FPrevious(xmlStructuredError), FPreviousContext(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(this, &TFirstXmlError::Note);
    }
    ~TFirstXmlError() { xmlSetStructuredErrorFunc(FPreviousContext, FPrevious); }
    // libxml2 holds this object's address as the handler's context, which a copy would not share.
    TFirstXmlError(const TFirstXmlError &) = delete;
    TFirstXmlError &operator=(const TFirstXmlError &) = delete;

    bool Found = false;
    int Line = 0;
    int Column = 0;
    QString Message;

private:
    static void Note(void *self, xmlErrorPtr error)
    {
        auto *first = static_cast<TFirstXmlError *>(self);
        // Keeps the first report that is an error or worse and has a line number; warnings and
        // follow-up errors pass by.
        if (first->Found || !error || error->level < XML_ERR_ERROR || error->line <= 0)
            return;
        first->Found = true;
        first->Line = error->line;
        first->Column = error->int2;
        first->Message = QString::fromUtf8(error->message).trimmed();
    }

    xmlStructuredErrorFunc FPrevious;
    void *FPreviousContext;
};

} // namespace

void TXmlReader::LoadDocument(const std::function<void(TDomDocument &)> &load, const QString &source)
{
    TFirstXmlError first;
    try {
        load(*FDocument);
    } catch (const EXmlDom &error) {
        const QString document = source.isEmpty() ? Tr("Das Schema-Dokument ist nicht lesbar")
                                                  : Tr("Das Schema-Dokument %1 ist nicht lesbar").arg(source);
        if (first.Found)
            throw ESchema(Tr("%1: Zeile %2, Spalte %3: %4")
                              .arg(document)
                              .arg(first.Line)
                              .arg(first.Column)
                              .arg(first.Message));
        throw ESchema(Tr("%1: %2").arg(document, error.message()));
    }
    // Reached only after a successful load. The old cursors point into the former tree, so they
    // go, and the new one stands on nothing until OpenSchema or Traverse places it.
    FStack.clear();
    FCursor = std::make_unique<TCursor>();
}

void TXmlReader::LoadFromFile(const QString &fileName)
{
    LoadDocument([&](TDomDocument &document) { document.Load(fileName); },
                 QStringLiteral("\"%1\"").arg(fileName));
}

void TXmlReader::LoadFromStream(QIODevice &stream)
{
    const QByteArray text = stream.readAll();
    LoadXml(text);
}

void TXmlReader::LoadXml(const QByteArray &text)
{
    LoadDocument([&](TDomDocument &document) { document.LoadXml(text); }, QString());
}

bool TXmlReader::Counted(bool opened)
{
    if (opened)
        ++FStatistics.ElementCount;
    return opened;
}

bool TXmlReader::OpenSchema(const QString &tag, const QString &name)
{
    FStack.clear();
    FCursor = std::make_unique<TCursor>(FDocument->DocumentElement());
    return Counted(FCursor->IsOpen(tag, name));
}

// Tests the first child element only: with children A and B, asking for B answers false, and the
// caller has to open A and go on with OpenSibling. A failed call pops its own cursor again, so
// CloseChild belongs only after a true answer.
bool TXmlReader::OpenChild(const QString &tag, const QString &name)
{
    xmlNode *element = FCursor->XmlElement;
    PushCursor(element ? xmlFirstElementChild(element) : nullptr);
    if (FCursor->IsOpen(tag, name))
        return Counted(true);
    PopCursor();
    return false;
}

bool TXmlReader::OpenSibling(const QString &tag, const QString &name)
{
    xmlNode *element = FCursor->XmlElement;
    FCursor->XmlElement = element ? xmlNextElementSibling(element) : nullptr;
    if (FCursor->IsOpen(tag, name))
        return Counted(true);
    // Steps back after a mismatch, so the same sibling can be tried again with another tag.
    FCursor->XmlElement = element;
    return false;
}

bool TXmlReader::HasSibling() const
{
    return FCursor->XmlElement && xmlNextElementSibling(FCursor->XmlElement);
}

void TXmlReader::CloseChild()
{
    if (!FStack.empty())
        PopCursor();
}

QVariant TXmlReader::GetValue(const QString &tag)
{
    if (!FCursor->XmlElement || !HasAttribute(FCursor->XmlElement, tag))
        return QVariant();
    ++FStatistics.AttributeCount;
    return GetAttributeValue(FCursor->XmlElement, tag);
}

QString TXmlReader::GetString(const QString &tag)
{
    return GetValue(tag).toString();
}

int TXmlReader::GetInteger(const QString &tag)
{
    const QVariant value = GetValue(tag);
    // Only an absent attribute gives 0. One that is present but blank fails in toInt and raises
    // the error, while " 12 " reads as 12.
    if (value.isNull())
        return 0;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw ESchema(Tr("\"%1\" ist für %2 keine gültige ganze Zahl").arg(value.toString(), tag));
    return number;
}

bool TXmlReader::GetBoolean(const QString &tag)
{
    const QString text = GetString(tag).trimmed();
    // Only the first character counts: "true" and "Yes" are true, "false" and "0" are not. The
    // empty test comes first because at(0) needs a character.
    return !text.isEmpty() && QStringLiteral("1JTWY").contains(text.at(0).toUpper());
}

QDateTime TXmlReader::GetDateTime(const QString &tag)
{
    return SchemaDateTimeFromText(GetString(tag));
}

QDateTime SchemaDateTimeFromText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{3}))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Groups that took no part in the match are empty and convert to 0, so "2024-05-06" becomes
    // midnight and "2024-05-06 07:08" becomes 07:08:00.000.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     match.captured(7).toInt());
    // The pattern checks digits, not ranges: "2024-02-30" or a time of 25:00 matches and is
    // rejected here.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// Walks without recursion, parents first: for a root A with children B and C, and D inside B,
// handle sees A, B, D, C. If it answers false for B, D is left out and C still follows. handle
// must leave cursor and stack as it found them, since the next step starts from there.
void TXmlReader::Traverse(const THandleXmlElement &handle)
{
    FStack.clear();
    FCursor = std::make_unique<TCursor>(FDocument->DocumentElement());
    if (!FCursor->XmlElement)
        return;
    for (;;) {
        ++FStatistics.ElementCount;
        xmlNode *child = handle() ? xmlFirstElementChild(FCursor->XmlElement) : nullptr;
        if (child) {
            PushCursor(child);
            continue;
        }
        // Climbs until an element has a following sibling. An empty stack means the cursor is back
        // on the root, and the walk ends there.
        for (;;) {
            if (FStack.empty())
                return;
            if (xmlNode *next = xmlNextElementSibling(FCursor->XmlElement)) {
                FCursor->XmlElement = next;
                break;
            }
            PopCursor();
        }
    }
}

// TXmlWriter ---------------------------------------------------------------------------------------

xmlNode *TXmlWriter::NewElement(const QString &tag, const QString &name)
{
    xmlNode *element = FDocument->CreateElement(tag);
    ++FStatistics.ElementCount;
    // The parent comes from the stack, not from the cursor, so this also works after FinishElement
    // has freed the previous sibling.
    if (xmlNode *parent = ParentElement())
        xmlAddChild(parent, element);
    FCursor->XmlElement = element;
    FCursor->SetElementName(name);
    return element;
}

bool TXmlWriter::OpenSchema(const QString &tag, const QString &name)
{
    FStack.clear();
    FCursor = std::make_unique<TCursor>();
    xmlNode *root = FDocument->CreateElement(tag);
    ++FStatistics.ElementCount;
    FDocument->SetDocumentElement(root);
    FCursor->XmlElement = root;
    FCursor->SetElementName(name);
    return true;
}

bool TXmlWriter::OpenChild(const QString &tag, const QString &name)
{
    // The push must come first: it makes the current element the one that ParentElement gives to
    // NewElement.
    PushCursor(nullptr);
    NewElement(tag, name);
    return true;
}

bool TXmlWriter::OpenSibling(const QString &tag, const QString &name)
{
    if (FStack.empty())
        return false;
    FinishElement();
    NewElement(tag, name);
    return true;
}

void TXmlWriter::CloseChild()
{
    if (FStack.empty())
        return;
    // A child is finished before its parent, so dropping works upwards: once its last child is
    // gone, a parent with nothing but Name is dropped at its own close.
    FinishElement();
    PopCursor();
}

void TXmlWriter::FinishElement()
{
    xmlNode *element = FCursor->XmlElement;
    // The root stays even when empty, because its parent is the document node and not an element.
    if (KeepEmpty || !element || !element->parent || element->parent->type != XML_ELEMENT_NODE ||
        element->children)
        return;
    for (const xmlAttr *attribute = element->properties; attribute; attribute = attribute->next)
        if (QString::fromUtf8(reinterpret_cast<const char *>(attribute->name)) != NameAttribute)
            return;
    xmlUnlinkNode(element);
    xmlFreeNode(element);
    // The node is freed, so the cursor must let go of it; SetAttribute then ignores calls until a
    // new element is placed.
    FCursor->XmlElement = nullptr;
}

void TXmlWriter::SetAttribute(const QString &tag, const QString &text)
{
    if (!FCursor->XmlElement)
        return;
    SetAttributeValue(FCursor->XmlElement, tag, text);
    FCursor->FHasContent = true;
    ++FStatistics.AttributeCount;
}

void TXmlWriter::Enter(const QString &tag, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return;
    // A variant holding false is written as "F" and one holding the integer 0 as "0", since both
    // go through the text overload; the bool and int overloads leave these values out.
    if (value.typeId() == QMetaType::QDateTime)
        Enter(tag, value.toDateTime());
    else if (value.typeId() == QMetaType::Bool)
        Enter(tag, value.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
    else
        Enter(tag, value.toString());
}

void TXmlWriter::Enter(const QString &tag, const QString &value)
{
    if (!value.isEmpty())
        SetAttribute(tag, value);
}

void TXmlWriter::Enter(const QString &tag, int value)
{
    if (value != 0)
        SetAttribute(tag, QString::number(value));
}

void TXmlWriter::Enter(const QString &tag, bool value)
{
    if (value)
        SetAttribute(tag, QStringLiteral("T"));
}

void TXmlWriter::Enter(const QString &tag, const QDateTime &value)
{
    if (value.isValid())
        SetAttribute(tag, SchemaDateTimeText(value));
}

void TXmlWriter::SaveToFile(const QString &fileName) const
{
    FDocument->Save(fileName);
}

QByteArray TXmlWriter::Xml() const
{
    return FDocument->Xml();
}

QString SchemaDateTimeText(const QDateTime &value)
{
    const QTime time = value.time();
    // Milliseconds are tested first, so 10:30:00.500 keeps its zero seconds; 10:30:15 is written
    // with seconds, 10:30:00 as "10:30".
    const QString format = time.msec()     ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                           : time.second() ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                           : QStringLiteral("yyyy-MM-dd hh:mm");
    return value.toString(format);
}
