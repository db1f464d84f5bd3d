/*
 * Tests TRegNode, which ties a registry key to a chain of items, to child nodes below it and to
 * siblings after it. Trees are built by nested constructor calls whose last arguments are the
 * items, the first child and the next sibling, in that order. The tests run operations such as
 * Read(), Write(), Delete() or Restore() on a node and check the bound variables, the hive, or
 * both. Poke() and Erase() change either root through registry objects of their own, which gives
 * the node changes it has not seen.
 */
#include "foundation/registry/RegNode.h"
#include "foundation/registry/RegList.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/QtPrinters.h"
#include "foundation/registry/tests/TempHives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// The rest of the chain is passed as next, so nested calls list the items in the order in which
// the node holds them. The item refers to data, which must outlive it.
std::unique_ptr<TRegItem<>> Int(const QString &name, qint32 &data, qint32 dflt, TRegFlags flags = {},
                                std::unique_ptr<TRegItem<>> next = {})
{
    return std::make_unique<TRegItem<qint32>>(name, data, dflt, flags, std::move(next));
}

void Poke(HKEY root, const QString &key, const QString &name, qint32 value)
{
    TRegistry reg;
    // The root is set before the key is opened, because OpenKey() looks below the root that is
    // current at that moment.
    reg.SetRootKey(root);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
}

// Opens the key without creating it, so a missing key is reported as a failure instead of being
// added by the helper.
void Erase(HKEY root, const QString &key, const QString &name)
{
    TRegistry reg;
    reg.SetRootKey(root);
    ASSERT_TRUE(reg.OpenKey(key, false));
    reg.DeleteValue(name);
}

class RegNodeTest : public testing::Test
{
protected:
    // Some tests expect a root to be completely empty, so the hives have to be new for each test
    // and in place before a node touches the registry.
    TempHives hives;
};

TEST_F(RegNodeTest, KeyPathsJoinTheParentsKeys)
{
    // The middle node has an empty key and so shares its parent's path, with no extra backslash.
    // Deep is then joined to that path, and the root is handed down from the top node.
    TRegNode top(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Top"), {}, {},
                 std::make_unique<TRegNode>(QString(), TRegFlags(), nullptr,
                                            std::make_unique<TRegNode>(QStringLiteral("Deep"), TRegFlags())),
                 nullptr);
    ASSERT_NE(top.Sub(), nullptr);
    EXPECT_EQ(top.Sub()->Key(), QStringLiteral("Software\\Top"));
    EXPECT_EQ(top.Sub()->Sub()->Key(), QStringLiteral("Software\\Top\\Deep"));
    EXPECT_EQ(top.Sub()->Sub()->Root(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(top.Sub()->Parent(), &top);
    top.Sub()->SetRoot(HKEY_CURRENT_USER); // only a top node changes its root
    EXPECT_EQ(top.Sub()->Root(), HKEY_LOCAL_MACHINE);
}

TEST_F(RegNodeTest, DualWriteStoresChangesInTheUserRootAndEverythingInTheMachineRoot)
{
    qint32 a = 1, b = 2;
    TRegNode top(HKEY_CURRENT_USER, QStringLiteral("Software\\Dual"), rfSetDual,
                 Int(QStringLiteral("A"), a, 0, {}, Int(QStringLiteral("B"), b, 0)));
    top.Write();
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        EXPECT_THAT(DumpHive(root, QStringLiteral("Software\\Dual")).mid(1),
                    ElementsAre(QStringLiteral("Software\\Dual:A=dword:1"),
                                QStringLiteral("Software\\Dual:B=dword:2")));
    // A is taken out of both roots while the variables stay the same. The next write then shows
    // which root gets only changes and which gets everything.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        Erase(root, QStringLiteral("Software\\Dual"), QStringLiteral("A"));
    top.Write(); // nothing changed: the user root is left alone, the machine root gets every item
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER, QStringLiteral("Software\\Dual")).mid(1),
                ElementsAre(QStringLiteral("Software\\Dual:B=dword:2")));
    EXPECT_THAT(
        DumpHive(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Dual")).mid(1),
        ElementsAre(QStringLiteral("Software\\Dual:A=dword:1"), QStringLiteral("Software\\Dual:B=dword:2")));
    // Writing to the machine root must not leave the node pointing at it.
    EXPECT_EQ(top.Root(), HKEY_CURRENT_USER);
}

TEST_F(RegNodeTest, TwoRootReadTakesTheDefaultRootFirstAndTheHomeRootOverIt)
{
    const QString key = QStringLiteral("Software\\Two");
    // The three names cover the possible outcomes: Both is in each root and the user's 1 wins over
    // 2, Machine is only in the machine root and gives 3, and Neither is in no root and falls back
    // to -1.
    Poke(HKEY_CURRENT_USER, key, QStringLiteral("Both"), 1);
    Poke(HKEY_LOCAL_MACHINE, key, QStringLiteral("Both"), 2);
    Poke(HKEY_LOCAL_MACHINE, key, QStringLiteral("Machine"), 3);
    qint32 both = 0, machine = 0, neither = 0;
    TRegNode top(
        HKEY_CURRENT_USER, key, rfDefHKLM,
        Int(QStringLiteral("Both"), both, -1, {},
            Int(QStringLiteral("Machine"), machine, -1, {}, Int(QStringLiteral("Neither"), neither, -1))));
    top.Read();
    EXPECT_EQ(both, 1);
    EXPECT_EQ(machine, 3);
    EXPECT_EQ(neither, -1);
    // The read must leave the node's flags as declared, without rfNoDefault, the flag that keeps
    // absent values from getting their defaults.
    EXPECT_FALSE(top.GetFlag(rfNoDefault));
    // What was read counts as synchronised with the home root: an unchanged write does not copy the
    // machine's values into the user root.
    top.Write();
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER, key).mid(1),
                ElementsAre(QStringLiteral("Software\\Two:Both=dword:1")));
}

// A node's values come from one state of the hive; that state ends with the node's read, so that the
// next read through the same registry object finds what was written in between.
TEST_F(RegNodeTest, EveryReadOfARegistryObjectFindsTheLatestValues)
{
    const QString key = QStringLiteral("Software\\Again");
    Poke(HKEY_CURRENT_USER, key, QStringLiteral("A"), 1);
    qint32 a = 0;
    TRegNode node(HKEY_CURRENT_USER, key, {}, Int(QStringLiteral("A"), a, -1));
    // Both access modes are run, because neither may hold on to values from an earlier read.
    for (const quint32 access : {quint32(KEY_READ), quint32(KEY_ALL_ACCESS)}) {
        TRegistry reg(access);
        node.Read(reg);
        EXPECT_EQ(a, 1) << access;
        // reg stays alive across this change, so the second read through the same object has to
        // give 2.
        Poke(HKEY_CURRENT_USER, key, QStringLiteral("A"), 2);
        node.Read(reg);
        EXPECT_EQ(a, 2) << access;
        // Puts the starting value back for the next access mode.
        Poke(HKEY_CURRENT_USER, key, QStringLiteral("A"), 1);
    }
}

TEST_F(RegNodeTest, SwitchesExcludeNodesAndDefAllowedGivesThemTheirDefaults)
{
    const QString key = QStringLiteral("Software\\Sw");
    Poke(HKEY_CURRENT_USER, key, QStringLiteral("Base"), 1);
    Poke(HKEY_CURRENT_USER, key, QStringLiteral("Excl"), 2);
    Poke(HKEY_CURRENT_USER, key + QStringLiteral("\\Sub"), QStringLiteral("Inner"), 3);
    for (const bool defAllowed : {true, false}) {
        // 0 marks a variable that was not touched, as it differs from the default -1 and from the
        // stored values 1, 2 and 3.
        qint32 base = 0, excl = 0, inner = 0;
        TRegFlags flags = rfSwitch0;
        if (defAllowed)
            flags.Include(rfDefAllowed);
        // The switched node is a sibling of top on the same key, so Base is read in any case. Its
        // child Sub carries no switch of its own.
        TRegNode top(
            HKEY_CURRENT_USER, key, {}, Int(QStringLiteral("Base"), base, -1), nullptr,
            std::make_unique<TRegNode>(HKEY_CURRENT_USER, key, flags, Int(QStringLiteral("Excl"), excl, -1),
                                       std::make_unique<TRegNode>(QStringLiteral("Sub"), TRegFlags(),
                                                                  Int(QStringLiteral("Inner"), inner, -1))));
        // Setting switch 0 on the top node shuts out the sibling flagged rfSwitch0. With
        // rfDefAllowed, Excl gets its default -1 and the child is still read as 3. Without it the
        // whole branch is passed over and both variables stay 0.
        top.SetSwitchIndex(0, true);
        top.Read();
        EXPECT_EQ(base, 1);
        EXPECT_EQ(excl, defAllowed ? -1 : 0) << defAllowed;
        EXPECT_EQ(inner, defAllowed ? 3 : 0) << defAllowed;
        // The switch is looked at on each read, so clearing it makes the same tree read Excl as 2.
        top.SetSwitchIndex(0, false);
        top.Read();
        EXPECT_EQ(excl, 2);
    }
}

TEST_F(RegNodeTest, OperationsOnASubNodeIncludeTheSiblingsAfterIt)
{
    const QString key = QStringLiteral("Software\\Sib");
    Poke(HKEY_CURRENT_USER, key + QStringLiteral("\\A"), QStringLiteral("V"), 1);
    Poke(HKEY_CURRENT_USER, key + QStringLiteral("\\B"), QStringLiteral("V"), 2);
    qint32 a = 0, b = 0, first = 0;
    TRegNode top(HKEY_CURRENT_USER, key, {}, Int(QStringLiteral("First"), first, -1),
                 std::make_unique<TRegNode>(QStringLiteral("A"), TRegFlags(), Int(QStringLiteral("V"), a, -1),
                                            nullptr,
                                            std::make_unique<TRegNode>(QStringLiteral("B"), TRegFlags(),
                                                                       Int(QStringLiteral("V"), b, -1))));
    // Reading starts at A and goes on to its sibling B, but not up to the parent. first therefore
    // stays 0 and does not even get its default -1.
    top.Sub()->Read();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(top.Sub()->Found());
}

TEST_F(RegNodeTest, DeleteWorksOnTheDeclaredRootAndSparesNoDelete)
{
    Poke(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Del\\Gone"), QStringLiteral("V"), 1);
    Poke(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Keep"), QStringLiteral("V"), 1);
    // The same key in the user root shows whether the deletion keeps to the root that the node was
    // declared with.
    Poke(HKEY_CURRENT_USER, QStringLiteral("Software\\Del"), QStringLiteral("V"), 1);
    TRegNode top(
        HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Del"), {}, {}, nullptr,
        std::make_unique<TRegNode>(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Keep"), rfNoDelete));
    // Removes Software\Del together with its subkey Gone, then goes on to the sibling, whose key
    // rfNoDelete protects.
    top.Delete();
    EXPECT_THAT(DumpHive(HKEY_LOCAL_MACHINE),
                ElementsAre(QStringLiteral("Software"), QStringLiteral("Software\\Keep"),
                            QStringLiteral("Software\\Keep:V=dword:1")));
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER), testing::Contains(QStringLiteral("Software\\Del:V=dword:1")));
}

TEST_F(RegNodeTest, ExistsNeedsEveryValueThatMayNotBeEmpty)
{
    qint32 must = 0, may = 0;
    TRegNode top(HKEY_CURRENT_USER, QStringLiteral("Software\\Ex"), {},
                 Int(QStringLiteral("Must"), must, 0, {}, Int(QStringLiteral("May"), may, 0, rfMayEmpty)));
    EXPECT_FALSE(top.Exists());
    EXPECT_FALSE(top.Found());
    // Only the optional value is there now; Must is still missing, so the node does not count as
    // existing.
    Poke(HKEY_CURRENT_USER, QStringLiteral("Software\\Ex"), QStringLiteral("May"), 1);
    EXPECT_FALSE(top.Exists());
    Poke(HKEY_CURRENT_USER, QStringLiteral("Software\\Ex"), QStringLiteral("Must"), 1);
    // The reverse case: Must is stored and May is gone, which rfMayEmpty allows.
    Erase(HKEY_CURRENT_USER, QStringLiteral("Software\\Ex"), QStringLiteral("May"));
    EXPECT_TRUE(top.Exists());
}

TEST_F(RegNodeTest, WritingSynchronisedDefaultsOpensNoKey)
{
    qint32 value = 0;
    TRegNode top(HKEY_CURRENT_USER, QStringLiteral("Software\\Quiet"), {},
                 Int(QStringLiteral("V"), value, 4));
    // The read finds no key, puts the default 4 into value and leaves the item synchronised. The
    // write that follows has nothing to store and so must not create the key either.
    top.Read();
    top.Write();
    EXPECT_TRUE(DumpHive(HKEY_CURRENT_USER).isEmpty());
    EXPECT_FALSE(top.Found());
    // 5 differs from the synchronised 4, so this write does create the key, and Found() changes
    // with it.
    value = 5;
    top.Write();
    EXPECT_TRUE(top.Found());
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER), testing::Contains(QStringLiteral("Software\\Quiet:V=dword:5")));
}

TEST_F(RegNodeTest, ClearRemovesTheValuesAndTheNextWriteStoresThemAgain)
{
    qint32 a = 1, kept = 2;
    TRegNode top(HKEY_CURRENT_USER, QStringLiteral("Software\\Clr"), {},
                 Int(QStringLiteral("A"), a, 0, {}, Int(QStringLiteral("Kept"), kept, 0, rfNoDelete)));
    top.Write();
    // Deletes the stored value A but not Kept, which rfNoDelete protects. The variables keep their
    // contents.
    top.Clear();
    EXPECT_THAT(DumpHive(HKEY_CURRENT_USER, QStringLiteral("Software\\Clr")).mid(1),
                ElementsAre(QStringLiteral("Software\\Clr:Kept=dword:2")));
    // Neither variable has changed since the first write. A is stored again only because Clear()
    // made it count as unwritten; otherwise this write would skip it.
    top.Write();
    EXPECT_THAT(
        DumpHive(HKEY_CURRENT_USER, QStringLiteral("Software\\Clr")).mid(1),
        ElementsAre(QStringLiteral("Software\\Clr:A=dword:1"), QStringLiteral("Software\\Clr:Kept=dword:2")));
}

TEST_F(RegNodeTest, DefaultAppliesDefaultsWithoutTheRegistry)
{
    qint32 a = 9, keep = 9;
    // The node is declared with rfDisabled to show that Default() works all the same. Keep stays 9
    // because rfNoDefault also holds here.
    TRegNode top(HKEY_CURRENT_USER, QStringLiteral("Software\\Def"), rfDisabled,
                 Int(QStringLiteral("A"), a, 1, {}, Int(QStringLiteral("Keep"), keep, 1, rfNoDefault)));
    top.Default();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(keep, 9);
    EXPECT_TRUE(DumpHive(HKEY_CURRENT_USER).isEmpty());
}

TEST_F(RegNodeTest, RestorePutsEveryValueBackWhereItCameFrom)
{
    qint32 early = 0, late = 0;
    QStringList lines = {QStringLiteral("x"), QStringLiteral("y")};
    // Late comes before Early in the sibling chain, so an operation started at Early does not
    // reach Late.
    TRegNode top(HKEY_CURRENT_USER, QStringLiteral("Software\\Snap"), {}, {},
                 std::make_unique<TRegNode>(
                     QStringLiteral("Late"), TRegFlags(), Int(QStringLiteral("V"), late, 0), nullptr,
                     std::make_unique<TRegNode>(
                         QStringLiteral("Early"), TRegFlags(),
                         Int(QStringLiteral("V"), early, 0, {},
                             std::make_unique<TRegStrings>(QStringLiteral("L%d"), lines, TRegFlags())))));
    early = 2;
    top.Sub()->Next()->Write(); // only the key "Early" exists when the snapshot is taken
    const auto snapshot = top.Store();
    EXPECT_EQ(snapshot->Count(), 2);

    // Every bound variable changes after the snapshot. The shorter list also makes the write
    // delete L1, so restoring has to create a value again and not just overwrite some.
    early = 5;
    late = 7;
    lines = {QStringLiteral("z")};
    top.Write();
    // Early gets back V=2 and both lines. Late had no key when the snapshot was taken and keeps
    // its 7, so Restore() does not delete what was added later.
    top.Restore(*snapshot);
    EXPECT_THAT(
        DumpHive(HKEY_CURRENT_USER, QStringLiteral("Software\\Snap")).mid(1),
        ElementsAre(QStringLiteral("Software\\Snap\\Early"), QStringLiteral("Software\\Snap\\Early:L0=sz:x"),
                    QStringLiteral("Software\\Snap\\Early:L1=sz:y"),
                    QStringLiteral("Software\\Snap\\Early:V=dword:2"), QStringLiteral("Software\\Snap\\Late"),
                    QStringLiteral("Software\\Snap\\Late:V=dword:7")));
}

TEST_F(RegNodeTest, SwitchesByIndexAndFlag)
{
    TRegNode top(HKEY_CURRENT_USER, QStringLiteral("Software\\S"), {});
    // Index 7 sets bit 11 of the mask, so an index is not the same as a bit position.
    top.SetSwitchIndex(7, true);
    EXPECT_TRUE(top.GetSwitch(rfSwitch7));
    EXPECT_EQ(top.Switches(), TSwitches(1u << 11));
    top.SetSwitch(rfReadOnly, true); // not a switch
    EXPECT_FALSE(top.GetSwitch(rfReadOnly));
    EXPECT_EQ(top.Switches(), TSwitches(1u << 11));
    try {
        // 8 is the first index past the last switch, and the message names it. The -1 below checks
        // the other end of the range through the getter.
        top.SetSwitchIndex(8, true);
        FAIL();
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Listenindex außerhalb des gültigen Bereichs (8)"));
    }
    EXPECT_THROW(top.GetSwitchIndex(-1), ERegistryException);
}

TEST_F(RegNodeTest, CleanFreesOnlyTheMarkedNodes)
{
    TRegNode top(
        HKEY_CURRENT_USER, QStringLiteral("Software\\C"), {}, {},
        std::make_unique<TRegNode>(
            QStringLiteral("A"), TRegFlags(), nullptr, nullptr,
            std::make_unique<TRegNode>(QStringLiteral("B"), TRegFlags(), nullptr, nullptr,
                                       std::make_unique<TRegNode>(QStringLiteral("C"), TRegFlags()))));
    // Marks B, the middle sibling. It stays linked until Clean() frees it and joins A to C.
    top.Sub()->Next()->Remove();
    EXPECT_FALSE(top.Clean());
    EXPECT_EQ(top.Sub()->Key(), QStringLiteral("Software\\C\\A"));
    ASSERT_NE(top.Sub()->Next(), nullptr);
    EXPECT_EQ(top.Sub()->Next()->Key(), QStringLiteral("Software\\C\\C"));

    qint32 v = 0;
    EXPECT_NE(top.Append(Int(QStringLiteral("V"), v, 3)), nullptr);
    // The tree takes over the new node, and added only points to it. Its key already contains the
    // parent's path, so Append() must have linked it to top.
    TRegNode *added = top.Append(std::make_unique<TRegNode>(QStringLiteral("D"), TRegFlags()));
    EXPECT_EQ(added->Key(), QStringLiteral("Software\\C\\D"));
    // An item appended later must get its owner just as one passed to the constructor does.
    EXPECT_EQ(top.Items()->Owner(), &top);
}

} // namespace
