/*
 * Types, pastes and sets contents in the integer, hexadecimal, real and filtered edits and
 * compares text with value. The fixture is a template over the edit class and shows the edit
 * beside a second one; tests move the focus between them, because leaving the edit is what turns
 * typed text into its normal form. Until then text and value may differ. The locale is German
 * throughout, which makes the decimal separator a comma.
 */
#include "ui/controls/Edits.h"
#include "ui/tests/LocaleGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A shown window with the edit under test and a second edit that takes the focus when the first is
// left.
template <class Edit>
class EditsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Activating the window may have given the edit the focus; each test starts with the edit
        // left.
        Leave();
    }

    void Enter()
    {
        edit->setFocus();
        // A failed ASSERT ends only this helper and not the test that called it.
        ASSERT_TRUE(edit->hasFocus());
    }
    void Leave()
    {
        other->setFocus();
        ASSERT_FALSE(edit->hasFocus());
    }
    void SelectAllAndType(const QString &text)
    {
        Enter();
        edit->selectAll();
        // Backspace deletes the selection even when no text follows, which is how the tests for
        // null empty the edit. The text is typed key by key so that the edit can refuse single
        // characters.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Comes first so that the locale is in place before the edits are built and is restored only
    // after they are gone.
    LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
    QWidget window;
    // The window is the parent of both edits and deletes them.
    Edit *edit = new Edit(&window);
    QLineEdit *other = new QLineEdit(&window);
};

using NumEditTest = EditsTest<TNumEdit>;

TEST_F(NumEditTest, ShowsZeroAndDropsRefusedKeys)
{
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    SelectAllAndType(QStringLiteral("1a2"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(edit->Value(), 12);
}

TEST_F(NumEditTest, RangeDecidesOnTheMinusSignAndLeavingClamps)
{
    edit->SetMaxValue(100);
    SelectAllAndType(QStringLiteral("-250"));
    EXPECT_EQ(edit->text(), QStringLiteral("250")) << "0..100 refuses the minus";
    // The value is clamped to 100 while the text still shows 250; leaving the edit brings the two
    // together.
    EXPECT_EQ(edit->Value(), 100);
    Leave();
    EXPECT_EQ(edit->text(), QStringLiteral("100"));

    // A range from -10 to 100 has negative numbers in it, so the minus sign is now accepted.
    edit->SetMinValue(-10);
    SelectAllAndType(QStringLiteral("-5"));
    EXPECT_EQ(edit->text(), QStringLiteral("-5"));
    Leave();
    EXPECT_EQ(edit->Value(), -5);
}

TEST_F(NumEditTest, TextThatIsNoNumberGivesBackTheLastValueOnLeaving)
{
    SelectAllAndType(QStringLiteral("12"));
    Leave();
    // A minus is accepted here but is no number alone, so the 12 from before has to come back.
    SelectAllAndType(QStringLiteral("-"));
    EXPECT_EQ(edit->text(), QStringLiteral("-")) << "the text is the user's while typing";
    Leave();
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(edit->Value(), 12);
}

TEST_F(NumEditTest, PastedTextIsFilteredWhenTakenAndNormalisedOnLeaving)
{
    // Pasting goes past the check of single keys: the x is shown, and only reading the value or
    // leaving the edit drops it.
    QApplication::clipboard()->setText(QStringLiteral("x7"));
    Enter();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("x7"));
    EXPECT_EQ(edit->Value(), 7);
    Leave();
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

TEST_F(NumEditTest, SettingTheSameValueLeavesTheTextAlone)
{
    edit->SetValue(5);
    edit->setCursorPosition(0);
    QSignalSpy changes(edit, &QLineEdit::textChanged);
    edit->SetValue(5);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(edit->cursorPosition(), 0) << "a redisplay would have moved the cursor to the end";
    edit->SetValue(6);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("6"));
}

TEST_F(NumEditTest, TextSetByCodeWithoutFocusIsNormalised)
{
    edit->SetMaxValue(10);
    // With the focus elsewhere there is no typing to respect, so the text is put right at once:
    // 0099 is 99, clamped to 10.
    edit->setText(QStringLiteral("0099"));
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    edit->SetAsString(QStringLiteral("3x"));
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
}

using HexEditTest = EditsTest<THexEdit>;

TEST_F(HexEditTest, ShowsTheValueWithItsDigits)
{
    EXPECT_EQ(edit->text(), QStringLiteral("00"));
    edit->SetValue(255);
    EXPECT_EQ(edit->text(), QStringLiteral("FF"));
    edit->SetDigits(4);
    EXPECT_EQ(edit->text(), QStringLiteral("00FF"));
    // The minus and the g are no hexadecimal digits and are refused, which leaves a1. Leaving then
    // pads to four digits and writes capitals: 00A1.
    SelectAllAndType(QStringLiteral("a-g1"));
    EXPECT_EQ(edit->text(), QStringLiteral("a1"));
    Leave();
    EXPECT_EQ(edit->text(), QStringLiteral("00A1"));
    EXPECT_EQ(edit->Value(), 0xA1);
}

using RealEditTest = EditsTest<TRealEdit>;

TEST_F(RealEditTest, ShowsTheValueInTheGermanFormat)
{
    edit->SetValue(12.345);
    // Three significant digits are shown, so 12.345 becomes 12,3. They never cut whole digits:
    // 12345.6 becomes 12346.
    EXPECT_EQ(edit->text(), QStringLiteral("12,3"));
    EXPECT_EQ(edit->Value(), 12.345) << "the value keeps its precision";
    edit->SetValue(12345.6);
    EXPECT_EQ(edit->text(), QStringLiteral("12346"));
    SelectAllAndType(QStringLiteral("3,25"));
    Leave();
    EXPECT_EQ(edit->Value(), 3.25);
    // Two significant digits of 3.25, which binary holds exactly, lie halfway between 3,2 and 3,3.
    edit->SetPrecision(2);
    EXPECT_EQ(edit->text(), QStringLiteral("3,2")) << "3.25 to even";
}

TEST_F(RealEditTest, EmptiedWithHasNullItIsNullWithoutItShowsTheValueAgain)
{
    edit->SetValue(3);
    SelectAllAndType(QString());
    Leave();
    EXPECT_FALSE(edit->IsNull());
    EXPECT_EQ(edit->text(), QStringLiteral("3"));

    edit->SetHasNull(true);
    SelectAllAndType(QString());
    Leave();
    EXPECT_TRUE(edit->IsNull());
    EXPECT_TRUE(edit->AsVariant().isNull());
    EXPECT_EQ(edit->text(), QString());
    edit->SetValue(0);
    EXPECT_FALSE(edit->IsNull()) << "a value is set even when it equals the one kept while null";
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

TEST_F(RealEditTest, AsVariantSetsAndEmpties)
{
    edit->SetHasNull(true);
    edit->SetAsVariant(2.5);
    EXPECT_EQ(edit->text(), QStringLiteral("2,5"));
    edit->SetAsVariant(QVariant());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(edit->IsNull());
    // Setting NaN leaves the edit null instead of showing it as a number.
    edit->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(edit->IsNull());
}

TEST_F(RealEditTest, LimitsClampTheShownValue)
{
    edit->SetValue(50);
    // A new limit applies at once, without the edit being entered or left: 50 becomes 10.
    edit->SetMaxValue(10);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    edit->SetMinValue(-5);
    SelectAllAndType(QStringLiteral("-9"));
    Leave();
    EXPECT_EQ(edit->text(), QStringLiteral("-5"));
}

using FilterEditTest = EditsTest<TFilterEdit>;

TEST_F(FilterEditTest, ANewFilterNormalisesTheText)
{
    // The initial filter lets letters and digits through and refuses the minus and the space.
    SelectAllAndType(QStringLiteral("ab-12 c"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab12c"));
    // Applied to the text already there, even though the edit has the focus: ab12c keeps only its
    // digits.
    edit->SetFilter(TValidator::Chars('0', '9'));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // Ownership of the validator passes to the edit. From then on AsVariant yields the number 12
    // and not a text.
    edit->SetValidator(std::make_unique<TNumValidator>(edit));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(edit->AsVariant(), QVariant(12));
}

} // namespace
