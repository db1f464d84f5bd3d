/*
 * Checks the links that tie an entry to a Qt widget: loading a value into the control, writing
 * typed input back, and taking caption, limits, list and enabled state from the entry type. A test
 * adds its types, then Load builds an agent on the second record and returns the entry, and a link
 * joins the entry's type to a proxy of the widget. What comes back is seen in three places: edits,
 * filled by OnEditChanged, the agent's AfterEdits, and the cursor's own row.
 */
#include "ui/controls/ButtonedEdit.h"
#include "ui/mvc/MVC.Controls.Vcl.h"
#include "ui/mvc/MVC.ImageList.h"
#include "ui/mvc/MVC.Link.Entry.h"
#include "ui/tests/MvcFakeViews.h"
#include "ui/tests/MvcRows.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.ListEntries.h"

#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr int RowEntity = 1;

// Hears every finished edit and answers a path request with a fixed file.
class TLinkAgent : public TListAgent
{
public:
    using TListAgent::TListAgent;
    QStringList AfterEdits;
    void AfterEdit(TEntry *entry) override { AfterEdits << entry->EntryType()->Name(); }
    bool SelectPath(TEntry *, QString &fileName) override
    {
        // Answering true with a fixed name lets the button test run without a dialog.
        fileName = QStringLiteral("/daten/bild.png");
        return true;
    }
};

// Rows "a", "b" (counts 1 and 2) in a cursor; each test adds the types it binds.
struct Links : ::testing::Test
{
    Links()
    {
        cursor.SetEntity(RowEntity);
        cursor.Open();
        for (const char *name : {"a", "b"}) {
            cursor.Append();
            cursor.SetCaption(QString::fromLatin1(name));
            // The record just appended is already counted, so "a" gets 1 and "b" gets 2.
            cursor.SetFieldValue("Count", cursor.GetRecordCount());
        }
        cursor.Post();
        types = base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
    }

    // A type of that name and edit type; more sets the other parameters.
    TEntryType *AddType(const QString &name, TEditType editType,
                        const std::function<void(TTypeParam &params)> &more = {})
    {
        TTypeParam params;
        params.Name = name;
        params.Caption = name;
        params.EditType = editType;
        // Runs after the defaults, so it can replace them, as one test does with the caption
        // "Anzahl" on the type "Count".
        if (more)
            more(params);
        return TEntryType::Add(*types, params);
    }

    // Loads the second record.
    TEntry *Load(const QString &name)
    {
        // The returned entry belongs to this agent's collection, so it must not be used after
        // another Load has replaced the agent.
        agent = std::make_unique<TLinkAgent>(&base, RowEntity);
        agent->SetName("Zeilen");
        agent->SetEntries(std::make_unique<TEntries>(&base));
        agent->SetAdapter(new TRecordingListAdapter(&released));
        agent->Load(&cursor, 2);
        // With no handler here the finished edit goes on to the cursor, where the tests read it
        // back.
        agent->Entries()->OnEditDone = nullptr;
        agent->OnEditChanged = [this](TEntry *entry) { edits << entry->EntryType()->Name(); };
        return agent->Entries()->FindEntry(name, 0);
    }

    TListCursor<TTestRow> cursor;
    TEntryTypeBase base;
    TEntryTypeSet *types = nullptr;
    // Declared after cursor and base, so it is destroyed before what it works on.
    std::unique_ptr<TLinkAgent> agent;
    QStringList edits;
    int released = 0;
};

TEST_F(Links, LoadingDoesNotWriteBackButTypingDoes)
{
    AddType("Name", etString);
    TEntry *name = Load("Name");
    ASSERT_NE(name, nullptr);
    QLineEdit edit;
    // The link works on the widget through the proxy, so it is declared after the widget and goes
    // first.
    TControlLink link(name->EntryType(), TLink::BuildProxy(&edit, TLink::lfNone), nullptr);
    int changes = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });
    link.LoadValue(name);
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
    // The text did change once and the signal did go out, so the empty lists below show that the
    // link tells its own loading from typing.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_TRUE(agent->AfterEdits.isEmpty());

    // One key is one finished edit: each listener hears it once, and it is in the row at once,
    // without leaving the field.
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(cursor.DataList()[1]->Name, QStringLiteral("bx"));
    EXPECT_EQ(edits, QStringList{QStringLiteral("Name")});
    EXPECT_EQ(agent->AfterEdits, QStringList{QStringLiteral("Name")});
}

TEST_F(Links, OnSaveNamesTheEntryToWriteTo)
{
    AddType("Name", etString);
    TEntry *name = Load("Name");
    QLineEdit edit;
    TControlLink link(name->EntryType(), TLink::BuildProxy(&edit, TLink::lfNone), nullptr);
    link.LoadValue(name);
    TEntry *target = nullptr;
    link.OnSave = [&](TControlLink *, TEntry *&entry) {
        EXPECT_EQ(entry, name);
        // The handler gets the entry by reference and may redirect the save; null means that
        // nothing is written.
        entry = target;
    };
    QTest::keyClicks(&edit, QStringLiteral("y"));
    EXPECT_TRUE(edits.isEmpty()) << "no entry named, nothing written";
    EXPECT_EQ(cursor.DataList()[1]->Name, QStringLiteral("b"));
}

TEST_F(Links, ALabelShowsTheDisplayTextAndNeverWrites)
{
    AddType("Count", etInteger, [](TTypeParam &params) { params.FormatStr = "%d Stück"; });
    TEntry *count = Load("Count");
    QLabel label;
    TControlLink link(count->EntryType(), TLink::BuildProxy(&label, TLink::lfNone), nullptr);
    EXPECT_EQ(link.Proxy()->ValueType(), vtStatic);
    link.LoadValue(count);
    EXPECT_EQ(label.text(), QStringLiteral("2 Stück"));
    label.setText(QStringLiteral("7"));
    // Saving is asked for outright after the text became "7", yet the row keeps its 2 because the
    // proxy is static.
    link.SaveValue(link.Proxy());
    EXPECT_EQ(cursor.DataList()[1]->Count, 2);
    EXPECT_TRUE(edits.isEmpty());
}

TEST_F(Links, TheTypeGivesCaptionLimitsAndEnabledState)
{
    TEntryType *type = AddType("Count", etInteger, [](TTypeParam &params) {
        params.Caption = "Anzahl";
        params.Minimum = 1;
        params.Maximum = 20;
    });
    TEntry *count = Load("Count");
    TNumEdit edit;
    TControlLink link(type, TLink::BuildProxy(&edit, TLink::lfNone), nullptr);
    EXPECT_EQ(edit.EditLabel()->text(), QStringLiteral("Anzahl"));
    EXPECT_EQ(edit.MinValue(), 1);
    EXPECT_EQ(edit.MaxValue(), 20);
    // Both handlers are set after the link was made, so only LoadValue can bring their answers
    // into the control. Record 2 turns the caption into "Anzahl 2".
    type->OnCaption = [](TEntryType *, TEntryList *list) {
        return QStringLiteral("Anzahl %1").arg(list->DataID());
    };
    type->OnCanEdit = [](TEntry *) { return false; };
    link.LoadValue(count);
    EXPECT_EQ(edit.EditLabel()->text(), QStringLiteral("Anzahl 2"));
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_EQ(edit.AsVariant(), QVariant(2));
}

TEST_F(Links, AListOnceClearableKeepsOfferingDelete)
{
    TEntryType *first = AddType("Kind", etList, [](TTypeParam &params) {
        params.ValueList = QStringList{"Normal", "Fett"};
        params.ListOptions.include(loAllowNull);
    });
    TEntryType *second = AddType("Style", etList, [](TTypeParam &params) {
        params.ValueList = QStringList{"Rot", "Grün", "Blau"};
    });
    QListWidget list;
    TEntryLink link(first, TLink::BuildProxy(&list, TLink::lfNone), nullptr);
    EXPECT_EQ(link.Proxy()->ValueType(), vtIndex);
    EXPECT_EQ(list.count(), 2);
    link.SetEntryType(second);
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Blau"));
    list.setCurrentRow(0);
    // The second type lacks loAllowNull, so the menu can only come from the first type having
    // allowed it on this same link.
    ASSERT_TRUE(link.Proxy()->BuildEditMenu());

    // A list refilled by its handler is shown again when the type is set once more.
    second->OnEditList = [](TEntryType *, TIdentStrings &editList) {
        editList.Clear();
        editList.Add(QStringLiteral("Gelb"), 7);
    };
    // The type is already set, so the flag is what makes the link fetch the list again; fetching
    // also resets it.
    second->SetListChanged(true);
    link.SetEntryType(second);
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(second->ListChanged());
}

TEST_F(Links, TheButtonOfAButtonedEditLetsThePathChooseItself)
{
    AddType("Name", etPath);
    TEntry *path = Load("Name");
    TImageListServer images;
    TButtonedEdit edit;
    TControlLink link(path->EntryType(), TLink::BuildProxy(&edit, TLink::lfNone), &images);
    ASSERT_TRUE(edit.RightButton()->isVisible());
    link.LoadValue(path);
    edit.RightButton()->trigger();
    EXPECT_EQ(edit.text(), QStringLiteral("/daten/bild.png"));
    EXPECT_EQ(path->Value(), QVariant(QStringLiteral("/daten/bild.png")));

    int clicks = 0;
    link.OnButtonClick = [&](TTypeLink *) { ++clicks; };
    edit.RightButton()->trigger();
    EXPECT_EQ(clicks, 1);
}

} // namespace
