#include "mainform/search.h"

#include <algorithm>

namespace vombra {

namespace {

// Takes the selection handler off the grid for as long as it lives.
class DetachedSelectHandler {
public:
    explicit DetachedSelectHandler(GridModel& grid)
        : grid_(grid)
        , handler_(grid.OnSelectCell()) {
        grid_.SetOnSelectCell(nullptr);
    }
    DetachedSelectHandler(const DetachedSelectHandler&) = delete;
    DetachedSelectHandler& operator=(const DetachedSelectHandler&) = delete;
    ~DetachedSelectHandler() { grid_.SetOnSelectCell(handler_); }

private:
    GridModel& grid_;
    GridModel::SelectCellHandler handler_;
};

}  // namespace

void CenterGridRow(GridModel& grid, int row) {
    grid.SetRow(row);
    if (grid.Row() != row) {
        return;  // the handler showed another row instead (a dictionary read again)
    }
    const int half = (grid.Height() / grid.DefaultRowHeight()) / 2;
    const int up = std::min(half, row);
    const int down = std::min(half, grid.LastRow() - row);

    // Each move scrolls by the least amount that shows its row whole: first the row `down`
    // below comes into view, then the row `up` above, and the way back to the row scrolls no
    // more. Without the handler these moves show no pages.
    const DetachedSelectHandler detached(grid);
    grid.SetRow(grid.Row() + down);
    grid.SetRow(grid.Row() - up - down);
    grid.SetRow(grid.Row() + up);
}

}  // namespace vombra
