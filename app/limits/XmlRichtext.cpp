/*
 * Converts rich text and property lists to XML. A string is loaded into a text document, as RTF or
 * as plain text, and flattened to one record per character, which TWalk then turns into nested
 * elements by keeping a stack of those still open. Text is written only when its node closes, cut
 * from the flattened string between two positions. BuildPropListXml walks a property list
 * recursively and uses the same conversion for values that are RTF, grafting the result into its
 * own document.
 */
#include "app/limits/XmlRichtext.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/PropList.h"
#include "richtext/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A value counts as RTF only if it begins with exactly this text; the same test serves single
// values and property items.
const QString RtfStart = QStringLiteral("{\\rtf1");

// The element kinds in the order of their nesting, outermost first.
enum TKind
{
    // The numeric values matter: Step opens kinds in this order, and TagOf uses them as index into
    // its tag names.
    kAlign,
    kNumbering,
    kBullet,
    kFont,
    kBold,
    kItalic,
    kUnderline,
    kStrikeOut,
    kLine,
    kText,
    KindCount
};

// What the walk knows of the current character.
struct TCharacter
{
    QString family;
    // Rounded to whole points, so sizes that round to the same number share one font element.
    int points = 0;
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool bullets = false;
    // Set for a paragraph's end and for a line break within one; the matching character in the
    // flattened text is a carriage return.
    bool endOfParagraph = false;
};

// An open element with the state it was opened for.
struct TOpen
{
    TKind kind;
    // Belongs to the XML tree, not to the stack; popping the entry leaves an element in place.
    xmlNode *node;
    TCharacter captured;
    qsizetype position; // of the character it was opened at
};

bool IsBulletList(const QTextList *list)
{
    // Lists with other styles, such as numbers, count as ordinary paragraphs and get no list
    // elements.
    if (!list)
        return false;
    const auto style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

const xmlChar *Xml(const QByteArray &bytes)
{
    // The pointer is valid only as long as the byte array. Passing a temporary works because
    // libxml copies the content before the full expression ends.
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

// Walks the characters once, left to right. m_text and m_characters have equal length, so a
// 1-based position names the same character in both. What lies before m_start is already written
// or skipped.
class TWalk
{
public:
    TWalk(const QTextDocument &document, TDomDocument &dom, xmlNode *root) : m_dom(dom), m_root(root)
    {
        Collect(document);
    }

    void Run()
    {
        for (qsizetype i = 0; i < qsizetype(m_characters.size()); ++i)
            Step(i + 1);
        // Past the last character, so that the last text is written.
        m_position = qsizetype(m_characters.size()) + 1;
        while (!m_stack.empty())
            CloseTop();
    }

private:
    void Collect(const QTextDocument &document)
    {
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            // The mask drops the vertical bits, which would spoil the plain comparisons with
            // Qt::AlignLeft later.
            const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            const bool bullets = IsBulletList(block.textList());
            // Starts from the block's own format, so that an empty paragraph still has a format
            // for its end mark.
            TCharacter last;
            last.alignment = alignment;
            last.bullets = bullets;
            FromFormat(last, block.charFormat(), document);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                TCharacter character;
                character.alignment = alignment;
                character.bullets = bullets;
                FromFormat(character, fragment.charFormat(), document);
                for (const QChar ch : fragment.text()) {
                    // A line break inside a paragraph ends a line as a paragraph does.
                    character.endOfParagraph = ch == QChar::LineSeparator;
                    m_text.append(character.endOfParagraph ? QChar(u'\r') : ch);
                    m_characters.push_back(character);
                }
                last = character;
            }
            // The last block gets no end mark; a text of one paragraph thus produces no trailing
            // line element.
            if (block.next().isValid()) {
                // The paragraph's end carries the format of its last character.
                last.endOfParagraph = true;
                m_text.append(u'\r');
                m_characters.push_back(last);
            }
        }
    }

    static void FromFormat(TCharacter &character, const QTextCharFormat &format,
                           const QTextDocument &document)
    {
        // What the format leaves open comes from the document's default font, and a missing
        // foreground brush means black.
        const QStringList families = format.fontFamilies().toStringList();
        character.family = families.isEmpty() ? document.defaultFont().family() : families.first();
        const double points =
            format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF();
        character.points = int(std::lround(points));
        character.color =
            format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : format.foreground().color();
        character.bold = format.fontWeight() >= QFont::DemiBold;
        character.italic = format.fontItalic();
        character.underline = format.fontUnderline();
        character.strike = format.fontStrikeOut();
    }

    // Valid only while m_position is between 1 and the number of characters.
    const TCharacter &Current() const { return m_characters[std::size_t(m_position - 1)]; }

    bool IsOn(const TOpen &open) const
    {
        const TCharacter &c = Current();
        switch (open.kind) {
        case kAlign:
            // Depends on the captured state: a change from right to centred must close the element
            // although both need one.
            return c.alignment == open.captured.alignment && c.alignment != Qt::AlignLeft;
        case kNumbering:
            // The list stays open across a paragraph's end while the item below closes there, so
            // consecutive bullet paragraphs become items of one list.
            return c.bullets;
        case kBullet:
            return c.bullets && !c.endOfParagraph;
        case kFont:
            // One element holds family, size and colour together, so a change in any of the three
            // closes it and opens a new one.
            return c.family == open.captured.family && c.points == open.captured.points &&
                   c.color == open.captured.color;
        case kBold:
            return c.bold;
        case kItalic:
            return c.italic;
        case kUnderline:
            return c.underline;
        case kStrikeOut:
            return c.strike;
        case kLine:
            // A "br" stands for one line end: the next one, even right after it, gets its own.
            return c.endOfParagraph && !c.bullets && open.position == m_position;
        default:
            return !c.endOfParagraph;
        }
    }

    // Whether a kind that is not open stays closed at the current character.
    bool IsOff(TKind kind) const
    {
        // Text always has a font, so that kind is never off. The other kinds reuse IsOn with a
        // provisional entry for the current character; its position equals m_position, which makes
        // the line test depend on the character alone.
        switch (kind) {
        case kAlign:
            return Current().alignment == Qt::AlignLeft;
        case kFont:
            return false;
        default:
            return !IsOn(TOpen{kind, nullptr, Current(), m_position});
        }
    }

    void Step(qsizetype index)
    {
        // Example "a", line end, "b": step 2 closes the text, writes "a" and opens "br"; step 3
        // closes "br" and opens a new text, which the end of Run fills with "b".
        m_position = index;
        // From the top down: the first open element that no longer holds is closed with all above it.
        for (std::size_t i = 0; i < m_stack.size();) {
            const std::size_t fromTop = m_stack.size() - 1 - i;
            if (!IsOn(m_stack[fromTop])) {
                // XML elements must nest, so inner elements that still hold are closed too and
                // reopened below. If bold ends around a continuing italic, the italic is split
                // into two elements. The scan then restarts at the new top.
                while (m_stack.size() > fromTop)
                    CloseTop();
                i = 0;
            } else {
                ++i;
            }
        }
        // Along the chain: every kind that is not open and holds here opens (opening closes the text,
        // which the chain's end then opens again).
        for (int kind = 0; kind < KindCount; ++kind)
            if (!IsOpen(TKind(kind)) && !IsOff(TKind(kind)))
                Open(TKind(kind));
        // By now any open text has been closed, so m_start stands on the line end itself and one
        // step skips it.
        if (Current().endOfParagraph)
            ++m_start; // the line end is not written
    }

    bool IsOpen(TKind kind) const
    {
        return std::any_of(m_stack.begin(), m_stack.end(),
                           [kind](const TOpen &open) { return open.kind == kind; });
    }

    void Open(TKind kind)
    {
        // A text node cannot hold elements, so the text so far is written before the new element
        // becomes its sibling.
        if (!m_stack.empty() && m_stack.back().kind == kText)
            CloseTop();
        xmlNode *parent = m_stack.empty() ? m_root : m_stack.back().node;
        // The text node starts empty because its length is not known until it closes.
        xmlNode *node =
            kind == kText ? xmlNewDocText(m_dom.Doc(), nullptr) : m_dom.CreateElement(TagOf(kind));
        const TCharacter &c = Current();
        // Another alignment than right or centred, such as justified, still gets its element but
        // without the attribute.
        if (kind == kAlign && (c.alignment == Qt::AlignRight || c.alignment == Qt::AlignHCenter))
            SetAttributeValue(node, QStringLiteral("align"),
                              c.alignment == Qt::AlignRight ? QStringLiteral("right")
                                                            : QStringLiteral("center"));
        else if (kind == kNumbering)
            SetAttributeValue(node, QStringLiteral("style"),
                              QStringLiteral("margin: 0px; padding: 0px 0px 0px 24px"));
        else if (kind == kFont)
            SetAttributeValue(node, QStringLiteral("style"),
                              QStringLiteral("font-family:%1; font-size:%2pt; color:%3;")
                                  .arg(c.family)
                                  .arg(c.points)
                                  .arg(QStringLiteral("#%1%2%3")
                                           .arg(c.color.red(), 2, 16, QLatin1Char('0'))
                                           .arg(c.color.green(), 2, 16, QLatin1Char('0'))
                                           .arg(c.color.blue(), 2, 16, QLatin1Char('0'))));
        xmlAddChild(parent, node);
        m_stack.push_back(TOpen{kind, node, c, m_position});
    }

    void CloseTop()
    {
        // Copied, because pop_back destroys the entry that is still needed below.
        const TOpen top = m_stack.back();
        m_stack.pop_back();
        if (top.kind != kText)
            return;
        // Converts 1-based positions to a 0-based cut that excludes the current character: m_start
        // = 3 and m_position = 6 give mid(2, 3), the characters 3 to 5.
        const QString text = m_text.mid(m_start - 1, m_position - m_start);
        m_start = m_position;
        if (text.isEmpty()) {
            // Unlinking takes the node out of the tree, after which nobody else would free it.
            xmlUnlinkNode(top.node);
            xmlFreeNode(top.node);
        } else {
            xmlNodeAddContent(top.node, Xml(text.toUtf8()));
        }
    }

    static QString TagOf(TKind kind)
    {
        // There is no entry for kText, so a caller must handle that kind before asking for a tag.
        static const char *const tags[] = {"div", "ul", "li", "span", "b", "i", "u", "s", "br"};
        return QString::fromLatin1(tags[kind]);
    }

    TDomDocument &m_dom;
    xmlNode *m_root;
    QString m_text;
    std::vector<TCharacter> m_characters;
    std::vector<TOpen> m_stack;
    qsizetype m_position = 0;
    qsizetype m_start = 1; // 1-based start of the text not yet written
};

void AddPropItems(TDomDocument &document, xmlNode *parent, const TPropList &list, bool withTitles)
{
    for (const auto &item : list) {
        // Attributes land on the parent element and end the item's handling there; a list below
        // such an item is not visited.
        if (item->IsAttrib()) {
            SetAttributeValue(parent, item->Name(), item->Value());
            continue;
        }
        xmlNode *node = nullptr;
        if (item->Value().startsWith(RtfStart)) {
            const auto converted = RtfToXmlElement(item->Name(), item->Value());
            // A deep copy made for the target document, since the converted tree goes away with
            // its own document at the end of this block.
            node = xmlDocCopyNode(converted->DocumentElement(), document.Doc(), 1);
        } else {
            node = document.CreateElement(item->Name());
            xmlNodeAddContent(node, Xml(item->Value().toUtf8()));
        }
        if (withTitles && !item->Caption().isEmpty())
            SetAttributeValue(node, QStringLiteral("title"), item->Caption());
        xmlAddChild(parent, node);
        // Children go below the node just added, so the XML mirrors the nesting of the lists.
        if (const TPropList *children = item->List())
            AddPropItems(document, node, *children, withTitles);
    }
}

} // namespace

// The default font of the rich edit, for plain text and RTF without fonts.
TRtfToXml::TRtfToXml() : m_document(std::make_unique<QTextDocument>())
{
    m_document->setDefaultFont(QFont(QStringLiteral("Segoe UI"), 10));
}

TRtfToXml::~TRtfToXml() = default;

std::unique_ptr<TDomDocument> TRtfToXml::Encode(const QString &value, const QString &name)
{
    auto dom = NewDomDocument();
    // An empty name falls back to a fixed one because an element needs a name.
    xmlNode *root = dom->CreateElement(name.isEmpty() ? QStringLiteral("RichText") : name);
    dom->SetDocumentElement(root);
    if (value.startsWith(RtfStart))
        ReadRtf(StringToWin1252(value), *m_document);
    else
        m_document->setPlainText(QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // An empty value yields just the bare root element.
    if (!value.isEmpty())
        TWalk(*m_document, *dom, root).Run();
    // The DOM has its own copies of the texts by now; clearing lets the same converter be used for
    // another value.
    m_document->clear();
    return dom;
}

std::unique_ptr<TDomDocument> RtfToXmlElement(const QString &name, const QString &value)
{
    // The converter is a temporary, which is fine because the returned document does not refer to
    // it.
    return TRtfToXml().Encode(value, name);
}

std::unique_ptr<TDomDocument> BuildPropListXml(TPropList &list, const QString &fileName,
                                               const QString &rootName, bool withTitles)
{
    // Changes the caller's list, not a copy: an empty file name removes the item, an existing item
    // keeps its place and gets the new value, and a new one goes to the end. This must happen
    // before the list is written out below.
    const QString file = QStringLiteral("File");
    if (fileName.isEmpty())
        list.Remove(file);
    else if (TPropItem *item = list.Find(file))
        item->SetValue(fileName);
    else
        list.Append(std::make_unique<TPropItem>(file, QString(), fileName));
    auto document = NewDomDocument();
    xmlNode *root = document->CreateElement(rootName);
    AddPropItems(*document, root, list, withTitles);
    document->SetDocumentElement(root);
    return document;
}
