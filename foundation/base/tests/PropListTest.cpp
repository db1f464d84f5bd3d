/*
 * Builds property lists through the overloads of Add and checks what comes back by index, by name
 * and as text. An item holds a name with a value, optionally a caption, or it is a group whose
 * children live in a list of their own. Add returns the index of the new item or -1 when it
 * refuses, so the expected indices also show that a refusal leaves no trace. Lookup, renaming and
 * removal go by name within one level, while the text form walks down through the groups.
 */
#include "foundation/base/PropList.h"

#include <gtest/gtest.h>

TEST(PropList, EmptyValuesAreRefused)
{
    TPropList list;
    EXPECT_EQ(list.Add(QStringLiteral("Leer"), QString()), -1);
    EXPECT_EQ(list.Add(QStringLiteral("Leer"), QStringLiteral("Titel"), QString()), -1);
    // The vector type is spelled out because bare braces would not say which overload of Add is
    // meant; a group without children is refused like an empty value.
    EXPECT_EQ(list.Add(QStringLiteral("Gruppe"), std::vector<std::unique_ptr<TPropItem>>{}), -1);
    EXPECT_EQ(list.Count(), 0);

    // The three refusals used up no index, so the first accepted item gets 0.
    EXPECT_EQ(list.Add(QStringLiteral("Prüfer"), QStringLiteral("Meier")), 0);
    EXPECT_TRUE(list[0].IsAttrib());
    EXPECT_TRUE(list[0].Caption().isEmpty());
}

TEST(PropList, CaptionLosesItsAcceleratorMarks)
{
    TPropList list;
    // A failed Add has to end the test here, since list[0] below would have no item to refer to.
    ASSERT_EQ(list.Add(QStringLiteral("Titel"), QStringLiteral("&Datei"), QStringLiteral("x")), 0);
    const TPropItem &item = list[0];
    EXPECT_FALSE(item.IsAttrib());
    EXPECT_EQ(item.Caption(), QStringLiteral("Datei"));
    EXPECT_EQ(item.ToString(), QStringLiteral("Name: Titel, Title: Datei, Value: x"));
}

TEST(PropList, GroupOwnsItsItemsInOrder)
{
    TPropList list;
    list.Add(QStringLiteral("Vorher"), QStringLiteral("1"));
    std::vector<std::unique_ptr<TPropItem>> items;
    items.push_back(std::make_unique<TPropItem>(QStringLiteral("A"), QStringLiteral("a")));
    items.push_back(
        std::make_unique<TPropItem>(QStringLiteral("B"), QStringLiteral("Be"), QStringLiteral("b")));
    // The index is 1 because "Vorher" holds 0. The vector must be moved, as its unique_ptr
    // elements cannot be copied; the list owns the children from here on.
    EXPECT_EQ(list.Add(QStringLiteral("Box"), std::move(items)), 1);

    const TPropItem *group = list.Find(QStringLiteral("Box"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->Value().isEmpty());
    ASSERT_NE(group->List(), nullptr);
    ASSERT_EQ(group->List()->Count(), 2);
    EXPECT_EQ((*group->List())[0].Name(), QStringLiteral("A"));
    EXPECT_EQ((*group->List())[1].Name(), QStringLiteral("B"));
    EXPECT_EQ(list.Find(QStringLiteral("A")), nullptr); // children are not searched
}

TEST(PropList, DuplicateNamesActOnTheFirstOnly)
{
    TPropList list;
    list.Add(QStringLiteral("N"), QStringLiteral("erstes"));
    list.Add(QStringLiteral("N"), QStringLiteral("zweites"));
    EXPECT_EQ(list.Find(QStringLiteral("N")), &list[0]);
    EXPECT_EQ(list.Value(QStringLiteral("N")), QStringLiteral("erstes"));
    EXPECT_EQ(list.Value(QStringLiteral("n")), QString()); // case-sensitive
    EXPECT_EQ(list.Find(QStringLiteral("n")), nullptr);

    list.Rename(QStringLiteral("N"), QStringLiteral("M"));
    EXPECT_EQ(list[0].Name(), QStringLiteral("M"));
    EXPECT_EQ(list[1].Name(), QStringLiteral("N"));
    // Renaming a name that is not in the list changes nothing; the removals below still find
    // exactly "M" and "N".
    list.Rename(QStringLiteral("fehlt"), QStringLiteral("X"));

    // Remove hands back the value of the item it took out. Removing "M" at index 0 leaves "N" as
    // the only item.
    EXPECT_EQ(list.Remove(QStringLiteral("M")), QStringLiteral("erstes"));
    EXPECT_EQ(list.Remove(QStringLiteral("N")), QStringLiteral("zweites"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Remove(QStringLiteral("N")), QString());
}

TEST(PropList, LinesIndentChildrenByTabs)
{
    TPropList list;
    std::vector<std::unique_ptr<TPropItem>> items;
    items.push_back(std::make_unique<TPropItem>(QStringLiteral("A"), QStringLiteral("1")));
    items.push_back(std::make_unique<TPropItem>(QStringLiteral("B"), QStringLiteral("2")));
    list.Add(QStringLiteral("G"), std::move(items));
    list[0].GetList()[1].GetList(); // an empty child list adds no lines
    list.Add(QStringLiteral("Z"), QStringLiteral("Zett"), QStringLiteral("3"));

    const QStringList expected = {
        QStringLiteral("Name: G, Title: , Value: "),
        QStringLiteral("\tName: A, Title: , Value: 1"),
        QStringLiteral("\tName: B, Title: , Value: 2"),
        QStringLiteral("Name: Z, Title: Zett, Value: 3"),
    };
    // The old entry "alt" must be gone afterwards: ToStrings replaces the content of the list it
    // is given and does not append to it.
    QStringList lines = {QStringLiteral("alt")};
    list.ToStrings(lines);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(list.ToStrings(), expected);
    // Every line ends with a line break, the last one too, which a plain join would leave off.
    EXPECT_EQ(list.ToString(), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST(PropList, NestedGroupsIndentDeeper)
{
    TPropList list;
    std::vector<std::unique_ptr<TPropItem>> items;
    // The constructor accepts the empty value that Add on a list would refuse; the item becomes a
    // group when its first child is added.
    auto inner = std::make_unique<TPropItem>(QStringLiteral("Innen"), QString());
    inner->Add(std::make_unique<TPropItem>(QStringLiteral("Tief"), QStringLiteral("t")));
    items.push_back(std::move(inner));
    list.Add(QStringLiteral("Außen"), std::move(items));
    // The depth gives the number of tabs: "Außen" has none, "Innen" one, "Tief" two.
    EXPECT_EQ(list.ToStrings().last(), QStringLiteral("\t\tName: Tief, Title: , Value: t"));
}
