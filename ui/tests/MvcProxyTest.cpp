/*
 * Checks the proxies that let a value be written to and read from very different Qt controls
 * through one interface. TLink::BuildProxy chooses the proxy class from the control's class and,
 * for some, its state; the tests then write with SetValue, read with Value and count the calls of
 * the change handler. What a value means depends on its type and on the control: a number usually
 * selects by index, a text by name. The edit menu is built on demand from actions shared by the
 * proxies of one control class. A proxy does not own its control and has to cope with losing it.
 */
#include "ui/controls/ButtonedEdit.h"
#include "ui/controls/CheckListBox.h"
#include "ui/controls/ComCtrlsX.h"
#include "ui/controls/Edit.Image.h"
#include "ui/controls/Edits.h"
#include "ui/controls/Rich.Edit.h"
#include "ui/controls/RichEditX.h"
#include "ui/mvc/MVC.Controls.Vcl.h"
#include "uicore/mvc/MVC.Types.h"

#include "foundation/base/Exceptions.h"
#include "testsupport/Caught.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The cast also succeeds for classes derived from TP, so a hit proves the kind of proxy and not
// its exact class. A null proxy gives false.
template <class TP>
bool Is(const TProxy *proxy)
{
    return dynamic_cast<const TP *>(proxy) != nullptr;
}

bool None(const TProxy *proxy)
{
    return proxy == nullptr;
}

// One kind of component, the proxy BuildProxy gives it, and the proxy it gives with lfEdit.
struct TBuildCase
{
    // Becomes part of the test's name, so it must be unique in the table and consist of letters,
    // digits or underscores.
    const char *Name;
    // Creates the control below the host, directly or inside another widget, so the host's
    // destruction frees it.
    std::function<QObject *(QWidget &host)> Make;
    // Plain checks the proxy built with lfNone and Edit the one built with lfEdit; None expects
    // that no proxy is built.
    bool (*Plain)(const TProxy *);
    bool (*Edit)(const TProxy *);
};

// The picture has to be set before BuildProxy runs, because a label showing one gets TProxyImage
// and a label without one TProxyLabel.
QLabel *PictureLabel(QWidget &host)
{
    auto *label = new QLabel(&host);
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    label->setPixmap(pixmap);
    return label;
}

// A static text stays one when it shows a picture.
QLabel *StaticTextPicture(QWidget &host)
{
    auto *text = new TStaticText(&host);
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    text->setPixmap(pixmap);
    return text;
}

// A tool button has no separator flag of its own; it counts as one through its default action.
QToolButton *ToolButton(QWidget &host, bool separator)
{
    auto *button = new QToolButton(&host);
    if (separator) {
        auto *action = new QAction(button);
        action->setSeparator(true);
        button->setDefaultAction(action);
    }
    return button;
}

// The page is created without a parent because addTab takes it into the tab widget, which makes it
// a page and also settles who deletes it.
QWidget *TabPage(QWidget &host)
{
    auto *tabs = new QTabWidget(&host);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("Seite"));
    return page;
}

// Fits any QObject class whose constructor takes a parent widget, which is why actions and timers
// can stand in the same table as controls.
template <class T>
QObject *Widget(QWidget &host)
{
    return new T(&host);
}

// Controls that merely display something, such as labels, images and progress bars, get a proxy
// with lfNone and none with lfEdit. A bare QFrame has no proxy although QLabel derives from it.
// The row "PlainTextEdit" creates a QTextEdit, while QPlainTextEdit is found under "Memo".
const TBuildCase BuildCases[] = {
    {"Action", Widget<QAction>, Is<TProxyAction>, None},
    {"FileDialog", Widget<QFileDialog>, Is<TProxyFileDialg>, Is<TProxyFileDialg>},
    {"PictureEditor", Widget<TEditPicture>, Is<TProxyPicture>, Is<TProxyPicture>},
    {"RichDialog", Widget<TRichEditor>, Is<TProxyRichDialog>, Is<TProxyRichDialog>},
    {"OtherDialog", Widget<QDialog>, None, None},
    {"Picture", PictureLabel, Is<TProxyImage>, None},
    {"StaticText", Widget<TStaticText>, Is<TProxyStaticText>, None},
    {"StaticTextWithPicture", StaticTextPicture, Is<TProxyStaticText>, None},
    {"VirtualImage", Widget<TVirtualImage>, Is<TProxyVirtImage>, None},
    {"Label", Widget<QLabel>, Is<TProxyLabel>, None},
    {"SeparatorToolButton", [](QWidget &host) { return ToolButton(host, true); }, None, None},
    {"ToolButton", [](QWidget &host) { return ToolButton(host, false); }, Is<TProxyToolButton>,
     Is<TProxyToolButton>},
    {"NumEdit", Widget<TNumEdit>, Is<TProxyNum>, Is<TProxyNum>},
    {"RealEdit", Widget<TRealEdit>, Is<TProxyFloat>, Is<TProxyFloat>},
    {"UnitRealEdit", Widget<TUnitRealEdit>, Is<TProxyFloat>, Is<TProxyFloat>},
    {"ButtonedEdit", Widget<TButtonedEdit>, Is<TProxyButtEdit>, Is<TProxyButtEdit>},
    {"HexEdit", Widget<THexEdit>, Is<TProxyHex>, Is<TProxyHex>},
    {"LineEdit", Widget<QLineEdit>, Is<TProxyText>, Is<TProxyText>},
    {"LabelEdit", Widget<TLabelEdit>, Is<TProxyText>, Is<TProxyText>},
    {"RichEdit", Widget<TRichEdit>, Is<TProxyRich>, Is<TProxyRich>},
    {"Memo", Widget<QPlainTextEdit>, Is<TProxyMemo>, Is<TProxyMemo>},
    {"CheckBox", Widget<QCheckBox>, Is<TProxyCheck>, Is<TProxyCheck>},
    {"PushButton", Widget<QPushButton>, Is<TProxyButton>, Is<TProxyButton>},
    {"RadioButton", Widget<QRadioButton>, Is<TProxyRadioButton>, Is<TProxyRadioButton>},
    {"ToggleSwitch", Widget<TToggleSwitch>, Is<TProxySwitch>, Is<TProxySwitch>},
    {"CheckListBox", Widget<TCheckListBox>, Is<TProxyCheckList>, Is<TProxyCheckList>},
    {"ListBox", Widget<QListWidget>, Is<TProxyList>, Is<TProxyList>},
    {"ComboBox", Widget<QComboBox>, Is<TProxyCombo>, Is<TProxyCombo>},
    {"LabelComboBox", Widget<TLabelComboBox>, Is<TProxyCombo>, Is<TProxyCombo>},
    {"ListView", Widget<TListView>, Is<TProxyListView>, Is<TProxyListView>},
    {"TreeView", Widget<TTreeView>, Is<TProxyTreeView>, Is<TProxyTreeView>},
    {"CalendarPicker", Widget<TCalendarPicker>, Is<TProxyCalend>, Is<TProxyCalend>},
    {"DateEdit", Widget<QDateEdit>, Is<TProxyDate>, Is<TProxyDate>},
    {"TimeEdit", Widget<QTimeEdit>, Is<TProxyTime>, Is<TProxyTime>},
    {"DateTimeEdit", Widget<TLabelDateTimePicker>, Is<TProxyDateTime>, Is<TProxyDateTime>},
    {"Calendar", Widget<QCalendarWidget>, Is<TProxyCalendar>, Is<TProxyCalendar>},
    {"TabWidget", Widget<QTabWidget>, Is<TProxyPage>, Is<TProxyPage>},
    {"TabPage", TabPage, Is<TProxySheet>, None},
    {"Slider", Widget<QSlider>, Is<TProxyTrackBar>, Is<TProxyTrackBar>},
    {"ProgressBar", Widget<QProgressBar>, Is<TProxyProgressBar>, None},
    {"RadioGroup", Widget<TRadioGroup>, Is<TProxyRadio>, Is<TProxyRadio>},
    {"GroupBox", Widget<QGroupBox>, Is<TProxyPanel>, None},
    {"Frame", Widget<QFrame>, None, None},
    {"TableView", Widget<QTableView>, None, None},
    {"PlainTextEdit", Widget<QTextEdit>, None, None},
    {"Timer", Widget<QTimer>, None, None},
};

struct BuildProxyRow : ::testing::TestWithParam<TBuildCase>
{
};

// Both proxies exist on the same control at once. They are declared after the host and so are
// destroyed before the control.
TEST_P(BuildProxyRow, ChoosesTheProxyClassOfTheControl)
{
    QWidget host;
    QObject *control = GetParam().Make(host);
    const std::unique_ptr<TProxy> plain = TLink::BuildProxy(control, TLink::lfNone);
    const std::unique_ptr<TProxy> edit = TLink::BuildProxy(control, TLink::lfEdit);
    EXPECT_TRUE(GetParam().Plain(plain.get()));
    EXPECT_TRUE(GetParam().Edit(edit.get()));
    // BuildProxy returns null for kinds it does not support, and these rows end here.
    if (plain) {
        EXPECT_EQ(plain->Control(), control);
    }
}

INSTANTIATE_TEST_SUITE_P(ClassTable, BuildProxyRow, ::testing::ValuesIn(BuildCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// Counts the calls of a proxy's change handler.
struct TChanges
{
    int Count = 0;
    // The returned handler points to this object, which therefore must stay in place for as long
    // as changes can be reported.
    TProxy::TOnChange Handler()
    {
        return [this](TProxy *) { ++Count; };
    }
};

TEST(ProxyHook, ConnectsOnceRunsAfterTheControlsOwnHandlerAndLetsGo)
{
    QLineEdit first;
    QLineEdit second;
    QStringList calls;
    // Connected before the proxy exists. Qt calls slots in the order of connection, so "own" has
    // to come first.
    QObject::connect(&first, &QLineEdit::textChanged, [&] { calls << QStringLiteral("own"); });
    auto proxy = TLink::BuildProxy(&first, TLink::lfNone);
    proxy->SetOnChange([&](TProxy *) { calls << QStringLiteral("a"); });
    // Replaces the first handler without a second connection, so one key gives a single "b" and no
    // "a".
    proxy->SetOnChange([&](TProxy *) { calls << QStringLiteral("b"); });
    QTest::keyClicks(&first, QStringLiteral("x"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("own"), QStringLiteral("b")}));

    // Moved to another control: the first one no longer reports, the second one does.
    calls.clear();
    // The proxy moves its connection along: typing in the first edit now triggers just that edit's
    // own handler, typing in the second one the proxy's.
    proxy->SetControl(&second);
    QTest::keyClicks(&first, QStringLiteral("y"));
    QTest::keyClicks(&second, QStringLiteral("z"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("own"), QStringLiteral("b")}));

    calls.clear();
    // Clearing the handler silences the second edit; the first still reports to the handler the
    // test connected itself.
    proxy->SetOnChange(nullptr);
    QTest::keyClicks(&second, QStringLiteral("z"));
    QTest::keyClicks(&first, QStringLiteral("y"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("own")});

    // A freed proxy leaves nothing connected behind.
    proxy->SetOnChange([&](TProxy *) { calls << QStringLiteral("c"); });
    // The handler was set again just before, so silence after this line shows that the connection
    // went with the proxy.
    proxy.reset();
    calls.clear();
    QTest::keyClicks(&second, QStringLiteral("w"));
    EXPECT_TRUE(calls.isEmpty());
}

TEST(ProxyHook, AToolButtonOfAnActionKeepsTheActionsWiring)
{
    QToolButton button;
    QAction action(QStringLiteral("Los"));
    action.setCheckable(true);
    button.setDefaultAction(&action);
    TChanges changes;
    auto proxy = TLink::BuildProxy(&button, TLink::lfNone);
    proxy->SetOnChange(changes.Handler());
    QTest::mouseClick(&button, Qt::LeftButton);
    // The click belongs to the default action. The proxy does not report it, but the action is
    // toggled as usual and Value reads the new state.
    EXPECT_EQ(changes.Count, 0);
    EXPECT_TRUE(action.isChecked());
    EXPECT_EQ(proxy->Value(), QVariant(true));
}

TEST(ProxyHook, AControlOfTheWrongClassIsRefusedByName)
{
    QCheckBox box;
    QLineEdit edit;
    edit.setObjectName(QStringLiteral("Name"));
    auto proxy = TLink::BuildProxy(&box, TLink::lfNone);
    // The message names the refused control by its object name together with the class that was
    // expected. The proxy keeps the control it had.
    const EMvcError error = Caught<EMvcError>([&] { proxy->SetControl(&edit); });
    EXPECT_EQ(error.message(), QStringLiteral("Edit \"Name\" is not a QCheckBox"));
    EXPECT_EQ(proxy->Control(), &box);
}

TEST(ProxyHook, AProxyOutlivingItsControlReadsNothing)
{
    auto edit = std::make_unique<QLineEdit>(QStringLiteral("abc"));
    auto proxy = TLink::BuildProxy(edit.get(), TLink::lfNone);
    proxy->SetOnChange([](TProxy *) {});
    edit.reset();
    EXPECT_EQ(proxy->Control(), nullptr);
    // Without a control an edit proxy reads as an empty string, not as a null value.
    EXPECT_EQ(proxy->Value(), QVariant(QString()));
    // There is nothing to compare here; the write must simply return without reaching for the
    // deleted edit.
    proxy->SetValue(QStringLiteral("x"));
}

struct ComboProxy : ::testing::Test
{
    QComboBox combo;
    std::unique_ptr<TProxy> proxy;
    TChanges changes;

    void SetUp() override
    {
        // The items are added before the handler is set, because a combo box selects its first
        // item when filled and that change would be counted.
        combo.addItems({QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")});
        proxy = TLink::BuildProxy(&combo, TLink::lfNone);
        proxy->SetOnChange(changes.Handler());
    }
};

TEST_F(ComboProxy, AnUnknownTextClearsTheSelectionOfAListComboAndReportsIt)
{
    int activated = 0;
    // Qt emits activated for choices made by the user and not for a changed index in code, so its
    // arrival shows that the proxy raises it for a written value.
    QObject::connect(&combo, &QComboBox::activated, [&](int index) {
        ++activated;
        EXPECT_EQ(index, -1);
    });
    proxy->SetValue(QStringLiteral("Vier"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changes.Count, 1);
    // Already without selection, the choice is reported all the same.
    proxy->SetValue(QStringLiteral("Fünf"));
    // The index was -1 already, so currentIndexChanged has nothing to say; the count still rises
    // from 1 to 2.
    EXPECT_EQ(changes.Count, 2);
    EXPECT_EQ(activated, 2);
    // With the value type set to index, the missing selection reads as the number -1.
    proxy->SetValueType(vtIndex);
    EXPECT_EQ(proxy->Value(), QVariant(-1));
}

// Number and text are two ways to the same choice, and both read back as an index: writing "Zwei"
// gives 1. Each write is reported once.
TEST_F(ComboProxy, NumbersSelectByIndexAndAnItemsTextReadsAsItsIndex)
{
    proxy->SetValue(2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Drei"));
    proxy->SetValue(QStringLiteral("Zwei"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(proxy->Value(), QVariant(1));
    EXPECT_EQ(changes.Count, 2);
}

// An editable combo takes a text that matches no item and returns it as text. A text that matches
// an item still reads as its index, so "Eins" gives 0.
TEST_F(ComboProxy, AnEditableComboShowsAnyText)
{
    combo.setEditable(true);
    proxy->SetValue(QStringLiteral("frei"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("frei"));
    EXPECT_EQ(proxy->Value(), QVariant(QStringLiteral("frei")));
    proxy->SetValue(QStringLiteral("Eins"));
    EXPECT_EQ(proxy->Value(), QVariant(0));
}

// The type of the written value sets the mode: a number selects a row, a list sets the checks. The
// proxy then listens to the matching signal and no longer to the other.
TEST(CheckListProxy, SwitchesBetweenIndexAndCheckModeWithTheSignalItListensTo)
{
    TCheckListBox list;
    list.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    auto proxy = TLink::BuildProxy(&list, TLink::lfNone);
    TChanges changes;
    proxy->SetOnChange(changes.Handler());

    proxy->SetValue(3);
    EXPECT_EQ(list.currentRow(), 3);
    EXPECT_EQ(changes.Count, 1);
    list.SetChecked(0, true);
    EXPECT_EQ(changes.Count, 1) << "index mode hears the selection only";
    EXPECT_FALSE(proxy->HasValue(opEditDelete));

    // Three values for four items: A is cleared, B and C are set and D is left alone. That makes
    // three changed checks, so the count goes from 1 to 4.
    proxy->SetValue(QVariantList{false, true, true});
    EXPECT_FALSE(list.Checked(0));
    EXPECT_TRUE(list.Checked(1));
    EXPECT_TRUE(list.Checked(2));
    EXPECT_EQ(changes.Count, 4) << "each changed check reports";
    list.setCurrentRow(0);
    EXPECT_EQ(changes.Count, 4) << "check mode hears the checks only";
    list.SetChecked(2, false);
    EXPECT_EQ(changes.Count, 5);
    // The value read back has three entries again, although the list box has four items.
    EXPECT_EQ(proxy->Value(), QVariant(QVariantList{false, true, false}));
    EXPECT_TRUE(proxy->HasValue(opEditDelete));

    // Delete leaves check mode; the checks stay as they are.
    proxy->DoAction(opEditDelete);
    // Only the mode has changed. The delete itself was not reported, since the count goes from 5
    // to 6 with the row selected next.
    EXPECT_TRUE(list.Checked(1));
    list.setCurrentRow(2);
    EXPECT_EQ(changes.Count, 6);
    EXPECT_EQ(proxy->Value(), QVariant(2));
}

TEST(PageProxy, ChoosesPagesByNameInAnyCaseOrByNumber)
{
    QTabWidget tabs;
    for (const char *name : {"Allgemein", "Grenzwerte", "Notizen"}) {
        auto *page = new QWidget;
        // Object name and tab text are the same string here; the lookup ignores case, so "notizen"
        // finds the third page.
        page->setObjectName(QString::fromLatin1(name));
        tabs.addTab(page, QString::fromLatin1(name));
    }
    auto proxy = TLink::BuildProxy(&tabs, TLink::lfNone);
    proxy->SetValue(QStringLiteral("notizen"));
    EXPECT_EQ(tabs.currentIndex(), 2);
    proxy->SetValue(1);
    EXPECT_EQ(proxy->Value(), QVariant(1));
    // An unknown name raises an error before the page is changed, so page 1 stays in front.
    const EMvcError error = Caught<EMvcError>([&] { proxy->SetValue(QStringLiteral("Fehlt")); });
    EXPECT_EQ(error.message(), QStringLiteral("Page not found"));
    EXPECT_EQ(tabs.currentIndex(), 1);

    // The proxy of a single page reads as the page's name, while writing true brings that page to
    // the front of its tab widget.
    auto sheet = TLink::BuildProxy(tabs.widget(0), TLink::lfNone);
    EXPECT_EQ(sheet->Value(), QVariant(QStringLiteral("Allgemein")));
    sheet->SetValue(true);
    EXPECT_EQ(tabs.currentIndex(), 0);
}

// The button style at the time of the write decides: a text-only button takes the value as its
// caption, an icon-only one as its checked state. The same proxy follows the change of style.
TEST(ProxyValues, ATextToolButtonShowsTheTextAndStaysUp)
{
    QToolButton button;
    button.setCheckable(true);
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto proxy = TLink::BuildProxy(&button, TLink::lfNone);
    proxy->SetValue(QStringLiteral("Start"));
    EXPECT_EQ(button.text(), QStringLiteral("Start"));
    EXPECT_FALSE(button.isChecked());
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    proxy->SetValue(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(proxy->Value(), QVariant(true));
}

TEST(ProxyValues, APictureTravelsAsBytesOrOnlyAsAMark)
{
    QWidget host;
    QLabel *label = PictureLabel(host);
    auto proxy = TLink::BuildProxy(label, TLink::lfNone);
    const QVariant bytes = proxy->Value();
    ASSERT_EQ(bytes.typeId(), QMetaType::QByteArray);
    QLabel other;
    // Built directly, because BuildProxy would give this still empty label a TProxyLabel.
    TProxyImage copy(&other);
    copy.SetValue(bytes);
    EXPECT_EQ(other.pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));

    // With poNoImageData a picture is represented by the text "<Image>" and its absence by an
    // empty string, and nothing can be written.
    proxy->SetOptions({poNoImageData});
    EXPECT_EQ(proxy->Value(), QVariant(QStringLiteral("<Image>")));
    proxy->SetValue(VarNull());
    EXPECT_FALSE(label->pixmap().isNull()) << "writes are ignored";
    // Without the option, null removes the picture, and an empty label reads as null in turn.
    copy.SetValue(VarNull());
    EXPECT_TRUE(other.pixmap().isNull());
    copy.SetOptions({poNoImageData});
    EXPECT_EQ(copy.Value(), QVariant(QString()));
    copy.SetOptions({});
    EXPECT_TRUE(VarIsNull(copy.Value()));
}

// Items are numbered depth first from 0, children of collapsed items included: "1" is 0, "1.1" is
// 1, "2" is 2 and "2.1" is 3. With no current item the value is null.
TEST(ProxyValues, ATreeReadsTheCurrentItemCountedOverAllItemsOrNull)
{
    TTreeView tree;
    auto *first = new QTreeWidgetItem(&tree, {QStringLiteral("1")});
    new QTreeWidgetItem(first, {QStringLiteral("1.1")});
    auto *second = new QTreeWidgetItem(&tree, {QStringLiteral("2")});
    auto *leaf = new QTreeWidgetItem(second, {QStringLiteral("2.1")});
    auto proxy = TLink::BuildProxy(&tree, TLink::lfNone);
    EXPECT_TRUE(VarIsNull(proxy->Value()));
    tree.setCurrentItem(leaf);
    EXPECT_EQ(proxy->Value(), QVariant(3));
    proxy->SetValue(1);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("1.1"));
}

// The conversion comes before the write, so a text that is no boolean or no number throws and the
// control keeps its state. "False" and "0" do convert.
TEST(ProxyValues, WhatCannotBeConvertedLeavesTheControlAlone)
{
    QCheckBox box;
    box.setChecked(true);
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    list.setCurrentRow(1);
    auto boxProxy = TLink::BuildProxy(&box, TLink::lfNone);
    auto listProxy = TLink::BuildProxy(&list, TLink::lfNone);
    Caught<EConvertError>([&] { boxProxy->SetValue(QStringLiteral("vielleicht")); });
    Caught<EConvertError>([&] { listProxy->SetValue(QStringLiteral("zwei")); });
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(list.currentRow(), 1);
    boxProxy->SetValue(QStringLiteral("False"));
    listProxy->SetValue(QStringLiteral("0"));
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(list.currentRow(), 0);
}

TEST(ProxyValues, CaptionsComeFromTheLabelOfALabelledControlOrTheButtonsText)
{
    TLabelEdit edit;
    edit.EditLabel()->setText(QStringLiteral("Kraft"));
    QCheckBox box(QStringLiteral("Aktiv"));
    QLineEdit plain;
    auto editProxy = TLink::BuildProxy(&edit, TLink::lfNone);
    EXPECT_EQ(editProxy->Caption(), QStringLiteral("Kraft"));
    editProxy->SetCaption(QStringLiteral("Weg"));
    EXPECT_EQ(edit.EditLabel()->text(), QStringLiteral("Weg"));
    EXPECT_EQ(TLink::BuildProxy(&box, TLink::lfNone)->Caption(), QStringLiteral("Aktiv"));
    // A plain line edit has no label to write to, so the caption is dropped without an error and
    // still reads as empty.
    auto plainProxy = TLink::BuildProxy(&plain, TLink::lfNone);
    plainProxy->SetCaption(QStringLiteral("x"));
    EXPECT_EQ(plainProxy->Caption(), QString());
}

TEST(ProxyValues, NumberLimitsComeFromTheLinkAndMustFitAnInteger)
{
    TNumEdit edit;
    TProxyNum proxy(&edit);
    TProxyParams params;
    params.Minimum = 2.5F;
    params.Maximum = 9.5F;
    // The proxy asks for its parameters at each InitType, so the maximum changed below takes
    // effect at the next call.
    proxy.OnInitTypes = [&] { return &params; };
    proxy.InitType();
    // Halves are rounded to the even neighbour: 2.5 becomes 2 and 9.5 becomes 10.
    EXPECT_EQ(edit.MinValue(), 2);
    EXPECT_EQ(edit.MaxValue(), 10);
    // 3,000,000,000 is above the largest 32-bit integer, 2,147,483,647, and is refused instead of
    // being cut off.
    params.Maximum = 3e9F;
    Caught<ERangeError>([&] { proxy.InitType(); });

    TUnitRealEdit real;
    TProxyFloat floatProxy(&real);
    TProxyParams units;
    units.Precision = 3;
    units.PhysUnit = puNewton;
    units.Prefix = pfKilo;
    floatProxy.OnInitTypes = [&] { return &units; };
    floatProxy.InitType();
    EXPECT_EQ(real.Precision(), 3);
    EXPECT_EQ(real.UnitLabel()->PhysUnit(), puNewton);
    EXPECT_EQ(real.UnitLabel()->Prefix(), pfKilo);
}

// The enabled state of every row of a built edit menu, by caption.
QMap<QString, bool> MenuRows(const QMenu &menu)
{
    // The map sorts by caption, so comparing it says nothing about the order of the rows;
    // separators are left out.
    QMap<QString, bool> rows;
    for (const QAction *action : menu.actions())
        if (!action->isSeparator())
            rows.insert(action->text(), action->isEnabled());
    return rows;
}

TEST(EditMenu, OfAnEmptyEditOffersOnlyPaste)
{
    QLineEdit edit;
    TProxyText proxy(&edit);
    proxy.InitMenu();
    ASSERT_TRUE(proxy.BuildEditMenu());
    const QMap<QString, bool> expected{
        {QStringLiteral("Rückgängig"), false},   {QStringLiteral("Kopieren"), false},
        {QStringLiteral("Ausschneiden"), false}, {QStringLiteral("Einfügen"), true},
        {QStringLiteral("Löschen"), false},      {QStringLiteral("Alles markieren"), false}};
    EXPECT_EQ(MenuRows(*proxy.EditMenu()), expected);
    // The six rows of the map and two separators.
    EXPECT_EQ(proxy.EditMenu()->actions().size(), 8);

    // The text is typed and not set, because QLineEdit::setText clears the undo history and
    // "Rückgängig" would stay disabled.
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    edit.selectAll();
    // The menu is built again to pick up the new text and selection. With all of the text
    // selected, "Alles markieren" has nothing left to do.
    proxy.BuildEditMenu();
    const QMap<QString, bool> rows = MenuRows(*proxy.EditMenu());
    EXPECT_FALSE(rows[QStringLiteral("Alles markieren")]);
    EXPECT_TRUE(rows[QStringLiteral("Kopieren")]);
    EXPECT_TRUE(rows[QStringLiteral("Rückgängig")]);
}

TEST(EditMenu, OpensOnTheContextMenuRequestAndRunsTheChosenRow)
{
    QLineEdit edit;
    edit.show();
    edit.setText(QStringLiteral("Bolzen"));
    // Nothing may be selected at first, otherwise the row that selects everything would be
    // disabled.
    edit.deselect();
    TProxyText proxy(&edit);
    proxy.InitMenu();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    // The event is delivered before sendEvent returns, and the menu is still open afterwards, so
    // opening it must not block until a choice is made.
    QApplication::sendEvent(&edit, &request);
    ASSERT_NE(proxy.EditMenu(), nullptr);
    EXPECT_TRUE(proxy.EditMenu()->isVisible());
    QAction *select = nullptr;
    for (QAction *action : proxy.EditMenu()->actions())
        if (action->text() == QStringLiteral("Alles markieren"))
            select = action;
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->icon().isNull());
    EXPECT_EQ(select->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // A picture of the menu is saved only when this variable names a folder; the checks do not
    // depend on it.
    const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
    if (!folder.isEmpty())
        proxy.EditMenu()->grab().save(QString::fromLocal8Bit(folder) +
                                      QStringLiteral("/proxy-edit-menu.png"));
    select->trigger();
    proxy.EditMenu()->close();
    EXPECT_EQ(edit.selectedText(), QStringLiteral("Bolzen"));
}

TEST(EditMenu, ListsOfferDeleteOnlyWhenTheyMayBeEmptied)
{
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    list.setCurrentRow(1);
    TProxyList proxy(&list);
    EXPECT_FALSE(proxy.BuildEditMenu()) << "separators alone make no menu";
    // Emptying a list means having no current row, which has to be permitted by this option. Until
    // then the list offers no operation and BuildEditMenu returns false.
    proxy.SetOptions({poListAllowNull});
    ASSERT_TRUE(proxy.BuildEditMenu());
    EXPECT_EQ(MenuRows(*proxy.EditMenu()), (QMap<QString, bool>{{QStringLiteral("Löschen"), true}}));
    for (QAction *action : proxy.EditMenu()->actions())
        if (!action->isSeparator())
            action->trigger();
    EXPECT_EQ(list.currentRow(), -1);

    QComboBox combo;
    TProxyCombo comboProxy(&combo);
    EXPECT_FALSE(comboProxy.BuildEditMenu());
    // A combo gets a menu once its text can be edited, but without an undo row.
    combo.setEditable(true);
    ASSERT_TRUE(comboProxy.BuildEditMenu());
    EXPECT_FALSE(MenuRows(*comboProxy.EditMenu()).contains(QStringLiteral("Rückgängig")));
}

TEST(EditMenu, TheSharedActionsBelongToTheMenuBuiltLastAndDieWithItsProxy)
{
    QLineEdit first(QStringLiteral("eins"));
    QLineEdit second(QStringLiteral("zwei"));
    TProxyText one(&first);
    auto two = std::make_unique<TProxyText>(&second);
    one.BuildEditMenu();
    two->BuildEditMenu();
    // The action list belongs to the control class and not to a proxy, so this reference remains
    // usable after the second proxy is gone.
    const TActionList &actions = TProxyClassLists::For(QLineEdit::staticMetaObject).Actions();
    // The shared actions work for the proxy that built its menu last. Deleting therefore empties
    // the second edit and leaves "eins" in the first.
    for (QAction *action : actions.Actions())
        if (static_cast<TEditAction *>(action)->EditOp() == opEditDelete)
            action->trigger();
    EXPECT_EQ(first.text(), QStringLiteral("eins"));
    EXPECT_EQ(second.text(), QString());
    // Freeing the proxy that holds the actions empties the list, even though the first proxy of
    // the same class is still alive.
    two.reset();
    EXPECT_EQ(actions.Count(), 0);
}

// A small form filled only through its proxies, as remote control would.
TEST(ProxyForm, ShowsWhatItsProxiesWrote)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Prüfteil"));
    auto *layout = new QVBoxLayout(&form);
    // Room above each control for its caption label and right of it for the unit label.
    layout->setContentsMargins(12, 24, 48, 12);
    layout->setSpacing(24);
    auto *name = new TLabelEdit(&form);
    name->EditLabel()->setText(QStringLiteral("Bezeichnung"));
    auto *force = new TUnitRealEdit(&form);
    force->SetPrecision(5);
    force->UnitLabel()->SetPhysUnit(puNewton);
    force->UnitLabel()->SetPrefix(pfNone);
    auto *active = new QCheckBox(QStringLiteral("Aktiv"), &form);
    auto *kind = new QComboBox(&form);
    kind->addItems({QStringLiteral("Tür"), QStringLiteral("Klappe"), QStringLiteral("Fenster")});
    auto *checks = new TCheckListBox(&form);
    checks->SetItems({QStringLiteral("Oben"), QStringLiteral("Mitte"), QStringLiteral("Unten")});
    for (QWidget *widget : std::initializer_list<QWidget *>{name, force, active, kind, checks})
        layout->addWidget(widget);
    // Each value has the type its control expects: the combo finds "Klappe" by text at index 1,
    // and the list of booleans sets the checks instead of a row.
    const std::pair<QWidget *, QVariant> values[] = {{name, QStringLiteral("Heckklappe links")},
                                                     {force, 123.5},
                                                     {active, true},
                                                     {kind, QStringLiteral("Klappe")},
                                                     {checks, QVariantList{true, false, true}}};
    // Each proxy lives for one statement only; what it wrote stays in the control.
    for (const auto &[widget, value] : values)
        TLink::BuildProxy(widget, TLink::lfNone)->SetValue(value);
    form.resize(320, 330);
    form.show();
    // No event loop runs here, so the pending layout requests are delivered by hand; the controls
    // then have their places before the form is grabbed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
    if (!folder.isEmpty())
        form.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/proxy-form.png"));
    EXPECT_EQ(name->text(), QStringLiteral("Heckklappe links"));
    EXPECT_DOUBLE_EQ(force->Value(), 123.5);
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(kind->currentIndex(), 1);
    EXPECT_EQ((QList<bool>{checks->Checked(0), checks->Checked(1), checks->Checked(2)}),
              (QList<bool>{true, false, true}));
}

} // namespace
