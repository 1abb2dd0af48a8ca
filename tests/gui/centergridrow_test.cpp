/*
 * Parameterised tests of CenterGridRow on a bare GridModel. Each case sets the row count, height,
 * top row and current row, then centres a target row. The test checks the new current row, the new
 * top row, which rows the selection handler saw, and that the handler is still installed
 * afterwards. A last test checks that a throwing handler propagates and leaves the grid unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mainform/search.h"

namespace vombra {
namespace {

// One case: topBefore and rowBefore set the view before the call, and topAfter is the top row
// expected after centring target. In the first case, target 500 with topAfter 488 puts the row 12
// below the top, the 13th of the 22 whole rows; the last-row case gives 999 - 21 = 978.
struct CentringCase {
    const char* name;
    int rows;
    int height;
    int topBefore;
    int rowBefore;
    int target;
    int topAfter;
};

class Centring : public testing::TestWithParam<CentringCase> {};

// Heights: 441 gives 22 whole rows and a half of 9; 250 gives 12 rows and a half of 5.
TEST_P(Centring, BringsTheRowTowardsTheMiddle) {
    const CentringCase& c = GetParam();
    GridModel grid;
    grid.SetCellSource(c.rows, [](int) { return std::string_view(); });
    grid.SetHeight(c.height);
    grid.SetTopRow(c.topBefore);
    grid.SetRow(c.rowBefore);
    // The top row is set again after SetRow, so the case's topBefore holds even where selecting
    // rowBefore moved the view; the case with row 300 and top 0 depends on this.
    grid.SetTopRow(c.topBefore);
    std::vector<int> selected;
    grid.SetOnSelectCell([&](int, int row, bool&) { selected.push_back(row); });

    CenterGridRow(grid, c.target);

    EXPECT_EQ(grid.Row(), c.target) << c.name;
    EXPECT_EQ(grid.TopRow(), c.topAfter) << c.name;
    // Centring the current row raises no selection; any other target raises exactly one, for the
    // target.
    const std::vector<int> expected =
        c.target == c.rowBefore ? std::vector<int>{} : std::vector<int>{c.target};
    EXPECT_EQ(selected, expected) << c.name;
    ASSERT_TRUE(grid.OnSelectCell()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Centring,
    testing::Values(CentringCase{"far down: 13th of 22", 1000, 441, 0, 0, 500, 488},
                    CentringCase{"far up: 10th of 22", 1000, 441, 900, 900, 500, 491},
                    CentringCase{"in view with room", 1000, 441, 100, 100, 110, 100},
                    CentringCase{"in view near the bottom edge", 1000, 441, 100, 100, 118, 106},
                    CentringCase{"in view near the top edge", 1000, 441, 100, 110, 102, 93},
                    CentringCase{"row 0", 1000, 441, 500, 500, 0, 0},
                    CentringCase{"row 3, up cut to 3", 1000, 441, 500, 500, 3, 0},
                    CentringCase{"last row", 1000, 441, 0, 0, 999, 978},
                    CentringCase{"near the last row", 1000, 441, 0, 0, 995, 978},
                    CentringCase{"shorter list than the view", 10, 441, 0, 0, 9, 0},
                    CentringCase{"current row, view off", 1000, 441, 0, 300, 300, 288},
                    CentringCase{"lower grid: far down", 1000, 250, 0, 0, 500, 494},
                    CentringCase{"lower grid: far up", 1000, 250, 900, 900, 500, 495}),
    [](const testing::TestParamInfo<CentringCase>& info) {
        // Case names contain spaces, which test names cannot hold, so each case is named by its
        // index.
        return "case" + std::to_string(info.index);
    });

// The handler throws on the first selection; the throw reaches the caller and the grid keeps row 0
// and top row 0.
TEST(Centring, AFailingSelectionHandlerLeavesTheGridAsItWas) {
    GridModel grid;
    grid.SetCellSource(100, [](int) { return std::string_view(); });
    grid.SetHeight(441);
    grid.SetOnSelectCell([](int, int, bool&) { throw Error("no page"); });
    EXPECT_THROW(CenterGridRow(grid, 50), Error);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.TopRow(), 0);
    EXPECT_TRUE(grid.OnSelectCell());
}

}  // namespace
}  // namespace vombra
