/*
 * Drives a table agent over ten thousand in-memory records and checks after each operation that
 * the cursor's records and the agent's entries still agree in order, id and name. The fixture
 * wires the chain in sequence (types, entries, adapter, load), and the single test then runs an
 * insert, a delete, two moves and a reload on it. Each step starts from the state the last one
 * left, so the expected list is edited alongside with plain list operations and compared through
 * Names().
 */
#include "ui/tests/MvcFakeViews.h"
#include "ui/tests/MvcRows.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.TableEntries.h"

#include <gtest/gtest.h>

namespace {

constexpr int RowCount = 10000;

// Ten thousand records through a cursor, a table agent and its operation set: insert, delete and move
// keep data set, entries and view rows in step, and a reload brings back what the data set holds.
class TImportingTable : public TTableAgent
{
public:
    using TTableAgent::TTableAgent;
    int Imports = 0;
    TQuant HasImport() override { return Imports > 0 ? quSel : quNone; }
    int ImportCount() override { return Imports; }
    void ImportDataSet(int index) override
    {
        // The record written is the one the data set stands on; index is the import's number, so
        // three imports give neu0, neu1 and neu2.
        Entries()->DataSet()->SetCaption(QStringLiteral("neu%1").arg(index));
        Entries()->DataSet()->SetFieldValue("Count", -1);
    }
};

struct LargeList : ::testing::Test
{
    LargeList()
    {
        for (int i = 0; i < RowCount; ++i) {
            auto row = std::make_unique<TTestRow>();
            row->Name = QStringLiteral("z%1").arg(i);
            row->Count = i;
            rows.push_back(std::move(row));
        }
        cursor.SetEntity(1);
        cursor.Open();
        TEntryTypeSet *types = base.Add(std::make_unique<TEntryTypeSet>("Zeilen", 1));
        for (const auto &[name, editType] : {std::pair{"Nr", etPosition}, std::pair{"Name", etString},
                                             std::pair{"Count", etInteger}, std::pair{"Active", etBool}}) {
            TTypeParam params;
            params.Name = QString::fromLatin1(name);
            params.EditType = editType;
            TEntryType::Add(*types, params);
        }
        agent.SetEntries(std::make_unique<TEntryTable>(&base));
        view = new TRecordingTableAdapter;
        agent.SetAdapter(view);
        view->Records = &agent.Entries()->Items();
        agent.Load(&cursor, 0);
    }

    // The names in the data set and in the entries, which must agree record by record (ids included).
    QStringList Names()
    {
        QStringList names;
        QList<int> ids;
        cursor.GetRecords([&](IDataSet &set) {
            names << set.GetCaption();
            ids << set.GetLocation();
        });
        const TEntryListSet &lists = agent.Entries()->Items();
        // A function with a return value cannot use ASSERT_*, so a count mismatch is only recorded
        // and the loop is bounded by both lengths.
        EXPECT_EQ(lists.Count(), names.size());
        for (int i = 0; i < lists.Count() && i < names.size(); ++i) {
            const TEntryList *list = lists.Items(i);
            if (list->Index() != i || list->DataID() != ids[i] ||
                list->FindByName("Name", -1)->Value().toString() != names[i]) {
                ADD_FAILURE() << "record " << i << " differs";
                // One shifted record would make the later ones differ too, so the first failure
                // ends the comparison.
                break;
            }
        }
        return names;
    }

    // The cursor is given the address of rows and the agent that of base, so both are declared,
    // and so constructed, before their users and destroyed after them.
    TListCursor<TTestRow>::TList rows;
    TListCursor<TTestRow> cursor{&rows};
    TEntryTypeBase base;
    TImportingTable agent{&base, 1};
    TRecordingTableAdapter *view = nullptr;
};

TEST_F(LargeList, InsertDeleteMoveAndUndoByReload)
{
    QStringList expected;
    for (int i = 0; i < RowCount; ++i)
        expected << QStringLiteral("z%1").arg(i);
    ASSERT_EQ(Names(), expected);

    view->Select({5000, 9999});
    agent.Imports = 3;
    agent.Entries()->DoAction({opInsert, quSel});
    // Three imports meet two selected rows: the first goes before row 5000, the other two before
    // row 9999. Inserting from the back keeps the lower indexes valid, which leaves neu0 at 5000,
    // neu1 at 10000, neu2 at 10001 and z9999 at 10002.
    expected.insert(9999, "neu2");
    expected.insert(9999, "neu1");
    expected.insert(5000, "neu0");
    ASSERT_EQ(Names(), expected);
    EXPECT_EQ(agent.Entries()->Items().Items(5000)->DataID(), RowCount + 1);
    EXPECT_EQ(agent.Entries()->Items().Items(10000)->Items(0)->DisplayValue(), "10001");

    view->Select({0, 5000, 10002});
    agent.Entries()->DoAction({opDelete, quSel});
    // Again from the back: this takes out z9999, neu0 and z0 and brings the count from 10003 back
    // to 10000.
    expected.removeAt(10002);
    expected.removeAt(5000);
    expected.removeAt(0);
    ASSERT_EQ(Names(), expected);
    EXPECT_EQ(rows.size(), size_t(RowCount));

    view->Select({10, 20, 9999});
    agent.Entries()->MoveBy(-5);
    expected.move(10, 5);
    expected.move(20, 15);
    expected.move(9999, 9994);
    ASSERT_EQ(Names(), expected);
    EXPECT_EQ(view->Selected, (QList<int>{5, 15, 9994}));
    agent.Entries()->MoveBy(3);
    expected.move(9994, 9997);
    expected.move(15, 18);
    expected.move(5, 8);
    ASSERT_EQ(Names(), expected);

    // Edits not written yet are undone by reading the records again.
    TEntryListSet &lists = agent.Entries()->Items();
    for (int i = 0; i < lists.Count(); i += 100)
        lists.Items(i)->FindByName("Name", -1)->SetValue("geändert");
    EXPECT_TRUE(agent.Entries()->Dirty());
    agent.Load(&cursor, 0);
    EXPECT_FALSE(agent.Entries()->Dirty());
    ASSERT_EQ(Names(), expected);
    // z11 sat at index 10 once z0 was deleted, then went to 5 and on to 8.
    EXPECT_EQ(expected[8], "z11");
    EXPECT_EQ(agent.Entries()->Items().Items(8)->FindByName("Count", -1)->Value(), QVariant(11));
}

} // namespace
