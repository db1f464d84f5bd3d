/*
 * Drives the rich text editor, the frame with its format buttons and the dialog around it, along
 * with the form that holds the shared images. Text goes in as a string and is kept either as plain
 * text or as RTF; the tests read it back and compare mode, content and formats. For the frame they
 * move the cursor or click buttons found by object name, then check both directions: the controls
 * show the format at the cursor, and a click changes the selected text. Tests that depend on
 * focus, key handling or a rendered window wait until the window is exposed.
 */
#include "ui/controls/Form_Images.h"
#include "ui/controls/Rich.Edit.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/controls/RichEditX.h"
#include "ui/tests/Screenshot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

namespace {

// A frame whose colour dialog answers with a colour of the test's choice.
class TFrameWithColor : public TFrameRichEdit
{
public:
    std::optional<QColor> Answer;
    int Asked = 0;

protected:
    std::optional<QColor> ChooseColor(const QColor &) override
    {
        ++Asked;
        return Answer;
    }
};

// Gives null if the frame has no tool button of that object name. The callers use the result at
// once, so the names have to match those in the frame.
QToolButton *Button(QWidget &frame, const char *name)
{
    return frame.findChild<QToolButton *>(QString::fromLatin1(name));
}

TEST(RichText, PlainTextStaysPlainAndRtfLoadsFormatted)
{
    TRichEdit edit;
    // The start of the string decides the mode: without "{\rtf1" it is taken as plain text. Line
    // ends come back as "\r\n", although the Qt document itself uses "\n".
    SetRichText(edit, QStringLiteral("Hallo\r\nWelt €"));
    EXPECT_TRUE(edit.PlainTextMode());
    EXPECT_EQ(GetRichText(edit), QStringLiteral("Hallo\r\nWelt €"));
    SetRichText(edit, QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 {\\b fett} \\u946?}"));
    EXPECT_FALSE(edit.PlainTextMode());
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("fett β"));
    const QString rtf = GetRichText(edit);
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u946?"))) << rtf.toStdString();
    // "{\RTF1" is no RTF: the comparison is case-sensitive.
    SetRichText(edit, QStringLiteral("{\\RTF1 x}"));
    EXPECT_TRUE(edit.PlainTextMode());
    SetRichText(edit, QString());
    EXPECT_TRUE(edit.PlainTextMode());
    EXPECT_EQ(GetRichText(edit), QString());
}

TEST(RichText, CopyTakesModeAndContent)
{
    TRichEdit source, dest;
    SetRichText(source, QStringLiteral("{\\rtf1 {\\i schr\\'e4g}}"));
    // The target starts in plain text mode with other content, so both must be replaced by the
    // copy.
    SetRichText(dest, QStringLiteral("alt"));
    CopyRichText(source, dest);
    EXPECT_FALSE(dest.PlainTextMode());
    EXPECT_EQ(GetRichText(dest), GetRichText(source));
}

TEST(FrameRichEdit, AFormatButtonLeavesPlainTextMode)
{
    TFrameRichEdit frame;
    frame.SetText(QStringLiteral("Hallo"));
    EXPECT_EQ(frame.Text(), QStringLiteral("Hallo"));
    // The selection is needed for the button to format existing text. From then on Text() returns
    // RTF, as plain text could not hold the bold format.
    frame.Editor()->selectAll();
    QTest::mouseClick(Button(frame, "Bold"), Qt::LeftButton);
    const QString rtf = frame.Text();
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b Hallo"))) << rtf.toStdString();
}

TEST(FrameRichEdit, AnEmptyTextResetsTheDefaultFontAndTheModifiedMark)
{
    TFrameRichEdit frame;
    // RTF gives sizes in half points, so \fs40 is 20 point and differs from the default of 10 that
    // the empty text must restore. The modified mark is set by hand for the same reason: its reset
    // has to be visible.
    frame.SetText(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 gro\\'df}"));
    frame.Editor()->document()->setModified(true);
    frame.SetText(QString());
    EXPECT_FALSE(frame.Editor()->document()->isModified());
    EXPECT_EQ(frame.Editor()->currentFont().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(frame.Editor()->currentFont().pointSize(), 10);
    EXPECT_EQ(frame.findChild<QSpinBox *>(QStringLiteral("FontSize"))->value(), 10);
}

TEST(FrameRichEdit, OnlyAFontChosenFromTheListChangesTheSelection)
{
    TFrameRichEdit frame;
    frame.SetText(QStringLiteral("{\\rtf1 Text}"));
    frame.Editor()->selectAll();
    auto *names = frame.findChild<QComboBox *>(QStringLiteral("FontName"));
    // Typing a name that is not in the list must leave the text's font as it was. The handler is
    // called directly after each change of the box.
    names->setEditText(QStringLiteral("Keine solche Schrift"));
    frame.FontNameChange();
    EXPECT_NE(frame.Editor()->currentCharFormat().fontFamilies().toStringList().value(0),
              QStringLiteral("Keine solche Schrift"));
    ASSERT_GT(names->count(), 0);
    // Which fonts are installed differs between machines, so the test takes the last entry of the
    // list, whatever it is.
    names->setCurrentIndex(names->count() - 1);
    frame.FontNameChange();
    EXPECT_EQ(frame.Editor()->currentCharFormat().fontFamilies().toStringList().value(0),
              names->itemText(names->count() - 1));
}

TEST(FrameRichEdit, ShowingTheSelectionsSizeDoesNotWriteItBack)
{
    TFrameRichEdit frame;
    frame.SetText(QStringLiteral("{\\rtf1 {\\fs20 klein}{\\fs48 gross}}"));
    frame.Editor()->selectAll();
    const QString before = frame.Text();
    QTextCursor cursor = frame.Editor()->textCursor();
    // Position 7 lies in "gross", as "klein" fills 0 to 5. \fs48 is 24 point, which the box must
    // show. If showing it ran the handler for a user's change, the text could be formatted anew,
    // so the RTF is compared with its earlier state.
    cursor.setPosition(7);
    frame.Editor()->setTextCursor(cursor);
    EXPECT_EQ(frame.findChild<QSpinBox *>(QStringLiteral("FontSize"))->value(), 24);
    EXPECT_EQ(frame.Text(), before);
}

TEST(FrameRichEdit, ButtonsFollowTheSelectionAndFormatIt)
{
    TFrameWithColor frame;
    // The first paragraph is right aligned with bold, italic and underlined text; \pard ends that
    // alignment, and the second one is a bullet item. "rechts" takes positions 0 to 6, so 2 lies
    // in the first paragraph and 9 in "punkt".
    frame.SetText(QStringLiteral("{\\rtf1\\qr {\\b\\i\\ul rechts}\\par\\pard{\\*\\pn\\pnlvlblt}punkt}"));
    QTextCursor cursor(frame.Editor()->document());
    cursor.setPosition(2);
    frame.Editor()->setTextCursor(cursor);
    for (const char *name : {"Bold", "Italic", "Underline", "Right"})
        EXPECT_TRUE(Button(frame, name)->isChecked()) << name;
    EXPECT_FALSE(Button(frame, "Left")->isChecked());
    EXPECT_FALSE(Button(frame, "Bullets")->isChecked());
    cursor.setPosition(9);
    frame.Editor()->setTextCursor(cursor);
    EXPECT_TRUE(Button(frame, "Bullets")->isChecked());
    EXPECT_TRUE(Button(frame, "Left")->isChecked());

    // The cursor is still in the second paragraph, so the clicks act on the last block. Bullets is
    // already checked there, and clicking it takes the paragraph out of its list.
    QTest::mouseClick(Button(frame, "Center"), Qt::LeftButton);
    EXPECT_EQ(frame.Editor()->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    QTest::mouseClick(Button(frame, "Bullets"), Qt::LeftButton);
    EXPECT_EQ(frame.Editor()->document()->lastBlock().textList(), nullptr);

    frame.Editor()->selectAll();
    frame.Answer = QColor(0, 128, 0);
    QTest::mouseClick(Button(frame, "Color"), Qt::LeftButton);
    EXPECT_EQ(frame.Asked, 1);
    EXPECT_EQ(frame.Editor()->currentCharFormat().foreground().color(), QColor(0, 128, 0));
    // With no answer the dialog counts as cancelled, and the selection keeps the green set before.
    frame.Answer.reset();
    QTest::mouseClick(Button(frame, "Color"), Qt::LeftButton);
    EXPECT_EQ(frame.Editor()->currentCharFormat().foreground().color(), QColor(0, 128, 0));
}

TEST(FrameRichEdit, EscapeClosesTheFormOnlyWithoutModifiers)
{
    QWidget form;
    // The form owns the frame and deletes it.
    auto *frame = new TFrameRichEdit(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    frame->Start();
    // The combination with Shift has to come first, as the plain key closes the form. Both keys
    // are sent to the form rather than to the frame, after Start() has run.
    QTest::keyClick(&form, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(FrameRichEdit, LanguageChoosesTheStyleLetters)
{
    TFrameRichEdit frame;
    // German letters are the default, F for "fett"; the language 1033 switches to the English
    // ones.
    EXPECT_EQ(Button(frame, "Bold")->text(), QStringLiteral("F"));
    frame.SetLanguage(1033);
    EXPECT_EQ(Button(frame, "Bold")->text(), QStringLiteral("B"));
    EXPECT_EQ(Button(frame, "Italic")->text(), QStringLiteral("I"));
}

TEST(FrameRichEdit, LooksAsItShould)
{
    TRichEditor dialog;
    // The sample combines bold text, a colour from the table and bullet items, so the rendered
    // dialog shows several formats at once.
    dialog.FrameRichEdit()->SetText(
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation "
                       "Sans;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 Die Messung am "
                       "Tor {\\b Nord} ergab {\\cf1 148 N}.\\par\\pard{\\*\\pn\\pnlvlblt}Schließkraft\\par "
                       "Öffnungsweite\\par}"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bemerkung"));
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->text(),
              QStringLiteral("Abbrechen"));
    EXPECT_TRUE(dialog.Editor()->hasFocus());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.size(), dialog.size());
    Keep(dialog, "RichEditor");

    TFormImages images;
    images.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&images));
    EXPECT_EQ(images.windowTitle(), QStringLiteral("Bildersammlung"));
    ASSERT_NE(images.Picture(QStringLiteral("ImageAuf")), nullptr);
    EXPECT_EQ(images.Picture(QStringLiteral("ImageAuf"))->pixmap().size(), QSize(17, 17));
    EXPECT_EQ(images.Picture(QStringLiteral("Image"))->pixmap().size(), QSize(84, 84));
    EXPECT_EQ(images.ImageList(QStringLiteral("ImageList")).size(), 4);
    // An unknown list name gives an empty list rather than an error.
    EXPECT_TRUE(images.ImageList(QStringLiteral("Sonst")).isEmpty());
    Keep(images, "FormImages");
}

} // namespace
