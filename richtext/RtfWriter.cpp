/*
 * Turns a QTextDocument into RTF bytes in two passes over its blocks. The first gathers the fonts
 * and colours in use, because RTF puts these tables before the text and runs name their entries by
 * index; the second writes each paragraph with its list membership and runs. Character formats are
 * written as differences from the run before, so the remembered run state must match what has
 * already been put out. A second shared flag records whether the last output was a control word,
 * which needs a space before plain text.
 */
#include "richtext/RtfWriter.h"

#include "richtext/RtfCodePage.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The document counts in pixels at 96 dpi, the format in twips (1/20 point).
constexpr double TwipsPerPixel = 15.0;
// The indent of one list level, and the hanging indent of its items, in twips.
constexpr int ListLevelTwips = 720;
constexpr int ListHangTwips = 360;

// The character format in force at the current point of the output. The initial values are what an
// RTF reader assumes before any format word, so the first run writes just what differs: with a
// default font of 10 points it starts with "\fs20", since 20 is not 24.
struct TRunState
{
    int font = 0;
    int halfPoints = 24;
    // Index into the colour table, counted from 1; 0 means no colour of its own. The same holds
    // for background.
    int color = 0;
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // 1 is raised, -1 lowered, 0 on the base line.
    int vertical = 0;
};

// Rounds to the nearest twip, halves away from zero, so hanging indents behave like positive ones:
// 100 pixels give 1500, -10 give -150.
int Twips(double pixels)
{
    return int(std::lround(pixels * TwipsPerPixel));
}

// An undefined style counts as a bullet. CollectTables and WriteListItem both ask here, so the
// symbol font is in the table whenever a bullet is written.
bool IsBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
}

// Called for styles that are not bullets; any style without a word of its own is numbered in
// decimal.
const char *NumberingWord(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
        return "\\pnlcltr";
    case QTextListFormat::ListUpperAlpha:
        return "\\pnucltr";
    case QTextListFormat::ListLowerRoman:
        return "\\pnlcrm";
    case QTextListFormat::ListUpperRoman:
        return "\\pnucrm";
    default:
        return "\\pndec";
    }
}

class TRtfWriter
{
public:
    explicit TRtfWriter(const QTextDocument &document) : m_document(document) {}

    QByteArray Write();

private:
    void CollectTables();
    int FontIndex(const QTextCharFormat &format) const;
    int ColorIndex(const QBrush &brush) const;
    void WriteHeader();
    void WriteParagraph(const QTextBlock &block);
    void WriteListItem(const QTextBlock &block, QTextList &list);
    void WriteRun(const QTextCharFormat &format, QStringView text);
    void Control(const char *word);
    void Control(const char *word, int parameter);
    void Toggle(const char *word, bool was, bool is);
    // Text of the document, or of the font table (inTable): there without ";", which ends an entry.
    void Text(QStringView text, bool inTable = false);

    const QTextDocument &m_document;
    QByteArray m_out;
    // True while the output ends in a control word. Text then puts a space first, which a reader
    // swallows as the delimiter; code that appends to m_out directly has to set this flag itself.
    bool m_delimit = false;
    QString m_defaultFamily;
    int m_defaultHalfPoints = 24;
    QStringList m_fonts;
    // Index of the bullet font in m_fonts, -1 while the document has no bullets.
    int m_symbolFont = -1;
    // Distinct colours in the order found. The table in the output has an empty entry before them,
    // so an index there is one higher than here.
    std::vector<QRgb> m_colors;
    TRunState m_state;
    QHash<const QTextList *, int> m_listNumbers;
};

QByteArray TRtfWriter::Write()
{
    const QFont font = m_document.defaultFont();
    m_defaultFamily = font.family();
    // The size is -1 when the font is set in pixels; the 12 points preset in m_defaultHalfPoints
    // then stay.
    if (font.pointSizeF() > 0)
        m_defaultHalfPoints = int(std::lround(font.pointSizeF() * 2));
    CollectTables();
    m_out.reserve(m_document.characterCount() + 1024);
    WriteHeader();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
        WriteParagraph(block);
    m_out.append('}');
    return m_out;
}

void TRtfWriter::CollectTables()
{
    // The default font must be entry 0: "\deff0" names it, and FontIndex returns 0 for runs
    // without a family.
    m_fonts.append(m_defaultFamily.trimmed());
    bool bullets = false;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        if (const QTextList *list = block.textList(); list && IsBullet(list->format().style()))
            bullets = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QStringList families = format.fontFamilies().toStringList();
            // Just the first family of a run counts, trimmed as in FontIndex; a different
            // treatment there would make the lookup miss.
            if (!families.isEmpty() && !families.first().trimmed().isEmpty() &&
                !m_fonts.contains(families.first().trimmed()))
                m_fonts.append(families.first().trimmed());
            for (const QBrush &brush : {format.foreground(), format.background()})
                if (brush.style() != Qt::NoBrush &&
                    std::find(m_colors.begin(), m_colors.end(), brush.color().rgb()) == m_colors.end())
                    m_colors.push_back(brush.color().rgb());
        }
    }
    // Added without looking for an existing "Symbol" entry, because WriteHeader gives the symbol
    // charset to this index alone. A run that uses Symbol as its text font keeps its own, earlier
    // entry.
    if (bullets) {
        m_symbolFont = int(m_fonts.size());
        m_fonts.append(QStringLiteral("Symbol"));
    }
}

int TRtfWriter::FontIndex(const QTextCharFormat &format) const
{
    const QStringList families = format.fontFamilies().toStringList();
    if (families.isEmpty() || families.first().trimmed().isEmpty())
        return 0;
    return int(m_fonts.indexOf(families.first().trimmed()));
}

// Relies on CollectTables having seen the same brush. The second colour collected is at position 1
// and gives 2, because 0 is the empty entry.
int TRtfWriter::ColorIndex(const QBrush &brush) const
{
    if (brush.style() == Qt::NoBrush)
        return 0;
    return int(std::find(m_colors.begin(), m_colors.end(), brush.color().rgb()) - m_colors.begin()) + 1;
}

void TRtfWriter::WriteHeader()
{
    m_out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        m_out.append("{\\f").append(QByteArray::number(i));
        m_out.append(i == m_symbolFont ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
        // The words above already end in their delimiting space; a second one would become part of
        // the font name.
        m_delimit = false;
        Text(m_fonts[i], true);
        m_out.append(";}");
    }
    // The lone ";" is entry 0, the automatic colour.
    m_out.append("}\r\n{\\colortbl ;");
    for (const QRgb rgb : m_colors)
        m_out.append("\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
                     "\\blue" + QByteArray::number(qBlue(rgb)) + ';');
    m_out.append("}\r\n");
    m_delimit = false;
}

void TRtfWriter::WriteParagraph(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    // Resets the paragraph formats of the block before, which is why zero values and left
    // alignment need no word below. Character formats are not reset, so m_state carries over from
    // paragraph to paragraph.
    Control("\\pard");
    // AlignAbsolute is a flag beside the direction and would keep the cases from matching.
    switch (format.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
    case Qt::AlignRight:
        Control("\\qr");
        break;
    case Qt::AlignHCenter:
        Control("\\qc");
        break;
    case Qt::AlignJustify:
        Control("\\qj");
        break;
    default:
        break;
    }
    QTextList *list = block.textList();
    if (list) {
        WriteListItem(block, *list);
    } else {
        // Margin and indent levels merge into one value: a margin of 20 pixels and one level of 40
        // give 60 pixels, "\li900". List items take their indents from the list level instead.
        if (const int left = Twips(format.leftMargin() + format.indent() * m_document.indentWidth());
            left != 0)
            Control("\\li", left);
        if (const int first = Twips(format.textIndent()); first != 0)
            Control("\\fi", first);
    }
    if (const int right = Twips(format.rightMargin()); right != 0)
        Control("\\ri", right);
    if (const int before = Twips(format.topMargin()); before != 0)
        Control("\\sb", before);
    if (const int after = Twips(format.bottomMargin()); after != 0)
        Control("\\sa", after);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        WriteRun(fragment.charFormat(), fragment.text());
    }
    Control("\\par");
    // The line end delimits "\par" and is no text in RTF, so no space is due.
    m_out.append("\r\n");
    m_delimit = false;
}

void TRtfWriter::WriteListItem(const QTextBlock &block, QTextList &list)
{
    const QTextListFormat format = list.format();
    // Qt counts list indents from 1, "\ilvl" from 0; an indent of 0 is treated as the first level.
    const int level = std::max(format.indent(), 1) - 1;
    // Each list its own number, so that two lists in a row stay two and a list goes on after other
    // paragraphs.
    auto number = m_listNumbers.find(&list);
    if (number == m_listNumbers.end())
        number = m_listNumbers.insert(&list, int(m_listNumbers.size()) + 1);
    Control("\\ls", *number);
    if (level > 0)
        Control("\\ilvl", level);
    const bool bullet = IsBullet(format.style());
    // The item's text for readers that know no numbering; this reader skips it.
    m_out.append("{\\pntext");
    // The font word stays inside the group and loses its effect at the closing brace, so m_state
    // is left alone.
    if (bullet) {
        Control("\\f", m_symbolFont);
        m_out.append("\\'b7");
    } else {
        Control("\\f", 0);
        // Without the space, "\f0" and an item text "1." would run together as "\f01.".
        m_delimit = true;
        Text(list.itemText(block));
    }
    m_out.append("\\tab}{\\*\\pn");
    if (bullet) {
        m_out.append("\\pnlvlblt\\pnf").append(QByteArray::number(m_symbolFont));
        m_out.append("\\pnindent0{\\pntxtb\\'b7}}");
    } else {
        m_out.append("\\pnlvlbody\\pnf0\\pnindent0\\pnstart1").append(NumberingWord(format.style()));
        m_out.append("{\\pntxta.}}");
    }
    m_delimit = false;
    // The item's text starts at the level's indent and its mark hangs 360 twips before it: the
    // first level has text at 720 and mark at 360, the second 1440 and 1080.
    Control("\\fi", -ListHangTwips);
    Control("\\li", ListLevelTwips * (level + 1));
}

void TRtfWriter::WriteRun(const QTextCharFormat &format, QStringView text)
{
    TRunState state;
    state.font = std::max(FontIndex(format), 0);
    const double points = format.fontPointSize();
    // A run without a size of its own reports 0 and gets the document's default.
    state.halfPoints = points > 0 ? int(std::lround(points * 2)) : m_defaultHalfPoints;
    state.color = ColorIndex(format.foreground());
    state.background = ColorIndex(format.background());
    state.bold = format.fontWeight() >= QFont::DemiBold;
    state.italic = format.fontItalic();
    state.underline = format.fontUnderline();
    state.strike = format.fontStrikeOut();
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        state.vertical = 1;
        break;
    case QTextCharFormat::AlignSubScript:
        state.vertical = -1;
        break;
    default:
        state.vertical = 0;
        break;
    }
    if (state.font != m_state.font)
        Control("\\f", state.font);
    if (state.halfPoints != m_state.halfPoints)
        Control("\\fs", state.halfPoints);
    if (state.color != m_state.color)
        Control("\\cf", state.color);
    if (state.background != m_state.background)
        Control("\\highlight", state.background);
    Toggle("\\b", m_state.bold, state.bold);
    Toggle("\\i", m_state.italic, state.italic);
    if (state.underline != m_state.underline)
        Control(state.underline ? "\\ul" : "\\ulnone");
    Toggle("\\strike", m_state.strike, state.strike);
    if (state.vertical != m_state.vertical)
        Control(state.vertical > 0 ? "\\super" : state.vertical < 0 ? "\\sub" : "\\nosupersub");
    // Runs open no groups, so what was written stays in force until a later run changes it.
    m_state = state;
    Text(text);
}

void TRtfWriter::Control(const char *word)
{
    m_out.append(word);
    m_delimit = true;
}

void TRtfWriter::Control(const char *word, int parameter)
{
    m_out.append(word).append(QByteArray::number(parameter));
    m_delimit = true;
}

// Switches off with the parameter 0, as in "\b0". Underline is not handled here because it ends
// with a word of its own.
void TRtfWriter::Toggle(const char *word, bool was, bool is)
{
    if (was == is)
        return;
    if (is)
        Control(word);
    else
        Control(word, 0);
}

void TRtfWriter::Text(QStringView text, bool inTable)
{
    static const char Hex[] = "0123456789abcdef";
    for (const QChar qch : text) {
        const char16_t ch = qch.unicode();
        if (ch >= 0x20 && ch < 0x80 && ch != '\\' && ch != '{' && ch != '}') {
            if (inTable && ch == ';')
                continue; // ends the font's entry
            // Needed even when the text itself begins with a space, as the reader takes the first
            // one for the delimiter.
            if (m_delimit)
                m_out.append(' ');
            m_out.append(char(ch));
            m_delimit = false;
            continue;
        }
        // The backslash itself ends a control word before it, so no space is put out here or for
        // the other symbols.
        if (ch == '\\' || ch == '{' || ch == '}') {
            m_out.append('\\').append(char(ch));
            m_delimit = false;
            continue;
        }
        // The font table knows no special characters: there they are characters of the code page.
        switch (inTable ? char16_t(0) : ch) {
        case '\t':
            Control("\\tab");
            continue;
        case QChar::LineSeparator:
            Control("\\line");
            continue;
        case QChar::Nbsp:
            m_out.append("\\~");
            m_delimit = false;
            continue;
        case QChar::SoftHyphen:
            m_out.append("\\-");
            m_delimit = false;
            continue;
        case 0x2011:
            m_out.append("\\_");
            m_delimit = false;
            continue;
        case QChar::ObjectReplacementCharacter:
            continue; // a picture or other object, which is not written
        default:
            break;
        }
        if (ch < 0x20)
            continue;
        // Two hex digits are fixed by the format, so following text cannot be mistaken for more:
        // U+00E9 is byte 0xe9 and gives "\'e9".
        if (const int byte = Win1252ByteOf(ch); byte >= 0) {
            m_out.append("\\'").append(Hex[byte >> 4]).append(Hex[byte & 15]);
            m_delimit = false;
            continue;
        }
        // The parameter is a signed 16-bit number; "?" stands for the character in the code page.
        Control("\\u", int(std::int16_t(ch)));
        m_out.append('?');
        m_delimit = false;
    }
}

} // namespace

// One writer serves one call, since its tables, list numbers and output only grow.
QByteArray WriteRtf(const QTextDocument &document)
{
    return TRtfWriter(document).Write();
}
