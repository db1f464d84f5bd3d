/*
 * Feeds RTF bytes to ReadRtf and checks the QTextDocument that results. A table of small inputs
 * covers the characters alone; separate tests look at refused input, character and paragraph
 * formats, lists and a larger sample file. Most tests first compare the text, because the later
 * checks address characters and paragraphs by position.
 */
#include "richtext/RtfReader.h"
#include "richtext/tests/DocumentOutline.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

// The document's characters, paragraphs separated by "\n".
QString TextOf(const QTextDocument &document)
{
    // The raw text keeps no-break spaces and line separators, which toPlainText would turn into
    // ordinary spaces and line ends; several cases depend on telling them apart.
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Starts from a new, empty document each time, so no case sees the content of another.
QString Read(const QByteArray &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    return TextOf(document);
}

// A cursor reports the format of the character before it, hence the position one further: for
// character 0 it stands at 1. The const_cast is there because QTextCursor takes a mutable
// document; nothing is changed through it.
QTextCharFormat FormatAt(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

struct TTextCase
{
    // Becomes part of the test's name, so it must be unique in the table and consist of letters
    // and digits.
    const char *name;
    // Built from a literal, this ends at the first zero byte. A case with a zero byte inside has
    // to pass its length, as the one with 14 bytes does: 7 up to the space after "\rtf1", then a,
    // tab, b, 01, 00, c and the brace.
    QByteArray rtf;
    QString text;
};

class RtfReaderText : public testing::TestWithParam<TTextCase>
{
};

TEST_P(RtfReaderText, GivesTheDocumentsCharacters)
{
    EXPECT_EQ(Read(GetParam().rtf), GetParam().text);
}

const TTextCase TextCases[] = {
    {"Plain", "{\\rtf1 Hallo Welt}", "Hallo Welt"},
    {"LineEndsInTheSourceAreNoText", "{\\rtf1 Hal\r\nlo\n Welt}", "Hallo Welt"},
    {"Paragraphs", "{\\rtf1 eins\\par zwei\\par\r\n}", "eins\nzwei"},
    {"EmptyParagraphs", "{\\rtf1 a\\par\\par b\\par\\par}", "a\n\nb\n"},
    {"ParagraphWithoutFinalPar", "{\\rtf1 a\\par b}", "a\nb"},
    {"EscapedCharacters", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
    {"ControlWordDelimitedBySpace", "{\\rtf1\\b fett\\b0  normal}", "fett normal"},
    {"NamedCharacters",
     "{\\rtf1 a\\tab b\\line c\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
     QStringLiteral("a\tb\u2028c\u2014\u2013\u2022\u2018\u2019\u201C\u201D")},
    {"ControlSymbols", "{\\rtf1 a\\~b\\-c\\_d}", QStringLiteral("a\u00A0b\u00ADc\u2011d")},
    {"HexInWindows1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 au lait \\'80 \\'84}",
     QStringLiteral("café au lait € „")},
    {"HexUpperCase", "{\\rtf1 Gr\\'FC\\'DFe}", QStringLiteral("Grüße")},
    {"HexInTheDocumentsCodePage", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
     QStringLiteral("Привет")},
    {"HexInTheFontsCharset",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}\\f1 \\'9ala\\'bfe "
     "\\'b9\\f0  \\'b9}",
     QStringLiteral("šlaże ą ¹")},
    {"EastAsianDoubleByte",
     "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'83\\'5c\\'83\\'74\\'83\\'67}",
     QStringLiteral("ソフト")},
    {"UnicodeWithFallback", "{\\rtf1\\uc1 \\u8364?\\u946 b}", QStringLiteral("€β")},
    {"UnicodeNegative", "{\\rtf1\\uc1 \\u-3913?}", QStringLiteral("\uF0B7")},
    {"UnicodeSurrogatePair", "{\\rtf1\\uc1 \\u-10179?\\u-8704?!}", QStringLiteral("\U0001F600!")},
    {"UnicodeFallbackOfTwo", "{\\rtf1\\uc2 \\u8364\\'80\\'80x}", QStringLiteral("€x")},
    {"UnicodeFallbackOfHexAndWord", "{\\rtf1\\uc2 \\u8364\\'80\\tab x}", QStringLiteral("€x")},
    {"UnicodeWithoutFallback", "{\\rtf1\\uc0 \\u8364 x}", QStringLiteral("€x")},
    {"UnicodeSkipEndsWithTheGroup", "{\\rtf1\\uc3 {\\u8364}ab}", QStringLiteral("€ab")},
    {"UnicodeSkipCountIsScoped", "{\\rtf1 {\\uc2 \\u8364??}\\u8364?x}", QStringLiteral("€€x")},
    {"FontAndColourTablesAreNoText",
     "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}Text}",
     "Text"},
    {"SkippedDestinations",
     "{\\rtf1{\\*\\generator Msftedit;}{\\info{\\author Anna}}{\\*\\unknownword secret}{\\stylesheet{\\s0 "
     "Normal;}}{\\pict\\pngblip 89504e47}{\\header Kopf}Text}",
     "Text"},
    {"IgnorableGroupInsideFontTable",
     "{\\rtf1{\\fonttbl{\\f0{\\*\\panose 020b}Arial{\\*\\falt Helvetica};}}x}", "x"},
    {"UnknownWordsAreIgnored", "{\\rtf1\\nowidctlpar\\hyphpar0\\kerning1 Text\\foo123 mehr}", "Textmehr"},
    {"NestedGroups", "{\\rtf1 a{b{c{d}e}f}g}", "abcdefg"},
    {"FieldShowsItsResult",
     "{\\rtf1 Siehe {\\field{\\*\\fldinst{HYPERLINK \"https://example.org\"}}{\\fldrslt{Seite}}}.}",
     "Siehe Seite."},
    {"ListTextIsSkipped", "{\\rtf1{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Punkt\\par}",
     "Punkt"},
    {"TableCells", "{\\rtf1\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c}", "a\tb\t\nc"},
    {"BinaryDataIsSkipped", "{\\rtf1 a{\\*\\blob\\bin4 }{\\}}b}", "ab"},
    {"BackslashNewlineIsAParagraph", "{\\rtf1 a\\\nb}", "a\nb"},
    {"LiteralTabAndControlBytes",
     QByteArray("{\\rtf1 a\tb\x01\x00"
                "c}",
                14),
     "a\tbc"},
    {"RawHighBytesInTheCodePage",
     "{\\rtf1\\ansi\\ansicpg1252 Gr\xfc\xdf"
     "e}",
     QStringLiteral("Grüße")},
    // Bytes after the document's group are no part of it.
    {"TextAfterTheDocument", "{\\rtf1 innen}au\\'dfen{\\b x}", "innen"},
    // Groups that are never closed end with the bytes.
    {"UnclosedGroups", "{\\rtf1 a{\\b b{\\i c", "abc"},
    {"BrokenHexEscape", "{\\rtf1 a\\'zb\\'4}", "azb"},
    {"EscapeAtTheEnd", "{\\rtf1 a\\", "a"},
    {"UnicodeAtTheEnd", "{\\rtf1 a\\u", "a"},
    // "\uc" counts up to 16, the character of an out-of-range "\u" is the replacement character
    {"HugeNumbers",
     "{\\rtf1\\fs99999999999999999999\\li-99999999999\\uc99999999999 \\u99999999999999 "
     "abcdefghijklmnopqrstuvwxyz}",
     QStringLiteral("\uFFFDqrstuvwxyz")},
    {"HugeBinaryLength", "{\\rtf1 a\\bin99999999999 bcd}", "a"},
};

// Names each test after its case instead of its index, so a failure points at the table entry.
INSTANTIATE_TEST_SUITE_P(Cases, RtfReaderText, testing::ValuesIn(TextCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtfReader, RefusesWhatIsNoRtf)
{
    // Nothing at all, plain text, a space before the brace, a cut-off "\rtf" and a group of
    // another kind: the start has to match from the very first byte.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("Hallo"), QByteArray(" {\\rtf1 x}"),
                                    QByteArray("{\\rt"), QByteArray("{\\pict}")}) {
        QTextDocument document;
        // Old content makes the isEmpty check below meaningful: it holds only if the failed read
        // has cleared the document.
        document.setPlainText(QStringLiteral("alt"));
        const ERtfError error = Caught<ERtfError>([&] { ReadRtf(bytes, document); });
        EXPECT_EQ(error.message(),
                  QStringLiteral("Der Text ist kein RTF-Dokument: er beginnt nicht mit \"{\\rtf\"."))
            << bytes.constData();
        EXPECT_TRUE(document.isEmpty());
    }
}

TEST(RtfReader, RefusesNestingBeyondTheLimitAndFollowsItUpToTheLimit)
{
    // The document's own brace is the first level, so depth - 1 more are opened and depth are
    // closed. For 500 that is 499 inner groups around the "x".
    const auto nested = [](int depth) {
        return "{\\rtf1 " + QByteArray(depth - 1, '{') + "x" + QByteArray(depth, '}');
    };
    // The limit itself is still allowed; one level more, below, is refused.
    EXPECT_EQ(Read(nested(RtfMaxDepth)), "x");
    QTextDocument document;
    const ERtfError error = Caught<ERtfError>([&] { ReadRtf(nested(RtfMaxDepth + 1), document); });
    EXPECT_EQ(error.message(),
              QStringLiteral("Das RTF-Dokument ist zu tief verschachtelt: mehr als 500 Gruppen ineinander."));
    EXPECT_TRUE(document.isEmpty());
    // A million open groups must end in the same error, not in a stack overflow or a huge allocation.
    EXPECT_THROW(ReadRtf("{\\rtf1" + QByteArray(1'000'000, '{'), document), ERtfError);
}

TEST(RtfReader, ReplacesTheDocumentsContent)
{
    QTextDocument document;
    // Two paragraphs, so that the block count at the end also shows that no old paragraph is left
    // over.
    document.setPlainText(QStringLiteral("alt\nalt"));
    ReadRtf("{\\rtf1 neu}", document);
    EXPECT_EQ(TextOf(document), "neu");
    EXPECT_EQ(document.blockCount(), 1);
}

// One letter per format, so that the index into expected is also the position in the document.
// Formats set inside braces must be gone after them, while those set outside, such as "\b B\b0 N",
// last until they are switched off.
TEST(RtfReader, CharacterFormats)
{
    QTextDocument document;
    // Sizes are in half points: "\fs20" is 10 points and "\fs30" is 15. Colour 1 is the first one
    // after the empty entry, so "\cf1" is red and "\highlight2" the blue.
    ReadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Segoe UI;}{\\f1\\froman Times New Roman;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
            "\\fs20 n{\\b b}{\\i i}{\\ul u}{\\strike s}\\f1\\fs30 t\\f0\\fs20{\\cf1 r}{\\highlight2 h}"
            "{\\super p}{\\sub d}\\b B\\b0 N\\ul U\\ulnone N\\plain P}",
            document);
    // Stops here if a character is missing or extra, since every later comparison would then look
    // at the wrong letter.
    ASSERT_EQ(TextOf(document), "nbiustrhpdBNUNP");
    // The format expected at one character. An empty color or background means that no brush is
    // set, which is not the same as black or white.
    struct TExpected
    {
        char ch;
        QString family;
        double points;
        bool bold, italic, underline, strike;
        QString color, background;
        QTextCharFormat::VerticalAlignment vertical;
    };
    const TExpected expected[] = {
        {'n', "Segoe UI", 10, false, false, false, false, {}, {}, QTextCharFormat::AlignNormal},
        {'b', "Segoe UI", 10, true, false, false, false, {}, {}, QTextCharFormat::AlignNormal},
        {'i', "Segoe UI", 10, false, true, false, false, {}, {}, QTextCharFormat::AlignNormal},
        {'u', "Segoe UI", 10, false, false, true, false, {}, {}, QTextCharFormat::AlignNormal},
        {'s', "Segoe UI", 10, false, false, false, true, {}, {}, QTextCharFormat::AlignNormal},
        {'t', "Times New Roman", 15, false, false, false, false, {}, {}, QTextCharFormat::AlignNormal},
        {'r', "Segoe UI", 10, false, false, false, false, "#ff0000", {}, QTextCharFormat::AlignNormal},
        {'h', "Segoe UI", 10, false, false, false, false, {}, "#0080ff", QTextCharFormat::AlignNormal},
        {'p', "Segoe UI", 10, false, false, false, false, {}, {}, QTextCharFormat::AlignSuperScript},
        {'d', "Segoe UI", 10, false, false, false, false, {}, {}, QTextCharFormat::AlignSubScript},
        {'B', "Segoe UI", 10, true, false, false, false, {}, {}, QTextCharFormat::AlignNormal},
        {'N', "Segoe UI", 10, false, false, false, false, {}, {}, QTextCharFormat::AlignNormal},
        {'U', "Segoe UI", 10, false, false, true, false, {}, {}, QTextCharFormat::AlignNormal},
        {'N', "Segoe UI", 10, false, false, false, false, {}, {}, QTextCharFormat::AlignNormal},
        // "\plain" goes back to the default font and 12 points
        {'P', "Segoe UI", 12, false, false, false, false, {}, {}, QTextCharFormat::AlignNormal},
    };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const TExpected &e = expected[i];
        const QTextCharFormat format = FormatAt(document, i);
        // Names the character in any failure inside the loop, as the expectations themselves do
        // not show which one was checked.
        SCOPED_TRACE(testing::Message() << "character " << i << " '" << e.ch << "'");
        EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{e.family});
        EXPECT_EQ(format.fontPointSize(), e.points);
        // Compared as a yes or no, with the same threshold the writer uses, so the exact weight
        // the reader sets does not matter.
        EXPECT_EQ(format.fontWeight() >= QFont::DemiBold, e.bold);
        EXPECT_EQ(format.fontItalic(), e.italic);
        EXPECT_EQ(format.fontUnderline(), e.underline);
        EXPECT_EQ(format.fontStrikeOut(), e.strike);
        EXPECT_EQ(format.foreground().style() == Qt::NoBrush ? QString() : format.foreground().color().name(),
                  e.color);
        EXPECT_EQ(format.background().style() == Qt::NoBrush ? QString() : format.background().color().name(),
                  e.background);
        EXPECT_EQ(format.verticalAlignment(), e.vertical);
    }
}

// A huge size is held at 1638 points, while negative and zero sizes become 1. "\fs" without a
// number gives the default of 12, and an odd number keeps its half point: 19 is 9.5. Each size
// stands in a group of its own and so cannot affect the next letter.
TEST(RtfReader, SizesStayInTheFormatsRange)
{
    QTextDocument document;
    ReadRtf("{\\rtf1 {\\fs99999999999 a}{\\fs-5 b}{\\fs0 c}{\\fs d}{\\fs19 e}}", document);
    const double expected[] = {1638, 1, 1, 12, 9.5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FormatAt(document, i).fontPointSize(), expected[i]) << i;
}

// Three ways to reach the same bold format, two groups and a plain "\b", must join into one
// fragment, and a group that changes nothing must not split "def".
TEST(RtfReader, RunsOfEqualFormatBecomeOneFragment)
{
    QTextDocument document;
    ReadRtf("{\\rtf1{\\b a}{\\b b}\\b c\\b0 d{e}f}", document);
    QStringList fragments;
    for (auto it = document.begin().begin(); !it.atEnd(); ++it)
        fragments << it.fragment().text();
    EXPECT_EQ(fragments, (QStringList{"abc", "def"}));
}

// Index 0 is the empty entry before the first ";" and 7 is beyond the table; both leave the brush
// unset. Index 1 is the one real colour. Font 9 is not in any table, so the run gets no family and
// shows the document's default.
TEST(RtfReader, ColourIndexZeroAndUnknownIndicesKeepTheDefault)
{
    QTextDocument document;
    ReadRtf("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}{\\cf0 a}{\\cf7 b}{\\cf1 c}\\f9 d}", document);
    EXPECT_EQ(FormatAt(document, 0).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(FormatAt(document, 1).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(FormatAt(document, 2).foreground().color(), QColor(1, 2, 3));
    EXPECT_TRUE(FormatAt(document, 3).fontFamilies().toStringList().isEmpty());
}

TEST(RtfReader, ParagraphFormats)
{
    QTextDocument document;
    // Lengths are in twips, 15 to a pixel: 1500, 300, -150, 75 and 150 become 100, 20, -10, 5 and
    // 10. "\qr" follows without a "\pard" and must replace the centring of the paragraph before.
    ReadRtf("{\\rtf1\\pard\\qc Mitte\\par\\qr Rechts\\par\\pard\\qj\\li1500\\ri300\\fi-150\\sb75\\sa150 "
            "Block\\par"
            "\\pard Links\\par}",
            document);
    // Four, not five: the last "\par" ends its paragraph and opens no empty one.
    ASSERT_EQ(document.blockCount(), 4);
    const auto format = [&](int i) { return document.findBlockByNumber(i).blockFormat(); };
    EXPECT_EQ(format(0).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(format(1).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(format(2).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(format(2).leftMargin(), 100);
    EXPECT_EQ(format(2).rightMargin(), 20);
    EXPECT_EQ(format(2).textIndent(), -10);
    EXPECT_EQ(format(2).topMargin(), 5);
    EXPECT_EQ(format(2).bottomMargin(), 10);
    // "\pard" ends the paragraph formats of the one before
    EXPECT_EQ(format(3).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(format(3).leftMargin(), 0);
}

TEST(RtfReader, RichEditBulletsAndNumbering)
{
    QTextDocument document;
    // The second bullet has only its "\pntext" and no "\pn" group. It belongs to the list because
    // paragraph formats last until the next "\pard", which is also what makes the third paragraph
    // an ordinary one.
    ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
            "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-"
            "360\\li720 eins\\par"
            "{\\pntext\\f1\\'b7\\tab}zwei\\par"
            "\\pard kein Punkt\\par"
            "\\pard{\\pntext\\f0 "
            "1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnucrm{\\pntxta.}}\\fi-360\\li720"
            " I\\par{\\pntext\\f0 2.\\tab}II\\par}",
            document);
    ASSERT_EQ(TextOf(document), "eins\nzwei\nkein Punkt\nI\nII");
    const auto listOf = [&](int i) { return document.findBlockByNumber(i).textList(); };
    ASSERT_NE(listOf(0), nullptr);
    // Compares the list objects: two lists of equal format would look the same but fail here.
    EXPECT_EQ(listOf(0), listOf(1));
    EXPECT_EQ(listOf(0)->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(listOf(0)->count(), 2);
    // the list's indent stands for the paragraph's
    EXPECT_EQ(document.findBlockByNumber(0).blockFormat().leftMargin(), 0);
    EXPECT_EQ(listOf(2), nullptr);
    ASSERT_NE(listOf(3), nullptr);
    EXPECT_EQ(listOf(3), listOf(4));
    EXPECT_EQ(listOf(3)->format().style(), QTextListFormat::ListUpperRoman);
    // Checks the number and its suffix together: the second item in upper-case Roman, with the
    // full stop from "\pntxta".
    EXPECT_EQ(listOf(3)->itemText(document.findBlockByNumber(4)), "II.");
}

TEST(RtfReader, WordProcessorListTables)
{
    QTextDocument document;
    // A paragraph reaches its list in two steps: "\ls1" selects the override, whose "\listid100"
    // selects the list, and "\ilvl" then picks the level in it. The "\levelnfc" values used are 23
    // for bullets, 4 for lower-case letters and 0 for decimal numbers.
    ReadRtf("{\\rtf1{\\*\\listtable"
            "{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}"
            "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}}\\listid100}"
            "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid200}}"
            "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
            "{\\listoverride\\listid200\\listoverridecount0\\ls2}}"
            "\\pard\\ls1{\\listtext\\'b7\\tab}a\\par\\pard\\ls1\\ilvl1{\\listtext a.\\tab}b\\par"
            "\\pard\\ls2{\\listtext 1.\\tab}c\\par\\pard\\ls2{\\listtext 2.\\tab}d\\par}",
            document);
    ASSERT_EQ(TextOf(document), "a\nb\nc\nd");
    const auto listOf = [&](int i) { return document.findBlockByNumber(i).textList(); };
    // The checks below dereference these lists, so a missing one has to end the test here.
    ASSERT_TRUE(listOf(0) && listOf(1) && listOf(2) && listOf(3));
    EXPECT_EQ(listOf(0)->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(listOf(1)->format().style(), QTextListFormat::ListLowerAlpha);
    // "\ilvl" counts levels from 0 and the list's indent from 1, so level 1 is indent 2.
    EXPECT_EQ(listOf(1)->format().indent(), 2);
    EXPECT_EQ(listOf(2)->format().style(), QTextListFormat::ListDecimal);
    // A "\pard" stands between the two items; naming the same "\ls2" again must continue the list
    // and not start another.
    EXPECT_EQ(listOf(2), listOf(3));
}

TEST(RtfReader, ReadsAWordProcessorsDocumentWithoutLosingCharacters)
{
    // Both files come from the directory in MORV_TEST_DATA, which the build has to define as a
    // string literal.
    QFile file(QStringLiteral(MORV_TEST_DATA "/WordProcessor.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QFile expected(QStringLiteral(MORV_TEST_DATA "/WordProcessor.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QTextDocument document;
    ReadRtf(file.readAll(), document);
    // Only the expected text is trimmed, to drop the line end at the end of its file, so the
    // sample must neither begin nor end with white space. The file is read without conversion of
    // line ends and therefore needs "\n" alone between paragraphs.
    EXPECT_EQ(TextOf(document), QString::fromUtf8(expected.readAll()).trimmed());
}

} // namespace
