/*
 * Implements the windowless grid's rules. Every change of the current row goes through MoveTo,
 * which checks the range, asks a copy of the selection handler, checks the range again, then sets
 * the row, scrolls it into view and calls Changed. Keys, wheel turns, presses, drags and
 * auto-scroll ticks all become calls to MoveTo or SetTopRow. The geometry rests on a row pitch of
 * 24 + (-5) = 19 pixels.
 */
#include "toolkit/gridmodel.h"

#include <algorithm>
#include <utility>

#include "dictionary/translation.h"

namespace vombra {

GridIndexError::GridIndexError()
    : Error(Translate("Grid index out of range")) {}

const char* GridIndexError::ClassName() const {
    return "GridIndexError";
}

GridModel::GridModel() = default;

std::string GridModel::Cell(int row) const {
    return std::string(CellView(row));
}

std::string_view GridModel::CellView(int row) const {
    if (!InRange(row)) {
        throw GridIndexError();
    }
    // Rows at or past sourceRows_ read as empty text: SetCellSource(0, source) leaves one row with
    // sourceRows_ 0, so row 0 is empty.
    return source_ && row < sourceRows_ ? source_(row) : std::string_view();
}

void GridModel::SetCellSource(int count, CellSource source) {
    source_ = std::move(source);
    sourceRows_ = std::max(0, count);
    // At least one row keeps LastRow() at 0 or above, so every clamp to 0..LastRow() has a valid
    // range.
    rowCount_ = std::max(1, count);
    // Pulled back directly rather than through MoveTo, so the selection handler does not run.
    row_ = std::min(row_, LastRow());
    topRow_ = std::min(topRow_, MaxTopRow());
    Changed();
}

void GridModel::SetHeight(int height) {
    height_ = height;
    topRow_ = std::min(topRow_, MaxTopRow());
    Changed();
}

int GridModel::InnerHeight() const {
    return std::max(0, height_ - 2 * kBorderWidth);
}

int GridModel::VisibleRowCount() const {
    // Adding the line width (-5) drops the last row's overlapped strip: inner 437 gives (437 - 5)
    // / 19 = 22 rows.
    return std::max(1, (InnerHeight() + kGridLineWidth) / RowPitch());
}

int GridModel::LastFullyVisibleRow() const {
    return std::min(topRow_ + VisibleRowCount() - 1, LastRow());
}

int GridModel::MaxTopRow() const {
    // 30 rows with V = 22 give 29 - 22 + 1 = 8, so the last page ends exactly on the last row.
    return std::max(0, LastRow() - VisibleRowCount() + 1);
}

void GridModel::SetTopRow(int row) {
    const int top = std::clamp(row, 0, MaxTopRow());
    if (top != topRow_) {
        topRow_ = top;
        Changed();
    }
}

void GridModel::SetRow(int row) {
    MoveTo(row, false);
}

void GridModel::PressKey(GridKey key, bool control) {
    switch (key) {
        case GridKey::Up:
            // With Ctrl only the view moves, and the current row may leave it.
            control ? SetTopRow(topRow_ - 1) : MoveTo(ClampRow(row_ - 1), false);
            break;
        case GridKey::Down:
            control ? SetTopRow(topRow_ + 1) : MoveTo(ClampRow(row_ + 1), false);
            break;
        case GridKey::PageUp:
            control ? MoveTo(topRow_, false) : PageBy(-PageStep());
            break;
        case GridKey::PageDown:
            control ? MoveTo(LastFullyVisibleRow(), false) : PageBy(PageStep());
            break;
        case GridKey::Home:
            if (control) {
                MoveTo(0, false);
            }
            break;
        case GridKey::End:
            if (control) {
                MoveTo(LastRow(), false);
            }
            break;
        case GridKey::Left:
        case GridKey::Right:
            break;  // one column: nothing to move to
    }
}

void GridModel::Wheel(int delta) {
    wheelAccumulator_ += delta;
    // The notch is taken off before the move, so a handler that throws cannot make it
    // count twice.
    while (wheelAccumulator_ >= kWheelDelta) {
        wheelAccumulator_ -= kWheelDelta;
        MoveTo(ClampRow(row_ - 1), false);
    }
    while (wheelAccumulator_ <= -kWheelDelta) {
        wheelAccumulator_ += kWheelDelta;
        MoveTo(ClampRow(row_ + 1), false);
    }
}

void GridModel::MousePress(int y) {
    dragging_ = false;
    const int row = RowAt(y);
    if (row < 0) {
        return;
    }
    MoveTo(row, true);
    dragging_ = true;
    dragY_ = y;
}

void GridModel::MouseDrag(int y) {
    if (!dragging_) {
        return;
    }
    dragY_ = y;
    const int row = RowAt(y);
    // The bound lets the drag reach the partly shown row just below the last whole one, at topRow_
    // + V.
    if (row >= 0 && row <= topRow_ + VisibleRowCount()) {
        MoveTo(row, false);
    }
}

void GridModel::MouseRelease() {
    dragging_ = false;
}

void GridModel::AutoScrollStep() {
    if (!dragging_) {
        return;
    }
    if (dragY_ < 0) {
        MoveTo(ClampRow(row_ - 1), false);
    } else if (dragY_ >= VisibleRowCount() * RowPitch()) {
        MoveTo(ClampRow(row_ + 1), false);
    }
}

int GridModel::PageStep() const {
    // A page less one, so one row of the old view stays in view: V = 22 moves by 21.
    return std::max(1, VisibleRowCount() - 1);
}

int GridModel::ClampRow(int row) const {
    return std::clamp(row, 0, LastRow());
}

int GridModel::RowAt(int y) const {
    if (y < 0) {
        return -1;
    }
    const int row = topRow_ + y / RowPitch();
    // A y below the list's last row answers -1, so a press there selects nothing.
    return row <= LastRow() ? row : -1;
}

// The view moves by a page first, so that the row a page further on is in view already
// and the move adds no scrolling of its own. A failed move takes the view back with it.
void GridModel::PageBy(int rows) {
    const int oldTop = topRow_;
    SetTopRow(topRow_ + rows);
    try {
        MoveTo(ClampRow(row_ + rows), false);
    } catch (...) {
        SetTopRow(oldTop);
        throw;
    }
}

void GridModel::MoveTo(int row, bool evenIfCurrent) {
    if (!InRange(row)) {
        throw GridIndexError();
    }
    if (row == row_ && !evenIfCurrent) {
        return;
    }
    bool canSelect = true;
    if (onSelectCell_) {
        // A copy: the handler may detach itself while it runs.
        const SelectCellHandler handler = onSelectCell_;
        handler(0, row, canSelect);
    }
    if (!canSelect) {
        return;
    }
    // The handler may have replaced the source with fewer rows while it ran.
    if (!InRange(row)) {
        throw GridIndexError();  // the handler took rows away
    }
    row_ = row;
    ScrollIntoView(row);
    Changed();
}

void GridModel::ScrollIntoView(int row) {
    const int visible = VisibleRowCount();
    if (row < topRow_) {
        topRow_ = row;
    } else if (row > topRow_ + visible - 1) {
        // Puts the row at the bottom of the view: row 40 with V = 22 gives top row 19.
        topRow_ = std::max(0, row - visible + 1);
    }
}

void GridModel::Changed() const {
    if (onChange_) {
        onChange_();
    }
}

}  // namespace vombra
