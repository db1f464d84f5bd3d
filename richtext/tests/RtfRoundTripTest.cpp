/*
 * Checks that RTF survives the way through QTextDocument and back. The parameterised suite takes
 * short RTF strings through ReadRtf, WriteRtf, ReadRtf and WriteRtf, then compares the two
 * outlines and the two written texts. One further test does this with a file from disk, by outline
 * alone, and another starts from a document built with QTextCursor and checks the formats property
 * by property.
 */
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "richtext/tests/DocumentOutline.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

struct TRoundTrip
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits only, as GoogleTest demands.
    const char *name;
    QByteArray rtf;
};

class RtfRoundTrip : public testing::TestWithParam<TRoundTrip>
{
};

// Read, written and read again, a document keeps its outline; writing it again gives the same bytes.
TEST_P(RtfRoundTrip, KeepsTheDocument)
{
    QTextDocument first;
    // Both documents need the same default font: WriteRtf puts it into the font table and writes
    // its size, so a different one in the second document could change the bytes though the text
    // is the same.
    first.setDefaultFont(QFont(QStringLiteral("Segoe UI"), 10));
    ReadRtf(GetParam().rtf, first);
    const QByteArray written = WriteRtf(first);
    QTextDocument second;
    second.setDefaultFont(first.defaultFont());
    ReadRtf(written, second);
    EXPECT_EQ(DocumentOutline(second), DocumentOutline(first)) << written.constData();
    // Compared with the first output, not with the input, because the writer has a form of its
    // own: for "{\rtf1}" it still writes a font table.
    EXPECT_EQ(WriteRtf(second), written);
}

const TRoundTrip RoundTrips[] = {
    {"Plain", "{\\rtf1 Hallo Welt\\par zweite Zeile}"},
    {"Empty", "{\\rtf1}"},
    {"EmptyParagraphs", "{\\rtf1\\par\\par a\\par\\par}"},
    {"Styled", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier "
               "New;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
               "\\f0\\fs20 normal {\\b fett {\\i kursiv}} {\\ul unter}{\\strike durch} {\\f1\\fs30 gro\\'df}"
               " {\\cf1 rot {\\highlight2 blau hinterlegt}} x{\\super 2} H{\\sub 2}O\\par}"},
    {"Paragraphs", "{\\rtf1\\pard\\qc Mitte\\par\\pard\\qr "
                   "Rechts\\par\\pard\\qj\\li720\\ri360\\fi-180\\sb120\\sa240 Block\\par}"},
    {"Lists", "{\\rtf1\\pard{\\*\\pn\\pnlvlblt}a\\par b\\par\\pard "
              "c\\par\\pard{\\*\\pn\\pnlvlbody\\pnlcltr}d\\par e\\par"
              "\\pard\\ilvl1{\\*\\pn\\pnlvlbody\\pnucrm}f\\par}"},
    {"ListsInARowAndAListThatGoesOn",
     "{\\rtf1\\pard\\ls1{\\*\\pn\\pnlvlbody\\pndec}a\\par\\pard\\ls2{\\*\\pn\\pnlvlbody\\pndec}b\\par"
     "\\pard x\\par\\pard\\ls1{\\*\\pn\\pnlvlbody\\pndec}c\\par}"},
    {"CodePages",
     "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}{\\f1\\fcharset238 Arial CE;}"
     "{\\f2\\fcharset0 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\f1 \\'8a\\'9d\\f2  caf\\'e9}"},
    {"Unicode", "{\\rtf1\\uc1 \\u8364?\\u946?\\u-10179?\\u-8704? \\u1048?\\u1074? \\'e4\\u12477?}"},
    {"NestedGroups", "{\\rtf1{\\b a{\\i b{\\ul c{\\strike d}}}}{{{{{e}}}}}\\par}"},
    {"FontNamesWithSpecialCharacters",
     "{\\rtf1{\\fonttbl{\\f0 \\'ad\\'a0 A\\'01\\{\\u946?\\~;}{\\f1  ;}}\\f0 x\\f1 y}"},
    {"ControlCharactersInText", "{\\rtf1 a\\'0ab\\'0dc\\u10?d\\u8233?e}"},
    {"SpecialCharacters", "{\\rtf1 a\\{b\\}c\\\\d\\tab e\\line f\\~g\\-h\\_i\\emdash\\ldblquote}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfRoundTrip, testing::ValuesIn(RoundTrips),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtfRoundTrip, AWordProcessorsDocument)
{
    QFile file(QStringLiteral(MORV_TEST_DATA "/WordProcessor.rtf"));
    // Stops the test at once, since two documents read from no data could agree and let it pass.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument first;
    ReadRtf(file.readAll(), first);
    QTextDocument second;
    ReadRtf(WriteRtf(first), second);
    // Neither document sets a default font here, so both share the application's, and the outlines
    // stay comparable.
    EXPECT_EQ(DocumentOutline(second), DocumentOutline(first));
}

// A document made in the editor, not read from RTF: every format the codec knows, on one document.
TEST(RtfRoundTrip, ADocumentMadeInTheEditor)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Segoe UI"), 9));
    QTextCursor cursor(&document);
    QTextCharFormat format;
    // 11.5 points are 23 half points, the unit of \fs, so the size can come back exactly.
    format.setFontPointSize(11.5);
    format.setFontFamilies({QStringLiteral("Liberation Sans")});
    format.setForeground(QColor(10, 20, 30));
    format.setBackground(QColor(200, 210, 220));
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    format.setFontUnderline(true);
    format.setFontStrikeOut(true);
    cursor.insertText(QStringLiteral("alles "), format);
    // The empty format is passed on purpose: without it the cursor would go on with the bold,
    // coloured format of the run before.
    cursor.insertText(QStringLiteral("nichts"), QTextCharFormat());
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(20);
    right.setTextIndent(-4);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("rechts €→"));
    // A fresh block format ends the right alignment, margin and indent, which a plain
    // insertBlock() would hand on to the list.
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListUpperAlpha);
    list.setIndent(2);
    // Makes the cursor's current block the first item and adds no block; the insertBlock() below
    // copies the block format and so makes "B" the second item of the same list.
    cursor.createList(list);
    cursor.insertText(QStringLiteral("A"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("B"));

    QTextDocument back;
    back.setDefaultFont(document.defaultFont());
    ReadRtf(WriteRtf(document), back);
    // First fragment of the first block. Qt splits a block into fragments where the character
    // format changes, so "alles " and "nichts" are two of them.
    const QTextCharFormat all = back.begin().begin().fragment().charFormat();
    EXPECT_EQ(all.fontPointSize(), 11.5);
    EXPECT_EQ(all.fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Sans")});
    EXPECT_EQ(all.foreground().color(), QColor(10, 20, 30));
    EXPECT_EQ(all.background().color(), QColor(200, 210, 220));
    // RTF's \b is only on or off, so the test asks for a weight of at least DemiBold and not for
    // an exact one.
    EXPECT_TRUE(all.fontWeight() >= QFont::DemiBold && all.fontItalic() && all.fontUnderline() &&
                all.fontStrikeOut());
    const QTextCharFormat none = (++back.begin().begin()).fragment().charFormat();
    // The run set no size of its own; it comes back with the 9 points of the default font as an
    // explicit size.
    EXPECT_EQ(none.fontPointSize(), 9);
    EXPECT_FALSE(none.fontWeight() >= QFont::DemiBold || none.fontItalic() || none.fontUnderline());
    // The colour must be unset again after the coloured run, not turned into an explicit black.
    EXPECT_EQ(none.foreground().style(), Qt::NoBrush);
    const QTextBlock second = back.begin().next();
    EXPECT_EQ(second.text(), QStringLiteral("rechts €→"));
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(second.blockFormat().leftMargin(), 20);
    EXPECT_EQ(second.blockFormat().textIndent(), -4);
    const QTextBlock b = back.lastBlock();
    // An ASSERT, because the lines below dereference the list.
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListUpperAlpha);
    EXPECT_EQ(b.textList()->format().indent(), 2);
    // "B." rather than "A." proves that both paragraphs came back in one list; two lists of one
    // item each would both start at "A.".
    EXPECT_EQ(b.textList()->itemText(b), "B.");
    // The raw text contains the paragraph separators, so this also catches a lost or added
    // paragraph.
    EXPECT_EQ(back.toRawText(), document.toRawText());
}

} // namespace
