/*
 * The tests store the state of a page of input controls in an INI object with WriteControl and
 * bring it back with ReadControl. The fixture builds the page with named controls, and Fill gives
 * them values that the tests look for in the INI text or in the controls after reading. Object
 * names matter throughout, since sections and keys are made from them. Numbers are written in the
 * German format that the fixture sets for its lifetime.
 */
#include "ui/controls/Edits.h"
#include "ui/controls/IniFilesX.Controls.h"
#include "ui/tests/LocaleGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A settings page as the box windows have them: a group box with named input controls, a label, two
// radio buttons, and a tab widget whose page holds another edit.
class ControlStoreTest : public testing::Test
{
protected:
    // The names are set before any test stores the page, because they become keys and sections.
    // The layouts and the tab widget make the controls children of the page, which deletes them
    // with itself.
    ControlStoreTest()
    {
        page.setObjectName(QStringLiteral("TabSheetBox"));
        group->setObjectName(QStringLiteral("GroupBoxSensor"));
        auto *layout = new QVBoxLayout(group);
        name->setObjectName(QStringLiteral("EditName"));
        count->setObjectName(QStringLiteral("EditCount"));
        force->setObjectName(QStringLiteral("EditForce"));
        hex->setObjectName(QStringLiteral("EditCode"));
        check->setObjectName(QStringLiteral("CheckBoxActive"));
        choice->setObjectName(QStringLiteral("ComboMode"));
        choice->addItems({QStringLiteral("aus"), QStringLiteral("ein"), QStringLiteral("auto")});
        free->setObjectName(QStringLiteral("ComboPort"));
        // An editable box is stored by its text, as with ComboPort=/dev/ttyUSB1, while the fixed
        // list of ComboMode is stored by its index.
        free->setEditable(true);
        list->setObjectName(QStringLiteral("ListRate"));
        list->addItems({QStringLiteral("9600"), QStringLiteral("19200")});
        first->setObjectName(QStringLiteral("RadioFirst"));
        second->setObjectName(QStringLiteral("RadioSecond"));
        // The label has no object name and no input, and the expected INI text has no entry for
        // it.
        for (QWidget *widget :
             std::initializer_list<QWidget *>{name, count, force, hex, check, choice, free, list,
                                              new QLabel(QStringLiteral("Hinweis")), first, second})
            layout->addWidget(widget);

        tabs->setObjectName(QStringLiteral("TabsMore"));
        auto *more = new QWidget;
        more->setObjectName(QStringLiteral("TabSheetMore"));
        remark->setObjectName(QStringLiteral("EditRemark"));
        // The edit sits in the tab page without a layout; being its child is enough for it to be
        // stored.
        remark->setParent(more);
        tabs->addTab(more, QStringLiteral("Mehr"));
        auto *pageLayout = new QVBoxLayout(&page);
        pageLayout->addWidget(group);
        pageLayout->addWidget(tabs);
    }

    // The second radio button unchecks the first, because both have the group box as parent and
    // are exclusive by default.
    void Fill()
    {
        name->setText(QStringLiteral("Tür links"));
        count->SetValue(-12);
        force->SetValue(12.5);
        hex->SetValue(0xA5);
        check->setChecked(true);
        choice->setCurrentIndex(2);
        free->setEditText(QStringLiteral("/dev/ttyUSB1"));
        list->setCurrentRow(1);
        second->setChecked(true);
        remark->setText(QStringLiteral("neu"));
    }

    // Members are built in this order and destroyed in reverse, so the German format is in force
    // before the first control exists and until the last one is gone.
    LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
    QWidget page;
    QGroupBox *group = new QGroupBox;
    QLineEdit *name = new QLineEdit;
    TNumEdit *count = new TNumEdit;
    TRealEdit *force = new TRealEdit;
    THexEdit *hex = new THexEdit;
    QCheckBox *check = new QCheckBox;
    QComboBox *choice = new QComboBox;
    QComboBox *free = new QComboBox;
    QListWidget *list = new QListWidget;
    QRadioButton *first = new QRadioButton;
    QRadioButton *second = new QRadioButton;
    QTabWidget *tabs = new QTabWidget;
    QLineEdit *remark = new QLineEdit;
};

// The page's children go to its own section "Box", the group's to "Sensor", the tab page's to "More";
// the group's radio buttons are stored in the page's section under the group's key.
TEST_F(ControlStoreTest, StoresEveryControlUnderItsFilteredName)
{
    Fill();
    // The list names prefixes that are dropped from object names: EditName becomes Name and
    // GroupBoxSensor becomes Sensor. CheckBoxActive and ComboMode match none of them and stay
    // whole. The Sensor=1 under Box is the index of the checked radio button, counted from 0.
    TIniFileX ini(QString(), QStringLiteral("Edit,GroupBox,TabSheet"));
    WriteControl(ini, QStringLiteral("Seite"), QString(), page);
    EXPECT_EQ(ini.Text().toStdString(), QStringLiteral("[Sensor]\n"
                                                       "Name=Tür links\n"
                                                       "Count=-12\n"
                                                       "Force=12,5\n"
                                                       "Code=A5\n"
                                                       "CheckBoxActive=True\n"
                                                       "ComboMode=2\n"
                                                       "ComboPort=/dev/ttyUSB1\n"
                                                       "ListRate=1\n"
                                                       "\n"
                                                       "[Box]\n"
                                                       "Sensor=1\n"
                                                       "\n"
                                                       "[More]\n"
                                                       "Remark=neu\n"
                                                       "\n")
                                            .toStdString());
}

TEST_F(ControlStoreTest, OneSectionKeepsTheChildrenInTheGivenSection)
{
    Fill();
    // The third argument keeps everything in one section. No prefixes are dropped here, so the key
    // is the full EditName.
    TIniFileX ini(QString(), QString(), true);
    WriteControl(ini, QStringLiteral("Seite"), QStringLiteral("Gruppe"), *group);
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Seite")});
    EXPECT_EQ(ini.ReadString(QStringLiteral("Seite"), QStringLiteral("EditName"), QString()),
              QStringLiteral("Tür links"));
    // The default of -5 is no possible button index, so a missing entry could not pass for a
    // stored one.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Seite"), QStringLiteral("Gruppe"), -5), 1)
        << "the radio buttons";

    // Without that argument the group's key Gruppe becomes the section for its children.
    TIniFileX separate;
    WriteControl(separate, QStringLiteral("Seite"), QStringLiteral("Gruppe"), *group);
    EXPECT_EQ(separate.ReadString(QStringLiteral("Gruppe"), QStringLiteral("EditName"), QString()),
              QStringLiteral("Tür links"));
}

TEST_F(ControlStoreTest, RestoresWhatWasStored)
{
    Fill();
    TIniFileX ini(QString(), QStringLiteral("Edit,GroupBox,TabSheet"));
    WriteControl(ini, QStringLiteral("Seite"), QString(), page);

    // Each control gets a value other than the stored one, so a control that ReadControl left out
    // would fail the checks below. Checking the first radio button also unchecks the second.
    name->clear();
    count->SetValue(0);
    force->SetValue(0);
    hex->SetValue(0);
    check->setChecked(false);
    choice->setCurrentIndex(0);
    free->setEditText(QString());
    list->setCurrentRow(0);
    first->setChecked(true);
    remark->clear();

    // Reading takes the same section, key and prefixes as writing did; with others the entries
    // would not be found.
    ReadControl(ini, QStringLiteral("Seite"), QString(), page);
    EXPECT_EQ(name->text(), QStringLiteral("Tür links"));
    EXPECT_EQ(count->Value(), -12);
    EXPECT_EQ(force->Value(), 12.5);
    EXPECT_EQ(hex->Value(), 0xA5);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(choice->currentIndex(), 2);
    EXPECT_EQ(free->currentText(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    EXPECT_EQ(remark->text(), QStringLiteral("neu"));
}

TEST_F(ControlStoreTest, RadioPositionsCheckExactlyOneOrNone)
{
    second->setChecked(true);
    TIniFileX ini;
    // Position 0 is the first button, which has to take the check from the second.
    ini.WriteInteger(QStringLiteral("Seite"), QStringLiteral("Gruppe"), 0);
    ReadControl(ini, QStringLiteral("Seite"), QStringLiteral("Gruppe"), *group);
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());

    // Qt refuses to uncheck the checked button of an auto-exclusive set, so clearing both needs
    // that property off for a moment. The last check makes sure that it is on again, or later
    // clicks could leave both buttons checked.
    ini.WriteInteger(QStringLiteral("Seite"), QStringLiteral("Gruppe"), -1);
    ReadControl(ini, QStringLiteral("Seite"), QStringLiteral("Gruppe"), *group);
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_TRUE(first->autoExclusive()) << "still exclusive afterwards";
}

TEST_F(ControlStoreTest, MissingEntriesKeepTheStateExceptForAnEmptyCapableEdit)
{
    Fill();
    // An edit that may be empty takes a missing entry as empty and loses its 12.5. The count edit
    // has no such setting and keeps -12.
    force->SetHasNull(true);
    TIniFileX ini;
    ReadControl(ini, QString(), QString(), *group);
    EXPECT_EQ(name->text(), QStringLiteral("Tür links"));
    EXPECT_EQ(count->Value(), -12);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(choice->currentIndex(), 2);
    EXPECT_TRUE(second->isChecked());
    EXPECT_TRUE(force->IsNull());
    EXPECT_EQ(force->text(), QString());

    WriteControl(ini, QString(), QString(), *group);
    // With no section or key given, the group's own object name is the section. The count found
    // there shows that the group was written and only the empty edit was left out.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("GroupBoxSensor"), QStringLiteral("EditForce")))
        << "an empty edit writes nothing";
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("GroupBoxSensor"), QStringLiteral("EditCount")));
}

} // namespace
