/*
 * Converts small Markdown tables to XHTML and compares the result, as one whole string, with the
 * body expected for it. A case carries a name, a Markdown source and that body; two arrays of
 * cases, one for each table syntax, feed the same parameterized test. The cases share no state, so
 * a new rule is pinned down by adding one more array entry.
 */
#include "MdConvert.h"

#include <gtest/gtest.h>

namespace {

// Empty because a case needs no set-up: the base class hands the current TMdCase to the test
// through GetParam().
class MdTableTest : public ::testing::TestWithParam<TMdCase>
{
};

TEST_P(MdTableTest, Converts)
{
    // The comparison is exact, so line feeds kept inside a cell count too: "a" continued by "more"
    // must come out as "a\nmore", not joined by a blank.
    EXPECT_EQ(MdToXhtml(GetParam().Markdown), GetParam().Body);
}

// Turns the case name into the last part of the test name. GoogleTest requires such names to be
// unique within one instantiation and to hold no blanks or punctuation, which is why cases are
// named in one run of letters.
std::string CaseName(const ::testing::TestParamInfo<TMdCase> &Info)
{
    return Info.param.Name;
}

// Flat tables: "%-" or "%#" opens a row and its first cell, '%' further cells of the row.
const TMdCase FlatTables[] = {
    {"HeaderAndBodyRow", "%# Name\n%  Age\n%- Bob\n%  42",
     "<body><table><tr><th>Name</th><th>Age</th></tr><tr><td>Bob</td><td>42</td></tr></table></body>"},
    {"RowMarkerWithoutTextIsNoRow", "%-\nx", "<body>%-\nx</body>"},
    {"BlankLineEndsRowNotTable", "%- a\n%  b\n\n%- c",
     "<body><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table></body>"},
    {"OtherLineAfterBlankEndsTable", "%- a\n\nafter",
     "<body><table><tr><td>a</td></tr></table><p>after</p></body>"},
    {"CellMarkerAloneIsParagraph", "% text", "<body>% text</body>"},
    {"CellMarkerEndsParagraph", "intro\n% text", "<body>intro% text</body>"},
    {"RowEndsParagraph", "intro\n%- a", "<body>intro<table><tr><td>a</td></tr></table></body>"},
    {"CellContinuesOverBlockIndent", "%- a\n    more\n%  b",
     "<body><table><tr><td>a\nmore</td><td>b</td></tr></table></body>"},
    {"InsideListItem", "- item\n\n    %- a\n    %  b",
     "<body><ul><li><p>item</p><table><tr><td>a</td><td>b</td></tr></table></li></ul></body>"},
    {"InsideQuote", "> %- a\n> %  b",
     "<body><blockquote><table><tr><td>a</td><td>b</td></tr></table></blockquote></body>"},
    {"CellHoldsBlocks", "%- # Head\n%  - x",
     "<body><table><tr><td><h1>Head</h1></td><td><ul><li><p>x</p></li></ul></td></tr></table></body>"},
};
// The prefix keeps the two instantiations apart: both arrays have a case called InsideQuote, and
// they become Flat/MdTableTest.Converts/InsideQuote and Grid/MdTableTest.Converts/InsideQuote.
INSTANTIATE_TEST_SUITE_P(Flat, MdTableTest, ::testing::ValuesIn(FlatTables), CaseName);

// Grid tables: separator lines open rows, '=' below a row makes it a header row, the lines of one column
// are the content of one cell.
const TMdCase GridTables[] = {
    {"HeaderAndTwoLineRow", "|---|---|\n| A | B |\n|===|===|\n| 1 | 2 |\n| 3 | 4 |\n|---|---|",
     "<body><table><tr><th>A</th><th>B</th></tr><tr><td>1\n3</td><td>2\n4</td></tr></table></body>"},
    {"EndsParagraph", "intro\n|---|\n| a |\n|---|", "<body>intro<table><tr><td>a</td></tr></table></body>"},
    {"MoreColumnsAddCell", "|---|\n| a |\n| b | c |\n|---|",
     "<body><table><tr><td>a\nb</td><td>c</td></tr></table></body>"},
    {"FewerColumnsBreakTheParagraph", "|---|---|\n| a | b |\n| c |\n|---|---|",
     "<body><table><tr><td>a\nc</td><td><p>b</p></td></tr></table></body>"},
    {"EmptyCellHoldsNoBreakSpace", "|---|---|\n| a |   |\n|---|---|",
     QStringLiteral("<body><table><tr><td>a</td><td>\u00A0</td></tr></table></body>")},
    {"EmptyFirstCell", "|---|---|\n|   | b |\n|---|---|",
     QStringLiteral("<body><table><tr><td>\u00A0</td><td>b</td></tr></table></body>")},
    {"EmptyMiddleCell", "|---|---|---|\n| a |   | c |\n|---|---|---|",
     QStringLiteral("<body><table><tr><td>a</td><td>\u00A0</td><td>c</td></tr></table></body>")},
    {"SeparatorWithBlankIsText", "|--- |", QStringLiteral("<body>|\u2014- |</body>")},
    {"EscapedBarIsNoColumn", "|---|\n| a \\| b |\n|---|",
     "<body><table><tr><td>a | b</td></tr></table></body>"},
    {"ColumnsNeedNotLineUp", "|-----|---|\n| a | b |\n|  c  |  d |\n|---|",
     "<body><table><tr><td>a\nc</td><td>b\nd</td></tr></table></body>"},
    {"RowsAfterEverySeparator", "|---|\n| a |\n|---|\n| b |\n|---|",
     "<body><table><tr><td>a</td></tr><tr><td>b</td></tr></table></body>"},
    {"InsideQuote", "> |---|\n> | a |\n> |---|",
     "<body><blockquote><table><tr><td>a</td></tr></table></blockquote></body>"},
    {"IndentedContentLines", "|---|\n  | a |\n   | b |\n|---|",
     "<body><table><tr><td>a\nb</td></tr></table></body>"},
    {"CellHoldsList", "|---|\n| - x |\n| - y |\n|---|",
     "<body><table><tr><td><ul><li>x</li><li>y</li></ul></td></tr></table></body>"},
    {"TextAfterTableEndsIt", "|---|\n| a |\n|---|\nafter",
     "<body><table><tr><td>a</td></tr></table><p>after</p></body>"},
};
// Column counts may differ between the lines of one row. With "| a |" above "| b | c |" the first
// cell is "a\nb" and "c" opens a second one; with "| a | b |" above "| c |" the first cell is
// "a\nc", and "b", whose column has no second line, is wrapped in a paragraph.
INSTANTIATE_TEST_SUITE_P(Grid, MdTableTest, ::testing::ValuesIn(GridTables), CaseName);

} // namespace
