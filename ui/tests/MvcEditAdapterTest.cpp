/*
 * Checks the adapter that ties the controls of a form to the entries of one record. The fixture
 * sets up rows, types, named controls and the agent's entries; Bind then creates the adapter,
 * gives it to the agent and loads the second row, so a test that needs the binding calls Bind
 * first. From there a selection fills the controls, typing goes through the entry into the cursor,
 * and focus changes are reported as switches.
 */
#include "ui/mvc/MVC.EditAdapter.Vcl.h"
#include "ui/mvc/MVC.Link.Entry.h"
#include "ui/tests/MvcRows.h"
#include "ui/tests/Screenshot.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

constexpr int RowEntity = 1;

// A list agent that counts the edits it is told of.
class TCountingAgent : public TListAgent
{
public:
    using TListAgent::TListAgent;
    int Edits = 0;
    // Replaces the base method and just counts, so a test can tell filling a control from editing
    // it.
    void AfterEdit(TEntry *) override { ++Edits; }
};

// Rows "a" to "c" (counts 1 to 3, weights 0.5 apart) and a form: edtName and Name (both for the type
// Name), a label for Weight on a nested panel, a spin box (no proxy class) for Count, and an edit whose
// name matches no type.
struct EditForms : ::testing::Test
{
    EditForms()
    {
        FillRows(cursor, RowEntity, {"a", "b", "c"});
        TEntryTypeSet *types =
            base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
        for (const auto &[name, editType, fieldClass] :
             {std::tuple{"Name", etString, sfcLabel}, std::tuple{"Count", etInteger, sfcNone},
              std::tuple{"Weight", etDouble, sfcNone}}) {
            TTypeParam params;
            params.Name = params.Caption = QString::fromLatin1(name);
            params.Hint = QStringLiteral("Hinweis zu %1").arg(params.Name);
            params.EditType = editType;
            params.FieldClass = fieldClass;
            TEntryType::Add(*types, params);
        }
        edtName->setObjectName("edtName");
        name->setObjectName("Name");
        // The prefix is matched without regard to case: the adapter is built with edt and still
        // binds this label.
        weight->setObjectName("EDTWeight");
        count->setObjectName("edtCount");
        other->setObjectName("edtGewicht");
        panel->setObjectName("Tafel");
        auto *layout = new QFormLayout(&form);
        for (QWidget *control :
             {static_cast<QWidget *>(edtName), static_cast<QWidget *>(name), static_cast<QWidget *>(panel),
              static_cast<QWidget *>(count), static_cast<QWidget *>(other)})
            layout->addRow(control->objectName(), control);
        new QFormLayout(panel);
        // Sits one level deeper than the other controls, so binding must also search nested
        // widgets.
        panel->layout()->addWidget(weight);
        form.resize(360, 200);
        // Bind hands these entries to the adapter, so they must exist before it is called.
        agent.SetEntries(std::make_unique<TEntries>(&base));
    }

    // The agent takes the adapter over, so the reference is good until the agent goes or gets
    // another adapter. Index 1 loads row b, which cannot be mistaken for a default first row.
    TEditAdapter &Bind()
    {
        auto *adapter = new TEditAdapter(&form, agent.Entries(), "edt");
        agent.SetAdapter(adapter);
        agent.Load(&cursor, cursor.IdFromIndex(1));
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return *adapter;
    }
    // Moves the cursor to the row and reads what was stored there, not what a control shows.
    QString Stored(int row, const char *field)
    {
        cursor.SetLocation(cursor.IdFromIndex(row));
        return cursor.GetFieldValue(QString::fromLatin1(field)).toString();
    }

    TListCursor<TTestRow> cursor;
    TEntryTypeBase base;
    QWidget form;
    QLineEdit *edtName = new QLineEdit;
    QLineEdit *name = new QLineEdit;
    QWidget *panel = new QWidget;
    QLabel *weight = new QLabel;
    QSpinBox *count = new QSpinBox;
    QLineEdit *other = new QLineEdit;
    TCountingAgent agent{&base, RowEntity};
};

TEST_F(EditForms, ControlsAreBoundByNameWithOrWithoutPrefixAndFilledWithoutBeingWrittenBack)
{
    TEditAdapter &adapter = Bind();
    Keep(form, "edit_form");
    ASSERT_EQ(adapter.Links().size(), 3u) << "edtName, Name and the label; the spin box has no proxy class";
    EXPECT_EQ(edtName->text(), "b");
    EXPECT_EQ(name->text(), "b");
    EXPECT_FALSE(weight->text().isEmpty());
    EXPECT_EQ(weight->text(), agent.Entries()->Items().FindByName("Weight", -1)->DisplayValue())
        << "a label shows the display text";
    EXPECT_EQ(agent.Edits, 0) << "loading is no edit";

    // The tag is the one-based place of the type in its set, Name 1, Count 2, Weight 3, and 0
    // means no type. The spin box gets its tag and hint although it has no link.
    const struct
    {
        QWidget *control;
        int tag;
        const char *hint;
    } bound[] = {{edtName, 1, "Hinweis zu Name"},
                 {name, 1, "Hinweis zu Name"},
                 {weight, 3, "Hinweis zu Weight"},
                 {count, 2, "Hinweis zu Count"},
                 {other, 0, ""}};
    for (const auto &b : bound) {
        EXPECT_EQ(TEditAdapter::Tag(b.control), b.tag) << b.control->objectName().toStdString();
        EXPECT_EQ(b.control->toolTip(), b.hint) << b.control->objectName().toStdString();
    }

    agent.Adapter()->SelectItem(RowEntity, cursor.IdFromIndex(2));
    EXPECT_EQ(name->text(), "c") << "selecting another record fills the controls";
    agent.Adapter()->SelectItem(RowEntity + 1, cursor.IdFromIndex(0));
    EXPECT_EQ(name->text(), "c") << "a record of another entity is not read";
    EXPECT_EQ(agent.Edits, 0);
}

// Name and Count are reported as they gain the focus, the spin box too although it has no link;
// the edit without a type adds nothing.
TEST_F(EditForms, TypingInABoundEditWritesTheEntryAndEnteringItSwitches)
{
    Bind();
    QStringList switched;
    agent.Adapter()->SetOnSwitch([&](TEntry *entry) { switched << entry->EntryType()->Name(); });
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return name->hasFocus(); }));
    count->setFocus();
    ASSERT_TRUE(WaitFor([&] { return count->hasFocus(); }));
    other->setFocus();
    ASSERT_TRUE(WaitFor([&] { return other->hasFocus(); }));
    EXPECT_EQ(switched, QStringList({"Name", "Count"})) << "an unbound control switches nothing";

    edtName->setFocus();
    edtName->selectAll();
    QTest::keyClicks(edtName, "Zapfen");
    EXPECT_EQ(Stored(1, "Name"), "Zapfen");
    EXPECT_GT(agent.Edits, 0);

    // Two edits show this entry, but Refresh stops at the first bound one, so the other keeps the
    // text of the load.
    TEntry *entry = agent.Entries()->Items().FindByName("Name", -1);
    entry->SetValue("Welle");
    agent.Adapter()->Refresh(entry);
    EXPECT_EQ(edtName->text(), "Welle") << "the first control that shows the entry is refreshed";
    EXPECT_EQ(name->text(), "b") << "the other is left";
}

// Entity 6 has no type set in the base, so the constructor throws and no adapter comes into being.
TEST_F(EditForms, AnEntityWithoutTypesCannotBeBound)
{
    TListAgent stranger(&base, RowEntity + 5);
    stranger.SetEntries(std::make_unique<TEntries>(&base));
    EXPECT_THROW(TEditAdapter(&form, stranger.Entries(), "edt"), EMvcError);
}

} // namespace
