// The repair of a box's slot table before its memory is read.
#include "box/protocol/Sensor.Slots.h"

#include "foundation/base/Exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {
struct TSlot
{
    uint8_t Ident, Messung;
};

// The Idents of the table after the repair, and the log lines.
std::pair<std::vector<int>, QStringList> Repaired(const std::vector<TSlot> &entries, int emptyBefore = 0)
{
    TBelegung table;
    int i = emptyBefore;
    for (const TSlot &slot : entries)
        table.Items[std::size_t(i++)] = {{slot.Ident, slot.Messung}, 10};
    QStringList lines;
    CorrectSlots(table, i, [&lines](const QString &line) { lines.append(line); });
    std::vector<int> idents;
    for (int k = emptyBefore; k < i; ++k)
        idents.push_back(table.Items[std::size_t(k)].ID.Ident);
    return {idents, lines};
}

TEST(SlotTableTest, SingleMeasurementsFollowTheirNeighbours)
{
    auto [idents, lines] = Repaired({{1, 0}, {1, 0}, {5, 0}});
    EXPECT_EQ(idents, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Korrektur bei 1 für Ident 1 -> 2")});
    std::tie(idents, lines) = Repaired({{3, 0}, {3, 0}, {5, 0}});
    EXPECT_EQ(idents, (std::vector<int>{2, 3, 5})) << "the first slot is compared with its successor";
}

TEST(SlotTableTest, ASequenceTakesTheIdentMostOfItCarries)
{
    const struct
    {
        std::vector<TSlot> Slots;
        std::vector<int> Idents;
    } table[] = {
        {{{5, 1}, {7, 2}, {7, 3}}, {7, 7, 7}},
        {{{5, 1}, {5, 2}, {7, 3}}, {5, 5, 5}},
        {{{5, 1}, {7, 2}, {8, 3}}, {5, 5, 5}},
        {{{3, 0}, {5, 1}, {7, 2}, {8, 3}}, {3, 4, 4, 4}},
        // The sequence cannot be repaired from a next slot carrying 1; the single measurement after it
        // follows the sequence.
        {{{5, 1}, {7, 2}, {1, 0}}, {5, 7, 8}},
    };
    for (const auto &row : table)
        EXPECT_EQ(Repaired(row.Slots).first, row.Idents);
}

TEST(SlotTableTest, AnIdentAbove255IsRefused)
{
    EXPECT_THROW(Repaired({{254, 0}, {255, 0}, {7, 0}}), ERangeError);
    EXPECT_THROW(Repaired({{254, 0}, {255, 0}, {5, 1}, {7, 2}, {9, 3}}), ERangeError);
}
} // namespace
