/*
 * Fills a table widget through TResultGrid and checks sizes, cell styles, painted colours and
 * mouse hints. The widget has one caption column and one header row more than the results, so
 * result cell (k, r) is found at grid cell (k + 1, r + 1). The fixture supplies a table of good
 * values, which the tests spoil cell by cell before FillResult shows it.
 */
#include "app/limits/Rule.StringGrid.h"

#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"

#include <QHeaderView>
#include <QImage>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

// The first standard whose result table has count columns.
TRichtlinie StandardWithColumns(int count)
{
    // Gap standards are sorted out first, so that no result table is created for them. richtNil
    // ends the range and also stands for no match.
    for (int s = richtKom; s < richtNil; ++s)
        if (StandardRuleClass(TRichtlinie(s)) != rcGap &&
            TResults::CreateFromRicht(TRichtlinie(s))->ColCount() == count)
            return TRichtlinie(s);
    return richtNil;
}

// Index within the results, without the caption column of the grid; -1 when the standard has no
// peak force.
int PeakColumn(const TResults &results)
{
    for (int k = 0; k < results.ColCount(); ++k)
        if (results.Col(k).FKey == rkPeakForce)
            return k;
    return -1;
}

class ResultGrid : public testing::Test
{
protected:
    // Five measured rows and the final row, every value filled and rated good.
    std::unique_ptr<TResults> Table(TRichtlinie standard)
    {
        auto results = TResults::CreateFromRicht(standard);
        results->AddRows(6);
        for (int r = 0; r < results->RowCount(); ++r)
            for (int k = 0; k < results->ColCount(); ++k) {
                results->Cell(k, r).FValue = 100 + r + k;
                results->Cell(k, r).FValid = fGood;
            }
        return results;
    }

    QTableWidget grid;
    // Built on grid, so it must be declared after it: members are constructed in this order and
    // destroyed in reverse.
    TResultGrid result{grid};
};

TEST_F(ResultGrid, WidthsFollowTheColumnCount)
{
    const TRichtlinie four = StandardWithColumns(4);
    ASSERT_NE(four, richtNil);
    result.FillResult(*Table(four));
    // Four result columns and the caption column; below, six result rows and the header row.
    EXPECT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(grid.columnWidth(0), 82);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(grid.columnWidth(k), 70);
    // Each result column counts one pixel more than its width: 82 + 4 * 71 + 4 = 370. The six
    // narrow columns further down follow the same sum with 45 for a width of 44, which gives 356.
    EXPECT_EQ(grid.width(), 370);
    EXPECT_EQ(grid.height(), 7 * grid.verticalHeader()->defaultSectionSize() + 8);

    // The table of a measurement adds the date and box columns: six columns.
    const PRule rule = TRule::CreateRule(four);
    rule->LoadDefault();
    auto six = TResults::CreateFromMeas(QStringLiteral("M"), *rule);
    six->AddRows(6);
    ASSERT_EQ(six->ColCount(), 6);
    result.FillResult(*six);
    EXPECT_EQ(grid.columnWidth(1), 44);
    EXPECT_EQ(grid.columnWidth(6), 44);
    EXPECT_EQ(grid.width(), 82 + 45 * 6 + 4);

    // A table without rows: one header row, every cell a caption cell, the height of five rows.
    result.FillResult(*TResults::CreateFromRicht(four));
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(result.CellInfo(1, 0).Style, TCellStyle::csHeader);
    EXPECT_EQ(grid.height(), 5 * grid.verticalHeader()->defaultSectionSize() + 8);
}

TEST_F(ResultGrid, FailedValuesAreRedAndTheFinalRowInverted)
{
    auto table = Table(richtKfz1);
    const int peak = PeakColumn(*table);
    ASSERT_GE(peak, 0);
    table->Cell(peak, 1).FValid = fBad;                 // measured row 2
    table->Cell(peak, table->FinalRow()).FValid = fBad; // the final row
    table->Cell(peak, 2).FValid = fBad;                 // failed, but without a value
    // Without a value the bad rating has no effect, and the cell is expected in the normal style.
    table->Cell(peak, 2).FValue = std::numeric_limits<double>::quiet_NaN();
    result.SetHeaderColor(QColor(200, 220, 240));
    result.FillResult(*table);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // Result row 1 is grid row 2. A failed measured value gets csInval, a failed value of the
    // final row csBad.
    EXPECT_EQ(result.CellInfo(peak + 1, 2).Style, TCellStyle::csInval);
    EXPECT_EQ(result.CellInfo(peak + 1, table->FinalRow() + 1).Style, TCellStyle::csBad);
    EXPECT_EQ(result.CellInfo(peak + 1, 3).Style, TCellStyle::csNormal);
    EXPECT_EQ(result.CellInfo(peak + 1, 1).Style, TCellStyle::csNormal);
    EXPECT_EQ(result.CellInfo(0, 1).Style, TCellStyle::csHeader);

    const QImage image = grid.viewport()->grab().toImage();
    // Takes the column first, like CellInfo, whereas the model's index wants the row first.
    const auto cell = [&](int column, int row) { return grid.visualRect(grid.model()->index(row, column)); };
    const auto colours = [&](const QRect &rect) {
        std::set<QRgb> found;
        // Collects the colours of the whole cell, since the position of the glyphs is not known;
        // one pixel of the pure text colour is enough. The mask drops the alpha byte.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                found.insert(image.pixel(x, y) & 0xFFFFFF);
        return found;
    };
    const QRect failed = cell(peak + 1, 2);
    const QRect final = cell(peak + 1, table->FinalRow() + 1);
    // A pixel near the lower right corner stands for the background, away from the text.
    EXPECT_EQ(image.pixel(failed.right() - 2, failed.bottom() - 2) & 0xFFFFFF, 0xFFFFFFu) << "white behind";
    EXPECT_TRUE(colours(failed).contains(0xFF0000)) << "red text";
    EXPECT_EQ(image.pixel(final.right() - 2, final.bottom() - 2) & 0xFFFFFF, 0xFF0000u) << "red behind";
    EXPECT_TRUE(colours(final).contains(0xFFFFFF)) << "white text";
    EXPECT_FALSE(colours(cell(peak + 1, 1)).contains(0xFF0000)) << "a good value";
    const QRect caption = cell(0, 1);
    EXPECT_EQ(QColor(image.pixel(caption.right() - 2, caption.bottom() - 2)), QColor(200, 220, 240));
}

TEST_F(ResultGrid, TheHintFollowsTheMouse)
{
    auto table = Table(richtKfz1);
    const int peak = PeakColumn(*table);
    result.FillResult(*table);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const auto centre = [&](int column, int row) {
        return grid.visualRect(grid.model()->index(row, column)).center();
    };
    // Over a value the hint names the column, over the corner cell the whole table. Over a row
    // caption it is the row's own hint, with the table's as fallback when that is empty; grid row
    // 2 belongs to result row 1.
    QTest::mouseMove(grid.viewport(), centre(peak + 1, 3));
    EXPECT_EQ(result.Hint(), QStringLiteral("Spitzenkraft"));
    QTest::mouseMove(grid.viewport(), centre(0, 0));
    EXPECT_EQ(result.Hint(), QStringLiteral("Ergebnisse"));
    QTest::mouseMove(grid.viewport(), centre(0, 2));
    EXPECT_EQ(result.Hint(),
              table->Row(1).FHint.isEmpty() ? QStringLiteral("Ergebnisse") : table->Row(1).FHint);
}

} // namespace
