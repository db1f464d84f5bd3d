/*
 * Checks how a form's look travels between the form and the registry: position, size, window
 * state, controls, check actions and the store and restore events. A typical test plants values or
 * none, starts the form, changes it, ends it with UserClose or DestroyForm and reads the stored
 * values; a second start then shows what comes back. Look stays registered throughout, while each
 * start after an end creates a new form, so form pointers have to be fetched again.
 */
#include "ui/tests/FormFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Not;
using testing::UnorderedElementsAre;

namespace {

// The form with every kind of control look, registered as "Look".
class FormLookTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // The base SetUp must have run, as it creates Manager. The look is kept by address and
        // serves each form the test starts.
        Look = &Manager->AddForm(QStringLiteral("Look"), TFormManager::FormClassOf<TLookForm>(), true);
    }

    // Starts with an empty command and lets pending events run, so that layouts have settled
    // before the test looks. The cast holds because "Look" is registered with TLookForm.
    TLookForm *Start()
    {
        Look->Start(QString());
        QCoreApplication::processEvents();
        return static_cast<TLookForm *>(Look->Form());
    }
    // Closes the form as its user does and waits until it is gone.
    void UserClose()
    {
        // A QPointer turns null when the form is destroyed, which is what WaitGone polls for; a
        // plain pointer would dangle.
        QPointer<QWidget> form = Look->Form();
        form->close();
        ASSERT_TRUE(WaitGone(form));
    }

    TFormLook *Look = nullptr;
};

// Matches a value of which just the start can be foretold, such as grid sizes whose remaining
// sections keep default widths. The prefix is captured by value because the matcher outlives the
// argument.
auto Begins(const QString &prefix)
{
    return testing::Truly([prefix](const QString &text) { return text.startsWith(prefix); });
}

std::vector<int> SectionSizes(const QHeaderView *header)
{
    std::vector<int> sizes;
    for (int i = 0; i < header->count(); ++i)
        sizes.push_back(header->sectionSize(i));
    return sizes;
}

} // namespace

TEST_F(FormLookTest, FirstStartKeepsTheDesignAndWritesOnlyWhatChanged)
{
    TLookForm *form = Start();
    EXPECT_EQ(form->size(), QSize(500, 400));
    EXPECT_THAT(SectionSizes(form->List->header()), ElementsAre(60, 60, 60));
    EXPECT_TRUE(form->Ruler->isChecked());
    EXPECT_TRUE(form->Radio[0]->isChecked());
    EXPECT_EQ(form->Triggered, 0);

    // An untouched form is ended first: an empty dump of the whole Software key shows that not
    // even a key was created.
    Look->DestroyForm();
    EXPECT_THAT(Dump(), IsEmpty()) << "nothing changed, nothing written";

    form = Start();
    form->move(40, 30);
    Look->DestroyForm();
    // ElementsAre demands exactly this one value, so size, controls and Auto must be absent after
    // a mere move.
    EXPECT_THAT(Values(QStringLiteral("Look")), ElementsAre(QStringLiteral("Pos=") + Pair(40, 30)));
}

TEST_F(FormLookTest, EveryLookComesBackAfterTheUserClosedTheForm)
{
    TLookForm *form = Start();
    form->move(70, 50);
    form->resize(620, 480);
    form->List->header()->resizeSection(1, 111);
    form->Grid->horizontalHeader()->resizeSection(0, 77);
    form->Grid->verticalHeader()->resizeSection(1, 40);
    form->Splitter->setSizes({150, 450});
    form->Pages->setCurrentIndex(2);
    form->Tabs->setCurrentIndex(1);
    form->GridLines->trigger();
    form->Ruler->trigger();
    form->Radio[2]->trigger();
    QCoreApplication::processEvents();
    // The splitter scales the requested 150 and 450 to the width it really has. The pane is
    // therefore measured, after the layout has run, and not assumed to be 150.
    const int pane = form->List->width();
    UserClose();

    // List holds 16-bit widths, low byte first: 60, 111, 60 become 3c00 6f00 3c00. The check
    // actions share a bit field in which GridLines is bit 0 and Ruler bit 1. Triggering both turns
    // the first on and the second off, which gives 01. The group is stored apart as the index of
    // its checked action, here 2.
    EXPECT_THAT(Values(QStringLiteral("Look")),
                UnorderedElementsAre(
                    QStringLiteral("Pos=") + Pair(70, 50), QStringLiteral("Size=") + Pair(620, 480),
                    QStringLiteral("List=hex:3c006f003c00"), Begins(QStringLiteral("Grid.Cols=hex:4d00")),
                    Begins(QStringLiteral("Grid.Rows=hex:")), QStringLiteral("Splitter=dword:%1").arg(pane),
                    QStringLiteral("Pages=dword:2"), QStringLiteral("Tabs=dword:1"),
                    QStringLiteral("LookForm=hex:01"), QStringLiteral("LookForm.1=dword:2")))
        << "the user closed it: Auto stays false and is not written";

    form = Start();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->pos(), QPoint(70, 50));
    EXPECT_EQ(form->size(), QSize(620, 480));
    EXPECT_THAT(SectionSizes(form->List->header()), ElementsAre(60, 111, 60));
    EXPECT_EQ(form->Grid->horizontalHeader()->sectionSize(0), 77);
    EXPECT_EQ(form->Grid->verticalHeader()->sectionSize(1), 40);
    EXPECT_EQ(form->List->width(), pane);
    EXPECT_EQ(form->Pages->currentIndex(), 2);
    EXPECT_EQ(form->Tabs->currentIndex(), 1);
    EXPECT_TRUE(form->GridLines->isChecked());
    EXPECT_FALSE(form->Ruler->isChecked());
    EXPECT_TRUE(form->Radio[2]->isChecked());
    EXPECT_FALSE(form->Radio[0]->isChecked());
    EXPECT_EQ(form->Triggered, 0) << "restoring a look sets the checked state without running the actions";
}

TEST_F(FormLookTest, AMaximizedFormReopensMaximizedAndKeepsItsNormalSize)
{
    TLookForm *form = Start();
    form->resize(610, 430);
    form->setWindowState(Qt::WindowMaximized);
    // The window system maximizes in its own time; closing before the size has changed would test
    // a form that is still normal.
    ASSERT_TRUE(WaitFor([form] { return form->size() != QSize(610, 430); }));
    UserClose();
    // The splitter's pane grew with the maximized form; the form's own bounds stay the normal ones.
    const QStringList values = Values(QStringLiteral("Look"));
    EXPECT_THAT(values,
                IsSupersetOf({QStringLiteral("Size=") + Pair(610, 430), QStringLiteral("State=dword:2")}));
    // The form was not moved by the test, so a position that came from maximizing must not be
    // stored as its own.
    EXPECT_THAT(values, Not(Contains(Begins(QStringLiteral("Pos=")))));

    form = Start();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    // Leaving the maximized state shows that the normal size came back too and not just the state.
    form->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(WaitFor([form] { return form->size() == QSize(610, 430); })) << form->size().width();
}

TEST_F(FormLookTest, APositionOnAScreenThatIsGoneCentresTheForm)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Lies 5000 pixels beyond the right edge of the primary screen, where the form could not be
    // seen.
    WriteValue(QStringLiteral("Look"), QStringLiteral("Pos"), PairBytes(area.right() + 5000, 5000));
    TLookForm *form = Start();
    const QPoint offCentre = form->frameGeometry().center() - area.center();
    // Allows a few pixels for rounding and the window frame: an offset of (2, -3) has length 5 and
    // passes, (4, -3) has 7 and fails.
    EXPECT_LE(offCentre.manhattanLength(), 6) << offCentre.x() << "," << offCentre.y();
    Look->DestroyForm();

    // Planted after the first form has ended, so that nothing stored at its end can replace it. A
    // position on the screen is taken as it stands.
    WriteValue(QStringLiteral("Look"), QStringLiteral("Pos"), PairBytes(30, 40));
    form = Start();
    EXPECT_EQ(form->pos(), QPoint(30, 40));
}

namespace {

// A dialog of fixed size: the user cannot size it, and it has no minimize or maximize button.
class TFixedDialog : public QDialog
{
public:
    explicit TFixedDialog(QWidget *owner) : QDialog(owner) { setFixedSize(300, 200); }
};

} // namespace

TEST_F(FormLookTest, AFixedDialogWritesNeitherSizeNorState)
{
    TFormLook &dialog =
        Manager->AddForm(QStringLiteral("Fixed"), TFormManager::FormClassOf<TFixedDialog>(), false);
    dialog.Start(QString());
    QWidget *form = dialog.Form();
    form->move(50, 60);
    // Here the program changes size and state, which the user could not do. Both differ from the
    // start, yet only Pos may be written.
    form->setFixedSize(320, 220);
    form->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
    dialog.DestroyForm();
    EXPECT_THAT(Values(QStringLiteral("Fixed")), ElementsAre(QStringLiteral("Pos=") + Pair(50, 60)));
}

TEST_F(FormLookTest, NoWriteStillReadsAndNoReadStillWrites)
{
    WriteValue(QStringLiteral("Look"), QStringLiteral("Pos"), PairBytes(33, 44));

    // The stored 33, 44 must reach the form, while the move to 70, 80 must not reach the registry.
    Manager->Options = {fmoNoWrite};
    TLookForm *form = Start();
    EXPECT_EQ(form->pos(), QPoint(33, 44));
    form->move(70, 80);
    UserClose();
    EXPECT_THAT(Values(QStringLiteral("Look")), ElementsAre(QStringLiteral("Pos=") + Pair(33, 44)));

    // Assigning a new set also drops fmoNoWrite, so this half runs with writing switched on again.
    Manager->Options = {fmoNoRead};
    form = Start();
    EXPECT_NE(form->pos(), QPoint(33, 44));
    form->move(71, 81);
    UserClose();
    // Nothing was read, so nothing is known to be in the hive already.
    EXPECT_THAT(Values(QStringLiteral("Look")), Contains(QStringLiteral("Pos=") + Pair(71, 81)));
}

TEST_F(FormLookTest, ControlLooksAreLeftOutWhenSwitchedOff)
{
    // Set before the start so that it covers reading as well as writing. The move and the page
    // change below would otherwise each leave a value.
    Look->Options = {floNoControls, floNoPos};
    TLookForm *form = Start();
    form->move(70, 80);
    form->Pages->setCurrentIndex(1);
    UserClose();
    EXPECT_THAT(Dump(), IsEmpty());
}

TEST_F(FormLookTest, ShowingTheFormAgainKeepsTheUsersToggles)
{
    TLookForm *form = Start();
    form->GridLines->trigger();
    form->Radio[1]->trigger();
    // A second show must not apply the loaded look again, which would undo both toggles. The count
    // of 2 is one trigger for GridLines and one for the group.
    form->hide();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->GridLines->isChecked());
    EXPECT_TRUE(form->Radio[1]->isChecked());
    EXPECT_EQ(form->Triggered, 2);
}

TEST_F(FormLookTest, StoredActionValuesOutsideTheActionsLeaveThemAsTheyAre)
{
    // Ruler is bit 1 and starts checked; the group has indexes 0 to 2 and starts at 0. No bits
    // leave Ruler checked while index 1 is applied. Bits 01 uncheck Ruler while index 3 leaves the
    // group at 0. Bits 03 check Ruler while -1 leaves the group at 0.
    const struct
    {
        const char *value;
        QByteArray bits;
        qint32 index;
        bool ruler;
        int radio;
    } cases[] = {
        {"too few bits", QByteArray(), 1, true, 1},
        {"radio index beyond the group", QByteArray(1, '\x01'), 3, false, 0},
        {"negative radio index", QByteArray(1, '\x03'), -1, true, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.value);
        WriteValue(QStringLiteral("Look"), QStringLiteral("LookForm"), row.bits);
        WriteValue(QStringLiteral("Look"), QStringLiteral("LookForm.1"), row.index);
        TLookForm *form = Start();
        EXPECT_EQ(form->Ruler->isChecked(), row.ruler);
        EXPECT_TRUE(form->Radio[row.radio]->isChecked());
        EXPECT_EQ(form->Triggered, 0);
        // Ends the form so that the next row starts a new one with its design state; the next row
        // then overwrites both values.
        Look->DestroyForm();
    }
}

TEST_F(FormLookTest, AScanHandlerMayLeaveControlLooksOut)
{
    WriteValue(QStringLiteral("Look"), QStringLiteral("Pages"), 2);
    WriteValue(QStringLiteral("Look"), QStringLiteral("Tabs"), 1);
    // The handler has to be in place before the start, which must already pass over both planted
    // values.
    Look->OnScan = [](TControlLook &look) {
        if (look.Control()->objectName() == QLatin1String("Pages"))
            look.Cancel(TControlLook::lcSave);
        else if (look.Control()->objectName() == QLatin1String("Tabs"))
            look.Cancel(TControlLook::lcAll);
    };
    TLookForm *form = Start();
    EXPECT_EQ(form->Pages->currentIndex(), 0) << "its value is not read";
    EXPECT_EQ(form->Tabs->currentIndex(), 0) << "its look is not applied";
    // Pages now shows 1 while the registry holds 2. The 2 found at the end proves that the value
    // is not written either.
    form->Pages->setCurrentIndex(1);
    form->Tabs->setCurrentIndex(0);
    UserClose();
    EXPECT_THAT(Values(QStringLiteral("Look")),
                UnorderedElementsAre(QStringLiteral("Pages=dword:2"), QStringLiteral("Tabs=dword:1")));
}

TEST_F(FormLookTest, TheFormsOwnStateFollowsTheStoreAndRestoreEvents)
{
    QList<TStoreMode> stored;
    QList<TStoreMode> restored;
    Look->OnStore = [&stored](TStoreMode mode) { stored << mode; };
    Look->OnRestore = [&restored](TStoreMode mode) { restored << mode; };
    // The start stores with smInit and restores with smCold. StoreForms and RestoreForms add one
    // smWarm each, and DestroyForm stores with smCold. Hiding and showing add nothing to either
    // list.
    TLookForm *form = Start();
    form->hide();
    form->show();
    Manager->StoreForms();
    Manager->RestoreForms();
    Look->DestroyForm();
    EXPECT_THAT(stored, ElementsAre(smInit, smWarm, smCold));
    EXPECT_THAT(restored, ElementsAre(smCold, smWarm)) << "showing the form again does not call it";
}
