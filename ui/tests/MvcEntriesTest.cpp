/*
 * Checks how agents, entry collections and views work together, with a recording adapter in place
 * of a real view. Wire gives an agent its collection and then its adapter; Load reads records from
 * the shared cursor into entries and shows them, and edits go back through EditDone or WriteEntry.
 * UpdateData carries a change from one agent's collection to another's, and remote access finds
 * agents by name. The cursor's entity chooses the type set, so a test with its own types sets it
 * before loading. The model belongs to the main thread; another thread has to queue its load.
 */
#include "ui/tests/MvcFakeViews.h"
#include "ui/tests/MvcRows.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"
#include "uicore/mvc/Remote.Entries.h"

#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <thread>

namespace {

constexpr int RowEntity = 1;

// A list agent that counts its error reports and names each record after its "Name" entry.
class TCountingListAgent : public TListAgent
{
public:
    using TListAgent::TListAgent;
    QStringList Errors;
    // Records each report as name=error/mode, so Weight=1/1 says that Weight now has error 1.
    void HandleError(TEntry *entry, TValidMode mode) override
    {
        Errors
            << QStringLiteral("%1=%2/%3").arg(entry->EntryType()->Name()).arg(entry->Error()).arg(int(mode));
    }
    // Looks in the entry's own record, so whichever column is asked, the caption is that row's
    // Name; a record without such an entry gets an empty one.
    QString ItemCaption(TEntry *entry) override
    {
        TEntry *name = entry->EntryList()->FindByName("Name", -1);
        return name ? name->Value().toString() : QString();
    }
};

class TNamedSetAgent : public TSetAgent
{
public:
    using TSetAgent::TSetAgent;
    QString ItemCaption(TEntry *entry) override
    {
        TEntry *name = entry->EntryList()->FindByName("Name", -1);
        return name ? name->Value().toString() : QString();
    }
};

// Rows "a", "b", "c" (counts 1 to 3) in a cursor of entity 1, and the types Name, Count, Weight and
// Active of that entity.
struct Records : ::testing::Test
{
    Records()
    {
        cursor.SetEntity(RowEntity);
        cursor.Open();
        for (const char *name : {"a", "b", "c"}) {
            cursor.Append();
            cursor.SetCaption(QString::fromLatin1(name));
            cursor.SetFieldValue("Count", cursor.GetRecordCount());
        }
        cursor.Post();
        types = base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
        AddType("Name", etString, sfcLabel);
        AddType("Count", etInteger);
        AddType("Weight", etDouble);
        AddType("Active", etBool, sfcActive);
    }

    TEntryType *AddType(const QString &name, TEditType editType, TSchemaStdFieldClass fieldClass = sfcNone)
    {
        TTypeParam params;
        params.Name = name;
        params.Caption = name;
        params.EditType = editType;
        params.FieldClass = fieldClass;
        return TEntryType::Add(*types, params);
    }

    // The two template arguments must fit each other: TCountingListAgent goes with TEntries for
    // one record, TNamedSetAgent with TEntrySet for many. The agent owns the adapter, so view is
    // borrowed and dangles once the agent is freed or given another. Returning the agent lets a
    // test chain Load.
    template <class TAgent, class TColl>
    TAgent &Wire(std::unique_ptr<TAgent> &agent, TRecordingListAdapter *&view)
    {
        agent = std::make_unique<TAgent>(&base, RowEntity);
        agent->SetName("Zeilen");
        agent->SetEntries(std::make_unique<TColl>(&base));
        view = new TRecordingListAdapter(&released);
        agent->SetAdapter(view);
        return *agent;
    }

    TListCursor<TTestRow> cursor;
    TEntryTypeBase base;
    TEntryTypeSet *types = nullptr;
    int released = 0;
};

// Id 2 is row b, so setting b again is no change and skips validation. An empty text becomes Null,
// which is a change and validates once; Reset leaves Null in a clean entry, so Unassigned, taken
// as Null, changes nothing.
TEST_F(Records, AnEmptyTextIsStoredAsNullAndTheSameValueLeavesTheEntryClean)
{
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 2);
    int validations = 0;
    types->FindType("Name")->OnValidate = [&](TEntry *, int &) { ++validations; };
    TEntry *name = agent->Entries()->FindEntry("Name", 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Value(), QVariant("b"));
    name->SetValue("b");
    EXPECT_FALSE(name->Dirty());
    EXPECT_EQ(validations, 0);
    name->SetValue("");
    EXPECT_TRUE(VarIsNull(name->Value()));
    EXPECT_TRUE(name->Dirty());
    EXPECT_EQ(validations, 1);
    name->Reset();
    name->SetValue(QVariant());
    EXPECT_FALSE(name->Dirty()) << "Unassigned is Null as well";
}

TEST_F(Records, AMandatoryNullIsErrorOneInTheErrorColourAndReportedOnlyWhenItChanges)
{
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    TTypeParam mandatory;
    mandatory.Name = "Weight";
    mandatory.EditType = etDouble;
    mandatory.Mandatory = true;
    mandatory.WarningColor = QColor(Qt::gray);
    mandatory.Color = QColor(Qt::blue);
    auto *set = base.Add(std::make_unique<TEntryTypeSet>("Pflicht", 4));
    TEntryType::Add(*set, mandatory);
    // From here the cursor speaks for entity 4, so the load uses the set with the mandatory Weight
    // instead of the fixture's types.
    cursor.SetEntity(4);
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 1);
    TEntry *weight = agent->Entries()->GetEntry(0, 0);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->Error(), 0) << "the cursor delivers 0.0";
    weight->SetValue(VarNull());
    EXPECT_EQ(weight->Error(), 1);
    EXPECT_EQ(weight->Color(), QColor(Qt::red));
    // Both values count as the Null already there, so the error stays 1 and is not reported again.
    weight->SetValue(QVariant());
    weight->SetValue(VarNull());
    EXPECT_EQ(agent->Errors, QStringList{"Weight=1/1"});
    weight->SetValue(2.5);
    EXPECT_EQ(weight->Color(), QColor(Qt::blue));
    EXPECT_EQ(agent->Errors, (QStringList{"Weight=1/1", "Weight=0/1"}));
}

// A negative code is a warning: -2 is kept as the entry's error but gives the type's warning
// colour, where the mandatory error 1 gives red.
TEST_F(Records, AWarningTakesTheWarningColour)
{
    TEntryType *name = types->FindType("Name");
    name->OnValidate = [](TEntry *entry, int &code) {
        if (entry->Value().toString() == "?")
            code = -2;
    };
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 1);
    TEntry *entry = agent->Entries()->FindEntry("Name", 0);
    entry->SetValue("?");
    EXPECT_EQ(entry->Error(), -2);
    EXPECT_EQ(entry->Color(), name->WarningColor());
}

// An empty caption reads as Null, so the load puts the default in and writes it to row 3 without
// an edit. Afterwards nothing is dirty, yet the collection remembers that it changed.
TEST_F(Records, ADefaultFilledByTheReadIsWrittenBackAtOnce)
{
    TTypeParam params;
    params.Name = "Name";
    params.EditType = etString;
    params.Default = "neu";
    auto *set = base.Add(std::make_unique<TEntryTypeSet>("Vorgabe", 5));
    TEntryType::Add(*set, params);
    cursor.SetLocation(3);
    cursor.SetCaption("");
    cursor.SetEntity(5);
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 3);
    EXPECT_EQ(cursor.DataList()[2]->Name, "neu");
    EXPECT_FALSE(agent->Entries()->Dirty());
    EXPECT_TRUE(agent->Entries()->Changed());
}

TEST_F(Records, HiddenEntriesLeaveASingleRecordAndTheLaterOnesMoveUp)
{
    TTypeParam optional;
    optional.Name = "Name";
    optional.EditType = etPosition; // never editable
    optional.Optional = true;
    auto *set = base.Add(std::make_unique<TEntryTypeSet>("Optional", 6));
    TEntryType *gone = TEntryType::Add(*set, optional);
    optional.Name = "Bytes";
    optional.EditType = etBinary;
    optional.Optional = false;
    optional.HideEmpty = true;
    TEntryType *empty = TEntryType::Add(*set, optional);
    optional.Name = "Count";
    optional.EditType = etInteger;
    optional.HideEmpty = false;
    TEntryType *count = TEntryType::Add(*set, optional);
    cursor.SetEntity(6);
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 2);
    EXPECT_EQ(agent->Entries()->Items().Count(), 1);
    EXPECT_EQ(gone->EntryIndex(), -1);
    EXPECT_EQ(empty->EntryIndex(), -1);
    EXPECT_EQ(count->EntryIndex(), 0);
    // The second argument is the place of the type, not of the entry: Count is type 2 but entry 0,
    // since the two types before it are hidden.
    EXPECT_EQ(agent->Entries()->GetEntry(0, 0), nullptr) << "a type that is not shown has no entry";
    EXPECT_EQ(agent->Entries()->GetEntry(0, 2)->Value(), QVariant(2));
    EXPECT_EQ(agent->Entries()->GetEntry(1, 2), nullptr);
    EXPECT_EQ(view->Calls.filter("LoadView"), QStringList{"LoadView(list 2)"});
}

TEST_F(Records, TypesOfAnInvisibleGroupGetNoEntry)
{
    // Group 3 is not visible at first, so three of the four types get entries. The mask 0b1001 has
    // bits 0 and 3 set, and Weight has its entry after the next load.
    types->FindType("Weight")->SetGroup(3);
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 1);
    EXPECT_EQ(agent->Entries()->Items().Count(), 3);
    EXPECT_EQ(agent->Entries()->FindEntry("Weight", 0), nullptr);
    agent->Entries()->SetVisible(TGroups(0b1001));
    agent->Load(&cursor, 1);
    EXPECT_NE(agent->Entries()->FindEntry("Weight", 0), nullptr);
}

// EditDone writes the text 17 as a number into the row and clears the dirty mark. Once OnEditDone
// is set, the handler gets the entry instead: 18 stays in the entry, which remains dirty, and the
// row keeps 17.
TEST_F(Records, EditDoneWritesUnlessOnEditDoneTakesOver)
{
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 1);
    QStringList heard;
    agent->OnEditChanged = [&](TEntry *entry) { heard << "edit " + entry->EntryType()->Name(); };
    agent->OnDataChanged = [&](TEntry *entry) { heard << "data " + entry->EntryType()->Name(); };
    TEntry *count = agent->Entries()->FindEntry("Count", 0);
    count->SetEditValue(QStringLiteral("17"));
    agent->Entries()->EditDone(count);
    EXPECT_EQ(cursor.DataList()[0]->Count, 17);
    EXPECT_FALSE(count->Dirty());
    EXPECT_EQ(heard, (QStringList{"edit Count", "data Count"}));

    TEntry *taken = nullptr;
    agent->Entries()->OnEditDone = [&](TEntry *entry) { taken = entry; };
    count->SetValue(18);
    agent->Entries()->EditDone(count);
    EXPECT_EQ(taken, count);
    EXPECT_EQ(cursor.DataList()[0]->Count, 17);
    EXPECT_TRUE(count->Dirty());
}

// The entry accepts viele, and the cursor refuses it on writing. The error reaches the caller, but
// first the edit is cancelled and the entry set to Null, so the row keeps its 1 and the rejected
// text is gone.
TEST_F(Records, AFailedWriteCancelsTheEditAndLeavesTheValueNull)
{
    std::unique_ptr<TCountingListAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TCountingListAgent, TEntries>(agent, view).Load(&cursor, 1);
    TEntry *count = agent->Entries()->FindEntry("Count", 0);
    count->SetValue(QStringLiteral("viele"));
    EXPECT_EQ(Caught<EMvcError>([&] { agent->Entries()->WriteEntry(count); }).message(),
              "Der Wert 'viele' passt nicht zum Feld 'Count'");
    EXPECT_TRUE(VarIsNull(count->Value()));
    EXPECT_FALSE(cursor.IsEditing());
    EXPECT_EQ(cursor.DataList()[0]->Count, 1);
}

TEST_F(Records, DisplayValues)
{
    TTypeParam position;
    position.Name = "Nr";
    position.EditType = etPosition;
    auto *set = base.Add(std::make_unique<TEntryTypeSet>("Nummern", 7));
    TEntryType *number = TEntryType::Add(*set, position);
    position.Name = "Count";
    position.EditType = etInteger;
    position.FormatStr = "%d Stück";
    TEntryType::Add(*set, position);
    position.Name = "Name";
    position.EditType = etDisplay;
    position.FormatStr = "%s!";
    TEntryType::Add(*set, position);
    cursor.SetEntity(7);
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view).Load(&cursor, 0);
    TEntryListSet &lists = agent->Entries()->Items();
    ASSERT_EQ(lists.Count(), 3);
    // A position shows its one-based place, 3 for index 2, while OnDisplayValue is handed the
    // zero-based index and so gives #2.
    EXPECT_EQ(lists.Items(2)->Items(0)->DisplayValue(), "3");
    EXPECT_EQ(lists.Items(1)->Items(1)->DisplayValue(), "2 Stück");
    EXPECT_EQ(lists.Items(1)->Items(2)->EditValue(), QVariant("b!")) << "a display column edits its text";
    lists.Items(1)->Items(1)->SetValue("zwei");
    EXPECT_EQ(lists.Items(1)->Items(1)->DisplayValue(), "<Error>");
    number->OnDisplayValue = [](TEntry *, const QVariant &index) {
        return QStringLiteral("#%1").arg(index.toInt());
    };
    EXPECT_EQ(lists.Items(2)->Items(0)->DisplayValue(), "#2");
}

TEST_F(Records, ReadingOneRecordOfASetTwiceKeepsOneEntryPerShownType)
{
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view).Load(&cursor, 0);
    // The old view is closed and cleared before the new records are shown between BeginUpdate and
    // EndUpdate; columns and popup follow once the records are there.
    EXPECT_EQ(view->Calls,
              (QStringList{"InitMenu", "Load(0)", "CloseEdit", "Clear", "BeginUpdate", "LoadView(set 3)",
                           "EndUpdate", "LoadColumns(Zeilen)", "UpdatePopup"}));
    // Reading record 2 again refills the one that is there, so the set keeps three records and
    // this one its four entries.
    agent->Entries()->Read(&cursor, 2);
    agent->Entries()->Read(&cursor, 2);
    EXPECT_EQ(agent->Entries()->Items().Count(), 3);
    EXPECT_EQ(agent->Entries()->Items().Items(1)->Count(), 4);
    cursor.SetLocation(2);
    cursor.SetCaption("B");
    agent->UpdateData(2, "Name");
    EXPECT_EQ(agent->Entries()->Items().FindByName("Name", 2)->Value(), QVariant("B"));
    EXPECT_EQ(view->Calls.last(), "Refresh(Name)");
}

// Three records give three LoadView calls of one list each instead of a single call for the whole
// set.
TEST_F(Records, SingleUpdateShowsEachRecordAtOnce)
{
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view);
    agent->Entries()->SetSingleUpdate(true);
    agent->LoadEntries(&cursor, 0);
    EXPECT_EQ(view->Calls.filter("LoadView"),
              (QStringList{"LoadView(list 1)", "LoadView(list 2)", "LoadView(list 3)"}));
}

// The adapter reports that it loads by itself, so the steps between Load and LoadColumns fall away
// and the collection stays empty.
TEST_F(Records, AnAdapterThatLoadsItselfKeepsTheCollectionFromReading)
{
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view);
    view->LoadsItself = true;
    agent->Load(&cursor, 0);
    EXPECT_EQ(agent->Entries()->Items().Count(), 0);
    EXPECT_EQ(view->Calls, (QStringList{"InitMenu", "Load(0)", "LoadColumns(Zeilen)", "UpdatePopup"}));
}

// No set is registered for entity 99. Load still hands the view an empty set before the error gets
// out.
TEST_F(Records, TypeSetNeedsTheEntity)
{
    TNamedSetAgent agent(&base, 99);
    EXPECT_EQ(Caught<EMvcError>([&] { agent.TypeSet(); }).message(), "Entität fehlt");
    agent.SetEntries(std::make_unique<TEntrySet>(&base));
    auto *view = new TRecordingListAdapter;
    agent.SetAdapter(view);
    cursor.SetEntity(99);
    EXPECT_EQ(Caught<EMvcError>([&] { agent.Load(&cursor, 0); }).message(), "Entität fehlt");
    EXPECT_EQ(agent.Entries()->Items().Count(), 0);
    EXPECT_EQ(view->Calls.filter("LoadView"), QStringList{"LoadView(set 0)"}) << "an empty view";
}

// Index 1 of the set is the record with id 2, the one the single agent shows, so its Name takes
// the value and stays clean. Handing the entry to its own agent does nothing, and the edit there
// is still waiting to be written.
TEST_F(Records, AnotherCollectionsEditReachesTheSameRecordHere)
{
    std::unique_ptr<TNamedSetAgent> set;
    std::unique_ptr<TCountingListAgent> single;
    TRecordingListAdapter *setView = nullptr;
    TRecordingListAdapter *singleView = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(set, setView).Load(&cursor, 0);
    Wire<TCountingListAgent, TEntries>(single, singleView).Load(&cursor, 2);
    TEntry *edited = set->Entries()->FindEntry("Name", 1);
    edited->SetValue("B");
    single->UpdateData(edited);
    TEntry *mirrored = single->Entries()->FindEntry("Name", 0);
    EXPECT_EQ(mirrored->Value(), QVariant("B"));
    EXPECT_FALSE(mirrored->Dirty());
    set->UpdateData(edited);
    EXPECT_TRUE(edited->Dirty()) << "its own collection is left alone";
}

TEST_F(Records, SetChangesReachTheOtherAgents)
{
    std::unique_ptr<TNamedSetAgent> changed;
    std::unique_ptr<TNamedSetAgent> follower;
    std::unique_ptr<TCountingListAgent> single;
    TRecordingListAdapter *views[3] = {};
    Wire<TNamedSetAgent, TEntrySet>(changed, views[0]).Load(&cursor, 0);
    Wire<TNamedSetAgent, TEntrySet>(follower, views[1]).Load(&cursor, 0);
    Wire<TCountingListAgent, TEntries>(single, views[2]).Load(&cursor, 2);
    cursor.SetLocation(1);
    cursor.Delete();
    changed->Entries()->Read(&cursor, 0);

    views[1]->Calls.clear();
    follower->UpdateData(changed->Entries(), opRename);
    EXPECT_TRUE(views[1]->Calls.isEmpty()) << "renaming does not concern it";
    follower->UpdateData(changed->Entries(), opDelete);
    EXPECT_EQ(views[1]->Calls.first(), "Load(0)");
    EXPECT_EQ(follower->Entries()->Items().Count(), 2);

    // Id 2 is still in the set, so the single view stays on it and reads it again when it is
    // replaced. Once id 2 is gone as well, it moves to the first record left, id 3.
    single->UpdateData(changed->Entries(), opDelete);
    EXPECT_EQ(single->Entries()->DataID(), 2) << "its record is still there";
    cursor.SetLocation(2);
    cursor.SetCaption("neu");
    single->UpdateData(changed->Entries(), opReplace);
    EXPECT_EQ(single->Entries()->FindEntry("Name", 0)->Value(), QVariant("neu"));
    cursor.SetLocation(2);
    cursor.Delete();
    changed->Entries()->Read(&cursor, 0);
    single->UpdateData(changed->Entries(), opDelete);
    EXPECT_EQ(single->Entries()->DataID(), 3) << "it shows the set's first record instead";
}

TEST_F(Records, RenameStartsEditingTheFirstEditableLabel)
{
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view).Load(&cursor, 0);
    agent->Entries()->Rename();
    EXPECT_EQ(view->Calls.last(), "StartEdit(Name)");
}

// SetAdapter frees the first adapter, and leaving the block frees the second with its agent, which
// makes two. Exchanging the collection frees none: the new one is connected to the adapter the
// agent already has.
TEST_F(Records, TheAgentOwnsTheAdapterAlone)
{
    {
        std::unique_ptr<TNamedSetAgent> agent;
        TRecordingListAdapter *view = nullptr;
        Wire<TNamedSetAgent, TEntrySet>(agent, view).Load(&cursor, 0);
        EXPECT_EQ(agent->Entries()->Adapter(), view);
        auto *second = new TRecordingListAdapter(&released);
        agent->SetAdapter(second);
        EXPECT_EQ(released, 1) << "the replaced adapter is freed";
        EXPECT_EQ(agent->Entries()->Adapter(), second);
        agent->SetEntries(std::make_unique<TEntrySet>(&base));
        EXPECT_EQ(agent->Entries()->Adapter(), second) << "a new collection uses the agent's adapter";
    }
    EXPECT_EQ(released, 2);
}

// Given a null pointer, the agent makes a type base of its own, which the test must fill before it
// loads. A base passed in is borrowed, so its sets are still there after the agent has gone.
TEST_F(Records, AnAgentFreesOnlyTheTypeBaseItCreated)
{
    TTypeParam params;
    params.Name = "Name";
    params.EditType = etString;
    {
        TNamedSetAgent own(nullptr, 8);
        TEntryType::Add(*own.TypeBase()->Add(std::make_unique<TEntryTypeSet>("Eigen", 8)), params);
        own.SetEntries(std::make_unique<TEntrySet>(own.TypeBase()));
        cursor.SetEntity(8);
        own.Load(&cursor, 0);
        EXPECT_EQ(own.Entries()->Items().Count(), 3);
    }
    {
        TNamedSetAgent shared(&base, RowEntity);
        EXPECT_EQ(shared.TypeBase(), &base);
    }
    EXPECT_EQ(base.FindSet(RowEntity), types);
}

TEST_F(Records, RemoteAccessGoesThroughTheItemCaption)
{
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view).Load(&cursor, 0);
    TRemoteEntries &remote = TRemoteEntries::Instance();
    remote.Add("Zeilen", agent.get());
    QStringList reported;
    // The number in front is the access: 0 for a value read through GetEntry, 1 for a finished
    // edit. The entity is the record's caption. The successful SetEntry and the failed GetEntry
    // leave no report.
    remote.OnChanged = [&](TEntry *entry, TAccess access, const QString &agentName, const QString &entity) {
        reported << QStringLiteral("%1 %2 %3 %4")
                        .arg(int(access))
                        .arg(agentName, entity, entry->EntryType()->Name());
    };
    ASSERT_NE(remote.FindAgent("Zeilen"), nullptr);
    EXPECT_EQ(remote.FindAgent("zeilen"), nullptr);
    IRemoteAgent *found = remote.FindAgent("Zeilen")->Agent();

    // Caption and index must both fit: index 1 is row b, so x is refused and the row keeps 2.
    EXPECT_FALSE(found->SetEntry("x", "Count", 1, 50)) << "another record's caption";
    EXPECT_EQ(cursor.DataList()[1]->Count, 2);
    EXPECT_TRUE(found->SetEntry("b", "Count", 1, 50));
    EXPECT_EQ(cursor.DataList()[1]->Count, 50);
    QVariant value = 1;
    EXPECT_FALSE(found->GetEntry("b", "Farbe", 1, value));
    // A failed read clears the caller's value, so the 1 put in beforehand does not pass for a
    // result.
    EXPECT_TRUE(VarIsEmpty(value));
    EXPECT_TRUE(found->GetEntry("c", "Count", 2, value));
    EXPECT_EQ(value, QVariant(3));
    TEntry *edited = agent->Entries()->FindEntry("Name", 0);
    agent->Entries()->EditDone(edited);
    EXPECT_EQ(reported, (QStringList{"0 Zeilen c Count", "1 Zeilen a Name"}));

    // Instance is shared beyond this test and the handler refers to the local list, so it must be
    // taken off before the test ends.
    remote.OnChanged = nullptr;
    EXPECT_TRUE(found->GetEntry("c", "Count", 2, value)) << "nothing to report to, nothing fails";

    agent.reset();
    EXPECT_EQ(remote.FindAgent("Zeilen"), nullptr) << "a freed agent is no longer reachable";
}

TEST_F(Records, TheModelRefusesOtherThreads)
{
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view);
    QString message;
    // An exception that leaves a thread function ends the program, so it is caught here and its
    // text checked after the join, when the worker can no longer write it.
    std::thread worker([&] {
        try {
            agent->Load(&cursor, 0);
        } catch (const EMvcError &error) {
            message = error.message();
        }
    });
    worker.join();
    EXPECT_EQ(message, "Listen und Einträge dürfen nur im Hauptthread benutzt werden");
    EXPECT_EQ(agent->Entries()->Items().Count(), 0);
}

TEST_F(Records, AQueuedLoadRunsOnTheMainThreadAndIsDroppedWithItsAgent)
{
    std::unique_ptr<TNamedSetAgent> agent;
    TRecordingListAdapter *view = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(agent, view);
    // The worker has ended before the wait starts, so the three records can only come from the
    // main thread working off the queued load.
    std::thread([&] { agent->PostLoad(&cursor, 0); }).join();
    EXPECT_TRUE(WaitFor([&] { return agent->Entries()->Items().Count() == 3; }));

    std::unique_ptr<TNamedSetAgent> doomed;
    TRecordingListAdapter *doomedView = nullptr;
    Wire<TNamedSetAgent, TEntrySet>(doomed, doomedView);
    QPointer<TNamedSetAgent> watch(doomed.get());
    std::thread([&] { doomed->PostLoad(&cursor, 0); }).join();
    // The load is still queued when its agent goes. The count of 1 below stands for this agent's
    // adapter; the first agent lives on until the test ends.
    doomed.reset();
    EXPECT_TRUE(watch.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1) << "only the freed agent's adapter was released, and nothing touched it after";
}

} // namespace
