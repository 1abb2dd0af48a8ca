#pragma once

#include "toolkit/gridmodel.h"

namespace vombra {

// Makes the row current (running the selection handler) and scrolls it towards the middle:
// afterwards the rows from row - up to row + down are in view, where up and down are half
// the grid's height in default rows, cut at the ends of the list. At a height of 441
// (22 whole rows, half 9) a jump far down leaves the row as the 13th visible row, a jump
// far up as the 10th. When the handler shows another row instead, nothing more is moved.
void CenterGridRow(GridModel& grid, int row);

}  // namespace vombra
