#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/errors.h"

namespace vombra {

// "Grid index out of range": a row outside 0 to row count - 1.
class GridIndexError : public Error {
public:
    GridIndexError();
    const char* ClassName() const override;
};

// The keys the grid handles; with one column Left, Right, Home and End change nothing.
enum class GridKey { Up, Down, PageUp, PageDown, Home, End, Left, Right };

// The state and rules of the one-column headword grid, without a window: rows and their
// texts, the outer height, the top row and the current row, the move of the current row
// with its selection handler and the scroll-into-view rule, and the user's keys, wheel and
// mouse. TStringGrid paints it and feeds it input.
//
// Rows are DefaultRowHeight() = 24 high and follow each other at a pitch of 24 +
// kGridLineWidth = 24 - 5 = 19, each painted over the lower 5 pixels of the one before.
// Inside a border of 2 pixels each side, the k-th row from the top row is fully visible
// when k * 19 <= inner height - 5; the page V is the largest such k, so a grid 441 high
// (inner 437) shows V = 22 whole rows.
class GridModel {
public:
    // Runs before the current row moves, with the old row still current; a handler that
    // sets canSelect to false keeps the grid where it is, one that throws too (and the
    // exception goes on to whoever moved the row).
    using SelectCellHandler = std::function<void(int column, int row, bool& canSelect)>;
    // Runs after anything that is shown has changed: rows, texts, heights, top or current row.
    using ChangeHandler = std::function<void()>;

    static constexpr int kBorderWidth = 2;
    static constexpr int kDefaultRowHeight = 24;
    static constexpr int kGridLineWidth = -5;
    static constexpr int kWheelDelta = 120;  // one notch of a common mouse wheel

    GridModel();

    // Answers the text of one of the source's rows, when the grid needs it; the text stays
    // valid while the source's rows do.
    using CellSource = std::function<std::string_view(int row)>;

    int RowCount() const { return rowCount_; }
    int LastRow() const { return RowCount() - 1; }

    // Windows-1251 bytes, as the source answers them. GridIndexError for a row out of range.
    std::string Cell(int row) const;
    // The same text without a copy, valid until the grid's rows or the source change: a paint
    // reads a line of any length without copying it.
    std::string_view CellView(int row) const;

    // Shows `count` rows whose texts the source answers when they are asked for, so that a
    // long list is not copied into the grid (the headwords are read from their line list).
    // A count below 1 leaves one empty row. When rows go, the current and the top row are
    // pulled back into the rows that are left, without the selection handler.
    void SetCellSource(int count, CellSource source);

    // The outer height, border included: CenterGridRow takes its half page from it.
    void SetHeight(int height);
    int Height() const { return height_; }
    int InnerHeight() const;
    int DefaultRowHeight() const { return kDefaultRowHeight; }
    int RowPitch() const { return kDefaultRowHeight + kGridLineWidth; }

    // The page V: the rows that fit whole below the top row. A grid too low to show one
    // row whole still counts 1, so that every key and the scroll-into-view rule keep
    // moving by whole rows.
    int VisibleRowCount() const;
    // The last row shown whole: top row + V - 1, or the last row when the list ends sooner.
    int LastFullyVisibleRow() const;
    // last - V + 1, at least 0.
    int MaxTopRow() const;

    int TopRow() const { return topRow_; }
    // Kept between 0 and MaxTopRow(); the current row stays, even out of view.
    void SetTopRow(int row);

    int Row() const { return row_; }
    // The program's move: the same row does nothing; a row out of range throws
    // GridIndexError and changes nothing; otherwise the selection handler runs first and,
    // unless it refuses or throws, the row becomes current and is scrolled into view.
    void SetRow(int row);

    void SetOnSelectCell(SelectCellHandler handler) { onSelectCell_ = std::move(handler); }
    const SelectCellHandler& OnSelectCell() const { return onSelectCell_; }
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

    // A key with or without Ctrl held.
    // Up/Down: one row; PageUp/PageDown: view and current row by a page less one;
    // Ctrl+Home/End: first/last row; Ctrl+PageUp/PageDown: top/last whole visible row;
    // Ctrl+Up/Down: the view by one row. Left, Right, Home and End change nothing.
    void PressKey(GridKey key, bool control);

    // A wheel turn in Qt's units (angleDelta().y()): negative towards the user. Every 120
    // units gathered move one row, towards the end of the list when the wheel turns
    // towards the user; parts of a notch are kept for the next turn.
    void Wheel(int delta);

    // A left-button press at y pixels below the top of the inner area. On a row, that row
    // is moved to, running the selection handler even when it is current already, and a
    // drag begins. Below the last row nothing happens.
    void MousePress(int y);
    // The pointer at y with the button held: the row it is over becomes current, as far
    // as one row past the last whole visible row.
    void MouseDrag(int y);
    void MouseRelease();
    bool Dragging() const { return dragging_; }
    // One tick of the drag's auto-scroll (every 60 ms while dragging): with the pointer
    // above the top edge or below the last whole visible row, the current row moves one
    // row further that way and the view follows.
    void AutoScrollStep();

private:
    int PageStep() const;
    bool InRange(int row) const { return row >= 0 && row < RowCount(); }
    int ClampRow(int row) const;
    int RowAt(int y) const;  // -1 when y is not over a row
    void PageBy(int rows);
    void MoveTo(int row, bool evenIfCurrent);
    void ScrollIntoView(int row);
    void Changed() const;

    int rowCount_ = 1;
    CellSource source_;  // none: every row is empty
    int sourceRows_ = 0;
    int height_ = 0;
    int topRow_ = 0;
    int row_ = 0;
    int wheelAccumulator_ = 0;
    bool dragging_ = false;
    int dragY_ = 0;
    SelectCellHandler onSelectCell_;
    ChangeHandler onChange_;
};

}  // namespace vombra
