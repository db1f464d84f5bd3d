/*
 * Drives the remark editor and the frame that opens it as a user would, by mouse clicks. Answer
 * queues the user's steps and the closing click, then the blocking Dialog, or a click on the
 * frame, opens the editor and lets them run. The tests follow two texts, the note and the
 * standard, which are taken over independently of each other.
 */
#include "app/limits/Form_EditNote.h"
#include "app/limits/Frame_Note.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/controls/RichEditX.h"
#include "ui/tests/Screenshot.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs user in the editor's modal loop, then ends it with OK or Cancel.
void Answer(TFormEditNote &editor, bool ok, std::function<void()> user = {})
{
    // The timer fires once an event loop runs, so this must be called before the editor opens. The
    // user steps are captured by value because Answer has returned by then.
    QTimer::singleShot(0, &editor, [&editor, ok, user] {
        if (user)
            user();
        QTest::mouseClick(ok ? editor.ButtonOk() : editor.ButtonCancel(), Qt::LeftButton);
    });
}

class Remarks : public testing::Test
{
protected:
    TFormEditNote Editor;
};

TEST_F(Remarks, StoringTheStandardThenCancellingTakesTheStandardButNotTheNote)
{
    QString note = QStringLiteral("Tor klemmt");
    QString standard = QStringLiteral("alt");
    Answer(Editor, false, [this] {
        Editor.SetText(QStringLiteral("Neuer Standard"));
        QTest::mouseClick(Editor.ButtonSave(), Qt::LeftButton);
    });
    // True reports the changed standard: the save button stored it before Cancel dropped the note.
    EXPECT_TRUE(Editor.Dialog(note, standard));
    EXPECT_EQ(standard, QStringLiteral("Neuer Standard"));
    EXPECT_EQ(note, QStringLiteral("Tor klemmt"));
    EXPECT_TRUE(Editor.ButtonSave()->isVisibleTo(&Editor));
}

TEST_F(Remarks, OkTakesTheNoteAndAnUnchangedStandardAnswersFalse)
{
    QString note = QStringLiteral("alt");
    QString standard = QStringLiteral("{\\rtf1 Standard {\\b fett}}");
    // The standard button loads the standard as the text, so OK returns it as the note while the
    // standard itself stays as it was.
    Answer(Editor, true, [this] { QTest::mouseClick(Editor.ButtonStandard(), Qt::LeftButton); });
    EXPECT_FALSE(Editor.Dialog(note, standard));
    EXPECT_TRUE(note.startsWith(QStringLiteral("{\\rtf1"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("\\b fett"))) << note.toStdString();
}

TEST_F(Remarks, AnEmptyStandardEmptiesTheEditorAndResetsItsFont)
{
    // RTF counts font sizes in half points, so fs40 is 20 pt and the 10 pt expected below proves a
    // reset.
    Editor.SetText(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 gross}"));
    Editor.ButtonStandardClick();
    EXPECT_TRUE(Editor.Text().isEmpty());
    EXPECT_EQ(Editor.FrameRichEdit()->Editor()->currentFont().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(Editor.FrameRichEdit()->Editor()->currentFont().pointSize(), 10);
}

TEST_F(Remarks, TheFrameOpensTheEditorOnAClickAndKeepsItsRemarkOnCancel)
{
    TFrameNote frame;
    frame.resize(300, 120);
    frame.SetText(QStringLiteral("{\\rtf1 Bemerkung {\\i kursiv}}"));
    frame.SetStandard(QStringLiteral("Standard"));
    int edits = 0, changes = 0;
    frame.OnEdit = [&](TFrameNote &) { ++edits; };
    frame.OnChange = [&](TFrameNote &) { ++changes; };
    frame.Editor = &Editor;
    const QString before = frame.Text();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    Keep(frame, "FrameNote");

    // The rich edit is disabled; the click on it reaches the frame all the same.
    Answer(Editor, false, [this] { Editor.SetText(QStringLiteral("verworfen")); });
    QTest::mouseClick(frame.RichEdit()->viewport(), Qt::LeftButton);
    // OnEdit counts the opening, OnChange an accepted text.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(frame.Text(), before);
    EXPECT_EQ(Editor.windowTitle(), QStringLiteral("Bemerkungen zu dieser Messreihe"));

    // Finding the old remark here shows that the editor is loaded from the frame again, without
    // the discarded text.
    Answer(Editor, true, [this] {
        EXPECT_TRUE(Editor.Text().contains(QStringLiteral("kursiv")));
        Keep(Editor, "FormEditNote");
        Editor.SetText(QStringLiteral("{\\rtf1 neu}"));
    });
    QTest::mouseClick(&frame, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frame.RichEdit()->toPlainText(), QStringLiteral("neu"));
    // OK alone leaves the standard as it was.
    EXPECT_EQ(frame.Standard(), QStringLiteral("Standard"));
    // The editor is emptied after each use.
    EXPECT_TRUE(Editor.Text().isEmpty());

    frame.Close();
    EXPECT_TRUE(frame.Text().isEmpty());
    EXPECT_TRUE(frame.Standard().isEmpty());
}

} // namespace
