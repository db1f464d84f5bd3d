/*
 * Pins the exact bytes WriteRtf produces for small documents built with QTextCursor. NewDocument
 * fixes the default font, which shows up in the expected strings as \f0 and \fs20, and Body cuts
 * off the header so that most cases compare only the paragraphs. Where the bytes matter less than
 * the result, the output goes through ReadRtf and the document that comes back is checked.
 */
#include "richtext/RtfWriter.h"
#include "richtext/RtfReader.h"
#include "richtext/tests/DocumentOutline.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// The document belongs to owner, a local QObject of the test, whose destructor deletes it. The
// fixed font keeps the expected bytes independent of the machine's default.
QTextDocument *NewDocument(QObject *owner)
{
    auto *document = new QTextDocument(owner);
    document->setDefaultFont(QFont(QStringLiteral("Segoe UI"), 10));
    return document;
}

// The bytes between the header (font and colour tables) and the closing brace.
QByteArray Body(const QByteArray &rtf)
{
    // The first \pard opens the first paragraph, as the tables before it contain none. The extra 1
    // in the length drops the last brace, so an empty document gives "\pard\par\r\n".
    const qsizetype start = rtf.indexOf("\\pard");
    return rtf.mid(start, rtf.size() - start - 1);
}

TEST(RtfWriter, WritesTheFormOfARichEdit)
{
    QObject owner;
    QTextDocument *document = NewDocument(&owner);
    QTextCursor cursor(document);
    cursor.insertText(QStringLiteral("Kraft "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("148 N"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred, QTextCharFormat());
    QTextCharFormat times;
    times.setFontFamilies({QStringLiteral("Times New Roman")});
    times.setFontPointSize(14);
    times.setFontItalic(true);
    cursor.insertText(QStringLiteral("Ende"), times);
    // Character properties are written only where they change, and they carry over \pard, which
    // resets the paragraph alone. So the second paragraph must switch off the colour and bold of
    // the first with \cf0\b0 before it adds \i. Red is \cf1 because the empty entry at the start
    // of the colour table is number 0; 14 points become \fs28.
    EXPECT_EQ(WriteRtf(*document),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Segoe UI;}"
              "{\\f1\\fnil\\fcharset0 Times New Roman;}}\r\n"
              "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
              "\\pard\\fs20 Kraft \\cf1\\b 148 N\\par\r\n"
              "\\pard\\qc\\f1\\fs28\\cf0\\b0\\i Ende\\par\r\n"
              "}");
}

struct TCharCase
{
    const char *name;
    QString text;
    // What is expected between "\pard\fs20" and "\par". It starts with a space where text follows
    // directly, since that space ends the control word \fs20 and is not part of the text; where a
    // backslash follows, none is needed.
    QByteArray rtf;
};

class RtfWriterCharacters : public testing::TestWithParam<TCharCase>
{
};

TEST_P(RtfWriterCharacters, AreWrittenInTheCodePageOrAsUnicode)
{
    QObject owner;
    QTextDocument *document = NewDocument(&owner);
    QTextCursor(document).insertText(GetParam().text);
    EXPECT_EQ(Body(WriteRtf(*document)), "\\pard\\fs20" + GetParam().rtf + "\\par\r\n");
}

const TCharCase CharCases[] = {
    {"Ascii", QStringLiteral("Hallo"), " Hallo"},
    {"Braces", QStringLiteral("a{b}c\\d"), " a\\{b\\}c\\\\d"},
    {"Latin1", QStringLiteral("Grüße é"), " Gr\\'fc\\'dfe \\'e9"},
    {"Windows1252Extras", QStringLiteral("€„“–"), "\\'80\\'84\\'93\\'96"},
    {"BeyondTheCodePage", QStringLiteral("Иван β"), "\\u1048?\\u1074?\\u1072?\\u1085? \\u946?"},
    {"NegativeAboveSignedRange", QStringLiteral("\uF0B7x"), "\\u-3913?x"},
    {"SurrogatePair", QStringLiteral("\U0001F600"), "\\u-10179?\\u-8704?"},
    {"TabAndLineBreak", QStringLiteral("a\tb\u2028c"), " a\\tab b\\line c"},
    {"SpecialSpacesAndHyphens", QStringLiteral("a\u00A0b\u00ADc\u2011d"), " a\\~b\\-c\\_d"},
    {"ControlWordsNeedADelimiterOnlyBeforeText", QStringLiteral("\t\t1"), "\\tab\\tab 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfWriterCharacters, testing::ValuesIn(CharCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtfWriter, ListsCarryTheItemTextForReadersWithoutLists)
{
    QObject owner;
    QTextDocument *document = NewDocument(&owner);
    QTextCursor cursor(document);
    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    cursor.createList(numbered);
    cursor.insertText(QStringLiteral("eins"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("zwei"));
    // The fresh block format takes the new paragraph out of the numbered list, so that createList
    // below starts a second one, written as \ls2.
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    cursor.createList(bullets);
    cursor.insertText(QStringLiteral("Punkt"));
    const QByteArray rtf = WriteRtf(*document);
    // The bullet is the byte \'b7 in the Symbol font, so a list with bullets brings a second font
    // into the table though no text uses it.
    EXPECT_TRUE(rtf.contains("{\\f1\\ftech\\fcharset2 Symbol;}")) << rtf.constData();
    // Each item repeats the whole list description and the same \ls number, which ties it to its
    // list; \pnstart1 stays 1 in the second item while its \pntext counts on to "2.". \fs20
    // appears only in the first paragraph because the size does not change afterwards.
    EXPECT_EQ(
        Body(rtf),
        "\\pard\\ls1{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
        "\\fi-360\\li720\\fs20 eins\\par\r\n"
        "\\pard\\ls1{\\pntext\\f0 2.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
        "\\fi-360\\li720 zwei\\par\r\n"
        "\\pard\\ls2{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
        "\\fi-360\\li720 Punkt\\par\r\n");
}

TEST(RtfWriter, FontNamesBeyondTheCodePageReadBack)
{
    QObject owner;
    QTextDocument *document = NewDocument(&owner);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("微软雅黑 UI")});
    QTextCursor(document).insertText(QStringLiteral("x"), format);
    // Keeps its own default font, so the name found below must come from the RTF.
    QTextDocument back;
    ReadRtf(WriteRtf(*document), back);
    QTextCursor cursor(&back);
    // charFormat() describes the character before the cursor, so position 1 asks for the "x".
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("微软雅黑 UI")});
}

TEST(RtfWriter, AnEmptyDocumentIsOneEmptyParagraph)
{
    QObject owner;
    QTextDocument *document = NewDocument(&owner);
    const QByteArray rtf = WriteRtf(*document);
    // There is no text run, hence no \fs20 either.
    EXPECT_EQ(Body(rtf), "\\pard\\par\r\n");
    QTextDocument back;
    ReadRtf(rtf, back);
    // The \par that ends the last paragraph must not open another one when read.
    EXPECT_EQ(back.blockCount(), 1);
    EXPECT_TRUE(back.isEmpty());
}

} // namespace
