/*
 * Fills a QTextDocument from RTF bytes in one forward pass. Read splits the bytes into groups,
 * control words and text, and the state on top of the group stack decides whether they become
 * text, fill a table or are dropped. Text passes through two buffers, first undecoded bytes and
 * then a decoded run of one character format, and each has to be flushed before what it depends on
 * changes. A paragraph gets its format when it ends. Fonts, colours and lists are looked up by
 * number as text and paragraphs are written, so their tables must have been read by then.
 */
#include "richtext/RtfReader.h"

#include "richtext/RtfCodePage.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// Paragraph indents are stored in twips (1/20 point); the document counts in pixels at 96 dpi.
constexpr double TwipsPerPixel = 15.0;
// The longest control word the format allows; longer runs of letters are no control word we know.
constexpr int MaxWordLength = 32;
// Levels of a list that the list table describes (the format has nine).
constexpr int MaxListLevels = 9;

// What the content of a group is used for. A nested group starts with the destination of the group
// around it, so a table or a skipped part covers its inner groups until one of their own words
// changes it.
enum TDestination : std::uint8_t
{
    destText,
    // Word leaves early for such a group, so no word inside can turn it back into text; only
    // braces, binary lengths and fallbacks are still followed.
    destSkip,
    destFontTable,
    destColorTable,
    destListTable,
    destListOverrides,
    destNumbering,
};

// The character format in force. AppendText compares it as a whole: a field added here splits runs
// by itself, but shows in the document only once CharFormatOf uses it.
struct TCharState
{
    // Number in the font table. Where the table has no such number, no family is set and the
    // document's code page applies.
    int font = -1;
    // In half points, so 24 is 12 points.
    int halfPoints = 24;
    // Index into the colour table; 0 or an index beyond the table sets no colour. The same holds
    // for the background.
    int color = 0;
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::int8_t vertical = 0; // 1 raised, -1 lowered

    bool operator==(const TCharState &) const = default;
};

// The paragraph format in force, in the units of the format; ApplyParagraph converts to pixels
// when the paragraph ends.
struct TParaState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    int beforeTwips = 0;
    int afterTwips = 0;
    // The list of the paragraph: the rich edit's numbering ("\pn") names its style, the word processors'
    // "\ls" names an entry of the list override table.
    QTextListFormat::Style numbering = QTextListFormat::ListStyleUndefined;
    // 0 means no list, which is also what "\pard" goes back to.
    int listOverride = 0;
    // Counted from 0 and kept within 0 to 8 wherever it is set, so it can serve as an index
    // without a check for negative values.
    int level = 0;
};

// All that a closing brace undoes. OpenGroup copies the top entry and CloseGroup drops the copy,
// which restores the outer formatting.
struct TGroupState
{
    TCharState chars;
    TParaState para;
    TDestination destination = destText;
    int unicodeSkip = 1;
};

struct TFont
{
    QString name;
    // 0 leaves the choice to the document's code page, which is looked up when text is decoded.
    int codePage = 0;
};

// An entry of the list table. A paragraph reaches it in two steps: its "\ls" number finds a
// TListOverride, and the list id there finds this entry.
struct TListDefinition
{
    int id = 0;
    std::vector<int> levelFormats; // "\levelnfc" per level
};

struct TListOverride
{
    int listId = 0;
    int number = 0;
};

// What makes two paragraphs members of one list. The default value, with an undefined style,
// stands for a paragraph in no list.
struct TListKey
{
    QTextListFormat::Style style = QTextListFormat::ListStyleUndefined;
    int level = 0;
    int listOverride = 0;

    bool operator==(const TListKey &) const = default;
};

// The meanings of control words; spellings with the same effect share one. Word handles binary
// data, the destinations and the fallback length itself and leaves the others to TextWord or
// TableWord.
enum TWord : std::uint8_t
{
    // header and tables
    wAnsiCpg,
    wMac,
    wPc,
    wPca,
    wDeff,
    wFontTable,
    wFont,
    wCharset,
    wColorTable,
    wRed,
    wGreen,
    wBlue,
    wListTable,
    wList,
    wListLevel,
    wLevelFormat,
    wListId,
    wListOverrideTable,
    wListOverride,
    wSkipDestination,
    // text
    wUnicode,
    wUnicodeSkip,
    wBinary,
    wPar,
    wCell,
    wRow,
    wSpecial,
    // paragraph
    wPard,
    wAlignLeft,
    wAlignRight,
    wAlignCenter,
    wAlignJustify,
    wLeftIndent,
    wRightIndent,
    wFirstIndent,
    wSpaceBefore,
    wSpaceAfter,
    wListNumber,
    wListLevelNumber,
    wNumbering,
    wNumberingBullet,
    wNumberingBody,
    wNumberingLevel,
    wNumberingStyle,
    // character
    wPlain,
    wFontSize,
    wColor,
    wBackground,
    wBold,
    wItalic,
    wUnderline,
    wUnderlineNone,
    wStrike,
    wSuper,
    wSub,
    wNoSuperSub,
};

// The meaning of a word with the one value it may carry, so that all special characters share a
// single branch, and all numbering styles another.
struct TWordInfo
{
    TWord word;
    char16_t character = 0;                                             // of wSpecial
    QTextListFormat::Style style = QTextListFormat::ListStyleUndefined; // of wNumberingStyle
};

// Built on first use and then only read. The keys are views of string literals, which live as long
// as the program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, TWordInfo> &Words()
{
    static const std::unordered_map<std::string_view, TWordInfo> words = [] {
        std::unordered_map<std::string_view, TWordInfo> map{
            {"ansicpg", {wAnsiCpg}},
            {"mac", {wMac}},
            {"pc", {wPc}},
            {"pca", {wPca}},
            {"deff", {wDeff}},
            {"fonttbl", {wFontTable}},
            {"f", {wFont}},
            {"fcharset", {wCharset}},
            {"colortbl", {wColorTable}},
            {"red", {wRed}},
            {"green", {wGreen}},
            {"blue", {wBlue}},
            {"listtable", {wListTable}},
            {"list", {wList}},
            {"listlevel", {wListLevel}},
            {"levelnfc", {wLevelFormat}},
            {"levelnfcn", {wLevelFormat}},
            {"listid", {wListId}},
            {"listoverridetable", {wListOverrideTable}},
            {"listoverride", {wListOverride}},
            {"u", {wUnicode}},
            {"uc", {wUnicodeSkip}},
            {"bin", {wBinary}},
            {"par", {wPar}},
            {"page", {wPar}},
            {"sect", {wPar}},
            {"row", {wRow}},
            {"cell", {wCell}},
            {"nestcell", {wCell}},
            {"line", {wSpecial, 0x2028}},
            {"tab", {wSpecial, u'\t'}},
            {"emdash", {wSpecial, 0x2014}},
            {"endash", {wSpecial, 0x2013}},
            {"emspace", {wSpecial, 0x2003}},
            {"enspace", {wSpecial, 0x2002}},
            {"qmspace", {wSpecial, 0x2005}},
            {"bullet", {wSpecial, 0x2022}},
            {"lquote", {wSpecial, 0x2018}},
            {"rquote", {wSpecial, 0x2019}},
            {"ldblquote", {wSpecial, 0x201C}},
            {"rdblquote", {wSpecial, 0x201D}},
            {"zwj", {wSpecial, 0x200D}},
            {"zwnj", {wSpecial, 0x200C}},
            {"ltrmark", {wSpecial, 0x200E}},
            {"rtlmark", {wSpecial, 0x200F}},
            {"pard", {wPard}},
            {"ql", {wAlignLeft}},
            {"qr", {wAlignRight}},
            {"qc", {wAlignCenter}},
            {"qj", {wAlignJustify}},
            {"li", {wLeftIndent}},
            {"lin", {wLeftIndent}},
            {"ri", {wRightIndent}},
            {"rin", {wRightIndent}},
            {"fi", {wFirstIndent}},
            {"sb", {wSpaceBefore}},
            {"sa", {wSpaceAfter}},
            {"ls", {wListNumber}},
            {"ilvl", {wListLevelNumber}},
            {"pn", {wNumbering}},
            {"pnlvlblt", {wNumberingBullet}},
            {"pnlvlbody", {wNumberingBody}},
            {"pnlvlcont", {wNumberingBullet}},
            {"pnlvl", {wNumberingLevel}},
            {"pndec", {wNumberingStyle, 0, QTextListFormat::ListDecimal}},
            {"pnlcltr", {wNumberingStyle, 0, QTextListFormat::ListLowerAlpha}},
            {"pnucltr", {wNumberingStyle, 0, QTextListFormat::ListUpperAlpha}},
            {"pnlcrm", {wNumberingStyle, 0, QTextListFormat::ListLowerRoman}},
            {"pnucrm", {wNumberingStyle, 0, QTextListFormat::ListUpperRoman}},
            {"plain", {wPlain}},
            {"fs", {wFontSize}},
            {"cf", {wColor}},
            {"cb", {wBackground}},
            {"highlight", {wBackground}},
            {"chcbpat", {wBackground}},
            {"b", {wBold}},
            {"i", {wItalic}},
            {"ul", {wUnderline}},
            {"uld", {wUnderline}},
            {"uldash", {wUnderline}},
            {"uldashd", {wUnderline}},
            {"uldashdd", {wUnderline}},
            {"uldb", {wUnderline}},
            {"ulth", {wUnderline}},
            {"ulw", {wUnderline}},
            {"ulwave", {wUnderline}},
            {"ulnone", {wUnderlineNone}},
            {"strike", {wStrike}},
            {"striked", {wStrike}},
            {"super", {wSuper}},
            {"sub", {wSub}},
            {"nosupersub", {wNoSuperSub}},
        };
        // Destinations whose content is no text of the document.
        for (std::string_view skipped : {"stylesheet",   "info",      "pict",
                                         "object",       "header",    "headerl",
                                         "headerr",      "headerf",   "footer",
                                         "footerl",      "footerr",   "footerf",
                                         "footnote",     "pntext",    "listtext",
                                         "fldinst",      "xmlnstbl",  "rsidtbl",
                                         "generator",    "themedata", "colorschememapping",
                                         "latentstyles", "datastore", "filetbl",
                                         "revtbl",       "pgdsctbl",  "nonshppict",
                                         "bkmkstart",    "bkmkend",   "annotation",
                                         "atnid",        "atnauthor", "comment",
                                         "doccomm",      "pntxta",    "pntxtb",
                                         "listpicture",  "mmathPr",   "userprops",
                                         "docvar"})
            map.emplace(skipped, TWordInfo{wSkipDestination});
        return map;
    }();
    return words;
}

bool IsLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

int HexValue(char ch)
{
    if (IsDigit(ch))
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The character of "\uN": a signed 16-bit number in the format, written unsigned by some programs.
char16_t UnicodeOf(int parameter)
{
    // Both spellings of a code unit meet here: -10179 and 55357 give 0xD83D. A number such as
    // 70000 fits neither and becomes U+FFFD.
    return parameter < -32768 || parameter > 65535 ? char16_t(QChar::ReplacementCharacter)
                                                   : char16_t(parameter);
}

// Without a translation for the context "RtfReader" the text itself is returned, so messages are
// never empty.
QString Tr(const char *text)
{
    return QCoreApplication::translate("RtfReader", text);
}

// The list style for a level's number format; formats without a counterpart here become a plain
// disc.
QTextListFormat::Style StyleOfLevelFormat(int levelFormat)
{
    switch (levelFormat) {
    case 0:
        return QTextListFormat::ListDecimal;
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Bullets repeat every three levels: level 4 takes 4 % 3 = 1, a circle. The level must not be
// negative.
QTextListFormat::Style StyleOfLevel(int level)
{
    static constexpr QTextListFormat::Style styles[] = {
        QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
    return styles[level % 3];
}

// Reads one document once. It keeps only a view of the bytes, so they must outlive the reader, and
// it writes through a cursor into a document it does not own.
class TRtfReader
{
public:
    TRtfReader(QByteArrayView rtf, QTextDocument &document) : m_data(rtf), m_cursor(&document) {}

    void Read();

private:
    // Valid only while a group is open; callers check the stack first or run where a group is
    // certain to be open.
    TGroupState &State() { return m_stack.back(); }

    void OpenGroup();
    void CloseGroup();
    void ReadControl();
    void ReadText();
    void Word(std::string_view word, bool hasParameter, int parameter);
    void TextWord(const TWordInfo &info, bool hasParameter, int parameter);
    void TableWord(const TWordInfo &info, int parameter);
    void HexCharacter();
    void TextBytes(QByteArrayView bytes);
    void Character(char16_t ch);
    void FlushBytes();
    void AppendText(QStringView text);
    void FlushRun();
    void EndParagraph();
    void ApplyParagraph(const TParaState &para);
    void CommitFont();
    void CommitColor();
    int CodePageOf(const TCharState &chars) const;
    QTextCharFormat CharFormatOf(const TCharState &chars) const;
    TListKey ListKeyOf(const TParaState &para) const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    std::vector<TGroupState> m_stack;
    // The paragraph format at the end of the document's group, kept because the stack is already
    // empty when Read formats the last paragraph.
    TParaState m_finalPara;
    int m_codePage = RtfDefaultCodePage;
    int m_defaultFont = -1;
    // Set by "\*" and used up by the very next control word; a brace clears it too.
    bool m_ignorable = false;
    // Characters still to skip after "\uN": its fallback in the older code page.
    int m_skip = 0;

    // Text in the code page of the current font, not yet decoded.
    QByteArray m_bytes;
    // Decoded text of one character format, not yet in the document.
    QString m_run;
    TCharState m_runChars;
    // A paragraph was ended; its successor is made when text or another paragraph end comes.
    bool m_blockPending = false;
    // The list of the paragraph formatted last, or null if that one was in no list. The document
    // owns the lists.
    QTextList *m_list = nullptr;
    TListKey m_listKey;
    // Lists of "\ls" paragraphs by override number, style and level, so that a later paragraph can
    // join the list it belongs to.
    std::map<std::tuple<int, int, int>, QTextList *> m_numberedLists;

    QHash<int, TFont> m_fonts;
    // The font entry being read. It is gathered here and not in the group state, because an entry
    // may or may not have a group of its own.
    int m_fontNumber = 0;
    int m_fontCharset = 0;
    QByteArray m_fontBytes;
    QString m_fontName;
    // True from "\f" until the entry is stored; bytes that come outside an entry are dropped.
    bool m_fontOpen = false;

    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an entry without components, which means no particular colour, from black given as
    // three zeros.
    bool m_colorSet = false;

    std::vector<TListDefinition> m_lists;
    std::vector<TListOverride> m_overrides;
};

void TRtfReader::Read()
{
    // This also ensures that the first step opens a group, so the stack is filled before any word
    // or text is read.
    if (!m_data.startsWith(QByteArrayView("{\\rtf")))
        throw ERtfError(Tr("Der Text ist kein RTF-Dokument: er beginnt nicht mit \"{\\rtf\"."));
    m_bytes.reserve(256);
    while (m_pos < m_data.size()) {
        switch (m_data[m_pos]) {
        case '{':
            ++m_pos;
            OpenGroup();
            break;
        case '}':
            ++m_pos;
            CloseGroup();
            if (m_stack.empty())
                m_pos = m_data.size(); // what follows the document's group is no part of it
            break;
        case '\\':
            ReadControl();
            break;
        default:
            ReadText();
            break;
        }
    }
    // The data ended inside a group. Its text is kept, and its paragraph format serves for the
    // last paragraph.
    if (!m_stack.empty()) {
        FlushBytes();
        m_finalPara = State().para;
    }
    FlushRun();
    // The last paragraph often has no "\par" of its own and is formatted here. If a paragraph end
    // was the last thing read, its block is already done and no empty one is added.
    if (!m_blockPending)
        ApplyParagraph(m_finalPara);
}

void TRtfReader::OpenGroup()
{
    // The waiting bytes belong to the outer group and are decoded before its state is covered by
    // the copy.
    FlushBytes();
    if (int(m_stack.size()) >= RtfMaxDepth)
        throw ERtfError(Tr("Das RTF-Dokument ist zu tief verschachtelt: mehr als %1 Gruppen ineinander.")
                            .arg(RtfMaxDepth));
    m_stack.push_back(m_stack.empty() ? TGroupState{} : m_stack.back());
    // A fallback does not reach past a brace, so what is left of the count is dropped.
    m_skip = 0;
    m_ignorable = false;
}

void TRtfReader::CloseGroup()
{
    if (m_stack.empty())
        return;
    // Has to come before the pop: the bytes are decoded and formatted with the font of the group
    // that is closing.
    FlushBytes();
    const TGroupState closed = m_stack.back();
    m_stack.pop_back();
    m_skip = 0;
    m_ignorable = false;
    // Stores a last entry that has no closing semicolon.
    if (closed.destination == destFontTable && m_fontOpen)
        CommitFont();
    if (m_stack.empty()) {
        m_finalPara = closed.para;
        return;
    }
    // The numbering group describes the paragraph it stands in.
    if (closed.destination == destNumbering && State().destination == destText) {
        State().para.numbering = closed.para.numbering;
        State().para.level = closed.para.level;
    }
}

// Reads one control word or symbol from its backslash on. Symbols are handled at once, while words
// are split into name and number and passed to Word. A backslash at the very end of the data is
// ignored.
void TRtfReader::ReadControl()
{
    ++m_pos;
    if (m_pos >= m_data.size())
        return;
    const char first = m_data[m_pos];
    if (!IsLetter(first)) {
        ++m_pos;
        switch (first) {
        case '\'':
            HexCharacter();
            return;
        case '*':
            m_ignorable = true;
            return;
        case '\\':
        case '{':
        case '}':
            // The escaped character goes the way of plain bytes, so it stays in order with its
            // neighbours and counts in a fallback or a table like them.
            TextBytes(m_data.sliced(m_pos - 1, 1));
            return;
        case '~':
            // This and the next two are given as Unicode characters, since their meaning does not
            // depend on a code page: no-break space, soft hyphen and non-breaking hyphen.
            Character(0x00A0);
            return;
        case '-':
            Character(0x00AD);
            return;
        case '_':
            Character(0x2011);
            return;
        case '\r':
        case '\n':
            Word("par", false, 0);
            return;
        default:
            // An unknown symbol has no effect, but it still counts as one character of a fallback.
            if (m_skip > 0)
                --m_skip;
            return;
        }
    }
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && IsLetter(m_data[m_pos]))
        ++m_pos;
    const std::string_view word(m_data.data() + start, std::size_t(m_pos - start));
    bool hasParameter = false;
    bool negative = false;
    std::int64_t value = 0;
    // A hyphen belongs to the word only if a digit follows; in "\b-x" it is the first character of
    // the text.
    if (m_pos + 1 < m_data.size() && m_data[m_pos] == '-' && IsDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_data.size() && IsDigit(m_data[m_pos])) {
        hasParameter = true;
        // Saturates: a parameter beyond 32 bits is out of every range the words have.
        value = std::min<std::int64_t>(value * 10 + (m_data[m_pos] - '0'), std::int64_t(1) << 32);
        ++m_pos;
    }
    // One blank ends the word and is no text; a second one is. In "\b  x" the text is " x".
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos;
    const auto parameter = int(std::clamp<std::int64_t>(
        negative ? -value : value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    Word(word, hasParameter, parameter);
}

// Decides what a control word does. The order of the checks matters: binary data must be jumped
// over in every state, then a word inside a fallback is only counted, and only after that do the
// destinations and the tables of meanings apply.
void TRtfReader::Word(std::string_view word, bool hasParameter, int parameter)
{
    if (m_stack.empty())
        return;
    // Cleared for every word, also for those that return early, so "\*" cannot reach a later one.
    const bool ignorable = std::exchange(m_ignorable, false);
    const auto &words = Words();
    const auto found = word.size() <= std::size_t(MaxWordLength) ? words.find(word) : words.end();
    if (found != words.end() && found->second.word == wBinary) {
        // Binary data counts as one character of a fallback and is never text.
        const qsizetype length = std::clamp<qsizetype>(parameter, 0, m_data.size() - m_pos);
        m_pos += length;
        if (m_skip > 0)
            --m_skip;
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (found == words.end()) {
        // After "\*" an unknown word makes its whole group disappear; without it only the word is
        // ignored and the text of the group is kept.
        if (ignorable) {
            FlushBytes();
            State().destination = destSkip;
        }
        return;
    }
    const TWordInfo &info = found->second;
    TGroupState &state = State();
    if (state.destination == destSkip)
        return;
    switch (info.word) {
    case wSkipDestination:
        FlushBytes();
        state.destination = destSkip;
        return;
    case wFontTable:
        state.destination = destFontTable;
        return;
    case wColorTable:
        state.destination = destColorTable;
        // A further colour table replaces the first one instead of shifting its numbers.
        m_colors.clear();
        return;
    case wListTable:
        state.destination = destListTable;
        return;
    case wListOverrideTable:
        state.destination = destListOverrides;
        return;
    case wNumbering:
        FlushBytes();
        state.destination = destNumbering;
        // The style until a word inside the group names another one.
        state.para.numbering = QTextListFormat::ListDecimal;
        return;
    case wUnicodeSkip:
        state.unicodeSkip = std::clamp(parameter, 0, 16);
        return;
    default:
        break;
    }
    switch (state.destination) {
    case destText:
        TextWord(info, hasParameter, parameter);
        return;
    default:
        TableWord(info, parameter);
        return;
    }
}

void TRtfReader::TableWord(const TWordInfo &info, int parameter)
{
    const TWord word = info.word;
    TGroupState &state = State();
    switch (state.destination) {
    case destFontTable:
        if (word == wFont) {
            // A new number ends the entry before it, even without a semicolon.
            if (m_fontOpen)
                CommitFont();
            m_fontNumber = parameter;
            m_fontCharset = 0;
            m_fontOpen = true;
        } else if (word == wCharset) {
            m_fontCharset = parameter;
        } else if (word == wUnicode && m_fontOpen) {
            // The bytes read so far stand before this character, so they are decoded first to keep
            // the name in order.
            m_fontName += DecodeCodePage(m_fontBytes, CodePageOfCharset(m_fontCharset));
            m_fontBytes.clear();
            m_fontName += QChar(UnicodeOf(parameter));
            m_skip = state.unicodeSkip;
        }
        return;
    case destColorTable:
        if (word == wRed || word == wGreen || word == wBlue) {
            (word == wRed ? m_red : word == wGreen ? m_green : m_blue) = std::clamp(parameter, 0, 255);
            m_colorSet = true;
        }
        return;
    case destListTable:
        if (word == wList) {
            // "\list" opens an entry, and the level and id words that follow fill the last one;
            // before the first "\list" they have no effect.
            m_lists.emplace_back();
        } else if (word == wListLevel && !m_lists.empty() &&
                   m_lists.back().levelFormats.size() < MaxListLevels) {
            // Each level starts as decimal, which is format 0 in StyleOfLevelFormat, until
            // "\levelnfc" sets it.
            m_lists.back().levelFormats.push_back(0);
        } else if (word == wLevelFormat && !m_lists.empty() && !m_lists.back().levelFormats.empty()) {
            m_lists.back().levelFormats.back() = parameter;
        } else if (word == wListId && !m_lists.empty()) {
            m_lists.back().id = parameter;
        }
        return;
    case destListOverrides:
        if (word == wListOverride)
            m_overrides.emplace_back();
        else if (word == wListId && !m_overrides.empty())
            m_overrides.back().listId = parameter;
        else if (word == wListNumber && !m_overrides.empty())
            m_overrides.back().number = parameter;
        return;
    case destNumbering:
        if (word == wNumberingBullet) {
            state.para.numbering = QTextListFormat::ListDisc;
        } else if (word == wNumberingLevel) {
            // "\pnlvl" counts from 1 and the reader from 0, so "\pnlvl3" gives level 2.
            state.para.level = std::clamp(parameter - 1, 0, MaxListLevels - 1);
        } else if (word == wNumberingBody) {
            state.para.numbering = QTextListFormat::ListDecimal;
        } else if (word == wNumberingStyle) {
            state.para.numbering = info.style;
        }
        return;
    default:
        return;
    }
}

// Applies a word in the text of the document. Words of the first switch set document-wide values
// or add characters and paragraph ends; those of the second change the format of what follows,
// which is why the flush stands between the two.
void TRtfReader::TextWord(const TWordInfo &info, bool hasParameter, int parameter)
{
    TGroupState &state = State();
    // A toggle without parameter switches on, "\b0" switches off.
    const bool on = !hasParameter || parameter != 0;
    switch (info.word) {
    case wAnsiCpg:
        // Waiting bytes may depend on the old code page and are decoded before it changes.
        FlushBytes();
        m_codePage = parameter;
        return;
    case wMac:
        m_codePage = 10000;
        return;
    case wPc:
        m_codePage = 437;
        return;
    case wPca:
        m_codePage = 850;
        return;
    case wDeff:
        m_defaultFont = parameter;
        // At the level of the document's group the font also applies at once, and the groups
        // opened later inherit it.
        if (m_stack.size() == 1)
            state.chars.font = parameter;
        return;
    case wUnicode:
        Character(UnicodeOf(parameter));
        // Set only after the character is written; otherwise Character would take it for the
        // fallback and drop it.
        m_skip = state.unicodeSkip;
        return;
    case wPar:
        EndParagraph();
        return;
    case wRow:
        EndParagraph();
        return;
    case wCell:
        // Tables become plain text: cells are divided by tabs, and each row ends as a paragraph.
        Character(u'\t');
        return;
    case wSpecial:
        Character(info.character);
        return;
    default:
        break;
    }
    // The bytes read so far belong to the old format, and their code page hangs on the old font.
    FlushBytes();
    TParaState &para = state.para;
    TCharState &chars = state.chars;
    switch (info.word) {
    case wPard:
        // This also takes the paragraph out of its list, since numbering, override and level are
        // part of the state.
        para = TParaState{};
        return;
    case wAlignLeft:
        para.alignment = Qt::AlignLeft;
        return;
    case wAlignRight:
        para.alignment = Qt::AlignRight;
        return;
    case wAlignCenter:
        para.alignment = Qt::AlignHCenter;
        return;
    case wAlignJustify:
        para.alignment = Qt::AlignJustify;
        return;
    case wLeftIndent:
        // 31680 twips are 22 inches, or 31680 / 15 = 2112 pixels, in either direction.
        para.leftTwips = std::clamp(parameter, -31680, 31680);
        return;
    case wRightIndent:
        para.rightTwips = std::clamp(parameter, -31680, 31680);
        return;
    case wFirstIndent:
        para.firstTwips = std::clamp(parameter, -31680, 31680);
        return;
    case wSpaceBefore:
        para.beforeTwips = std::clamp(parameter, 0, 31680);
        return;
    case wSpaceAfter:
        para.afterTwips = std::clamp(parameter, 0, 31680);
        return;
    case wListNumber:
        para.listOverride = parameter;
        return;
    case wListLevelNumber:
        para.level = std::clamp(parameter, 0, MaxListLevels - 1);
        return;
    case wPlain:
        chars = TCharState{};
        // The default font is that of "\deff", not the empty one a fresh state has.
        chars.font = m_defaultFont;
        return;
    case wFont:
        chars.font = parameter;
        return;
    case wFontSize:
        // 1 to 1638 points, the format's range; the default size stands for sizes without a value.
        chars.halfPoints = hasParameter ? std::clamp(parameter, 2, 3276) : 24;
        return;
    case wColor:
        // Stored unchecked; CharFormatOf compares it with the colour table when the run is
        // written.
        chars.color = parameter;
        return;
    case wBackground:
        chars.background = parameter;
        return;
    case wBold:
        chars.bold = on;
        return;
    case wItalic:
        chars.italic = on;
        return;
    case wUnderline:
        chars.underline = on;
        return;
    case wUnderlineNone:
        chars.underline = false;
        return;
    case wStrike:
        chars.strike = on;
        return;
    case wSuper:
        chars.vertical = 1;
        return;
    case wSub:
        chars.vertical = -1;
        return;
    case wNoSuperSub:
        chars.vertical = 0;
        return;
    default:
        return;
    }
}

// Reads the two digits of "\'xx" and passes on one byte: "\'e4" is 14 * 16 + 4 = 228. A
// double-byte character comes as two calls, whose bytes meet again in m_bytes.
void TRtfReader::HexCharacter()
{
    int byte = 0;
    for (int i = 0; i < 2; ++i) {
        const int hex = m_pos < m_data.size() ? HexValue(m_data[m_pos]) : -1;
        if (hex < 0)
            return; // a broken escape stands for nothing
        byte = byte * 16 + hex;
        ++m_pos;
    }
    const char value = char(byte);
    TextBytes(QByteArrayView(&value, 1));
}

void TRtfReader::ReadText()
{
    const char ch = m_data[m_pos];
    // Line ends in the source only wrap the RTF. They are no text and do not count in a fallback
    // either.
    if (ch == '\r' || ch == '\n') {
        ++m_pos;
        return;
    }
    // Without the cast, bytes from 0x80 on would be negative where char is signed and would be
    // taken for control characters.
    if (static_cast<unsigned char>(ch) < 0x20) {
        ++m_pos;
        if (ch == '\t')
            Character(u'\t');
        else if (m_skip > 0)
            --m_skip;
        return;
    }
    // A run of plain bytes at once, as long as no fallback is being skipped.
    qsizetype end = m_pos + 1;
    if (m_skip == 0)
        while (end < m_data.size() && m_data[end] != '\\' && m_data[end] != '{' && m_data[end] != '}' &&
               static_cast<unsigned char>(m_data[end]) >= 0x20)
            ++end;
    const QByteArrayView bytes = m_data.sliced(m_pos, end - m_pos);
    m_pos = end;
    TextBytes(bytes);
}

void TRtfReader::TextBytes(QByteArrayView bytes)
{
    if (m_stack.empty())
        return;
    if (m_skip > 0) {
        // The count may end within the bytes; those beyond it are still text.
        const qsizetype skipped = std::min<qsizetype>(m_skip, bytes.size());
        m_skip -= int(skipped);
        bytes = bytes.sliced(skipped);
        if (bytes.isEmpty())
            return;
    }
    switch (State().destination) {
    case destText:
        // Only collected here: a lead and a trail byte may arrive in separate calls and must be
        // decoded together.
        m_bytes.append(bytes);
        return;
    case destFontTable:
        for (const char byte : bytes) {
            if (byte == ';') {
                CommitFont();
            } else if (m_fontOpen) {
                m_fontBytes.append(byte);
            }
        }
        return;
    case destColorTable:
        // The colour values come from control words, so the semicolon that ends an entry is the
        // only byte that matters.
        for (const char byte : bytes)
            if (byte == ';')
                CommitColor();
        return;
    default:
        return;
    }
}

void TRtfReader::Character(char16_t ch)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_stack.empty() || State().destination != destText)
        return;
    // The bytes before this character must reach the run first, or the text would change its
    // order.
    FlushBytes();
    AppendText(QStringView(&ch, 1));
}

// Decodes the waiting bytes with the font of the current group and hands them on. It must run
// before a change of font, code page or group. With nothing waiting it does not touch the stack,
// so it can also be called before the first group is open.
void TRtfReader::FlushBytes()
{
    if (m_bytes.isEmpty())
        return;
    AppendText(DecodeCodePage(m_bytes, CodePageOf(State().chars)));
    m_bytes.clear();
}

int TRtfReader::CodePageOf(const TCharState &chars) const
{
    const auto font = m_fonts.constFind(chars.font);
    // The font's own code page wins, so a Cyrillic font with character set 204 is read as 1251 in
    // any document.
    return font != m_fonts.cend() && font->codePage != 0 ? font->codePage : m_codePage;
}

// Control characters are no text (a line feed would even split the block); a paragraph separator inside
// a paragraph is a line break.
QString CleanText(QStringView text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QChar::ParagraphSeparator)
            clean.append(QChar::LineSeparator);
        else if (ch.unicode() >= 0x20 || ch == u'\t')
            clean.append(ch);
    }
    return clean;
}

// Makes the same tests as CleanText, so cleaned text passes and AppendText calls itself once at
// most. The usual clean text is not copied.
bool IsClean(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) {
        return (ch.unicode() >= 0x20 || ch == u'\t') && ch != QChar::ParagraphSeparator;
    });
}

void TRtfReader::AppendText(QStringView text)
{
    if (!IsClean(text)) {
        AppendText(CleanText(text));
        return;
    }
    if (m_blockPending) {
        FlushRun();
        // The plain format keeps the new paragraph from taking over margins or the list of the one
        // before.
        m_cursor.insertBlock(QTextBlockFormat());
        m_blockPending = false;
    }
    const TCharState &chars = State().chars;
    // Compares formats, not groups: text from several groups that look alike goes into the
    // document as one run.
    if (!(chars == m_runChars)) {
        FlushRun();
        m_runChars = chars;
    }
    m_run.append(text);
}

void TRtfReader::FlushRun()
{
    if (m_run.isEmpty())
        return;
    // Uses the format noted with the run, as the group it came from may be closed by now.
    m_cursor.insertText(m_run, CharFormatOf(m_runChars));
    m_run.clear();
}

// Builds the format from the tables as they are at this moment. Only what differs from plain text
// is set, apart from the size, which is always given.
QTextCharFormat TRtfReader::CharFormatOf(const TCharState &chars) const
{
    QTextCharFormat format;
    const auto font = m_fonts.constFind(chars.font);
    if (font != m_fonts.cend() && !font->name.isEmpty())
        format.setFontFamilies({font->name});
    // Divided as a floating-point number to keep half sizes: 21 gives 10.5 points.
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.bold)
        format.setFontWeight(QFont::Bold);
    if (chars.italic)
        format.setFontItalic(true);
    if (chars.underline)
        format.setFontUnderline(true);
    if (chars.strike)
        format.setFontStrikeOut(true);
    if (chars.vertical != 0)
        format.setVerticalAlignment(chars.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                       : QTextCharFormat::AlignSubScript);
    if (chars.color > 0 && std::size_t(chars.color) < m_colors.size() && m_colors[chars.color].isValid())
        format.setForeground(m_colors[chars.color]);
    if (chars.background > 0 && std::size_t(chars.background) < m_colors.size() &&
        m_colors[chars.background].isValid())
        format.setBackground(m_colors[chars.background]);
    return format;
}

void TRtfReader::EndParagraph()
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (State().destination != destText)
        return;
    FlushBytes();
    FlushRun();
    // A paragraph end right after another makes an empty paragraph. In "a\par\par b" the first one
    // formats "a", the second adds and formats an empty block, and "b" opens the third.
    if (m_blockPending)
        m_cursor.insertBlock(QTextBlockFormat());
    // The format in force at the end of a paragraph holds for all of it, so it is set here and not
    // at the first character.
    ApplyParagraph(State().para);
    m_blockPending = true;
}

TListKey TRtfReader::ListKeyOf(const TParaState &para) const
{
    // The numbering of "\pn" goes before "\ls". Its disc stands for any bullet and is replaced by
    // the bullet of the level.
    if (para.numbering != QTextListFormat::ListStyleUndefined) {
        const auto style =
            para.numbering == QTextListFormat::ListDisc ? StyleOfLevel(para.level) : para.numbering;
        return {style, para.level, para.listOverride};
    }
    if (para.listOverride <= 0)
        return {};
    // Remains if the override, its list or the level is not in the tables; the paragraph is then
    // still a list item with a bullet.
    QTextListFormat::Style style = StyleOfLevel(para.level);
    const auto override =
        std::find_if(m_overrides.begin(), m_overrides.end(),
                     [&](const TListOverride &entry) { return entry.number == para.listOverride; });
    if (override != m_overrides.end()) {
        const auto list = std::find_if(m_lists.begin(), m_lists.end(), [&](const TListDefinition &entry) {
            return entry.id == override->listId;
        });
        if (list != m_lists.end() && std::size_t(para.level) < list->levelFormats.size()) {
            const int levelFormat = list->levelFormats[para.level];
            // These two formats take the bullet that belongs to the level, where
            // StyleOfLevelFormat would give a disc on every level.
            style = levelFormat == 23 || levelFormat == 255 ? StyleOfLevel(para.level)
                                                            : StyleOfLevelFormat(levelFormat);
        }
    }
    return {style, para.level, para.listOverride};
}

// Gives the cursor's block its format and then its place in a list. It continues the list of the
// paragraph before if the key is the same, else an earlier list of the same "\ls", else it starts
// a new one.
void TRtfReader::ApplyParagraph(const TParaState &para)
{
    QTextBlockFormat format;
    if (para.alignment != Qt::AlignLeft)
        format.setAlignment(para.alignment);
    const TListKey key = ListKeyOf(para);
    const bool listed = key.style != QTextListFormat::ListStyleUndefined;
    // In a list, the list's indent stands for the indents the writer gave the paragraph.
    if (!listed && para.leftTwips != 0)
        format.setLeftMargin(para.leftTwips / TwipsPerPixel);
    if (!listed && para.firstTwips != 0)
        format.setTextIndent(para.firstTwips / TwipsPerPixel);
    if (para.rightTwips != 0)
        format.setRightMargin(para.rightTwips / TwipsPerPixel);
    if (para.beforeTwips != 0)
        format.setTopMargin(para.beforeTwips / TwipsPerPixel);
    if (para.afterTwips != 0)
        format.setBottomMargin(para.afterTwips / TwipsPerPixel);
    // Replaces the whole block format, to which membership in a list belongs, so it has to come
    // before the block is added to one.
    m_cursor.setBlockFormat(format);
    if (!listed) {
        // Ends the row of list paragraphs; a later one without an "\ls" number starts a list of
        // its own.
        m_list = nullptr;
        return;
    }
    if (m_list && key == m_listKey) {
        m_list->add(m_cursor.block());
        return;
    }
    // A numbered list ("\ls") goes on after paragraphs outside it; without a number only the paragraphs
    // in a row make one list.
    const std::tuple<int, int, int> numbered{key.listOverride, int(key.style), key.level};
    if (key.listOverride > 0) {
        if (const auto found = m_numberedLists.find(numbered); found != m_numberedLists.end()) {
            m_list = found->second;
            m_list->add(m_cursor.block());
            m_listKey = key;
            return;
        }
    }
    QTextListFormat listFormat;
    listFormat.setStyle(key.style);
    // The document counts indents from 1, so level 0 gets 1.
    listFormat.setIndent(key.level + 1);
    // The new list takes in the current block as its first item, so no add is needed.
    m_list = m_cursor.createList(listFormat);
    m_listKey = key;
    if (key.listOverride > 0)
        m_numberedLists.emplace(numbered, m_list);
}

// Stores the gathered font entry under its number, replacing an earlier one, and clears the
// buffers for the next.
void TRtfReader::CommitFont()
{
    const int codePage = CodePageOfCharset(m_fontCharset);
    m_fontName += DecodeCodePage(m_fontBytes, codePage != 0 ? codePage : m_codePage);
    m_fontName.removeIf([](QChar ch) { return ch.unicode() < 0x20; });
    // The code page is stored as the character set gave it, so a 0 still follows the document's
    // code page when text is decoded.
    m_fonts.insert(m_fontNumber, TFont{m_fontName.trimmed(), codePage});
    m_fontBytes.clear();
    m_fontName.clear();
    m_fontOpen = false;
}

void TRtfReader::CommitColor()
{
    // The position in the vector is the colour's number. In "{\colortbl;\red255\green0\blue0;}"
    // the first semicolon stores an invalid colour as 0 and the second stores red as 1, which
    // "\cf1" then finds.
    m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

} // namespace

// Replaces the content of the document. If reading throws, the reader and its cursor are gone
// before the half-filled document is cleared, and the caller gets the same exception with an empty
// document.
void ReadRtf(QByteArrayView rtf, QTextDocument &document)
{
    document.clear();
    try {
        TRtfReader(rtf, document).Read();
    } catch (...) {
        document.clear();
        throw;
    }
}
