/*
 * Exercises GridModel, a list of rows whose texts are read on demand from a cell source, against
 * its geometry, clamping and selection rules. Most tests build a grid through MakeGrid, which sets
 * the rows, then the height, then the current row and then the top row. They may also attach a
 * selection handler that logs each call together with the row current during it. The expected
 * numbers follow from 19-pixel rows at the 441-pixel design height, which gives a page of 22 whole
 * rows and a largest top row of rows − 22. SetRow, keys, the wheel and the mouse all pass their
 * moves to the selection handler, and a throwing or refusing handler leaves row and view
 * unchanged.
 */
#include "toolkit/gridmodel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vombra {
namespace {

// Most tests use this height; with it a 100-row grid has a largest top row of 78 and a page step
// of 21.
constexpr int kDesignHeight = 441;  // 22 whole rows

// Records every call of the selection handler with the row that was current during it.
struct SelectLog {
    struct Call {
        int column;
        int row;
        // Row() read inside the handler, which shows whether the move had already been applied
        // when the handler ran.
        int currentDuringCall;
    };
    std::vector<Call> calls;

    // Only the target rows, in call order, for comparing against an expected sequence.
    std::vector<int> Rows() const {
        std::vector<int> rows;
        for (const Call& call : calls) {
            rows.push_back(call.row);
        }
        return rows;
    }
};

// The lambda holds a reference to this grid object, so attach only once the grid sits where the
// test keeps it, after MakeGrid has returned it; if the grid object were moved later, the handler
// would still refer to the old one. canSelect is left untouched, so every move is allowed.
void Attach(GridModel& grid, SelectLog& log) {
    grid.SetOnSelectCell([&grid, &log](int column, int row, bool&) {
        log.calls.push_back({column, row, grid.Row()});
    });
}

// `count` empty rows.
void SetEmptyRows(GridModel& grid, int count) {
    // Every row reads as an empty view; a count of zero or below still leaves one row, as
    // CountBelowOneIsOneEmptyRow checks.
    grid.SetCellSource(count, [](int) { return std::string_view(); });
}

// A grid of `rows` rows at `height`, scrolled to `top` with `row` current, no handler.
GridModel MakeGrid(int rows, int height = kDesignHeight, int row = 0, int top = -1) {
    GridModel grid;
    SetEmptyRows(grid, rows);
    // Height is set before the row, so the scroll that brings the row into view uses the final
    // page: row 90 ends with top 69 = 90 − 21, the row shown as the last whole row.
    grid.SetHeight(height);
    grid.SetRow(row);
    // A negative top keeps the top row that SetRow chose; any other value goes through SetTopRow,
    // which clamps it and leaves the current row alone.
    if (top >= 0) {
        grid.SetTopRow(top);
    }
    return grid;
}

// Requires the action to throw GridIndexError with the fixed message and class name; any other
// exception leaves this helper uncaught, and gtest reports that as a failure.
void ExpectGridIndexError(const std::function<void()>& action) {
    try {
        action();
        FAIL() << "no GridIndexError";
    } catch (const GridIndexError& error) {
        EXPECT_STREQ(error.what(), "Grid index out of range");
        EXPECT_STREQ(error.ClassName(), "GridIndexError");
    }
}

// The page counts the whole 19-pixel rows in the inner area left after the margins and is never
// less than one, so zero and negative heights still give a page of 1.
TEST(GridModelGeometry, PageFromHeight) {
    struct Case {
        int height;
        int page;
    };
    const Case cases[] = {
        {441, 22},           // inner 437: 22 * 19 = 418 <= 432 < 437 = 23 * 19
        {445, 22},           // inner 441: 23 * 19 = 437 > 436
        {446, 23},           // inner 442: 437 <= 437
        {104, 5},            // inner 100: 95 <= 95
        {103, 4},  {28, 1},  // inner 24: exactly one row
        {27, 1},             // no row fits whole: still a page of 1
        {4, 1},    {0, 1},  {-10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        GridModel grid;
        grid.SetHeight(c.height);
        EXPECT_EQ(grid.VisibleRowCount(), c.page);
    }
}

// The centring shows `half` rows on each side of a row, half taken from the outer height
// and the row height 24; that only works while 2 * half + 1 rows fit in the page.
TEST(GridModelGeometry, CentringMarginsFitThePageFromHeight104) {
    // Sweeps every height from 104, the first whose page reaches 5 rows, up to 3000; at 104, half
    // = (104 / 24) / 2 = 2, and 2 * 2 + 1 = 5 rows fit the page of 5.
    for (int height = 104; height <= 3000; ++height) {
        GridModel grid;
        grid.SetHeight(height);
        const int half = (grid.Height() / grid.DefaultRowHeight()) / 2;
        ASSERT_LE(2 * half + 1, grid.VisibleRowCount()) << "height " << height;
    }
}

// A default grid and any count below one both give a single empty row; the throwing source proves
// that no text is asked for in that case.
TEST(GridModelRows, CountBelowOneIsOneEmptyRow) {
    GridModel grid;
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cell(0), "");
    for (int count : {0, -1, -150000}) {
        grid.SetCellSource(count,
                           [](int) -> std::string_view { throw std::logic_error("no rows"); });
        EXPECT_EQ(grid.RowCount(), 1) << count;
        EXPECT_EQ(grid.Cell(0), "") << count;
    }
}

// Cell and CellView both reject rows outside 0..RowCount() − 1; the casts only discard the
// returned text.
TEST(GridModelRows, CellOutOfRangeFails) {
    GridModel grid = MakeGrid(3);
    for (int row : {-1, 3, 1000}) {
        SCOPED_TRACE(row);
        ExpectGridIndexError([&] { static_cast<void>(grid.Cell(row)); });
        ExpectGridIndexError([&] { static_cast<void>(grid.CellView(row)); });
    }
}

// The texts come from the source when asked for, never copied, with their bytes as they are.
TEST(GridModelRows, ASourceAnswersTheTextsWhenAskedFor) {
    // The third text holds a NUL and high bytes, so it is built with an explicit length of 6; a
    // plain literal would stop at the NUL.
    std::vector<std::string> lines{"ONE", "TWO", std::string("\xE0\xE1\0\xFF \x01", 6)};
    // The grid starts at row 90, so the 3-row source must pull the current row to 2 and the top
    // row to 0.
    GridModel grid = MakeGrid(100, kDesignHeight, 90);
    // The source returns views into the vector's strings, so the later change to lines[1] shows
    // through Cell without setting the source again.
    grid.SetCellSource(3, [&lines](int row) -> std::string_view {
        return lines.at(static_cast<std::size_t>(row));
    });
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.TopRow(), 0);
    lines[1] = "CHANGED";
    EXPECT_EQ(grid.Cell(1), "CHANGED");
    EXPECT_EQ(grid.Cell(2), lines[2]);
    ExpectGridIndexError([&] { static_cast<void>(grid.Cell(3)); });
}

TEST(GridModelRows, FewerRowsPullCurrentAndTopRowBack) {
    GridModel grid = MakeGrid(100, kDesignHeight, 90);
    ASSERT_EQ(grid.TopRow(), 69);
    SelectLog log;
    Attach(grid, log);

    // Shrinking clamps the current row to the last row and the top row to the largest top row;
    // these clamps never run the selection handler, as the empty log at the end checks.
    SetEmptyRows(grid, 30);
    EXPECT_EQ(grid.Row(), 29);
    EXPECT_EQ(grid.TopRow(), 8);  // 30 - 22
    SetEmptyRows(grid, 5);
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.TopRow(), 0);
    EXPECT_TRUE(log.calls.empty());
}

TEST(GridModelRows, TallerGridPullsTopRowBack) {
    GridModel grid = MakeGrid(100, kDesignHeight, 99);
    ASSERT_EQ(grid.TopRow(), 78);
    // Doubling the height leaves 45 whole rows, so the largest top row falls to 100 − 45 = 55
    // while row 99 stays current at the bottom.
    grid.SetHeight(2 * kDesignHeight);  // inner 878: 45 rows
    EXPECT_EQ(grid.TopRow(), 55);
    EXPECT_EQ(grid.Row(), 99);
}

// Setting the row that is already current is not a move: it runs no handler, sends no change
// notice and leaves the top row at 25.
TEST(GridModelMove, SameRowDoesNothing) {
    GridModel grid = MakeGrid(100, kDesignHeight, 30, 25);
    SelectLog log;
    Attach(grid, log);
    int changes = 0;
    grid.SetOnChange([&changes] { ++changes; });

    grid.SetRow(30);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(grid.TopRow(), 25);
}

TEST(GridModelMove, OutOfRangeFailsAndChangesNothing) {
    GridModel grid = MakeGrid(100, kDesignHeight, 30, 25);
    SelectLog log;
    Attach(grid, log);
    // -2147483647 - 1 spells the lowest int because 2147483648 on its own is not an int literal;
    // each failure must leave the row, the top row and the handler log untouched.
    for (int row : {-1, 100, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(row);
        ExpectGridIndexError([&] { grid.SetRow(row); });
        EXPECT_EQ(grid.Row(), 30);
        EXPECT_EQ(grid.TopRow(), 25);
    }
    EXPECT_TRUE(log.calls.empty());
}

// The handler runs before the move takes effect: inside it Row() is still 0, it gets column 0 and
// the target 40, and only afterwards is 40 current.
TEST(GridModelMove, HandlerRunsFirstWithTheOldRowCurrent) {
    GridModel grid = MakeGrid(100);
    SelectLog log;
    Attach(grid, log);
    int changes = 0;
    grid.SetOnChange([&changes] { ++changes; });

    grid.SetRow(40);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].column, 0);
    EXPECT_EQ(log.calls[0].row, 40);
    EXPECT_EQ(log.calls[0].currentDuringCall, 0);
    EXPECT_EQ(grid.Row(), 40);
    EXPECT_GE(changes, 1);
}

// A handler that refuses the move or fails in it leaves the grid where it was; its error
// reaches the caller.
struct RefusingHandler {
    // Suffix of the generated test name, so it must stay a plain identifier.
    const char* name;
    GridModel::SelectCellHandler handler;
    const char* error;  // nullptr: the move is refused without an error
};

class GridModelRefusedMove : public ::testing::TestWithParam<RefusingHandler> {};

// From row 5 at top 0, a move to 60 would scroll the view to 39; after the refusal both values
// must be as before.
TEST_P(GridModelRefusedMove, KeepsTheGridWhereItWas) {
    GridModel grid = MakeGrid(100, kDesignHeight, 5);
    grid.SetOnSelectCell(GetParam().handler);
    if (GetParam().error == nullptr) {
        grid.SetRow(60);
    } else {
        try {
            grid.SetRow(60);
            FAIL() << "the handler's exception was lost";
        } catch (const ListIndexError& error) {
            EXPECT_STREQ(error.what(), GetParam().error);
        }
    }
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.TopRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, GridModelRefusedMove,
    ::testing::Values(
        RefusingHandler{"Throws", [](int, int row, bool&) { throw ListIndexError(row); },
                        "List index out of bounds (60)"},
        RefusingHandler{"Refuses", [](int, int, bool& canSelect) { canSelect = false; }, nullptr}),
    [](const ::testing::TestParamInfo<RefusingHandler>& info) { return info.param.name; });

TEST(GridModelMove, HandlerCanBeDetachedAndAttachedAgain) {
    GridModel grid = MakeGrid(100);
    SelectLog log;
    Attach(grid, log);

    // Copies the handler out, clears it with an empty function (which OnSelectCell then reports as
    // false) and puts the copy back; the move made meanwhile is unchecked and unlogged.
    const GridModel::SelectCellHandler saved = grid.OnSelectCell();
    grid.SetOnSelectCell({});
    EXPECT_FALSE(grid.OnSelectCell());
    grid.SetRow(10);
    EXPECT_EQ(grid.Row(), 10);
    grid.SetOnSelectCell(saved);
    grid.SetRow(11);
    EXPECT_EQ(log.Rows(), std::vector<int>{11});
}

// The handler replaces itself with an empty function while it runs; the grid must survive that,
// and the next move to 4 happens without it.
TEST(GridModelMove, HandlerMayDetachItselfWhileItRuns) {
    GridModel grid = MakeGrid(100);
    int runs = 0;
    grid.SetOnSelectCell([&grid, &runs](int, int, bool&) {
        ++runs;
        grid.SetOnSelectCell({});
    });
    grid.SetRow(3);
    grid.SetRow(4);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(grid.Row(), 4);
}

// The view scrolls only as far as needed: a row below the view becomes the last whole row (top =
// target − 21, so 70 gives 49), and a row above it becomes the top row.
TEST(GridModelMove, ScrollsByTheLeastAmountThatShowsTheRow) {
    struct Case {
        const char* name;
        int top;
        int row;  // current before, inside the view
        int target;
        int expectedTop;
    };
    const Case cases[] = {
        {"in view, last whole row", 0, 0, 21, 0},
        {"one below the view", 0, 0, 22, 1},
        {"far below", 0, 0, 70, 49},
        {"last row", 0, 0, 99, 78},
        {"in view, top row", 50, 55, 50, 50},
        {"one above the view", 50, 55, 49, 49},
        {"far above", 50, 55, 3, 3},
        {"first row", 50, 55, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridModel grid = MakeGrid(100, kDesignHeight, c.row, c.top);
        ASSERT_EQ(grid.TopRow(), c.top);
        grid.SetRow(c.target);
        EXPECT_EQ(grid.Row(), c.target);
        EXPECT_EQ(grid.TopRow(), c.expectedTop);
    }
}

// All 10 rows fit the 22-row page, so the largest top row is 0 and no move scrolls.
TEST(GridModelMove, FewerRowsThanThePageNeverScroll) {
    GridModel grid = MakeGrid(10);
    for (int row : {9, 0, 5, 9}) {
        grid.SetRow(row);
        EXPECT_EQ(grid.TopRow(), 0);
    }
    EXPECT_EQ(grid.MaxTopRow(), 0);
}

// Requested top rows are clamped to 0..rows − 22: with 22 rows or fewer the only top is 0, and
// with 23 rows it is 1.
TEST(GridModelTopRow, KeptBetweenZeroAndTheLargestTopRow) {
    struct Case {
        int rows;
        int requested;
        int expected;
    };
    const Case cases[] = {
        {100, 40, 40},     {100, -3, 0}, {100, 78, 78}, {100, 79, 78},
        {100, 100000, 78}, {22, 5, 0},   {23, 5, 1},    {1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, top " << c.requested);
        GridModel grid = MakeGrid(c.rows, kDesignHeight, c.rows - 1);
        grid.SetTopRow(c.requested);
        EXPECT_EQ(grid.TopRow(), c.expected);
        EXPECT_EQ(grid.Row(), c.rows - 1);  // the current row stays, even out of view
    }
}

// Plain Up and Down move the row by one. PageUp and PageDown move the row and the view by 21, both
// clamped, so top 70 with row 75 gives row 96 and a top of 91 clamped to 78. With Control, Home
// and End jump to the first and last rows. Ctrl+PageUp and Ctrl+PageDown move the row to the top
// or last whole row of the view without scrolling, and Ctrl+Up and Ctrl+Down scroll by one without
// moving the row. Plain Left, Right, Home and End do nothing.
TEST(GridModelKeys, MoveTheRowOrTheView) {
    struct Case {
        const char* name;
        int rows;
        int top;
        int row;
        GridKey key;
        bool control;
        int expectedTop;
        int expectedRow;
    };
    // 22 whole rows: a page step of 21.
    const Case cases[] = {
        {"Up", 100, 0, 5, GridKey::Up, false, 0, 4},
        {"Up at the first row", 100, 0, 0, GridKey::Up, false, 0, 0},
        {"Up above the view", 100, 10, 10, GridKey::Up, false, 9, 9},
        {"Down", 100, 0, 5, GridKey::Down, false, 0, 6},
        {"Down below the view", 100, 0, 21, GridKey::Down, false, 1, 22},
        {"Down at the last row", 100, 78, 99, GridKey::Down, false, 78, 99},
        {"Page Down", 100, 0, 0, GridKey::PageDown, false, 21, 21},
        {"Page Down near the end", 100, 70, 75, GridKey::PageDown, false, 78, 96},
        {"Page Down at the end", 100, 78, 95, GridKey::PageDown, false, 78, 99},
        {"Page Down, current row out of view", 100, 0, 90, GridKey::PageDown, false, 78, 99},
        {"Page Up", 100, 30, 40, GridKey::PageUp, false, 9, 19},
        {"Page Up near the start", 100, 5, 10, GridKey::PageUp, false, 0, 0},
        {"Page Down, short list", 10, 0, 3, GridKey::PageDown, false, 0, 9},
        {"Ctrl+Home", 100, 50, 60, GridKey::Home, true, 0, 0},
        {"Ctrl+End", 100, 0, 0, GridKey::End, true, 78, 99},
        {"Ctrl+Page Up", 100, 30, 40, GridKey::PageUp, true, 30, 30},
        {"Ctrl+Page Down", 100, 30, 35, GridKey::PageDown, true, 30, 51},
        {"Ctrl+Page Down, short list", 10, 0, 2, GridKey::PageDown, true, 0, 9},
        {"Ctrl+Up", 100, 30, 40, GridKey::Up, true, 29, 40},
        {"Ctrl+Up at the top", 100, 0, 5, GridKey::Up, true, 0, 5},
        {"Ctrl+Down", 100, 30, 40, GridKey::Down, true, 31, 40},
        {"Ctrl+Down leaves the current row behind", 100, 30, 30, GridKey::Down, true, 31, 30},
        {"Ctrl+Down at the end", 100, 78, 90, GridKey::Down, true, 78, 90},
        {"Left", 100, 30, 40, GridKey::Left, false, 30, 40},
        {"Right", 100, 30, 40, GridKey::Right, false, 30, 40},
        {"Home", 100, 30, 40, GridKey::Home, false, 30, 40},
        {"End", 100, 30, 40, GridKey::End, false, 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridModel grid = MakeGrid(c.rows, kDesignHeight, c.row, c.top);
        ASSERT_EQ(grid.TopRow(), c.top);
        SelectLog log;
        Attach(grid, log);

        grid.PressKey(c.key, c.control);
        EXPECT_EQ(grid.TopRow(), c.expectedTop);
        EXPECT_EQ(grid.Row(), c.expectedRow);
        // The handler runs once with the new row when a key moves the row, and not at all when
        // only the view scrolls or nothing changes.
        const std::vector<int> expectedCalls =
            c.expectedRow == c.row ? std::vector<int>{} : std::vector<int>{c.expectedRow};
        EXPECT_EQ(log.Rows(), expectedCalls);
    }
}

// PageDown would also scroll the view by 21, but a throwing handler must leave the view at top 0
// as well as the row at 5.
TEST(GridModelKeys, FailedPageMoveLeavesTheViewAsItWas) {
    GridModel grid = MakeGrid(100, kDesignHeight, 5);
    grid.SetOnSelectCell([](int, int row, bool&) { throw ListIndexError(row); });
    EXPECT_THROW(grid.PressKey(GridKey::PageDown, false), ListIndexError);
    EXPECT_EQ(grid.TopRow(), 0);
    EXPECT_EQ(grid.Row(), 5);
}

// A notch is 120 units; negative deltas move the row down and positive ones move it up. Parts of a
// notch add up across calls, and only whole notches move: −180 moves one row and keeps −60, which
// the next −60 completes, while −100 then +40 nets −60 and moves nothing. Moves stop at the first
// and last rows.
TEST(GridModelWheel, EveryNotchMovesOneRow) {
    struct Case {
        const char* name;
        int row;
        std::vector<int> deltas;
        int expectedRow;
    };
    const Case cases[] = {
        {"towards the user", 5, {-120}, 6},
        {"away from the user", 5, {120}, 4},
        {"two notches at once", 5, {-240}, 7},
        {"two halves", 5, {-60, -60}, 6},
        {"half a notch", 5, {-60}, 5},
        {"just short of a notch", 5, {-119}, 5},
        {"fine steps", 5, {-15, -15, -15, -15, -15, -15, -15, -15}, 6},
        {"part turned back", 5, {-100, 40}, 5},
        {"remainder kept", 5, {-180, -60}, 7},
        {"not past the last row", 98, {-360}, 99},
        {"not above the first row", 1, {240}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridModel grid = MakeGrid(100, kDesignHeight, c.row);
        for (int delta : c.deltas) {
            grid.Wheel(delta);
        }
        EXPECT_EQ(grid.Row(), c.expectedRow);
    }
}

// Two notches in one call make two separate moves, each with its own handler call, and the view
// follows to show 23 as the last whole row: top 23 − 21 = 2.
TEST(GridModelWheel, RunsTheHandlerAndTheViewFollows) {
    GridModel grid = MakeGrid(100, kDesignHeight, 21);
    SelectLog log;
    Attach(grid, log);
    grid.Wheel(-240);
    EXPECT_EQ(log.Rows(), (std::vector<int>{22, 23}));
    EXPECT_EQ(grid.TopRow(), 2);
}

// The notch whose move threw is spent, not kept as a remainder: the half notch that follows leaves
// the row at 5.
TEST(GridModelWheel, NotchOfAFailedMoveIsNotCountedAgain) {
    GridModel grid = MakeGrid(100, kDesignHeight, 5);
    grid.SetOnSelectCell([](int, int row, bool&) { throw ListIndexError(row); });
    EXPECT_THROW(grid.Wheel(-120), ListIndexError);
    grid.SetOnSelectCell({});
    grid.Wheel(-60);
    EXPECT_EQ(grid.Row(), 5);
}

// Rows are 19 pixels tall counted from y = 0 at the top row, so the row is top + y / 19. Unlike
// SetRow, a press on the current row still runs the handler. The row just past the last whole one,
// 22 down, is taken and scrolled in (32 gives top 11). A press below the last row selects nothing.
TEST(GridModelMouse, PressSelectsTheRowUnderThePointer) {
    struct Case {
        const char* name;
        int rows;
        int top;
        int row;
        int y;
        std::vector<int> expectedCalls;
        int expectedRow;
        int expectedTop;
    };
    const Case cases[] = {
        {"first pixel of the top row", 100, 10, 12, 0, {10}, 10, 10},
        {"last pixel of the top row", 100, 10, 12, 18, {10}, 10, 10},
        {"first pixel of the next row", 100, 10, 12, 19, {11}, 11, 10},
        {"the current row again", 100, 10, 12, 2 * 19 + 5, {12}, 12, 10},
        {"the last whole row", 100, 10, 12, 21 * 19, {31}, 31, 10},
        {"the part-shown row scrolls in", 100, 10, 12, 22 * 19 + 1, {32}, 32, 11},
        {"below the last row", 5, 0, 2, 5 * 19, {}, 2, 0},
        {"below the only row", 1, 0, 0, 19, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridModel grid = MakeGrid(c.rows, kDesignHeight, c.row, c.top);
        SelectLog log;
        Attach(grid, log);

        grid.MousePress(c.y);
        EXPECT_EQ(log.Rows(), c.expectedCalls);
        EXPECT_EQ(grid.Row(), c.expectedRow);
        EXPECT_EQ(grid.TopRow(), c.expectedTop);
        // A drag starts exactly when the press selected a row.
        EXPECT_EQ(grid.Dragging(), !c.expectedCalls.empty());
    }
}

// A press whose handler throws leaves the row at 0 and starts no drag.
TEST(GridModelMouse, PressWhoseHandlerThrowsStartsNoDrag) {
    GridModel grid = MakeGrid(100);
    grid.SetOnSelectCell([](int, int row, bool&) { throw ListIndexError(row); });
    EXPECT_THROW(grid.MousePress(19), ListIndexError);
    EXPECT_FALSE(grid.Dragging());
    EXPECT_EQ(grid.Row(), 0);
}

// Once the button is pressed, each drag into a different row selects it in either direction;
// moving within a row does nothing, and after MouseRelease drags are ignored.
TEST(GridModelMouse, DragSelectsEachRowEntered) {
    GridModel grid = MakeGrid(100);
    SelectLog log;
    Attach(grid, log);

    grid.MousePress(2 * 19);
    grid.MouseDrag(2 * 19 + 10);  // same row
    grid.MouseDrag(3 * 19);
    grid.MouseDrag(5 * 19 + 3);
    grid.MouseDrag(4 * 19);
    EXPECT_EQ(log.Rows(), (std::vector<int>{2, 3, 5, 4}));
    EXPECT_EQ(grid.Row(), 4);

    grid.MouseRelease();
    EXPECT_FALSE(grid.Dragging());
    grid.MouseDrag(8 * 19);
    EXPECT_EQ(grid.Row(), 4);
}

// A drag selects rows only down to the part-shown row 22: row 23 is ignored, and row 22 is taken
// and scrolled in.
TEST(GridModelMouse, DragReachesOneRowPastTheLastWholeRow) {
    GridModel grid = MakeGrid(100);
    SelectLog log;
    Attach(grid, log);
    grid.MousePress(0);

    grid.MouseDrag(23 * 19);  // row 23: two past the last whole row
    EXPECT_EQ(grid.Row(), 0);
    grid.MouseDrag(22 * 19 + 2);  // row 22, shown in part: scrolls in
    EXPECT_EQ(grid.Row(), 22);
    EXPECT_EQ(grid.TopRow(), 1);
    grid.MouseDrag(-5);  // above the top edge: only the auto-scroll acts there
    EXPECT_EQ(grid.Row(), 22);
    EXPECT_EQ(log.Rows(), (std::vector<int>{0, 22}));
}

// A drag far below the last row of a 5-row grid keeps the pressed row 1.
TEST(GridModelMouse, DragBelowTheLastRowDoesNothing) {
    GridModel grid = MakeGrid(5);
    grid.MousePress(19);
    grid.MouseDrag(10 * 19);
    EXPECT_EQ(grid.Row(), 1);
}

// Without a press, neither a drag nor an auto-scroll step does anything.
TEST(GridModelMouse, DragWithoutAPressDoesNothing) {
    GridModel grid = MakeGrid(100);
    grid.MouseDrag(5 * 19);
    grid.AutoScrollStep();
    EXPECT_EQ(grid.Row(), 0);
}

// While the button is held and the last drag point lies above the grid or past the last whole row,
// each AutoScrollStep moves the row one step towards it and the view follows. Pressing row 20 and
// dragging to 22 * 19 + 1 selects 22 (top 1); three steps then reach 25 with top 25 − 21 = 4. A
// drag inside the view makes no steps, and steps stop at the first and last rows.
TEST(GridModelMouse, AutoScrollMovesOneRowPerStepAndTheViewFollows) {
    struct Case {
        const char* name;
        int rows;
        int top;
        int pressRow;
        int dragY;
        int steps;
        int expectedRow;
        int expectedTop;
    };
    const Case cases[] = {
        {"above the top edge", 100, 10, 12, -1, 3, 9, 9},
        {"above, stops at the first row", 100, 0, 1, -40, 5, 0, 0},
        {"over the part-shown row", 100, 0, 20, 22 * 19 + 1, 3, 25, 4},
        {"just below the grid", 100, 0, 20, 23 * 19, 3, 23, 2},
        {"far below the grid", 100, 0, 20, 5000, 2, 22, 1},
        {"below, stops at the last row", 100, 78, 97, 430, 5, 99, 78},
        {"inside the view: no scrolling", 100, 10, 12, 21 * 19 + 18, 4, 31, 10},
        {"short list", 5, 0, 3, 430, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is set to 0 before the top row, so a press at (pressRow − top) * 19 lands on
        // pressRow; the log is attached only after the drag, so it counts just the steps, at most
        // one call each.
        GridModel grid = MakeGrid(c.rows, kDesignHeight, 0, c.top);
        grid.MousePress((c.pressRow - c.top) * 19);
        ASSERT_EQ(grid.Row(), c.pressRow);
        grid.MouseDrag(c.dragY);
        SelectLog log;
        Attach(grid, log);
        for (int step = 0; step < c.steps; ++step) {
            grid.AutoScrollStep();
        }
        EXPECT_EQ(grid.Row(), c.expectedRow);
        EXPECT_EQ(grid.TopRow(), c.expectedTop);
        EXPECT_LE(log.calls.size(), static_cast<std::size_t>(c.steps));
    }
}

// MouseRelease ends auto-scrolling: the next step leaves the pressed row 12 even though the last
// drag was above the grid.
TEST(GridModelMouse, AutoScrollStopsWithTheButton) {
    GridModel grid = MakeGrid(100, kDesignHeight, 0, 10);
    grid.MousePress(2 * 19);
    grid.MouseDrag(-1);
    grid.MouseRelease();
    grid.AutoScrollStep();
    EXPECT_EQ(grid.Row(), 12);
}

// OnChange fires once per change to what is shown. The Down key from row 0 with top 3 changes both
// the row and the top row yet counts once. A new height and a new row source each count once, and
// setting the same top row again counts nothing.
TEST(GridModelChange, ReportedForWhatIsShown) {
    GridModel grid = MakeGrid(1000);
    int changes = 0;
    grid.SetOnChange([&changes] { ++changes; });

    grid.SetTopRow(3);
    EXPECT_EQ(changes, 1);
    grid.SetTopRow(3);
    EXPECT_EQ(changes, 1);
    grid.PressKey(GridKey::Down, false);
    EXPECT_EQ(changes, 2);
    grid.SetHeight(200);
    EXPECT_EQ(changes, 3);
    SetEmptyRows(grid, 10);
    EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace vombra
